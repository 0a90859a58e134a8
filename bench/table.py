#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the benchmark table of bench/run.sh as Markdown.

Arguments: the Google Benchmark JSON file, the results file of run.sh (lines
"report SET MS PEAK_KB CPU_MS", "floor SET CPU_MS MS PEAK_KB", "r SET SECONDS|timeout|failed" and "mlm SET SECONDS|timeout|failed") and R's time limit in seconds.
"""
import json
import sys

steps_file, results_file, r_limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
with open(steps_file) as f:
    steps = json.load(f)
times = {}
for b in steps["benchmarks"]:
    name = b["name"].split("/min_time")[0]
    ms = b["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
    times[name] = ms

report, reference, mlm, floor = {}, {}, {}, {}
with open(results_file) as f:
    for line in f:
        parts = line.split()
        if parts[0] == "report":
            report[parts[1]] = (float(parts[2]), int(parts[3]) / 1024, float(parts[4]))
        elif parts[0] == "floor":
            floor[parts[1]] = (float(parts[2]), float(parts[3]), int(parts[4]) / 1024)
        elif parts[0] == "r":
            reference[parts[1]] = " ".join(parts[2:])
        elif parts[0] == "mlm":
            mlm[parts[1]] = " ".join(parts[2:])

descriptions = {
    "a": "(a) 1 between, 50 levels x 9999 obs",
    "b": "(b) 3 within 10x10x10, 100 subjects",
    "c": "(c) 2 within 5x5 + 1 between 4, 2000 rows",
    "d": "(d) 2 within 20x20, 500 subjects",
}
columns = ["OpenNativeFile", "ReadCells2Buffer", "RunANOVA", "DescriptiveStats", "ResultsText", "Graph"]


def fmt(ms):
    return f"{ms:.3g}" if ms < 100 else f"{ms:.0f}"


print("Times in milliseconds (Varidex steps: Google Benchmark, wall time; R: seconds).")
print()
print("| Data set | open file | ReadCells2Buffer | RunANOVA | DescriptiveStats + pairwise "
      "| ResultsText | graph | ANOVA + descriptives | `--report` process | peak memory "
      "| R `aov` | R / RunANOVA | R / `--report` "
      "| R `lm` + `anova.mlm` | R mlm / RunANOVA | R mlm / `--report` |")
print("|---" * 16 + "|")
for s in "abcd":
    row = [descriptions[s]] + [fmt(times.get(f"{s}/{c}", float("nan"))) for c in columns]
    both = times.get(f"{s}/AnovaAndDescriptives", float("nan"))
    row.append(fmt(both))
    wall, peak, _ = report.get(s, (float("nan"), float("nan"), float("nan")))
    row.append(f"{wall:.0f}")
    row.append(f"{peak:.0f} MB")
    r = reference.get(s, "failed")
    anova = times.get(f"{s}/RunANOVA", float("nan"))
    if r == "timeout":
        row += [f"> {r_limit:.0f} s", f"> {r_limit * 1000 / anova:,.0f}x", f"> {r_limit * 1000 / wall:,.0f}x"]
    elif r.startswith("failed"):
        need = r.split()[1] if len(r.split()) > 1 else ""
        row += [f"cannot run (needs {need[:-2]} GB)" if need.endswith("Gb") else "failed", "-", "-"]
    else:
        rs = float(r)
        row += [f"{rs:.2f} s", f"{rs * 1000 / anova:,.0f}x", f"{rs * 1000 / wall:,.1f}x"]
    m = mlm.get(s, "failed")
    if m == "timeout":
        row += [f"> {r_limit:.0f} s", f"> {r_limit * 1000 / anova:,.0f}x", f"> {r_limit * 1000 / wall:,.0f}x"]
    elif m.startswith("failed"):
        row += ["failed", "-", "-"]
    else:
        ms = float(m)
        row += [f"{ms:.3f} s", f"{ms * 1000 / anova:,.1f}x", f"{ms * 1000 / wall:,.2f}x"]
    print("| " + " | ".join(row) + " |")
print()
print("The whole `varidex --report` process beside the floor program (bench/Floor.cpp: one read, "
      "from_chars, column sums, every pair's t and p written in one go; paired pairs for (b) to "
      "(d)), same run, medians of five runs:")
print()
print("| Data set | floor CPU ms | `--report` CPU ms | `--report` / floor | floor peak | `--report` peak |")
print("|---" * 6 + "|")
for s in "abcd":
    if s not in floor or s not in report:
        continue
    fcpu, _, fpeak = floor[s]
    _, peak, cpu = report[s]
    print(f"| {descriptions[s]} | {fcpu:.0f} | {cpu:.0f} | {cpu / max(fcpu, 1):.2f}x | {fpeak:.0f} MB | {peak:.0f} MB |")
print()
tn = times.get("a/TextToNumber")
if tn:
    print(f"TextToNumber over the 499,950 cells of (a): {fmt(tn)} ms.")
