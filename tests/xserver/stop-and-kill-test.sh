#!/bin/sh
# A batch stopped by a real Escape, and batches killed at random moments and
# taken back after a restart, on a real X server with a window manager and
# an accessibility bus (stop-and-kill.py tells the whole).
#
#   stop-and-kill-test.sh path/to/corvane path/to/libslow_changes.so [FILES [RUNS]]
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
exec xvfb-run -a -n 170 -s "-screen 0 1280x1024x24" dbus-run-session -- \
  /usr/bin/python3 -u "$HERE/stop-and-kill.py" "$@"
