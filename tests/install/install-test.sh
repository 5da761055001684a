#!/bin/sh
# Installs the build into a scratch root and checks what a desktop expects:
# the program, a valid desktop entry, valid AppStream data, and the icon as
# SVG and as PNGs of the sizes their folders name.
set -eu
BUILD=$1
ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr > /dev/null
SHARE="$ROOT/usr/share"
ID=org.corvane.Corvane

test -x "$ROOT/usr/bin/corvane" || { echo "no program installed"; exit 1; }
desktop-file-validate "$SHARE/applications/$ID.desktop"
grep -q '^Exec=corvane %F$' "$SHARE/applications/$ID.desktop"
grep -q '^Categories=AudioVideo;Audio;$' "$SHARE/applications/$ID.desktop"
appstreamcli validate --no-net "$SHARE/metainfo/$ID.metainfo.xml"
test -s "$SHARE/icons/hicolor/scalable/apps/$ID.svg"

# A PNG's width and height stand big-endian at bytes 16 to 23.
for SIZE in 16 24 32 48 64 128 256; do
  PNG="$SHARE/icons/hicolor/${SIZE}x${SIZE}/apps/$ID.png"
  set -- $(od -An -tu1 -j16 -N8 "$PNG")
  WIDTH=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
  HEIGHT=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
  [ "$WIDTH" = "$SIZE" ] && [ "$HEIGHT" = "$SIZE" ] || {
    echo "$PNG is ${WIDTH}x${HEIGHT}"; exit 1; }
done
echo "install test passed"
