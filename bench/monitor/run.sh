#!/bin/bash
# Runs bench_monitor.exe under Wine (code page 936) with time for its ~300 programs to
# start and its 50 restarts; prints the machine's load around it.
#   bench/monitor/run.sh [BUILD_DIR]   (default build/win32)
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/win32}
exe=$build/bench/monitor/bench_monitor.exe
[ -x "$exe" ] || { echo "build bench_monitor first: ninja -C $build bench_monitor" >&2; exit 2; }
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
PG_BUILD_DIR=$build PG_TEST_TIMEOUT=${PG_TEST_TIMEOUT:-1500} "$src/tools/wine/run-test.sh" --wine-dir "$build/wine" --cp 936 -- "$exe"
