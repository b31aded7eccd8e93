#!/bin/bash
# Installs what is missing, builds both trees and runs every test: native unit
# tests, Windows tests under Wine (ANSI code pages 1252 and 936) and a short fuzz
# run. Ends with one line "N passed, N failed"; exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")"

passed=0 failed=0
log_dir=build/test-logs
summary() {
    echo
    echo "$passed passed, $failed failed"
}
fail_setup() {
    echo "$1" >&2
    failed=$((failed + 1))
    summary
    exit 1
}

tools/install-deps.sh || fail_setup "installing the packages failed"
tools/build.sh all || fail_setup "the build failed"
mkdir -p "$log_dir"

# run_ctest NAME DIR ARGS...: runs ctest and adds its counts to the totals.
run_ctest() {
    local name=$1 dir=$2; shift 2
    local log="$log_dir/$name.log"
    echo "== $name tests"
    ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$log" | grep -E '^ *[0-9]+/[0-9]+ Test|tests passed|Failed|\*\*\*' 
    local line total bad
    line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n1)
    if [ -z "$line" ]; then
        if grep -q 'No tests were found' "$log"; then return; fi
        echo "ctest for $name printed no result" >&2
        failed=$((failed + 1))
        return
    fi
    bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
}

run_ctest native build/native -j "$(nproc)"
run_ctest wine build/win32 -j "${PG_WINE_JOBS:-2}"

if [ -x tools/fuzz.sh ]; then
    echo "== fuzz (bounded run)"
    if tools/fuzz.sh "${PG_FUZZ_SECONDS:-8}" >"$log_dir/fuzz.log" 2>&1; then
        passed=$((passed + 1))
        tail -n 5 "$log_dir/fuzz.log"
    else
        failed=$((failed + 1))
        tail -n 40 "$log_dir/fuzz.log"
    fi
fi

summary
[ "$failed" -eq 0 ]
