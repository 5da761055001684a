#!/bin/sh
# Starts the real program on a virtual X display, waits for its main window
# and checks the window's size. First, the options that need no display
# answer without one, and an unknown option is refused. Every run has a time
# limit: a program that wrongly opens its window would otherwise run on.
set -eu
PROGRAM=$1
WAIT=$(cd "$(dirname "$0")/../xserver" && pwd)/wait-for-main-window.sh

HELP=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$PROGRAM" --help) || { echo "--help failed"; exit 1; }
echo "$HELP" | grep -q "^Usage: corvane " || { echo "--help printed no usage"; exit 1; }
VERSION=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$PROGRAM" --version) || { echo "--version failed"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$PROGRAM" --version > /dev/full 2>/dev/null &&
  { echo "--version into a full disk said it succeeded"; exit 1; }
echo "$VERSION" | grep -Eqx "corvane [0-9]+\.[0-9]+(\.[0-9]+)?" || { echo "--version printed: $VERSION"; exit 1; }

# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
exec xvfb-run -a -n 130 -s "-screen 0 1280x1024x24" sh -eu -c '
  set +e
  ERROR=$(timeout 30 "$1" --bogus 2>&1 >/dev/null)
  STATUS=$?
  set -e
  [ "$STATUS" -eq 2 ] && echo "$ERROR" | grep -q "unknown option \"--bogus\"" ||
    { echo "an unknown option gave status $STATUS: $ERROR"; exit 1; }
  "$1" &
  pid=$!
  info=$("$2") || { kill "$pid"; exit 1; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$info" | grep -E "Width|Height"
  echo "$info" | grep -q "Width: 484" || { echo "wrong width"; exit 1; }
  echo "$info" | grep -q "Height: 407" || { echo "wrong height"; exit 1; }
  echo "smoke test passed"
' smoke "$PROGRAM" "$WAIT"
