#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the desktop program as a user sees it, under a virtual display: from launch until the
# main window is mapped, and from pressing Ctrl+R until the results window is mapped, on a
# 1000-row x 50-column sheet and on a design of 1000 within-subject conditions (100 subjects;
# 499,500 pairwise lines). Usage: bench/gui_speed.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
tools/ensure-packages.sh xvfb xdotool
[ -x build/varidex ] || ./run.sh --version >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; cat "$work"/run*.log 2>/dev/null | grep -v XDG_RUNTIME | head -20; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work
n=90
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
wait_window() {
    local id=""
    while [ -z "$id" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] || sleep 0.01
    done
    echo "$id"
}
ms() { echo $(( ($2 - $1) / 1000000 )); }

# Launches the program on a file and prints the two times.
time_file() {
    local file=$1 i=$2
    local start shown before after main pid
    start=$(now)
    build/varidex "$file" >"$work/run$i.log" 2>&1 &
    pid=$!
    main=$(wait_window '^Varidex')
    shown=$(now)
    sleep 1   # let the first showing finish
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    before=$(now)
    xdotool key --window "$main" ctrl+r
    wait_window '^Results$' >/dev/null
    after=$(now)
    echo "$(ms "$start" "$shown") $(ms "$before" "$after")"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
}

printf '%-5s %18s %24s %30s\n' run "window shown (ms)" "Results on 1000x50 (ms)" "Results, 1000 conditions (ms)"
for i in $(seq 1 "$runs"); do
    read -r shown results <<<"$(time_file "$work/large.vrz" "$i")"
    read -r _ wide <<<"$(time_file "$work/wide.vrz" "w$i")"
    printf '%-5s %18s %24s %30s\n' "$i" "$shown" "$results" "$wide"
done
