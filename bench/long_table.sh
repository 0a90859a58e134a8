#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Long tables beside native files of the same values: for each size (rows of the long table)
# writes the table with bench/long_table.py and the native file that exporting it gives, then
# times `--report` and `--export out.vrz` on both, taking turns, and prints the medians of CPU
# time (user + system) and peak memory with the ratios long table / native file.
#     bench/long_table.sh [--runs N] [--dir DIR] [--program VARIDEX] [SIZE...]
# SIZE defaults to 1e5 1e6 1e7; DIR (default /tmp/varidex-long-bench) keeps the files between
# runs; VARIDEX defaults to build/varidex.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
dir=/tmp/varidex-long-bench
program=build/varidex
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --dir) dir=$2; shift 2 ;;
        --program) program=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || set -- 1e5 1e6 1e7
program=$(realpath "$program")
mkdir -p "$dir"
options=(--value rt --subject subject --between group --within cond)

# median of the numbers on standard input
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure KEY ARGS...: one run of the program, "KEY cpu_seconds peak_kib" appended to $dir/times
measure() {
    local key=$1
    shift
    /usr/bin/time -f "$key %U %S %M" -o "$dir/one" "$program" "$@" >/dev/null
    awk '{ printf "%s %.3f %d\n", $1, $2 + $3, $4 }' "$dir/one" >>"$dir/times"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$dir/times"
for size in "$@"; do
    csv=$dir/long-$size.csv
    vrz=$dir/long-$size.vrz
    [ -s "$csv" ] || python3 bench/long_table.py "$size" "$csv"
    [ -s "$vrz" ] || "$program" --export "$vrz" "$csv" "${options[@]}"
    for ((k = 0; k < runs; k++)); do
        measure "$size-report-csv" --report "$csv" "${options[@]}"
        measure "$size-report-vrz" --report "$vrz"
        measure "$size-export-csv" --export "$dir/out.vrz" "$csv" "${options[@]}"
        measure "$size-export-vrz" --export "$dir/out.vrz" "$vrz"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| rows | command | long CSV CPU | .vrz CPU | CPU ratio | long CSV peak | .vrz peak | peak ratio |"
echo "|---|---|---|---|---|---|---|---|"
for size in "$@"; do
    for command in report export; do
        cpu() { grep "^$size-$command-$1 " "$dir/times" | cut -d' ' -f2 | median; }
        peak() { grep "^$size-$command-$1 " "$dir/times" | cut -d' ' -f3 | median; }
        c1=$(cpu csv) c2=$(cpu vrz) p1=$(peak csv) p2=$(peak vrz)
        awk -v s="$size" -v c="$command" -v c1="$c1" -v c2="$c2" -v p1="$p1" -v p2="$p2" 'BEGIN {
            printf "| %s | --%s | %.3f s | %.3f s | %.2fx | %.1f MiB | %.1f MiB | %.2fx |\n",
                s, c, c1, c2, c1 / (c2 > 0.0005 ? c2 : 0.0005), p1 / 1024, p2 / 1024, p1 / p2 }'
    done
done
