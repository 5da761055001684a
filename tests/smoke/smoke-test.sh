#!/bin/sh
# Starts the real program on a virtual X display, finds its window by the
# caption "Corvane" and checks the window's size.
set -eu
PROGRAM=$1

exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -eu -c '
  PROGRAM=$1
  "$PROGRAM" &
  pid=$!
  info=""
  for _ in $(seq 1 100); do
    if info=$(xwininfo -name Corvane 2>/dev/null); then break; fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$info" ]; then echo "no window captioned Corvane appeared"; exit 1; fi
  echo "$info" | grep -E "Width|Height"
  echo "$info" | grep -q "Width: 484" || { echo "wrong width"; exit 1; }
  echo "$info" | grep -q "Height: 407" || { echo "wrong height"; exit 1; }
  echo "smoke test passed"
' smoke "$PROGRAM"
