#!/bin/sh
# What a new user meets first, on a real X server with a window manager and
# typed input: both file dialogs close without leaving their completion
# popup behind, the first click after them reaches its control and the keys
# still work; files named on the command line are listed; a large scale
# factor keeps the window on the screen.
#
#   first-use-test.sh path/to/corvane
set -eu
PROGRAM=$(readlink -f "$1")

exec xvfb-run -a -s "-screen 0 1280x1024x24" sh -eu -c '
PROGRAM=$(readlink -f "$1")
WORK=$(mktemp -d)
trap "kill \$(jobs -p) 2>/dev/null || true; rm -rf \"$WORK\"" EXIT
# What the program keeps between runs stays in this test folder.
export XDG_STATE_HOME="$WORK/state" XDG_CONFIG_HOME="$WORK/config"
openbox >/dev/null 2>&1 &
sleep 0.5
fail() { echo "FAILED: $*"; exit 1; }
# eventually CMD...: true once CMD holds, within 5 s. A loaded machine may
# take its time; a fault still fails.
eventually() {
  for _ in $(seq 1 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

# songs DIR: two untagged files whose names give a tag.
songs() {
  mkdir -p "$1"
  for n in A-One B-Two; do head -c 500 /dev/zero > "$1/$n.mp3"; done
}
has_tag() { [ "$(tail -c 128 "$1" | head -c 3)" = TAG ]; }

# start [ARGS...]: starts the program and waits for its main window.
start() {
  "$PROGRAM" "$@" 2>/dev/null &
  PID=$!
  WINDOW=""
  for _ in $(seq 1 100); do
    WINDOW=$(xdotool search --onlyvisible --pid $PID --name "^Corvane\$" 2>/dev/null | head -n 1) &&
      [ -n "$WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$WINDOW" ] || fail "the window did not appear"
  sleep 0.5
  xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || true
}
stop() { kill $PID 2>/dev/null || true; wait $PID 2>/dev/null || true; }
wait_for() { # wait_for CAPTION: the visible window of that caption
  for _ in $(seq 1 50); do
    FOUND=$(xdotool search --onlyvisible --pid $PID --name "^$1\$" 2>/dev/null | head -n 1) &&
      [ -n "$FOUND" ] && return 0
    sleep 0.1
  done
  fail "no window \"$1\" appeared"
}
visible_windows() { xdotool search --onlyvisible --pid $PID --classname "^corvane\$" 2>/dev/null | wc -l; }
windows_shown() { [ "$(visible_windows)" -eq "$1" ]; }
# about_box_shown: a second window of the program, captioned Corvane, is up.
about_box_shown() {
  windows_shown 2 &&
    xdotool search --onlyvisible --pid $PID --name "^Corvane\$" 2>/dev/null | grep -qvx "$WINDOW"
}
click() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; sleep 0.3; }

# use_dialog KEYS CAPTION TEXT: opens a dialog by its keys, types TEXT
# slowly into it as a user would and presses Return; then only the main
# window may be left.
use_dialog() {
  xdotool key "$1"
  wait_for "$2"
  xdotool windowactivate --sync "$FOUND" >/dev/null 2>&1 || true
  sleep 0.5
  xdotool type --delay 60 "$3"
  sleep 0.5
  xdotool key Return
  sleep 1
  eventually windows_shown 1 || fail "after \"$2\" $(visible_windows) windows are on screen"
}

# The first click after each dialog toggles the method, the second runs
# "Autoset ID3"; then F1 still opens the about box.
autoset_by_clicks_then_f1() {
  click 260 36
  click 328 389
  for f in "$@"; do eventually has_tag "$f" || fail "the clicks after the dialog did not tag $f"; done
  xdotool key F1
  eventually about_box_shown || fail "F1 after the dialog opened no about box"
  xdotool key Return
  sleep 0.3
}

songs "$WORK/folder"
start
use_dialog ctrl+shift+o "Select Directory" "$WORK/folder"
autoset_by_clicks_then_f1 "$WORK/folder/A-One.mp3" "$WORK/folder/B-Two.mp3"
stop
echo "Select Directory: no popup left, first click and keys work"

songs "$WORK/files"
start
use_dialog ctrl+o "Open existing file" "$WORK/files/B-Two.mp3"
autoset_by_clicks_then_f1 "$WORK/files/B-Two.mp3"
has_tag "$WORK/files/A-One.mp3" && fail "a file that was not chosen got a tag"
stop
echo "Open existing file: no popup left, first click and keys work"

# Files and folders named at start are listed as a drop would list them.
songs "$WORK/given/sub"
head -c 500 /dev/zero > "$WORK/given/C-Three.mp3"
cd "$WORK/given"
start "file://$WORK/given/sub" C-Three.mp3
click 260 36
click 328 389
for f in sub/A-One.mp3 sub/B-Two.mp3 C-Three.mp3; do eventually has_tag "$f" || fail "$f given at start was not listed"; done
stop
echo "files given at start are listed"

# Twice the scale on this screen: the window must still fit on it.
QT_SCALE_FACTOR=2 start
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 1024 ] ||
  fail "at scale 2 the window stands at ${X},${Y} size ${WIDTH}x${HEIGHT}, off a 1280x1024 screen"
stop
echo "at scale 2 the window is on the screen"
echo "first-use test passed"
' first-use "$PROGRAM"
