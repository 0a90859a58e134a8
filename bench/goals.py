#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the program against its yardsticks, every ratio taken in one run, and prints a table.

    bench/goals.py --varidex PROGRAM --floor FLOOR --data DIR [--runs N] [--sizes 1e5,1e6,1e7]
                   [--only report,json,extended,wall,long] [--baseline OTHER]

DIR holds the bench data sets a.vrz and b.vrz (`varidex_bench --generate DIR`); the long tables
are written there too on first use (long-N.csv and the same values as long-N.vrz). Every pair of
commands compared is run in turns, N times each (default 11; the 1e7-row tables 3 times);
CPU is user + system of the process, wall the elapsed time, peak the largest resident set of
any run (from /usr/bin/time). The load average is printed before and after.

The ratios:
  report/floor     `--report a.vrz` against the floor program (read in parts, from_chars into
                   column sums, the F test and every pair's t test with p): CPU.
  json/text        `--report b.vrz --format json` against the text report of b: CPU; and peak.
  extended/text    `--report b.vrz --extended` against the text report: CPU; and peak.
  2 cores/1 core   wall time of the text report of b on every core against `taskset -c 0`.
  long/vrz         `--report long-N.csv --value 2 --between 1` against `--report long-N.vrz`
                   holding the same values: CPU and peak, at each size.

--only takes just the ratios named (report, json, extended, wall, long; json, extended and wall
share their runs of the text report). --baseline OTHER runs another build of the program in
the same turns and prints its ratios beside, marked "(baseline)".
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(command, stdin=None):
    """Returns (cpu_ms, wall_ms, peak_kb) of one run of command; fails on a non-zero status."""
    with tempfile.NamedTemporaryFile(mode="r") as peak:
        start = time.monotonic()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
        err = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        if status != 0:
            sys.exit("failed (%d): %s\n%s" % (status, " ".join(command), err))
        kb = int(peak.read().split()[-1])
    return (usage.ru_utime + usage.ru_stime) * 1000, wall * 1000, kb


def turns(commands, runs):
    """Runs the commands in turns; returns for each (median cpu, median wall, max peak)."""
    samples = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            samples[i].append(run_once(command))
    return [(statistics.median(s[0] for s in runs_of), statistics.median(s[1] for s in runs_of),
             max(s[2] for s in runs_of)) for runs_of in samples]


def write_long_tables(folder, rows):
    """A between design of 50 groups written as a long CSV (group,value) and as a native file
    with one column per group; both hold the same value texts."""
    csv_path = os.path.join(folder, "long-%d.csv" % rows)
    vrz_path = os.path.join(folder, "long-%d.vrz" % rows)
    if os.path.exists(csv_path) and os.path.exists(vrz_path):
        return csv_path, vrz_path
    groups = 50
    per_group = rows // groups
    generator = random.Random(32)
    columns = [["%.2f" % generator.gauss(50 + g % 7, 10) for _ in range(per_group)]
               for g in range(groups)]
    with open(csv_path + ".part", "w") as out:
        out.write("group,value\n")
        for r in range(per_group):
            out.write("".join("g%d,%s\n" % (g + 1, columns[g][r]) for g in range(groups)))
    with open(vrz_path + ".part", "w") as out:
        out.write("#Version:B\n#Factor1:%d:group:%s:b\n#Factor2:0:B:b\n#Factor3:0:C:b\n"
                  % (groups, ":".join("g%d" % (g + 1) for g in range(groups))))
        for r in range(per_group):
            out.write("\t".join(columns[g][r] for g in range(groups)) + "\n")
    os.replace(csv_path + ".part", csv_path)
    os.replace(vrz_path + ".part", vrz_path)
    return csv_path, vrz_path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--varidex", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--sizes", default="1e5,1e6,1e7")
    parser.add_argument("--only", default="report,json,extended,wall,long")
    parser.add_argument("--baseline")
    args = parser.parse_args()
    data, runs = args.data, args.runs
    only = set(args.only.split(","))
    unknown = only - {"report", "json", "extended", "wall", "long"}
    if unknown:
        parser.error("unknown ratio: " + ", ".join(sorted(unknown)))
    programs = [(args.varidex, "")] + ([(args.baseline, " (baseline)")] if args.baseline else [])
    rows = []   # (what, measured, yardstick, ratio, goal)

    def add(what, measured, yardstick, ratio, goal):
        rows.append((what, measured, yardstick, ratio, goal))
        print("%-44s %14s %14s %7.2fx  %s" % (what, measured, yardstick, ratio, goal), flush=True)

    print("load average before: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    print("%-44s %14s %14s %8s  %s" % ("", "measured", "yardstick", "ratio", "goal"))
    a, b = os.path.join(data, "a.vrz"), os.path.join(data, "b.vrz")

    if "report" in only:
        results = turns([[args.floor, a]] + [[v, "--report", a] for v, _ in programs], runs)
        floor = results[0]
        for (v, mark), report in zip(programs, results[1:]):
            add("(a) --report / floor, CPU" + mark, "%.1f ms" % report[0], "%.1f ms" % floor[0],
                report[0] / floor[0], "<= 1.3x")

    if only & {"json", "extended", "wall"}:
        commands = []
        for v, _ in programs:
            commands.append([v, "--report", b])
            if "json" in only:
                commands.append([v, "--report", b, "--format", "json"])
            if "extended" in only:
                commands.append([v, "--report", b, "--extended"])
            if "wall" in only:
                commands.append(["taskset", "-c", "0", v, "--report", b])
        results = iter(turns(commands, runs))
        for v, mark in programs:
            text = next(results)
            if "json" in only:
                json = next(results)
                add("(b) json / text, CPU" + mark, "%.0f ms" % json[0], "%.0f ms" % text[0],
                    json[0] / text[0], "<= 2x")
                add("(b) json peak / 32 MiB" + mark, "%.1f MiB" % (json[2] / 1024), "32 MiB",
                    json[2] / 1024 / 32, "<= 1x")
            if "extended" in only:
                extended = next(results)
                add("(b) --extended / text, CPU" + mark, "%.0f ms" % extended[0],
                    "%.0f ms" % text[0], extended[0] / text[0], "<= 1.5x")
                add("(b) --extended peak / 32 MiB" + mark, "%.1f MiB" % (extended[2] / 1024),
                    "32 MiB", extended[2] / 1024 / 32, "<= 1x")
            if "wall" in only:
                one_core = next(results)
                add("(b) text wall, every core / one core" + mark, "%.0f ms" % text[1],
                    "%.0f ms" % one_core[1], text[1] / one_core[1], "<= 0.6x")

    for size in args.sizes.split(",") if "long" in only else []:
        n = int(float(size))
        csv_path, vrz_path = write_long_tables(data, n)
        commands = []
        for v, _ in programs:
            commands += [[v, "--report", csv_path, "--value", "2", "--between", "1"],
                         [v, "--report", vrz_path]]
        results = iter(turns(commands, runs if n < 10**7 else 3))
        for v, mark in programs:
            long_run, native = next(results), next(results)
            add("long CSV / .vrz, %s rows, CPU%s" % (size, mark), "%.0f ms" % long_run[0],
                "%.0f ms" % native[0], long_run[0] / native[0], "<= 3x")
            add("long CSV / .vrz, %s rows, peak%s" % (size, mark),
                "%.0f MiB" % (long_run[2] / 1024), "%.0f MiB" % (native[2] / 1024),
                long_run[2] / native[2], "<= 3x")

    print("load average after: %.2f %.2f %.2f" % os.getloadavg())


if __name__ == "__main__":
    main()
