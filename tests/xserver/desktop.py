"""What the tests on a real X server share: a window manager and an
accessibility bus, the real program started and stopped, and what a screen
reader reads of its window (its log, the focus)."""
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import pyatspi

DEVNULL = subprocess.DEVNULL


def fail(text):
    print("FAILED: " + text)
    sys.exit(1)


def eventually(check, seconds=30.0, step=0.05):
    """check's first true value within the seconds given, else None."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = check()
        if value:
            return value
        time.sleep(step)
    return None


class Desktop:
    """openbox and an accessibility bus, each in a process group of its
    own, so that all they start ends with them."""

    def __init__(self, work):
        self.env = dict(os.environ, XDG_STATE_HOME=work + "/state",
                        XDG_CONFIG_HOME=work + "/config",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.helpers = [subprocess.Popen(command, stdout=DEVNULL, stderr=DEVNULL,
                                         start_new_session=True)
                        for command in (["/usr/libexec/at-spi-bus-launcher",
                                         "--launch-immediately"], ["openbox"])]
        time.sleep(1)

    def close(self):
        for helper in self.helpers:
            os.killpg(helper.pid, signal.SIGKILL)

    def start(self, program, args, env=None, cwd=None):
        """Starts the program and waits for its window; the process and the
        window's id."""
        process = subprocess.Popen([program] + args, env=env or self.env, stdout=DEVNULL,
                                   stderr=DEVNULL, cwd=cwd)
        window = eventually(lambda: windows_of(process, "^Corvane$"))
        if not window:
            fail("the window did not appear")
        activate(window[0])
        return process, window[0]


# Where a user clicks the controls, in the main window's own coordinates
# (its .ui file places them): the one list of positions for every test.
CONTROLS = {
    "ID3Tag from Filename": (260, 36),
    "Rename Files": (328, 389),
}


def click(window, control):
    """A real click on the control named, as a user's pointer makes it."""
    x, y = CONTROLS[control]
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"])
    time.sleep(0.3)


def windows_of(process, name=None):
    """The ids of the program's windows on screen: those captioned name
    (a regular expression), or every one of its class."""
    how = ["--name", name] if name else ["--classname", "^corvane$"]
    # --all: the window must be the process's and match; xdotool takes any by default.
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(process.pid)] + how,
                          capture_output=True, text=True).stdout.split()


def run_on_desktop(work, test):
    """Runs test(desktop) on a desktop whose state lives in work; whatever
    happens, the desktop is closed and work removed."""
    desktop = None
    try:
        desktop = Desktop(work)
        test(desktop)
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)


def activate(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=DEVNULL)


def keys(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name])
        time.sleep(0.15)


def stop(process):
    process.kill()
    process.wait()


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


def log_of(process):
    """The lines of the log of the program's window, as a screen reader
    reads them; None before the window is on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is None or app.get_process_id() != process.pid:
                continue
        except Exception:
            continue
        for window in app:
            log = find(window, "list", "Log")
            if log is not None:
                return [item.name for item in log if item is not None]
    return None


def log_line(process, pattern, seconds=30.0):
    """The first match of pattern in a line of the log, waited for."""
    match = eventually(lambda: next((m for m in (re.search(pattern, line)
                                                 for line in (log_of(process) or [])) if m), None),
                       seconds, 0.2)
    if match is None:
        fail("no line of the log matched %r: %s" % (pattern, log_of(process)))
    return match
