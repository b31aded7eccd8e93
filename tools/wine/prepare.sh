#!/bin/bash
# Prepares, once per build tree, what every Wine test run copies: a private zh_CN
# locale (for ANSI code page 936) and an initialised 32-bit prefix with a virtual
# desktop, no window-manager stall and the Marlett font of its frames. Idempotent and safe to call concurrently.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

dir=${1:?usage: prepare.sh WINE_DIR}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
exec 8>"$dir/.lock"
flock 8

if [ ! -f "$dir/locale/.ready" ]; then
    mkdir -p "$dir/locale"
    # localedef exits 1 on harmless warnings; the check below is what counts.
    localedef -i zh_CN -f UTF-8 "$dir/locale/zh_CN.UTF-8" 2>/dev/null || true
    [ -d "$dir/locale/zh_CN.UTF-8" ] || { echo "localedef failed" >&2; exit 1; }
    touch "$dir/locale/.ready"
fi

if [ ! -f "$dir/prefix/.ready" ]; then
    rm -rf "$dir/prefix" "$dir/home"
    mkdir -p "$dir/home"
    export WINEPREFIX="$dir/prefix" HOME="$dir/home"
    unset LOCPATH; export LANG=C.UTF-8 LC_ALL=C.UTF-8
    pidfile=$(mktemp)
    trap 'wineserver -k 2>/dev/null || true; stop_xvfb "$pidfile"' EXIT
    start_xvfb "$pidfile"
    wineboot -i >/dev/null 2>&1
    # A virtual desktop without window-manager stalls, and Chinese fonts linked in.
    for reg in desktop fonts; do
        wine regedit /S "$(winepath -w "$here/$reg.reg")" >/dev/null 2>&1
    done
    wineserver -w
    touch "$dir/prefix/.ready"
fi
# Outside the step above, so a prefix prepared before it was added gets it too.
add_wine_fonts "$dir/prefix"
echo "wine prefix ready: $dir/prefix"
