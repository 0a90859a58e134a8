#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes every output of the command line for a set of data files into one folder, so that two
# builds can be compared with `diff -r`:
#     tools/snapshot-outputs.sh PROGRAM OUTDIR [DATADIR...]
# For each .vrz, .csv and .txt file below the given folders (default: tests/data) it keeps the
# text report, the CR LF report, the JSON report, the report of every transform, the PNG graph
# at two sizes and with each error bar, and the exports to .vrz, .csv and .txt, each with its
# standard error and exit status. Run it on the program before a change and after it; a change
# that must not alter output leaves `diff -r BEFORE AFTER` empty.
set -uo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1")
out=$2
shift 2
[ $# -gt 0 ] || set -- tests/data
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

# run NAME ARGS...: runs the program, keeping standard output, standard error and the status.
run() {
    local name=$1
    shift
    "$program" "$@" >"$out/$name.out" 2>"$out/$name.err"
    echo $? >"$out/$name.status"
}

find "$@" -type f \( -name '*.vrz' -o -iname '*.csv' -o -name '*.txt' \) | sort |
while read -r file; do
    key=$(echo "$file" | tr '/' '_')
    run "$key.report" --report "$file"
    run "$key.crlf" --report "$file" --crlf
    run "$key.json" --report "$file" --format json
    for transform in sqrt log reciprocal arcsin -sqrt -log -reciprocal; do
        run "$key.report$transform" --report "$file" --transform "$transform"
    done
    for error in none sd se var ci; do
        run "$key.graph-$error" --graph "$out/$key.graph-$error.png" "$file" --error "$error"
    done
    run "$key.graph-small" --graph "$out/$key.graph-small.png" "$file" --size 400x300
    for ext in vrz csv txt; do
        run "$key.export-$ext" --export "$out/$key.export.$ext" "$file"
    done
done
