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
ctest --preset "$preset" -j "$(nproc)"
