#!/bin/sh
# Starts the real program on a virtual X display with a real accessibility
# bus, and checks what a screen reader hears: the window's button names, and
# after a batch its result, with the focus left where the keyboard is.
set -eu
PROGRAM=$1
HERE=$(cd "$(dirname "$0")" && pwd)

# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
exec xvfb-run -a -n 160 -s "-screen 0 1280x1024x24" dbus-run-session -- sh -eu -c '
  PROGRAM=$1; HERE=$2
  WORK=$(mktemp -d)
  trap "rm -rf \"$WORK\"" EXIT
  # What the program keeps between runs stays in this test folder.
  export XDG_STATE_HOME="$WORK/state" XDG_CONFIG_HOME="$WORK/config"
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  LAUNCHER=$!
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$PROGRAM" &
  PID=$!
  NAMES=$(/usr/bin/python3 "$HERE/read-button-names.py") || { kill $PID $LAUNCHER; exit 1; }
  kill $PID 2>/dev/null || true
  wait $PID 2>/dev/null || true
  echo "$NAMES"
  for NAME in "Rename Files" "Cancel" "About" "Add files" "Remove selected from list" \
              "Add folder" "Clear list" "Undo last batch"; do
    echo "$NAMES" | grep -qx "$NAME" || { kill $LAUNCHER; echo "no button named \"$NAME\""; exit 1; }
  done

  # One file with a tag, one without; given at start.
  head -c 300 /dev/zero > "$WORK/A-One.mp3"
  { head -c 300 /dev/zero; printf "TAGOne"; head -c 27 /dev/zero; printf "Band"; head -c 91 /dev/zero; } > "$WORK/B.mp3"
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$PROGRAM" "$WORK" &
  PID=$!
  HEARD=$(/usr/bin/python3 "$HERE/hear-batch-result.py") || { kill $PID $LAUNCHER; exit 1; }
  kill $PID $LAUNCHER 2>/dev/null || true
  echo "$HEARD"
  echo "$HEARD" | grep -qx "alert: 1 files renamed. 1 files could not be renamed" ||
    { echo "the result of the batch was not told"; exit 1; }
  if echo "$HEARD" | grep "^focus:" | grep -vqx "focus: push button Rename Files"; then
    echo "the focus was said to move away from the button the keyboard is on"; exit 1
  fi
  echo "AT-SPI test passed"
' atspi "$PROGRAM" "$HERE"
