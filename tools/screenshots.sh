#!/bin/bash
# Screenshots for people to look at: the guardian under Wine in a private Xvfb, in
# both ANSI code pages (1252 and 936). Builds what it needs; the PNG files go to
# build/screenshots/ (or the folder given) and their names are printed.
#
#   tools/screenshots.sh [OUT_DIR]
#
# Today: the add dialog as it opens, during a finder drag, and filled by the finder
# (tests/programs/add_dialog_shots.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"

tools/install-deps.sh
tools/build.sh win32 ProcessGuardian add_dialog_shots
tools/wine/prepare.sh build/win32/wine >/dev/null

status=0
for cp in 1252 936; do
    PG_BUILD_DIR="$here/build/win32" tools/wine/run-test.sh --wine-dir build/win32/wine --cp "$cp" -- \
        "$here/build/win32/tests/programs/add_dialog_shots.exe" "$out" "cp$cp" || status=1
done
exit $status
