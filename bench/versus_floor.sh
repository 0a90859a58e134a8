#!/usr/bin/env bash
# Times `varidex --report FILE` beside the floor program (bench/Floor.cpp) on the same file, the
# two runs taking turns, and prints one line per file:
#     bench/versus_floor.sh VARIDEX FLOOR RUNS FILE[:paired]...
#     => FILE floor_cpu_ms floor_wall_ms floor_peak_kb report_cpu_ms report_wall_ms report_peak_kb
# Times are medians of RUNS runs of the whole process (CPU = user + system); peak memory is the
# largest resident set of any run, from /usr/bin/time -v. ":paired" makes the floor test the
# pairs as paired (designs whose conditions are all within subjects).
set -euo pipefail
varidex=$1 floor=$2 runs=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# measure LABEL COMMAND...: appends "cpu_ms wall_ms peak_kb" of one run to $out/LABEL.
measure() {
    local label=$1
    shift
    /usr/bin/time -f '%U %S %e %M' -o "$out/time" "$@" >/dev/null 2>"$out/err" || {
        echo "failed: $*" >&2
        cat "$out/err" >&2
        exit 1
    }
    awk '{printf "%.0f %.0f %d\n", ($1 + $2) * 1000, $3 * 1000, $4}' "$out/time" >>"$out/$label"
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
