"""Presses "Rename Files" through the AT-SPI bus, as a screen reader user's
keys would, and prints what a screen reader is then told: each alert that
comes into view ("alert: <text>") and each object that is said to have the
focus ("focus: <role> <name>")."""
import os
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import find  # noqa: E402


def find_window(deadline):
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            for window in app or []:
                if window is not None and window.name == "Corvane":
                    return window
        time.sleep(0.2)
    return None


window = find_window(time.time() + 20)
if window is None:
    print("no window named Corvane on the accessibility bus", file=sys.stderr)
    sys.exit(1)
# The files given at start are listed once the first row shows.
deadline = time.time() + 10
while find(window, "list item", "A-One.mp3") is None and time.time() < deadline:
    time.sleep(0.2)
button = find(window, "push button", "Rename Files")
if button is None:
    print("no button named Rename Files", file=sys.stderr)
    sys.exit(1)
button.queryComponent().grabFocus()
time.sleep(0.5)

heard = []


def on_event(event):
    source = event.source
    if event.type.startswith("object:state-changed:showing") and event.detail1 == 1:
        if source.getRoleName() == "alert":
            heard.append("alert: " + source.name)
    elif event.type.startswith("object:state-changed:focused") and event.detail1 == 1:
        heard.append("focus: %s %s" % (source.getRoleName(), source.name))
    elif event.type == "focus:":
        heard.append("focus: %s %s" % (source.getRoleName(), source.name))


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing",
                                       "object:state-changed:focused", "focus:")
GLib.timeout_add(300, lambda: button.queryAction().doAction(0) and False)
# Listens until the batch's result is told and 2 s after it, for any focus
# event the batch's end sends; a slow machine gets up to 20 s.
RESULT = "alert: 1 files renamed. 1 files could not be renamed"
started = time.time()
result_at = []


def stop_when_heard():
    now = time.time()
    if not result_at and RESULT in heard:
        result_at.append(now)
    if (result_at and now - result_at[0] > 2.0) or now - started > 20:
        pyatspi.Registry.stop()
        return False
    return True


GLib.timeout_add(100, stop_when_heard)
pyatspi.Registry.start()
for line in heard:
    print(line)
