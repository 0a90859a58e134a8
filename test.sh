#!/usr/bin/env bash
# Builds Varidex with its tests and runs every test: ./test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh $(cat tools/packages.txt)
dir=build
args=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVARIDEX_SANITIZE=ON)
fi
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
