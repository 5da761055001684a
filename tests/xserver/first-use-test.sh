#!/bin/sh
# What a new user meets first, on a real X server with a window manager and
# typed input (first-use.py tells the whole).
#
#   first-use-test.sh path/to/corvane
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- \
  /usr/bin/python3 -u "$HERE/first-use.py" "$@"
