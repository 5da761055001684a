"""The real program on a real X server, a batch stopped and a batch killed.

A real Escape, pressed while a long "Rename Files" runs, stops it after the
file in hand: the window stays, and its last line tells how many files were
tried, which are the files renamed on disk. Then each batch is killed with
SIGKILL at random moments, the program is started again, and the line that
tells of the batch that did not finish must count the files changed on
disk; Undo (Ctrl+Z) must then give back every path and every byte. An undo
is killed in the middle too, and the next start's Ctrl+Z takes back what it
left. And two windows, each renaming its own folders: one is killed in the
middle of its batch while the other lives, and the window started after it
takes back only the killed window's files; the living one then its own.

The program's renames and writes are slowed down (SlowChanges.cpp) so that
a batch of a few hundred files lasts long enough to be caught in the middle.

    stop-and-kill.py PROGRAM SHIM [FILES [RUNS]]
"""
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import activate, click, eventually, fail, keys, log_line, run_on_desktop, stop  # noqa: E402

PROGRAM, SHIM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
FILES = int(sys.argv[3]) if len(sys.argv) > 3 else 400
RUNS = int(sys.argv[4]) if len(sys.argv) > 4 else 2
PAUSE_MS = 2

WORK = tempfile.mkdtemp()
TREE = os.path.join(WORK, "tree")
DESKTOP = None


def field(text, width):
    return text.encode()[:width].ljust(width, b"\0")


def make_tree():
    """FILES tagged files in four folders, each changed by either batch:
    ArtistN-TitleN.mp3 holds the tag TN / AN."""
    shutil.rmtree(TREE, ignore_errors=True)
    for folder in range(4):
        os.makedirs(os.path.join(TREE, "cd%d" % folder))
    for n in range(FILES):
        tag = (b"TAG" + field("T%d" % n, 30) + field("A%d" % n, 30) + field("B", 30) +
               field("1999", 4) + field("", 30) + b"\x05")
        path = os.path.join(TREE, "cd%d" % (n % 4), "Artist%d-Title%d.mp3" % (n, n))
        with open(path, "wb") as out:
            out.write(bytes([n % 251]) * 2000 + tag)


def snapshot():
    tree = {}
    for root, _, names in os.walk(TREE):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as data:
                tree[os.path.relpath(path, TREE)] = hashlib.sha256(data.read()).hexdigest()
    return tree


def changed(before):
    """The files not as they were: moved, or their bytes changed."""
    now = snapshot()
    return sum(1 for path, digest in now.items() if before.get(path) != digest)


def any_change(before, since):
    """Whether a file has moved or been written since the time given, while
    the batch may still move files away under the look."""
    for root, _, names in os.walk(TREE):
        for name in names:
            path = os.path.join(root, name)
            if os.path.relpath(path, TREE) not in before:
                return True
            try:
                if os.stat(path).st_mtime_ns > since:
                    return True
            except FileNotFoundError:
                return True
    return False


