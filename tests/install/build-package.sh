#!/bin/sh
# Builds the Debian package of a build folder into a folder and prints the
# package's path; on failure prints what cpack said and fails.
#
#   build-package.sh BUILD-FOLDER OUT-FOLDER
set -eu
(cd "$1" && cpack -G DEB -B "$2" > "$2.log" 2>&1) || { cat "$2.log" >&2; echo "cpack failed" >&2; exit 1; }
ls "$2"/corvane_*.deb
