#!/bin/sh
# Starts the real program on a virtual X display, finds its main window and
# checks the window's size. Qt also keeps a hidden 1x1 window captioned like
# the application, so the main window is told apart by its window class and
# by being on screen.
set -eu
PROGRAM=$1

exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -eu -c '
  PROGRAM=$1
  "$PROGRAM" &
  pid=$!
  info=""
  for _ in $(seq 1 100); do
    id=$(xwininfo -root -tree 2>/dev/null |
         sed -n "s/^ *\(0x[0-9a-f]*\) \"Corvane\": (\"corvane\" \"Corvane\").*/\1/p" | head -n 1)
    if [ -n "$id" ] && info=$(xwininfo -id "$id" 2>/dev/null) &&
       echo "$info" | grep -q "Map State: IsViewable"; then
      break
    fi
    info=""
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$info" ]; then echo "no window captioned Corvane came on screen"; exit 1; fi
  echo "$info" | grep -E "Width|Height"
  echo "$info" | grep -q "Width: 484" || { echo "wrong width"; exit 1; }
  echo "$info" | grep -q "Height: 407" || { echo "wrong height"; exit 1; }
  echo "smoke test passed"
' smoke "$PROGRAM"
