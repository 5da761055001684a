"""What a new user meets first, on a real X server with a window manager
and typed input: both file dialogs close without leaving their completion
popup behind, the first click after them reaches its control and the keys
still work; files named on the command line are listed; a large scale
factor keeps the window on the screen.

    first-use.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (activate, click, eventually, fail, keys, run_on_desktop,  # noqa: E402
                     stop, windows_of)

PROGRAM = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp()
SCREEN = (1280, 1024)


def songs(folder):
    """Two untagged files whose names give a tag."""
    os.makedirs(folder, exist_ok=True)
    for name in ("A-One", "B-Two"):
        with open(os.path.join(folder, name + ".mp3"), "wb") as out:
            out.write(bytes(500))


def has_tag(path):
    with open(path, "rb") as song:
        song.seek(-128, os.SEEK_END)
        return song.read(3) == b"TAG"


def only_main_window(process):
    return len(windows_of(process)) == 1


def about_box_shown(process, window):
    """A second window of the program, captioned Corvane, is up."""
    return len(windows_of(process)) == 2 and any(
        other != window for other in windows_of(process, "^Corvane$"))


def use_dialog(process, key, caption, text):
    """Opens a dialog by its keys, types text slowly into it as a user
    would and presses Return; then only the main window may be left."""
    keys(key)
    dialog = eventually(lambda: windows_of(process, "^%s$" % caption), 5)
    if not dialog:
        fail('no window "%s" appeared' % caption)
    activate(dialog[0])
    time.sleep(0.5)
    subprocess.run(["xdotool", "type", "--delay", "60", text])
    time.sleep(0.5)
    keys("Return")
    time.sleep(1)
    if not eventually(lambda: only_main_window(process), 5):
        fail('after "%s" %d windows are on screen' % (caption, len(windows_of(process))))


def autoset_by_clicks_then_f1(process, window, tagged):
    """The first click after a dialog switches the method, the second runs
    "Autoset ID3"; then F1 still opens the about box."""
    click(window, "ID3Tag from Filename")
    click(window, "Rename Files")
    # Under the sanitizers, beside another test, two files take seconds.
    for path in tagged:
        if not eventually(lambda: has_tag(path), 20):
            fail("the clicks after the dialog did not tag " + path)
    keys("F1")
    if not eventually(lambda: about_box_shown(process, window), 5):
        fail("F1 after the dialog opened no about box")
    keys("Return")


def main(desktop):
    folder = os.path.join(WORK, "folder")
    songs(folder)
    process, window = desktop.start(PROGRAM, [])
    use_dialog(process, "ctrl+shift+o", "Select Directory", folder)
    autoset_by_clicks_then_f1(process, window, [folder + "/A-One.mp3", folder + "/B-Two.mp3"])
    stop(process)
    print("Select Directory: no popup left, first click and keys work")

    files = os.path.join(WORK, "files")
    songs(files)
    process, window = desktop.start(PROGRAM, [])
    use_dialog(process, "ctrl+o", "Open existing file", files + "/B-Two.mp3")
    autoset_by_clicks_then_f1(process, window, [files + "/B-Two.mp3"])
    if has_tag(files + "/A-One.mp3"):
        fail("a file that was not chosen got a tag")
    stop(process)
    print("Open existing file: no popup left, first click and keys work")

    # Files and folders named at start are listed as a drop would list them.
    given = os.path.join(WORK, "given")
    songs(given + "/sub")
    with open(given + "/C-Three.mp3", "wb") as out:
        out.write(bytes(500))
    process, window = desktop.start(PROGRAM, ["file://" + given + "/sub", "C-Three.mp3"],
                                    cwd=given)
    click(window, "ID3Tag from Filename")
    click(window, "Rename Files")
    for name in ("sub/A-One.mp3", "sub/B-Two.mp3", "C-Three.mp3"):
        if not eventually(lambda: has_tag(os.path.join(given, name)), 20):
            fail(name + " given at start was not listed")
    stop(process)
    print("files given at start are listed")

    # Twice the scale on this screen: the window must still fit on it.
    process, window = desktop.start(PROGRAM, [], dict(desktop.env, QT_SCALE_FACTOR="2"))
    time.sleep(0.5)
    shape = dict(line.split("=") for line in subprocess.run(
        ["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
        text=True).stdout.split())
    x, y, width, height = (int(shape[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    stop(process)
    if x < 0 or y < 0 or x + width > SCREEN[0] or y + height > SCREEN[1]:
        fail("at scale 2 the window stands at %d,%d size %dx%d, off a %dx%d screen" %
             (x, y, width, height, SCREEN[0], SCREEN[1]))
    print("at scale 2 the window is on the screen")
    print("first-use test passed")


run_on_desktop(WORK, main)
