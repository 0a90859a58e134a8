#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of the readers with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each one for SECONDS (default 600),
# at most FUZZ_JOBS (default 2) at a time:
#     fuzz/run.sh [SECONDS] [TARGET...]
# Targets: native_file delimited paste number ini table program (the whole command-line
# tool). Each run starts from the kept corpus in
# fuzz/corpus/<target>/ and grows a working corpus in build-fuzz/corpus/<target>/; a crash,
# hang or sanitizer report is written to build-fuzz/artifacts/<target>/ and makes the script
# fail. Logs are in build-fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(native_file delimited paste number ini table program)
jobs=${FUZZ_JOBS:-2}

tools/ensure-packages.sh clang libclang-rt-14-dev cmake ninja-build
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARIDEX_FUZZ=ON -DVARIDEX_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

run_one() {
    local target=$1
    mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
    local log=$build/logs/$target.log
    echo "fuzzing $target for $seconds s (log: $log)"
    if "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target/" \
        "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        echo "$target: $(grep -E '^(stat::number_of_executed_units|Done)' "$log" | tail -1)"
        return 0
    fi
    echo "$target: FAILED, see $log and $build/artifacts/$target/" >&2
    tail -40 "$log" >&2
    return 1
}

status=0
pids=()
for target in "${targets[@]}"; do
    run_one "$target" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
