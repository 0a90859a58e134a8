#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file of src/, tests/, bench/ and fuzz/ is formatted as .clang-format
# says:
#     tools/check-format.sh [--fix] [CLANG_FORMAT]
# Lists each file that clang-format would change and exits with 1 when there is any (2 when
# clang-format is missing). --fix formats every file in place instead; it runs clang-format
# twice, since a few tables of braced values with trailing comments settle only on the second
# pass.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=false
if [ "${1:-}" = "--fix" ]; then
    fix=true
    shift
fi
clang_format=${1:-${CLANG_FORMAT:-clang-format}}
if ! command -v "$clang_format" >/dev/null; then
    echo "check-format: $clang_format not found (Debian package clang-format)" >&2
    exit 2
fi
sources() {
    find src tests bench fuzz -path tests/data -prune -o \( -name '*.cpp' -o -name '*.h' \) \
        -type f -print0 | sort -z
}
if $fix; then
    for pass in 1 2; do
        sources | xargs -0 "$clang_format" --style=file -i
    done
fi

# One clang-format run over all files; it reports each place that differs as
# "FILE:LINE:COLUMN: warning: code should be clang-formatted".
report=$(sources | xargs -0 "$clang_format" --style=file --dry-run 2>&1) || {
    echo "$report" >&2
    echo "check-format: $clang_format failed" >&2
    exit 2
}
files=$(echo "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | uniq)
if [ -n "$files" ]; then
    echo "$files"
    echo "check-format: $(echo "$files" | wc -l) file(s) differ from $("$clang_format" --version)'s" \
        "output" >&2
    exit 1
fi
