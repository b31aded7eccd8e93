#!/bin/bash
# Builds both trees and runs every benchmark, printing their figures: native
# bench_* programs directly, Windows bench_*.exe under Wine (code page 936, as on
# the users' machines). An area with its own bench/<area>/run.sh runs that instead.
# Optional argument: a pattern to run only the matching benchmarks.
# PG_BENCH_CPUS=0 (a taskset CPU list) runs them on those CPUs only: on a virtual
# machine whose idle CPUs wake slowly, a Wine program and its wineserver on two CPUs
# pay that wake-up on every server request, which can hide the cost being measured.
set -uo pipefail
cd "$(dirname "$0")"
here=$(pwd)
pattern=${1:-}
pin=()
if [ -n "${PG_BENCH_CPUS:-}" ]; then
    pin=(taskset -c "$PG_BENCH_CPUS")
    echo "benchmarks run on CPU(s) $PG_BENCH_CPUS only"
fi

tools/install-deps.sh
tools/build.sh all || exit 1
tools/wine/prepare.sh build/win32/wine >/dev/null || exit 1

status=0
for area_dir in bench/*/; do
    area=$(basename "$area_dir")
    [ -n "$pattern" ] && [[ "$area" != *$pattern* ]] && continue
    if [ -x "$area_dir/run.sh" ]; then
        echo "=== $area ($area_dir/run.sh)"
        "${pin[@]}" "$area_dir/run.sh" || status=1
        continue
    fi
    for prog in $(find "build/native/bench/$area" -maxdepth 1 -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do
        echo "=== $area: $(basename "$prog") (native)"
        "${pin[@]}" "$prog" || status=1
    done
    for prog in $(find "build/win32/bench/$area" -maxdepth 1 -type f -name 'bench_*.exe' 2>/dev/null | sort); do
        echo "=== $area: $(basename "$prog") (Wine, code page 936)"
        "${pin[@]}" tools/wine/run-test.sh --wine-dir build/win32/wine --cp 936 -- "$here/$prog" || status=1
    done
done
exit $status
