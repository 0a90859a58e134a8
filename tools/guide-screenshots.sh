#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the user guide's pictures (docs/pictures/*.png) from the real program on a virtual
# display: tools/guide-screenshots.sh [BUILD_DIR]
# Needs xvfb, openbox, xdotool and imagemagick. Settings and recovery copies go to a
# temporary folder, so the pictures show the program as it starts for a new user.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
examples=$root/data/examples
out=$root/docs/pictures
mkdir -p "$out"
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT

display=:${SCREENSHOT_DISPLAY:-87}
Xvfb "$display" -screen 0 1280x960x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
export DISPLAY=$display XDG_CONFIG_HOME=$tmp/config XDG_STATE_HOME=$tmp/state QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Waits for the window whose title matches and brings it to the front; prints its id.
front() {
    local id
    id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1)
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
    sleep 1.5
    echo "$id"
}

# The window whose title matches, saved as docs/pictures/NAME.
shot() {
    import -window "$(front "$1")" "$out/$2"
    echo "$out/$2"
}

start() {
    "$build/varidex" "$1" >/dev/null 2>&1 &
    program=$!
    pids+=("$program")
}

start "$examples/plant-growth.vrz"
shot '^Varidex: plant-growth.vrz$' main.png
xdotool key ctrl+r
shot '^Results$' results.png
kill "$program"
wait "$program" 2>/dev/null || true

start "$examples/co2-uptake.vrz"
front '^Varidex: co2-uptake.vrz$' >/dev/null
xdotool key ctrl+g
shot '^Graphics$' graph.png
kill "$program"
wait "$program" 2>/dev/null || true
