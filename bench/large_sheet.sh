#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Opens, analyses and saves a data file of 2000 columns x 9999 rows with the command-line
# program and reports each step's wall time, CPU time and peak memory, beside the floor
# program's; then opens it in the desktop program under a virtual display and times it until the
# sheet is shown; then times reading the same sheet into the cell buffer in memory
# (bench/LargeSheetBench.cpp):
#     bench/large_sheet.sh [--runs N] [--compare DIR] [--display N]
# Every step runs N times (default 3; medians of wall and CPU time, the largest peak).
# --compare DIR times the programs of another build beside this one, the two taking turns: DIR
# holds its varidex and varidex-gui.so (copy them there from build-bench/ before a change, for
# before/after figures). --display N puts the virtual display on :N (default: the first free
# number from 90).
# Uses the Release build in build-bench/ (built here when needed); the file lives in a
# temporary folder that is removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=3 compare="" display=""
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --compare) compare=$(cd "$2" && pwd); shift 2 ;;
        --display) display=$2; shift 2 ;;
        *) echo "usage: $0 [--runs N] [--compare DIR] [--display N]" >&2; exit 2 ;;
    esac
done
tools/ensure-packages.sh $(cat tools/packages.txt) libbenchmark-dev time xvfb openbox xdotool
build=$root/build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARIDEX_GUI=ON \
    -DVARIDEX_BENCH=ON >/dev/null
cmake --build "$build" --target varidex varidex_bench varidex_floor varidex_sheet_bench

work=$(mktemp -d)
cleanup() {
    [ -n "${openbox_pid:-}" ] && kill "$openbox_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
"$build/varidex_bench" --large "$work/large.vrz"
echo "Data file: $(du -m "$work/large.vrz" | cut -f1) MB, 2000 columns x 9999 rows;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

# One run of a command: appends "wall_s cpu_s peak_mb" to the file $1 (CPU = user + system and
# the peak resident set, both from /usr/bin/time -v); the command's output goes to $work/out.txt.
run_once() {
    local record=$1
    shift
    /usr/bin/time -v "$@" >"$work/out.txt" 2>"$work/time.txt" || {
        echo "failed: $*" >&2
        grep -v '^\s' "$work/time.txt" >&2 || true
        exit 1
    }
    time_figures "$work/time.txt" >>"$record"
}

# "wall_s cpu_s peak_mb" from the report of /usr/bin/time -v.
time_figures() {
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, t, ":"); wall = 0
                                   for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
        /User time|System time/ { cpu += $2 }
        /Maximum resident set size/ { peak = $2 / 1024 }
        END { printf "%.2f %.2f %.0f\n", wall, cpu, peak }' "$1"
}

