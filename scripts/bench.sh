#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/, preset bench) and prints every figure the
# project has a target for: painting and typing at 540x540 and 3840x2160, the
# decoder's throughput and instructions per byte, opening a save against
# decoding it alone, following a folder of 500 saves, the Histograph's scene
# and window (21 civilizations over 553 turns: a whole paint at 1920x1080 and
# a mouse move's read-out), and start-up against a bare Qt window.
# Figures are only worth quoting on an otherwise idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh bench
cmake --preset bench
cmake --build --preset bench
export QT_QPA_PLATFORM=offscreen
build-bench/bench/bench_formpaint
build-bench/bench/bench_explode
build-bench/bench/bench_loadsave
build-bench/bench/bench_follow
build-bench/bench/bench_histograph
build-bench/bench/bench_histograph_window
bench/startup.sh build-bench
scripts/callgrind-explode.sh
