#!/bin/sh
# Installs the Debian package into this system with apt-get, starts the
# program from its desktop entry's Exec line, removes the package and checks
# that none of its files is left. Needs root; exits 77 (skipped) without it,
# and when a corvane package is installed already, which it will not touch.
#
#   package-install-test.sh BUILD-FOLDER
set -eu
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }
if dpkg-query -W -f='${Status}' corvane 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: a corvane package is installed on this system"; exit 77
fi
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'apt-get remove -y -q corvane > /dev/null 2>&1 || true; rm -rf "$WORK"' EXIT

WAIT=$(cd "$(dirname "$0")/../xserver" && pwd)/wait-for-main-window.sh
DEB=$("$(dirname "$0")/build-package.sh" "$BUILD" "$WORK/out")
export DEBIAN_FRONTEND=noninteractive
# What it needs came with the build: nothing is left to fetch.
apt-get install -y -q "$DEB" > "$WORK/apt.log" 2>&1 || {
  cat "$WORK/apt.log"; echo "apt-get could not install the package"; exit 1; }
dpkg -L corvane > "$WORK/files"

ENTRY=/usr/share/applications/org.corvane.Corvane.desktop
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY" | sed 's/ *%[fFuU]//')
[ "$EXEC" = corvane ] || { echo "unexpected Exec line: $EXEC"; exit 1; }
# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
xvfb-run -a -n 110 -s "-screen 0 1280x1024x24" sh -eu -c '
  PATH=/usr/bin:/bin "$1" 2>/dev/null &
  PID=$!
  "$2" > /dev/null || { kill $PID; echo "the installed program showed no window"; exit 1; }
  kill $PID
' run "$EXEC" "$WAIT"

apt-get remove -y -q corvane > "$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log"; exit 1; }
LEFT=0
while read -r F; do
  [ -d "$F" ] && continue # shared folders such as /usr/share stay
  if [ -e "$F" ] || [ -L "$F" ]; then echo "left behind: $F"; LEFT=1; fi
done < "$WORK/files"
[ "$LEFT" -eq 0 ] || exit 1
if dpkg-query -W -f='${Status}' corvane 2>/dev/null | grep -q "installed"; then
  echo "the package is still known as installed"; exit 1
fi
echo "package install test passed"
