#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times R's aov fit alone, on data already in memory, beside the whole `varidex --report`
# process on data set (a) (1 between factor, 50 levels x 9999 observations), and prints the
# ratio of the two (about a minute):
#     bench/versus_r.sh [DATA_FOLDER [REPORT_RUNS [R_RUNS]]]
# Builds Release in build-bench/ (the program, the data generator and the floor program) and
# writes the data sets from their fixed seed into a temporary folder, unless DATA_FOLDER already
# holds a.vrz and a.csv (bench/run.sh passes its own). The report process is timed beside the
# floor program by bench/versus_floor.sh (CPU = user + system from wait4, medians of
# REPORT_RUNS runs, default 21); R's aov by bench/aov_fit.R (the CSV read and the factors made
# before timing, then system.time around aov() alone, medians of R_RUNS runs, default 7). The
# ratio is of CPU times; wall times are printed beside them, with the load average, since the
# machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
report_runs=${2:-21}
r_runs=${3:-7}
build=$root/build-bench

tools/ensure-packages.sh $(cat tools/packages.txt) libbenchmark-dev r-base-core time python3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARIDEX_GUI=ON \
    -DVARIDEX_BENCH=ON >/dev/null
cmake --build "$build" --target varidex varidex_bench varidex_floor >/dev/null

data=${1:-}
if [ -z "$data" ] || [ ! -f "$data/a.vrz" ] || [ ! -f "$data/a.csv" ]; then
    data=$(mktemp -d)
    trap 'rm -rf "$data"' EXIT
    "$build/varidex_bench" --generate "$data" >/dev/null
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Timing varidex --report on a beside the floor program ($report_runs runs each)..." >&2
read -r _ floor_cpu floor_wall _ cpu wall _ < <(
    bench/versus_floor.sh "$build/varidex" "$build/varidex_floor" "$report_runs" "$data/a.vrz")
echo "Timing R's aov fit alone on a ($r_runs runs)..." >&2
read -r _ r_cpu _ r_wall < <(Rscript bench/aov_fit.R "$data/a.csv" \
    "$("$build/varidex_bench" --formula a)" "$r_runs")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$cpu" "$wall" "$floor_cpu" "$floor_wall" "$r_cpu" "$r_wall" "$load_before" \
    "$load_after" <<'PY'
import sys
cpu, wall, floor_cpu, floor_wall, r_cpu, r_wall = map(float, sys.argv[1:7])
print("Data set (a), 1 between factor, 50 levels x 9999 observations (medians)")
print("  varidex --report process: %.1f ms CPU, %.1f ms wall" % (cpu, wall))
print("  floor program:            %.1f ms CPU, %.1f ms wall (report / floor %.2fx CPU)"
      % (floor_cpu, floor_wall, cpu / floor_cpu))
print("  R aov fit alone:          %.0f ms CPU, %.0f ms wall" % (r_cpu * 1000, r_wall * 1000))
print("  R aov fit / varidex --report process: %.1fx CPU, %.1fx wall"
      % (r_cpu * 1000 / cpu, r_wall * 1000 / wall))
print("  load average (1, 5, 15 min): %s before, %s after" % (sys.argv[7], sys.argv[8]))
PY
