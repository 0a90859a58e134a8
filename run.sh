#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Varidex (Release, in build/) and starts it: ./run.sh [FILE | OPTIONS]
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh $(cat tools/packages.txt)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target varidex
exec build/varidex "$@"
