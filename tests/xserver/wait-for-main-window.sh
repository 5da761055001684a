#!/bin/sh
# wait-for-main-window.sh: waits up to 60 s (a sanitizer build that was just
# installed is slow to start on a loaded machine) for the program's main
# window to come on screen on $DISPLAY and prints what xwininfo says of it. Qt also
# keeps a hidden 1x1 window captioned like the application, so the main
# window is told apart by its window class and by being on screen.
set -eu
for _ in $(seq 1 600); do
  ID=$(xwininfo -root -tree 2>/dev/null |
       sed -n 's/^ *\(0x[0-9a-f]*\) "Corvane": ("corvane" "Corvane").*/\1/p' | head -n 1)
  if [ -n "$ID" ] && INFO=$(xwininfo -id "$ID" 2>/dev/null) &&
     echo "$INFO" | grep -q "Map State: IsViewable"; then
    echo "$INFO"
    exit 0
  fi
  sleep 0.1
done
echo "no window captioned Corvane came on screen" >&2
exit 1
