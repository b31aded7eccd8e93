#!/bin/bash
# Installs what is missing, builds the guardian and starts it under Wine.
# On a desktop it opens on your display. Without a display it runs inside a
# private Xvfb, leaves a screenshot and stops again (use --wait to keep it running
# until Ctrl-C).
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
. tools/wine/common.sh

wait_mode=0
[ "${1:-}" = "--wait" ] && wait_mode=1

tools/install-deps.sh
PG_TARGETS=() tools/build.sh win32 ProcessGuardian
exe="$here/build/win32/ProcessGuardian.exe"

# A prefix of the guardian's own, so the user's default Wine prefix is left alone.
export WINEPREFIX=${WINEPREFIX:-$HOME/.local/share/process-guardian/wine}
if [ ! -f "$WINEPREFIX/.ready" ]; then
    echo "preparing the Wine prefix $WINEPREFIX (once, about 20 s)"
    mkdir -p "$WINEPREFIX"
fi

private_x=0
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    echo "no display found: running the guardian inside a private Xvfb"
    private_x=1
    pidfile=$(mktemp)
    trap 'wineserver -k 2>/dev/null || true; stop_xvfb "$pidfile"' EXIT
    start_xvfb "$pidfile"
fi

if [ ! -f "$WINEPREFIX/.ready" ]; then
    wineboot -i >/dev/null 2>&1
    # Chinese fonts linked in; in the private Xvfb also a virtual desktop, since
    # there is no window manager to frame the window.
    regs=(fonts)
    [ "$private_x" = 1 ] && regs+=(desktop)
    for reg in "${regs[@]}"; do
        wine regedit /S "$(winepath -w "$here/tools/wine/$reg.reg")" >/dev/null 2>&1
    done
    wineserver -w
    touch "$WINEPREFIX/.ready"
fi
add_wine_fonts "$WINEPREFIX"

if [ "$private_x" = 0 ]; then
    exec wine "$exe"
fi

wine "$exe" >/dev/null 2>&1 &
guardian=$!
shot="$here/build/screenshot.png"
# Wait for the main window to appear before taking the picture.
for _ in $(seq 1 100); do
    if xwininfo -root -tree 2>/dev/null | grep -q 'Kavrel'; then break; fi
    sleep 0.1
done
sleep 1  # let it paint
import -window root "$shot"
echo "screenshot: $shot"
if [ "$wait_mode" = 1 ]; then
    echo "the guardian runs; Ctrl-C stops it"
    wait "$guardian" || true
fi
