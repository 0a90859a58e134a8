#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `varidex --report FILE` beside the floor program (bench/Floor.cpp) on the same file, the
# two runs taking turns, and prints one line per file:
#     bench/versus_floor.sh VARIDEX FLOOR RUNS FILE[:paired]...
#     => FILE floor_cpu_ms floor_wall_ms floor_peak_kb report_cpu_ms report_wall_ms report_peak_kb
# Times are medians of RUNS runs of the whole process (CPU = user + system); peak memory is the
# largest resident set of any run. ":paired" makes the floor test the
# pairs as paired (designs whose conditions are all within subjects).
set -euo pipefail
varidex=$1 floor=$2 runs=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# measure LABEL COMMAND...: appends "cpu_ms wall_ms peak_kb" of one run to $out/LABEL. CPU
# time comes from wait4 on /usr/bin/time running the command (microseconds, where time itself
# rounds to 10 ms, a quarter of a small report's time; its own share is well under 1 ms), the
# peak from time (the forking Python's memory would count in wait4's).
measure() {
    local label=$1
    shift
    python3 - "$out/err" "$out/peak" "$@" >>"$out/$label" <<'PY' || {
import os, subprocess, sys, time
with open(sys.argv[1], "w") as err:
    start = time.monotonic()
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", sys.argv[2]] + sys.argv[3:],
                             stdout=subprocess.DEVNULL, stderr=err)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
if status != 0:
    sys.exit(1)
with open(sys.argv[2]) as peak:
    kb = int(peak.read().split()[-1])
print("%.1f %.1f %d" % ((usage.ru_utime + usage.ru_stime) * 1000, wall * 1000, kb))
PY
        echo "failed: $*" >&2
        cat "$out/err" >&2
        exit 1
    }
}

# median COLUMN FILE, maximum COLUMN FILE
median() { cut -d' ' -f"$1" "$2" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
maximum() { cut -d' ' -f"$1" "$2" | sort -n | tail -1; }

for spec in "$@"; do
    file=${spec%:paired}
    floor_args=()
    [ "$spec" != "$file" ] && floor_args=(--paired)
    : >"$out/floor"
    : >"$out/report"
    for _ in $(seq "$runs"); do
        measure floor "$floor" "$file" "${floor_args[@]}"
        measure report "$varidex" --report "$file"
    done
    echo "$file $(median 1 "$out/floor") $(median 2 "$out/floor") $(maximum 3 "$out/floor")" \
        "$(median 1 "$out/report") $(median 2 "$out/report") $(maximum 3 "$out/report")"
done
