"""The whole window without a single click, on a real X server: Tab takes
the focus through every control in the window's order, and a screen reader
hears each by its name; the arrow keys switch the method and the pattern,
Ctrl+P turns the preview on, Space runs "Autoset ID3" and Ctrl+Z takes it
back, and the files on disk show each step.

    keyboard-walk.py PROGRAM
"""
import os
import sys
import tempfile

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import eventually, fail, keys, log_line, run_on_desktop, stop  # noqa: E402

PROGRAM = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp()
SONGS = os.path.join(WORK, "songs")

# Where Tab goes from "Rename Files", and what a screen reader says there.
ORDER = ["Cancel", "About", "Artist-SongTitle.mp3", "Media List", "Log", "Filename from ID3Tag",
         "Rename Files"]


def focus_walk(presses):
    """Presses Tab the times given and gives the names the focus was told at."""
    heard = []

    def on_event(event):
        if event.detail1 == 1 or event.type == "focus:":
            name = event.source.name
            if not heard or heard[-1] != name:
                heard.append(name)

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "focus:")
    left = [presses]

    def press():
        if left[0] == 0:
            GLib.timeout_add(800, lambda: pyatspi.Registry.stop() and False)
            return False
        left[0] -= 1
        keys("Tab")
        return True

    GLib.timeout_add(1000, lambda: GLib.timeout_add(400, press) and False)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_event, "object:state-changed:focused", "focus:")
    return heard


def tail(path):
    with open(path, "rb") as data:
        return data.read()[-128:]


def walk(desktop):
    os.makedirs(SONGS)
    paths = [os.path.join(SONGS, name) for name in ("A-One.mp3", "B-Two.mp3")]
    for path in paths:
        with open(path, "wb") as out:
            out.write(b"\x11" * 300)
    before = {path: open(path, "rb").read() for path in paths}
    process, window = desktop.start(PROGRAM, [SONGS])
    log_line(process, r"^Media file has no tag information$")

    # Tab goes round the window in len(ORDER) presses, back to where it
    # started: a walk whose events the accessibility bus did not pass on
    # yet (under a sanitizer's load at start) is walked again, and must
    # then be told whole.
    for _ in range(3):
        heard = focus_walk(len(ORDER))
        # The log's first line may be told before the log itself.
        said = [name for name in heard if name in ORDER]
        if heard:
            break
    if said[-len(ORDER):] != ORDER:
        fail("Tab took the focus through %s, not %s" % (heard, ORDER))
    print("Tab goes through " + ", ".join(ORDER))

    # Focus on "Rename Files" again: to the method, and on to Autoset ID3;
    # back to the patterns, and down to "SongTitle-Artist.mp3".
    keys(*["Tab"] * 6, "Right", "shift+Tab", "shift+Tab", "shift+Tab", "Down", "ctrl+p")
    log_line(process, r"^Preview$")
    log_line(process, r"^2 files will be tagged$")
    # Back to the button, and Space presses it.
    keys("shift+Tab", "shift+Tab", "shift+Tab", "space")
    log_line(process, r"^ID3 tag set to 2 files$")
    tagged = tail(paths[0])
    if not (tagged.startswith(b"TAGA\0") and tagged[33:37] == b"One\0"):
        fail("A-One.mp3 ends in %r" % tagged)
    print("the method, the pattern, the preview and Autoset ID3 by keys: files tagged")

    keys("ctrl+z")
    log_line(process, r"^2 changes undone$")
    if not eventually(lambda: all(open(p, "rb").read() == b for p, b in before.items()), 10):
        fail("Ctrl+Z did not give back the files as they were")
    print("Ctrl+Z took them back byte for byte")
    stop(process)
    print("keyboard walk passed")


run_on_desktop(WORK, walk)
