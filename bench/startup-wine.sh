#!/usr/bin/env bash
# Cold start to the first painted frame under Wine, as whole processes:
# Vantorel's window (startup_vantorel.exe, drawn through the layer and
# its Win32 backend) against a bare Win32 window of the same size with a menu
# bar (startup_bare_win32.exe), both of the win64 build. The two run in
# turn, RUNS times each (default 30), in a prefix of their own with one
# wineserver kept running, on the display in DISPLAY or else a private Xvfb.
# Prints the mean and median of each and their ratio; the goal is 1.25 or
# less.
#   bench/startup-wine.sh [BUILD_DIR]    (default build-win64, preset win64)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-win64}
runs=${RUNS:-30}
if [[ -z ${DISPLAY:-} ]]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
cmake --build "$dir" --target startup_vantorel startup_bare_win32 >/dev/null

wine=/usr/lib/wine/wine64
export WINEPREFIX=$PWD/$dir/bench-wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
/usr/lib/wine/wineserver -k 2>/dev/null || true
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
[[ -d $WINEPREFIX/drive_c ]] || "$wine" wineboot --init >/dev/null 2>&1

programs=("$dir/bench/startup_vantorel.exe" "$dir/bench/startup_bare_win32.exe")
declare -A times
for program in "${programs[@]}"; do
    "$wine" "$program" >/dev/null 2>&1  # warm the file cache and the wineserver
    times[$program]=
done
# In turn, so that a change in the machine's load falls on both alike.
for ((i = 0; i < runs; i++)); do
    for program in "${programs[@]}"; do
        start=$(date +%s%N)
        "$wine" "$program" >/dev/null 2>&1 || { echo "startup-wine.sh: $program failed" >&2; exit 1; }
        end=$(date +%s%N)
        times[$program]+="$(((end - start) / 1000)) "
    done
done

summary() {  # mean and median, in ms, of microsecond figures
    tr ' ' '\n' <<<"$1" | grep . | sort -n |
        awk '{ v[NR] = $1; s += $1 } END { printf "%.1f %.1f", s / NR / 1000, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) / 1000 }'
}
read -r vmean vmedian <<<"$(summary "${times[${programs[0]}]}")"
read -r bmean bmedian <<<"$(summary "${times[${programs[1]}]}")"
awk -v vm="$vmean" -v vd="$vmedian" -v bm="$bmean" -v bd="$bmedian" -v n="$runs" 'BEGIN {
    printf "under Wine, %d runs each: vantorel: mean %.1f ms, median %.1f ms  bare Win32 window: mean %.1f ms, median %.1f ms\n", n, vm, vd, bm, bd
    printf "ratio: %.2f (means), %.2f (medians)\n", vm / bm, vd / bd }'
