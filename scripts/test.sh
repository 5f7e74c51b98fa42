#!/usr/bin/env bash
# Builds Vantorel with its tests (installing what they need) and runs them all.
#   scripts/test.sh              the suite, in build/ (preset dev)
#   scripts/test.sh --sanitize   the suite under ASan and UBSan, in build-asan/ (preset asan)
# Every run configures through its preset (CMakePresets.json), so a flag
# changed there, or a build folder configured by hand, comes back to the
# preset's build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

preset=dev
[[ ${1:-} == --sanitize ]] && preset=asan
cmake --preset "$preset"
cmake --build --preset "$preset"
# Two tests of one name are one test to ctest: the other never runs.
build=build
[[ $preset == asan ]] && build=build-asan
duplicates=$(ctest --test-dir "$build" -N | awk '/Test +#/ {print $3}' | sort | uniq -d)
if [[ -n $duplicates ]]; then
    echo "tests registered twice under one name, so only one of each runs:" >&2
    echo "$duplicates" >&2
    exit 1
fi
ctest --preset "$preset" -j "$(nproc)"
