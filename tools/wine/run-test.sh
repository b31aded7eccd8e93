#!/bin/bash
# Runs one Windows program under Wine in isolation: a private copy of the prepared
# prefix whose "My Documents" is a fresh folder, its own Xvfb and virtual desktop,
# and the chosen ANSI code page. Everything it starts is stopped at the end.
#
#   run-test.sh --wine-dir DIR --cp 936|1252 [--keep] [--no-display] -- program.exe [args...]
#
# --no-display runs the program without any X display: Wine then has no window
# driver, and every window creation fails.
#
# The program sees PG_TEST_TMP (scratch folder, Linux path) and PG_TEST_DOCS (the
# documents folder, Linux path) in its environment.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

wine_dir= cp=1252 keep=0 display=1
while [ $# -gt 0 ]; do
    case "$1" in
        --wine-dir) wine_dir=$2; shift 2 ;;
        --cp) cp=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --no-display) display=0; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ -n "$wine_dir" ] && [ $# -gt 0 ] || { echo "usage: run-test.sh --wine-dir DIR --cp CP -- program [args]" >&2; exit 2; }
"$here/prepare.sh" "$wine_dir" >/dev/null || exit 1

tmp=$(mktemp -d /tmp/pgwine.XXXXXX)
cleanup() {
    WINEPREFIX="$tmp/prefix" wineserver -k 2>/dev/null || true
    stop_xvfb "$tmp/xvfb.pid"
    if [ "$keep" = 1 ]; then echo "kept: $tmp" >&2; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

mkdir -p "$tmp/scratch"
private_prefix "$wine_dir/prefix" "$tmp"

export WINEPREFIX="$tmp/prefix" HOME="$tmp/home"
export PG_TEST_TMP="$tmp/scratch" PG_TEST_DOCS="$tmp/docs" PG_TEST_CP="$cp"
use_codepage "$wine_dir" "$cp" || exit 2
if [ "$display" = 1 ]; then
    start_xvfb "$tmp/xvfb.pid" || exit 1
else
    unset DISPLAY
fi

[ "$cp" = 1252 ] && unset LOCPATH
env "${CP_ENV[@]}" timeout --kill-after=5 "${PG_TEST_TIMEOUT:-280}" wine "$@"
rc=$?
exit $rc
