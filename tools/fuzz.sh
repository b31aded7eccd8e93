#!/bin/bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from the
# seed corpus in fuzz/corpus/. Exits non-zero when a target finds a crash.
#
#   tools/fuzz.sh [seconds-per-target]     (default 10)
#
# A long run: tools/fuzz.sh 3600 (crash inputs land in build/fuzz/artifacts/).
set -euo pipefail
seconds=${1:-10}
targets=(text profile smtp)
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPG_FUZZ=ON -DPG_TESTS=OFF \
          -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
fi
ninja -C "$build" -j2 "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p "$build/artifacts"
failed=0
for target in "${targets[@]}"; do
    work=$(mktemp -d)
    # The first folder collects new inputs; the seeds in the repository stay as they are.
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
           -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
           "$work" "$root/fuzz/corpus/$target" >"$build/fuzz_$target.log" 2>&1; then
        runs=$(grep -a 'stat::number_of_executed_units' "$build/fuzz_$target.log" | awk '{print $2}')
        echo "fuzz $target: ok (${runs:-?} runs in ${seconds}s)"
    else
        echo "fuzz $target: FAILED, see $build/fuzz_$target.log and $build/artifacts/"
        grep -a -m1 -E 'invariant failed|ERROR: AddressSanitizer|ERROR: libFuzzer' "$build/fuzz_$target.log" || true
        grep -a -E '^(artifact_prefix|Base64)' "$build/fuzz_$target.log" || true
        failed=1
    fi
    rm -rf "$work"
done
exit $failed
