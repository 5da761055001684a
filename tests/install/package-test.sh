#!/bin/sh
# Builds the Debian package from the build folder and checks it as the
# package manager and a user would meet it: its control fields, its file
# list, lintian, and the program unpacked into a scratch root starting and
# showing its window.
#
#   package-test.sh BUILD-FOLDER
set -eu
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

WAIT=$(cd "$(dirname "$0")/../xserver" && pwd)/wait-for-main-window.sh
DEB=$("$(dirname "$0")/build-package.sh" "$BUILD" "$WORK/out")
field() { dpkg-deb -f "$DEB" "$1"; }

[ "$(field Package)" = corvane ] || { echo "wrong package name"; exit 1; }
[ "$(field Version)" = 0.6 ] || { echo "wrong version: $(field Version)"; exit 1; }
[ "$(field Section)" = sound ] || { echo "wrong section"; exit 1; }
# Worked out from the linked libraries: Qt's widgets and the C++ library.
for DEP in libqt6widgets6 libqt6core6 libstdc++6 libc6 libqt6svg6; do
  field Depends | grep -q "$DEP" || { echo "Depends lacks $DEP: $(field Depends)"; exit 1; }
done

# A font for Japanese, Chinese and Korean tags, which a desktop may lack.
field Suggests | grep -q fonts-noto-cjk || { echo "Suggests lacks fonts-noto-cjk: $(field Suggests)"; exit 1; }

dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' | sort > "$WORK/files"
for F in /usr/bin/corvane /usr/share/applications/org.corvane.Corvane.desktop \
         /usr/share/metainfo/org.corvane.Corvane.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.corvane.Corvane.svg \
         /usr/share/icons/hicolor/48x48/apps/org.corvane.Corvane.png \
         /usr/share/man/man1/corvane.1.gz /usr/share/doc/corvane/copyright \
         /usr/share/doc/corvane/changelog.gz; do
  grep -qx "$F" "$WORK/files" || { echo "the package lacks $F"; exit 1; }
done
# Nothing but the program's own files: no test, benchmark or build tool.
if grep -v -E '^/usr/(bin/corvane|share/(applications|metainfo|icons|man|doc)(/|$))|^/usr/(bin|share)?/?$|^/$' "$WORK/files"; then
  echo "the package holds files it should not"; exit 1
fi

lintian --fail-on error "$DEB" > "$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; echo "lintian found errors"; exit 1; }

# Unpacked into a scratch root, the program runs and shows its window.
dpkg -x "$DEB" "$WORK/root"
zcat "$WORK/root/usr/share/man/man1/corvane.1.gz" | grep -q "Ctrl+P" || { echo "the manual page lacks the shortcuts"; exit 1; }
# Display numbers of its own, tried from -n up: xvfb-run -a alone starts every
# run at 99, and two tests started at once can both take it.
# What the program says is kept, and shown when no window came.
xvfb-run -a -n 120 -s "-screen 0 1280x1024x24" sh -eu -c '
  "$1" 2>"$3" &
  PID=$!
  "$2" > /dev/null || {
    kill $PID 2>/dev/null || { wait $PID && S=0 || S=$?; echo "the unpacked program had ended, status $S"; }
    echo "the unpacked program showed no window; it said:"; cat "$3"; exit 1; }
  kill $PID; echo "package test passed"
' run "$WORK/root/usr/bin/corvane" "$WAIT" "$WORK/program.log"
