#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the desktop program as a user sees it, under a virtual display: from launch until the
# main window is mapped, and from pressing Ctrl+R until the results window is mapped, on a
# 1000-row x 50-column sheet and on a design of 1000 within-subject conditions (100 subjects;
# 499,500 pairwise lines), with the CPU time (user + system) the program used for each step and
# its peak memory (the largest resident set) before and after Ctrl+R. The results window shows
# its first screen before the last pair lines are made: the whole text is timed too, as the
# moment the program's CPU time stops growing (looked at every 20 ms; quiet for 200 ms), and
# set against the command line's report of the same file.
# Usage: bench/gui_speed.sh [RUNS]   (GUI_SPEED_DISPLAY=N: the first display number to try;
# GUI_SPEED_PROGRAM=PATH: the program to time, build/varidex by default)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
tools/ensure-packages.sh xvfb xdotool
program=${GUI_SPEED_PROGRAM:-build/varidex}
[ -x "$program" ] || ./run.sh --version >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; cat "$work"/run*.log 2>/dev/null | grep -v XDG_RUNTIME | head -20; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work
n=${GUI_SPEED_DISPLAY:-90}   # the first free display from there
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
# -noreset: the server would otherwise restart whenever the last program closes.
Xvfb ":$n" -screen 0 1600x1000x24 -noreset >/dev/null 2>&1 &
export DISPLAY=:$n
sleep 1

# One between factor with 50 levels, 1000 observations each.
{
    printf '#Version:B\r\n#Factor1:50:Condition'
    for l in $(seq 1 50); do printf ':c%d' "$l"; done
    printf ':b\r\n#Factor2:0:B:b\r\n#Factor3:0:C:b\r\n#UNUSEDv:2\r\n'
    awk 'BEGIN { srand(7); for (r = 0; r < 1000; r++) { line = "";
         for (c = 1; c <= 50; c++) line = line (c > 1 ? "\t" : "") sprintf("%.2f", 10 + c / 10 + rand());
         printf "%s\r\n", line } }'
} > "$work/large.vrz"

# Three within factors of 10 levels: 1000 conditions, 100 subjects.
{
    printf '#Version:B\r\n'
    f=0
    for name in A B C; do
        f=$((f + 1))
        printf '#Factor%d:10:%s' "$f" "$name"
        for l in $(seq 1 10); do printf ':l%d' "$l"; done
        printf ':w\r\n'
    done
    printf '#UNUSEDv:2\r\n'
    awk 'BEGIN { srand(11); for (r = 0; r < 100; r++) { line = "";
         for (c = 1; c <= 1000; c++) line = line (c > 1 ? "\t" : "") sprintf("%.2f", 50 + 10 * rand());
         printf "%s\r\n", line } }'
} > "$work/wide.vrz"

now() { date +%s%N; }
# Polls every 10 ms (xdotool's own --sync waits half a second between looks).
# wait_window NAME [LOOKS]: the first visible window of that name, or nothing after LOOKS looks.
wait_window() {
    local id="" looks=0
    while [ -z "$id" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        looks=$((looks + 1))
        [ -n "${2:-}" ] && [ "$looks" -ge "$2" ] && break
        [ -n "$id" ] || sleep 0.01
    done
    echo "$id"
}
ms() { echo $(( ($2 - $1) / 1000000 )); }
# CPU milliseconds (user + system) that process $1 has used so far, and its peak resident set in
# MiB.
cpu_ms() {
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d\n", ($12 + $13) * 1000 / hz }' \
        "/proc/$1/stat"
}
peak_mib() { awk '/^VmHWM/ { print int($2 / 1024) }' "/proc/$1/status"; }

# Launches the program on a file and prints: ms until the main window is shown, the CPU ms used
# by then, the peak MiB once it has settled; ms from Ctrl+R until the results window is shown,
# the CPU ms that took, the peak MiB after it.
time_file() {
    local file=$1 i=$2
    local start shown before after main pid cpu0 cpu1 cpu2 peak0 peak1
    start=$(now)
    "$program" "$file" >"$work/run$i.log" 2>&1 &
    pid=$!
    main=$(wait_window '^Varidex')
    shown=$(now)
    cpu0=$(cpu_ms "$pid")
    sleep 1   # let the first showing finish
    peak0=$(peak_mib "$pid")
    # Without a window manager a key can miss the window: it is pressed again when no results
    # window has come after 5 s, and timed from then.
    local tries=0 results=""
    while [ -z "$results" ] && [ "$tries" -lt 3 ]; do
        tries=$((tries + 1))
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        cpu1=$(cpu_ms "$pid")
        before=$(now)
        xdotool key --window "$main" ctrl+r
        results=$(wait_window '^Results$' 500)
    done
    after=$(now)
    cpu2=$(cpu_ms "$pid")
    # The rest of the text: until the CPU time stops growing.
    local last=$after cpu3=$cpu2 quiet=0 c
    while [ "$quiet" -lt 10 ]; do
        sleep 0.02
        c=$(cpu_ms "$pid")
        if [ "$c" -gt "$cpu3" ]; then
            cpu3=$c
            last=$(now)
            quiet=0
        else
            quiet=$((quiet + 1))
        fi
    done
    peak1=$(peak_mib "$pid")
    echo "$(ms "$start" "$shown") $cpu0 $peak0 $(ms "$before" "$after") $((cpu2 - cpu1)) $peak1" \
        "$(ms "$before" "$last") $((cpu3 - cpu1))"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
}

# The command line's CPU ms for the report of a file.
cli_ms() {
    /usr/bin/time -f "%U %S" "$program" --report "$1" 2>&1 >/dev/null | tail -1 |
        awk '{ printf "%d\n", ($1 + $2) * 1000 }'
}

echo "Times in ms (wall), CPU in ms (user + system), peaks in MiB; load average" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-5s %-20s | %-22s | %-24s %-12s %-6s\n' run "main: ms cpu peak" \
    "Results 1000x50" "Results 1000 cond.: first" "whole" "cli cpu"
printf '%-5s %-20s | %-22s | %-24s %-12s %-6s\n' "" "" "ms cpu peak" "ms cpu" "ms cpu peak" ""
for i in $(seq 1 "$runs"); do
    read -r shown cpu peak results rcpu rpeak _ _ <<<"$(time_file "$work/large.vrz" "$i")"
    read -r _ _ wpeak0 wide wcpu wpeak wlast wall <<<"$(time_file "$work/wide.vrz" "w$i")"
    cli=$(cli_ms "$work/wide.vrz")
    printf '%-5s %6s %6s %6s | %6s %6s %6s   | %6s %6s %10s %5s %5s (+%s) %6s\n' "$i" "$shown" "$cpu" \
        "$peak" "$results" "$rcpu" "$rpeak" "$wide" "$wcpu" "$wlast" "$wall" "$wpeak" \
        "$((wpeak - wpeak0))" "$cli"
done
