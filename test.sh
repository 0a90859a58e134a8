#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Varidex with its tests and runs every test: ./test.sh [--sanitize]
# --sanitize builds in build-sanitize/ with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the test that caused it. Leaks inside the system's Qt, font and graphics
# libraries are suppressed (.ci/lsan.supp); leaks of the program's own code are reported.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
dir=build
# The plain build also compiles the benchmarks (not run here: bench/run.sh runs them), so that
# a change that breaks them is seen at once.
args=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DVARIDEX_BENCH=ON)
packages=(libbenchmark-dev)
if [ "${1:-}" = "--sanitize" ]; then
    packages=()
    dir=build-sanitize
    # -O1 with line tables only: the tests are quick, compiling is what takes the time, and
    # the reports still name file and line.
    args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DBUILD_TESTING=ON
          -DVARIDEX_SANITIZE=ON)
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_init_order=1
    export LSAN_OPTIONS=suppressions=$root/.ci/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
tools/ensure-packages.sh $(cat tools/packages.txt) "${packages[@]}"
# A compiler cache, where the machine has one, makes a rebuild in a fresh clone quick; paths
# below the parent folder are kept relative so that clones in other folders share it.
if command -v ccache >/dev/null; then
    args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
fi
cmake -S . -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
cd "$root"

# The shipped files, checked with whichever of the checkers is installed (the plain build only):
# the Debian package with lintian (errors and warnings fail), the AppStream metadata, the
# desktop entry (hints fail too) and the manual page (groff warnings fail).
if [ "$dir" = build ]; then
    if command -v lintian >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
        rm -f build/varidex_*.deb
        (cd build && cpack -G DEB >/dev/null)
        lintian --fail-on error,warning build/varidex_*.deb
        echo "lintian: $(ls build/varidex_*.deb) accepted"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --strict --no-net build/io.github.varidex.Varidex.metainfo.xml
    fi
    if command -v desktop-file-validate >/dev/null; then
        out=$(desktop-file-validate data/varidex.desktop)
        if [ -n "$out" ]; then echo "$out"; exit 1; fi
    fi
    if command -v groff >/dev/null && [ -f build/man/varidex.1 ]; then
        out=$(groff -ww -man -Tutf8 -z build/man/varidex.1 2>&1)
        if [ -n "$out" ]; then echo "$out"; exit 1; fi
    fi
fi