def start(args, slow):
    """The program, its renames and writes slowed down or not."""
    env = dict(DESKTOP.env, CORVANE_TEST_PAUSE_MS=str(PAUSE_MS),
               # The slow calls are loaded before a sanitizer's runtime.
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    if slow:
        env["LD_PRELOAD"] = SHIM
    return DESKTOP.start(PROGRAM, args, env)


def run_batch(window, method):
    """Chooses the method and clicks the rename button, as a user would."""
    if method == "Autoset ID3":
        click(window, "ID3Tag from Filename")
    click(window, "Rename Files")


def first_change(before, since):
    if not eventually(lambda: any_change(before, since), 30, 0.005):
        fail("the batch changed nothing")


def undo_and_compare(process, window, before, count):
    activate(window)
    keys("ctrl+z")
    log_line(process, r"^%d changes undone$" % count, 60)
    after = snapshot()
    if after != before:
        differ = sorted(set(after.items()) ^ set(before.items()))[:5]
        fail("after Undo the tree differs: %s" % differ)


def escape_test():
    make_tree()
    before = snapshot()
    process, window = start([TREE], slow=True)
    log_line(process, r"^OK$")
    since = time.time_ns()
    run_batch(window, "Rename Files")
    first_change(before, since)
    keys("Escape")
    match = log_line(process, r"^Stopped by the user after (\d+) of (\d+) files$", 60)
    tried, listed = int(match.group(1)), int(match.group(2))
    if listed != FILES or not 0 < tried < FILES:
        fail("stopped after %d of %d files" % (tried, listed))
    if changed(before) != tried:
        fail("%d files tried but %d renamed on disk" % (tried, changed(before)))
    if process.poll() is not None:
        fail("Escape ended the program")
    undo_and_compare(process, window, before, tried)
    stop(process)
    print("Escape stopped Rename Files after %d of %d files; Undo took them back" % (tried, FILES))


def kill_test(method):
    make_tree()
    before = snapshot()
    process, window = start([TREE], slow=True)
    log_line(process, r"^OK$")
    since = time.time_ns()
    run_batch(window, method)
    first_change(before, since)
    # Anywhere in the batch, which lasts about FILES pauses.
    time.sleep(random.uniform(0, FILES * PAUSE_MS / 1000.0))
    process.send_signal(signal.SIGKILL)
    process.wait()
    on_disk = changed(before)
    process, window = start([], slow=False)
    if on_disk < FILES:
        match = log_line(process, r"^The last batch did not finish: %s, started .*; (\d+) of its (\d+) "
                         r"files are changed on disk$" % method)
        if int(match.group(1)) != on_disk or int(match.group(2)) != FILES:
            fail("the log says %s of %s files, the disk %d of %d" %
                 (match.group(1), match.group(2), on_disk, FILES))
    undo_and_compare(process, window, before, on_disk)
    stop(process)
    print("%s killed after %d of %d files: counted and taken back" % (method, on_disk, FILES))


def kill_undo_test():
    make_tree()
    before = snapshot()
    process, window = start([TREE], slow=False)
    log_line(process, r"^OK$")
    run_batch(window, "Rename Files")
    log_line(process, r"^%d files renamed$" % FILES, 60)
    stop(process)
    renamed = snapshot()
    # The undo, slowed down, killed anywhere in it.
    process, window = start([], slow=True)
    since = time.time_ns()
    activate(window)
    keys("ctrl+z")
    first_change(renamed, since)
    time.sleep(random.uniform(0, FILES * PAUSE_MS / 1000.0))
    process.send_signal(signal.SIGKILL)
    process.wait()
    left = changed(before)
    process, window = start([], slow=False)
    if left > 0:
        undo_and_compare(process, window, before, left)
    elif snapshot() != before:
        fail("the undo ended, yet the tree differs")
    stop(process)
    print("Undo killed with %d of %d files still renamed: the next start took them back" %
          (left, FILES))


def two_windows_test():
    make_tree()
    before = snapshot()
    mine = [os.path.join(TREE, "cd0"), os.path.join(TREE, "cd1")]
    theirs = [os.path.join(TREE, "cd2"), os.path.join(TREE, "cd3")]
    first, first_window = start(mine, slow=False)
    log_line(first, r"^OK$")
    activate(first_window)
    run_batch(first_window, "Rename Files")
    log_line(first, r"^%d files renamed$" % (FILES // 2), 60)
    after_first = snapshot()
    # The second window's batch, killed in the middle while the first lives.
    second, second_window = start(theirs, slow=True)
    log_line(second, r"^OK$")
    since = time.time_ns()
    activate(second_window)
    run_batch(second_window, "Rename Files")
    first_change(after_first, since)
    # Within the first half, so that the batch is caught in the middle.
    time.sleep(random.uniform(0, FILES // 4 * PAUSE_MS / 1000.0))
    second.send_signal(signal.SIGKILL)
    second.wait()
    on_disk = changed(after_first)
    second, second_window = start([], slow=False)
    if on_disk < FILES // 2:
        match = log_line(second, r"^The last batch did not finish: Rename Files, started .*; "
                         r"(\d+) of its (\d+) files are changed on disk$")
        if int(match.group(1)) != on_disk or int(match.group(2)) != FILES // 2:
            fail("the log says %s of %s files, the disk %d of %d" %
                 (match.group(1), match.group(2), on_disk, FILES // 2))
    if on_disk > 0:
        undo_and_compare(second, second_window, after_first, on_disk)
    stop(second)
    undo_and_compare(first, first_window, before, FILES // 2)
    stop(first)
    print("two windows: the one killed after %d of %d files was taken back by the next start, "
          "the living one's batch by itself" % (on_disk, FILES // 2))


def both(desktop):
    global DESKTOP
    DESKTOP = desktop
    escape_test()
    for method in ("Rename Files", "Autoset ID3"):
        for _ in range(RUNS):
            kill_test(method)
    for _ in range(RUNS):
        kill_undo_test()
    two_windows_test()
    print("stop and kill test passed")


run_on_desktop(WORK, both)
