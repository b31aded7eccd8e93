#!/bin/bash
# Makes the release zip build/package/ProcessGuardian-<version>.zip: one folder
# with the release exe (as ./run.sh builds it) and the Chinese user guide
# README.txt (UTF-8 with a byte-order mark and CR LF, so every Notepad reads it).
# The debug information stays beside the exe in build/win32.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
tools/build.sh win32 ProcessGuardian
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win32/CMakeCache.txt)
[ -n "$version" ] || { echo "no project version in build/win32/CMakeCache.txt" >&2; exit 1; }

name=ProcessGuardian-$version
out=build/package
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp build/win32/ProcessGuardian.exe "$stage/$name/"
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' tools/package/README.txt; } >"$stage/$name/README.txt"
# One date for every entry, so the same inputs give the same zip.
touch -d "@$(stat -c %Y build/win32/ProcessGuardian.exe)" "$stage/$name" "$stage/$name"/*

mkdir -p "$out"
rm -f "$out/$name.zip"
(cd "$stage" && TZ=UTC zip -q -X -r "$OLDPWD/$out/$name.zip" "$name")
echo "package: $out/$name.zip"
unzip -l "$out/$name.zip" | sed -n '4,$p'
