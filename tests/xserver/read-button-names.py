"""Prints the names of the push and tool buttons of the window captioned
"Corvane", as the AT-SPI registry reports them to a screen reader."""
import sys
import time

import pyatspi


def find_window(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for window in app:
                if window is not None and window.name == "Corvane":
                    return window
        time.sleep(0.2)
    return None


def buttons(node, depth=0):
    if node is None or depth > 12:
        return
    if node.getRoleName() in ("push button", "toggle button", "button"):
        yield node.name
    for child in node:
        yield from buttons(child, depth + 1)


window = find_window(time.time() + 20)
if window is None:
    print("no window named Corvane on the accessibility bus", file=sys.stderr)
    sys.exit(1)
for name in buttons(window):
    print(name)
