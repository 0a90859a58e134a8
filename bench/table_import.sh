#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times the import of a 200,000-row long table (reading and reshaping, in memory) with Google
# Benchmark. Builds Release in build-bench-table/:
#     bench/table_import.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ensure-packages.sh libbenchmark-dev cmake ninja-build
build=$(pwd)/build-bench-table
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVARIDEX_GUI=OFF \
    -DVARIDEX_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target varidex_table_bench
"$build/varidex_table_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
