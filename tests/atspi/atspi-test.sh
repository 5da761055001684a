#!/bin/sh
# Starts the real program on a virtual X display with a real accessibility
# bus, and checks that a screen reader reads the window's button names.
set -eu
PROGRAM=$1
HERE=$(cd "$(dirname "$0")" && pwd)

exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh -eu -c '
  PROGRAM=$1; HERE=$2
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  LAUNCHER=$!
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$PROGRAM" &
  PID=$!
  NAMES=$(/usr/bin/python3 "$HERE/read-button-names.py") || { kill $PID $LAUNCHER; exit 1; }
  kill $PID $LAUNCHER 2>/dev/null || true
  echo "$NAMES"
  for NAME in "Rename Files" "Cancel" "About" "Add files" "Remove selected from list" \
              "Add folder" "Clear list" "Undo last batch"; do
    echo "$NAMES" | grep -qx "$NAME" || { echo "no button named \"$NAME\""; exit 1; }
  done
  echo "AT-SPI test passed"
' atspi "$PROGRAM" "$HERE"
