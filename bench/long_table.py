#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a long table of ROWS rows for the long-table benchmark (bench/long_table.sh).

    bench/long_table.py ROWS FILE.csv

One row per subject and condition, as experiment software writes it: subjects in two groups
(between factor `group`, g1 and g2) each seen in the 10 conditions of the within factor `cond`
in a shuffled order, the reaction time `rt` with one decimal and a note column that no analysis
reads. Short fields keep 1e7 rows (230 MiB) below the 256 MB a data file may have. ROWS is
rounded down to a multiple of 20. Fixed seed: the same arguments write the same bytes.
"""
import random
import sys

rows, name = int(float(sys.argv[1])), sys.argv[2]
subjects = rows // 10 // 2 * 2
rng = random.Random(32)
conditions = [f"c{k}" for k in range(1, 11)]
notes = ["ok", "ok", "ok", "late", "no"]
with open(name, "w", newline="") as out:
    out.write("subject,group,cond,rt,note\n")
    lines = []
    for s in range(subjects):
        group = "g1" if s % 2 == 0 else "g2"
        base = 450 + rng.random() * 150 + (30 if group == "g2" else 0)
        order = conditions[:]
        rng.shuffle(order)
        for cond in order:
            effect = int(cond[1:]) * 4.0
            rt = base + effect + rng.gauss(0, 60)
            lines.append(f"s{s + 1},{group},{cond},{rt:.1f},{rng.choice(notes)}\n")
        if len(lines) >= 100000:
            out.writelines(lines)
            lines.clear()
    out.writelines(lines)
