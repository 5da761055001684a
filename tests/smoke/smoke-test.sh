#!/bin/sh
# Starts the real program on a virtual X display, waits for its main window
# and checks the window's size.
set -eu
PROGRAM=$1
WAIT=$(cd "$(dirname "$0")/../xserver" && pwd)/wait-for-main-window.sh

exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -eu -c '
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
