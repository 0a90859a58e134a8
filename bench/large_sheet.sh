#!/usr/bin/env bash
# Opens, analyses and saves a data file of 2000 columns x 9999 rows with the command-line
# program and reports each step's wall time and peak memory, beside the floor program's; then
# times reading the same sheet into the cell buffer in memory (bench/LargeSheetBench.cpp):
#     bench/large_sheet.sh
# Uses the Release build in build-bench/ (built here when needed); the file lives in a
# temporary folder that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tools/ensure-packages.sh $(cat tools/packages.txt) libbenchmark-dev time
build=$root/build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARIDEX_GUI=ON \
    -DVARIDEX_BENCH=ON >/dev/null
cmake --build "$build" --target varidex varidex_bench varidex_floor varidex_sheet_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/varidex_bench" --large "$work/large.vrz"
echo "Data file: $(du -m "$work/large.vrz" | cut -f1) MB, 2000 columns x 9999 rows"

measure() {
    local label=$1
    shift
    /usr/bin/time -v "$@" >"$work/out.txt" 2>"$work/time.txt" || {
        echo "$label failed:" >&2
        grep -v '^\s' "$work/time.txt" >&2 || true
        exit 1
    }
    local wall cpu peak
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
    cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.1f s", s}' "$work/time.txt")
    peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time.txt")
    printf '| %s | %s | %s | %s MB |\n' "$label" "$wall" "$cpu" "$peak"
}

echo "| Step | Wall time (m:ss) | CPU time | Peak memory |"
echo "|---|---|---|---|"
measure "floor program (bench/Floor.cpp: read, sums, every pair's t and p)" \
    "$build/varidex_floor" "$work/large.vrz"
measure "open + analyse + report (varidex --report)" "$build/varidex" --report "$work/large.vrz"
report_lines=$(wc -l <"$work/out.txt")
measure "open + save native (varidex --export)" "$build/varidex" --export "$work/saved.vrz" "$work/large.vrz"
if cmp -s "$work/large.vrz" "$work/saved.vrz"; then
    echo "The saved file is byte for byte the file that was opened; the report has $report_lines lines."
else
    echo "The saved file differs from the opened one." >&2
    exit 1
fi

# The same sheet in memory: ReadCells2Buffer alone (Google Benchmark, bench/LargeSheetBench.cpp).
echo "Reading the sheet into the cell buffer (ReadCells2Buffer, in memory):"
"$build/varidex_sheet_bench"
