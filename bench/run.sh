#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures Varidex against R's aov on the four benchmark data sets and prints a table:
#     bench/run.sh            (about 15 minutes on 2 cores)
# Builds Release in build-bench/ (program and benchmark), writes the data sets into a
# temporary folder from a fixed seed, times each step of an analysis run with Google
# Benchmark, the whole `varidex --report` process beside the floor program of bench/Floor.cpp
# (CPU and wall time, peak memory; bench/versus_floor.sh) and R's aov with
# the design's Error() strata, stopped after R_TIMEOUT seconds (default 120), and the same F
# tests the multivariate way (lm + anova.mlm), which R can fit where aov's strata do not fit
# in memory. Last, bench/versus_r.sh: R's aov fit alone on (a) beside the report process.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
r_timeout=${R_TIMEOUT:-120}
# R is held to this much address space, so that a fit whose model matrix cannot fit fails
# instead of taking the machine down.
r_memory_kb=${R_MEMORY_KB:-$((16 * 1024 * 1024))}

tools/ensure-packages.sh $(cat tools/packages.txt) libbenchmark-dev r-base-core time python3
build=$root/build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARIDEX_GUI=ON \
    -DVARIDEX_BENCH=ON >/dev/null
cmake --build "$build" --target varidex varidex_bench varidex_floor

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$build/varidex_bench" --generate "$data"

echo "Timing the steps (Google Benchmark)..." >&2
"$build/varidex_bench" --data "$data" --benchmark_format=json --benchmark_out="$data/steps.json" \
    --benchmark_out_format=json >/dev/null

# run_r KEY SET SCRIPT ARGS...: runs an R reference within the time and memory limits and adds
# "KEY SET SECONDS", "KEY SET timeout" or "KEY SET failed [SIZE]" to the results.
run_r() {
    local key=$1 set=$2 status=0 out elapsed need
    shift 2
    out=$( (ulimit -v "$r_memory_kb"; timeout "$r_timeout" Rscript "$@") 2>&1) || status=$?
    if [ $status -eq 124 ]; then
        echo "$key $set timeout" >>"$results"
    elif elapsed=$(echo "$out" | awk '/^elapsed/ {print $2}') && [ -n "$elapsed" ]; then
        echo "$key $set $elapsed" >>"$results"
    else
        echo "R ($1) failed on $set: $(echo "$out" | grep -m1 -i error)" >&2
        # "cannot allocate vector of size 74.5 Gb": keep the size for the table.
        need=$(echo "$out" | sed -n 's/.*cannot allocate vector of size \([0-9.]* [KMG]b\).*/\1/p' | head -1)
        echo "$key $set failed ${need// /}" >>"$results"
    fi
}

results=$data/results.txt
: >"$results"
for set in a b c d; do
    echo "Timing varidex --report on $set beside the floor program..." >&2
    # The whole process and the floor program on the same file, taking turns: medians of five
    # runs (CPU and wall time), and the peak memory of each.
    paired=""
    [ "$set" != a ] && paired=":paired"
    read -r _ floor_cpu floor_wall floor_peak cpu wall peak < <(
        bench/versus_floor.sh "$build/varidex" "$build/varidex_floor" 5 "$data/$set.vrz$paired")
    echo "report $set $wall $peak $cpu" >>"$results"
    echo "floor $set $floor_cpu $floor_wall $floor_peak" >>"$results"

    echo "Timing R's aov on $set (at most $r_timeout s)..." >&2
    run_r r "$set" bench/reference.R "$data/$set.csv" "$("$build/varidex_bench" --formula "$set")"

    # The same F tests the multivariate way (lm + anova.mlm), which R can fit for every set.
    case $set in
        a) within=-; between=A ;;
        b) within=A,B,C; between=- ;;
        c) within=B,C; between=A ;;
        d) within=A,B; between=- ;;
    esac
    echo "Timing R's lm + anova.mlm on $set (at most $r_timeout s)..." >&2
    run_r mlm "$set" bench/reference_mlm.R "$data/$set.csv" "$within" "$between"
done

python3 bench/table.py "$data/steps.json" "$results" "$r_timeout"

# The goal figure against R: aov's fit alone on (a), already in memory, beside the report
# process, in one run of both.
echo
bench/versus_r.sh "$data"
