#!/usr/bin/env bash
# The Windows leg of the real-display suite: vantorel.exe and
# vantorel-cli.exe under Wine on Xvfb with openbox (tests/e2e/windows).
# Builds the Windows programs and downloads with scripts/package-windows.sh
# (build-win64/), then in build/ (preset dev) the leg's test programs and
# what they compare with and drive: the Linux vantorel-cli for its render,
# and the drag source. `ctest --preset windows` then makes a fresh Wine
# prefix (build/tests/e2e/windows/wineprefix) and runs the tests one after
# another in it. Pictures that differ are kept in build/tests/e2e/artifacts/
# and build/tests/e2e/windows/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh ci

scripts/package-windows.sh
cmake --preset dev
cmake --build --preset dev --target test_windows_window test_windows_download test_windows_follow \
    test_windows_savefolders test_windows_histograph vantorel-cli xdnd_drag wintool
ctest --preset windows