# median COLUMN FILE, maximum COLUMN FILE
median() { cut -d' ' -f"$1" "$2" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { cut -d' ' -f"$1" "$2" | sort -n | tail -1; }

row() {
    local label=$1 record=$2
    printf '| %s | %s s | %s s | %s MB |\n' "$label" "$(median 1 "$record")" \
        "$(median 2 "$record")" "$(maximum 3 "$record")"
}

# The programs timed: this build's, and the comparison build's when given.
programs=("$build/varidex")
labels=("")
if [ -n "$compare" ]; then
    programs=("$compare/varidex" "$build/varidex")
    labels=(" [before: $compare]" " [now]")
fi

echo
echo "Command line, $runs runs each (medians; the largest peak):"
echo
echo "| Step | Wall time | CPU time | Peak memory |"
echo "|---|---|---|---|"
: >"$work/floor"
for _ in $(seq "$runs"); do run_once "$work/floor" "$build/varidex_floor" "$work/large.vrz"; done
row "floor program (bench/Floor.cpp: read, sums, every pair's t and p)" "$work/floor"
for p in "${!programs[@]}"; do
    : >"$work/report$p"
    : >"$work/export$p"
done
for _ in $(seq "$runs"); do
    for p in "${!programs[@]}"; do
        run_once "$work/report$p" "${programs[$p]}" --report "$work/large.vrz"
        report_lines=$(wc -l <"$work/out.txt")
        rm -f "$work/saved.vrz"
        run_once "$work/export$p" "${programs[$p]}" --export "$work/saved.vrz" "$work/large.vrz"
        if ! cmp -s "$work/large.vrz" "$work/saved.vrz"; then
            echo "The file saved by ${programs[$p]} differs from the opened one." >&2
            exit 1
        fi
    done
done
for p in "${!programs[@]}"; do
    row "open + analyse + report (varidex --report)${labels[$p]}" "$work/report$p"
    row "open + save native (varidex --export)${labels[$p]}" "$work/export$p"
done
echo
echo "Every saved file is byte for byte the file that was opened; the report has $report_lines lines."

# The desktop program under a virtual display with a window manager: started with the file, it
# opens it, shows its main window and then, as on every start, reopens the most recent file
# (the same one). Once the window is there and the program has gone idle (the sheet drawn), the
# window is closed as a user closes it (Alt+F4 through the window manager). Settings and
# recovery copies go to a fresh folder per run, so that no earlier run's recent files or copies
# interfere.
if [ -z "$display" ]; then
    display=90
    while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
fi
# -noreset: the server would otherwise restart whenever the last program closes.
Xvfb ":$display" -screen 0 1600x1000x24 -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
sleep 1

# CPU seconds (user + system) that process $1 has used so far.
cpu_of() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f\n", ($12 + $13) / hz }' \
        "/proc/$1/stat"
}

# Waits until process $1 sleeps with its CPU time unchanged for half a second.
wait_idle() {
    local pid=$1 last="" now state still=0
    while [ "$still" -lt 5 ]; do
        sleep 0.1
        now=$(cpu_of "$pid") || return
        state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$pid/stat")
        if [ "$now" = "$last" ] && [ "$state" = S ]; then still=$((still + 1)); else still=0; fi
        last=$now
    done
}

# One desktop run of program $1: appends "wall_s cpu_s peak_mb shown_cpu_s" to the file $2,
# where cpu_s is the whole process (closing included) and shown_cpu_s the CPU time used when the
# sheet was shown and the program had gone idle.
desktop_once() {
    local program=$1 record=$2 home="$work/home" timer pid id shown
    rm -rf "$home"
    mkdir -p "$home/config" "$home/state"
    XDG_CONFIG_HOME=$home/config XDG_STATE_HOME=$home/state \
        /usr/bin/time -v "$program" "$work/large.vrz" >"$work/desktop.out" 2>"$work/time.txt" &
    timer=$!
    id=$(xdotool search --sync --onlyvisible --name '^Varidex: large\.vrz$' | head -1)
    pid=$(pgrep -P "$timer" | head -1)
    wait_idle "$pid"
    shown=$(cpu_of "$pid")
    xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4
    wait "$timer" || {
        echo "the desktop program failed:" >&2
        cat "$work/desktop.out" "$work/time.txt" >&2
        exit 1
    }
    echo "$(time_figures "$work/time.txt") $shown" >>"$record"
}

for p in "${!programs[@]}"; do : >"$work/desktop$p"; done
for _ in $(seq "$runs"); do
    for p in "${!programs[@]}"; do desktop_once "${programs[$p]}" "$work/desktop$p"; done
done
echo
echo "Desktop program, $runs runs each (medians; the largest peak):"
echo
echo "| Step | Wall time | CPU time when shown | CPU time to the end | Peak memory |"
echo "|---|---|---|---|---|"
for p in "${!programs[@]}"; do
    printf '| %s | %s s | %s s | %s s | %s MB |\n' \
        "start with the file, show the sheet, close (varidex FILE)${labels[$p]}" \
        "$(median 1 "$work/desktop$p")" "$(median 4 "$work/desktop$p")" \
        "$(median 2 "$work/desktop$p")" "$(maximum 3 "$work/desktop$p")"
done
echo
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# The same sheet in memory: ReadCells2Buffer alone (Google Benchmark, bench/LargeSheetBench.cpp).
echo
echo "Reading the sheet into the cell buffer (ReadCells2Buffer, in memory):"
"$build/varidex_sheet_bench"
