#!/usr/bin/env bash
# Builds Vantorel (installing what the build needs) in build-app/ and starts
# it. The tests' build/ is left to scripts/test.sh; the preset app
# (CMakePresets.json) builds the programs alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset app >/dev/null
cmake --build --preset app --target vantorel
exec build-app/src/vantorel
