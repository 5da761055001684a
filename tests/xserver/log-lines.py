"""Prints the lines of the log of the window captioned "Corvane", as the
AT-SPI registry gives them to a screen reader. With a pattern, waits (up to
the seconds given, 30 by default) until a line matches it, and fails when
none does.

    log-lines.py [PATTERN [SECONDS]]"""
import re
import sys
import time

import pyatspi


def find_window(deadline):
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            for window in app or []:
                if window is not None and window.name == "Corvane":
                    return window
        time.sleep(0.2)
    return None


def find(node, role, name, depth=0):
    if node is None or depth > 12:
        return None
    if node.getRoleName() == role and node.name == name:
        return node
    for child in node:
        found = find(child, role, name, depth + 1)
        if found is not None:
            return found
    return None


def lines(log):
    return [item.name for item in log if item is not None]


pattern = re.compile(sys.argv[1]) if len(sys.argv) > 1 else None
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
deadline = time.time() + seconds
window = find_window(deadline)
log = find(window, "list", "Log") if window is not None else None
if log is None:
    print("no log in a window named Corvane on the accessibility bus", file=sys.stderr)
    sys.exit(1)
while pattern is not None and not any(pattern.search(line) for line in lines(log)):
    if time.time() > deadline:
        print("no line of the log matched: " + " | ".join(lines(log)), file=sys.stderr)
        sys.exit(1)
    time.sleep(0.2)
for line in lines(log):
    print(line)
