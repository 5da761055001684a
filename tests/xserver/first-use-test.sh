#!/bin/sh
# What a new user meets first, on a real X server with a window manager and
# typed input (first-use.py tells the whole).
#
#   first-use-test.sh path/to/corvane
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
exec xvfb-run -a -n 140 -s "-screen 0 1280x1024x24" dbus-run-session -- \
  /usr/bin/python3 -u "$HERE/first-use.py" "$@"
