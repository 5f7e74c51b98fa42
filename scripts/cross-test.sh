#!/usr/bin/env bash
# Builds the Qt-free core, its unit tests and vantorel-cli without render for
# other targets and runs them where the host gives no help with what the
# target does differently (vantorel-cli's run, tests/cli/smoke.cmake, holds
# its help and messages against tests/cli/golden and uses each command on the
# real saves):
#   aarch64       under qemu-user. long double is a 128-bit quad, not the x87
#                 format, so only the portable extended arithmetic passes the
#                 chart's tests;
#   s390x         under qemu-user. Big-endian, so the decoder and the save
#                 reader pass only if they read the save's little-endian
#                 words by construction;
#   mingw64       64-bit Windows, built with MinGW-w64 and run under Wine: the
#                 registry (keys written with reg.exe in both views), the
#                 private temporary file made with CREATE_NEW, file names
#                 beyond the ANSI code page, saves read without locking them
#                 against the game's delete, rename or write, and
#                 vantorel-cli.exe with its UTF-8 command line;
#   mingw64-ld64  the same with long double a 64-bit double, as MSVC has it:
#                 the chart's tests alone, which must still give the x87's
#                 pixels.
# Each target has its own build folder, build-<target>, configured once. The
# Windows targets share one Wine prefix, build-mingw64/wineprefix, made
# afresh at every run and kept running until the run ends.
# Usage: scripts/cross-test.sh [aarch64|s390x|mingw64|mingw64-ld64]...
#        (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh ci

wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
# Wine offers to install Mono and Gecko when a prefix is made; nothing here
# needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineprefix=$PWD/build-mingw64/wineprefix

# The prefix's first start takes several seconds; after it, one persistent
# wineserver serves every test program of the run.
wine_started=
start_wine() {
    [[ -z $wine_started ]] || return 0
    WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$wineprefix"
    mkdir -p "$wineprefix"
    WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -p
    trap 'WINEPREFIX=$wineprefix /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
    WINEPREFIX=$wineprefix "$wine" wineboot --init >/dev/null 2>&1
    wine_started=1
}

targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(aarch64 s390x mingw64 mingw64-ld64)
for target in "${targets[@]}"; do
    options=()
    build_targets=()
    ctest_options=()
    case $target in
        mingw64)
            options=(-DVANTOREL_WINEPREFIX="$wineprefix") ;;
        mingw64-ld64)
            options=(-DVANTOREL_WINEPREFIX="$wineprefix" -DVANTOREL_LONG_DOUBLE_64=ON)
            # Nothing but the chart's arithmetic depends on long double; the
            # other test programs and vantorel-cli are left unbuilt, and their
            # placeholders and the command's run unrun.
            build_targets=(--target test_chart test_extended)
            ctest_options=(--exclude-regex '_NOT_BUILT$|^cli_smoke$') ;;
    esac
    toolchain=cmake/toolchain-${target%-ld64}.cmake
    [[ -f $toolchain ]] || { echo "no toolchain file $toolchain" >&2; exit 2; }
    dir=build-$target
    if [[ ! -f $dir/CMakeCache.txt ]]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DVANTOREL_CORE_ONLY=ON -DVANTOREL_WERROR=ON \
            -DVANTOREL_GTEST_SOURCE=/usr/src/googletest "${options[@]}"
    fi
    cmake --build "$dir" "${build_targets[@]}"
    if [[ $target == mingw64* ]]; then
        start_wine
        echo "== Core tests on $target (Wine)"
    else
        echo "== Core tests on $target (qemu-user)"
    fi
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)" "${ctest_options[@]}"
done
