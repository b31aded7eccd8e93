#!/bin/bash
# The guardian's exe is a release build: no debug information and no symbols in
# it, a debug link naming ProcessGuardian.exe.debug beside it with that file's
# checksum, and that file maps the exe's code back to its sources.
#   release_build_test.sh build/win32/ProcessGuardian.exe
set -uo pipefail
exe=$1
debug=$exe.debug
fail() { echo "FAILED: $*" >&2; exit 1; }

sections=$(i686-w64-mingw32-objdump -h "$exe") || fail "objdump cannot read $exe"
grep -q ' \.debug_' <<<"$sections" && fail "the exe carries debug sections"
i686-w64-mingw32-nm "$exe" 2>&1 | grep -q 'no symbols' || fail "the exe carries symbols"
[ -f "$debug" ] || fail "$debug is missing"

# .gnu_debuglink: the file name, NUL padding to 4 bytes, CRC-32 of that file.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$tmp/link" "$exe" "$tmp/copy" 2>/dev/null
[ -s "$tmp/link" ] || fail "the exe has no debug link"
/usr/bin/python3 - "$tmp/link" "$debug" <<'PY' || fail "the debug link does not match $debug"
import os, sys, zlib
with open(sys.argv[1], "rb") as f:
    data = f.read()
name = data.split(b"\0", 1)[0].decode()
crc = int.from_bytes(data[-4:], "little")
path = sys.argv[2]
with open(path, "rb") as f:
    actual = zlib.crc32(f.read())
print("debug link:", name, "crc %08x, file crc %08x" % (crc, actual))
sys.exit(0 if name == os.path.basename(path) and crc == actual else 1)
PY

addr=$(i686-w64-mingw32-nm "$debug" | awk '$3 == "_wWinMain@16" { print $1 }')
[ -n "$addr" ] || fail "no wWinMain in $debug"
where=$(i686-w64-mingw32-addr2line -e "$debug" "0x$addr")
echo "wWinMain: $where"
[[ "$where" == */app/main.cpp:* ]] || fail "the debug information does not lead to app/main.cpp"
echo "exe $(stat -c %s "$exe") bytes, debug information $(stat -c %s "$debug") bytes"
