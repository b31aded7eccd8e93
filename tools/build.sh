#!/bin/bash
# Configures (once) and builds a tree: native | win32 | all. Extra args go to ninja.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}; shift || true
jobs=${PG_JOBS:-$(nproc)}

build_tree() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        mkdir -p "$dir"
        cmake -S . -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; return 1; }
    fi
    # Quiet on success; the whole log on failure.
    if ! ninja -C "$dir" -j "$jobs" "${PG_TARGETS[@]}" >"$dir/build.log" 2>&1; then
        cat "$dir/build.log"
        echo "build failed: $dir" >&2
        return 1
    fi
    echo "built $dir"
}

PG_TARGETS=("$@")
case "$what" in
    native) build_tree build/native ;;
    win32)  build_tree build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ;;
    all)    build_tree build/native && build_tree build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake ;;
    *) echo "usage: tools/build.sh native|win32|all [ninja targets]" >&2; exit 2 ;;
esac
