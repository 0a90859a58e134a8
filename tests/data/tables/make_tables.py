#!/usr/bin/env python3
"""Writes the long-table fixtures and the wide native files they must equal.

The data are R's published data sets, dumped with
    Rscript -e 'library(afex); write.csv(md_12.1, "md12.csv", row.names=FALSE);
                write.csv(as.data.frame(CO2)[,c("Plant","Type","Treatment","conc","uptake")],
                          "co2.csv", row.names=FALSE);
                write.csv(ToothGrowth, "tooth.csv", row.names=FALSE)'
    python3 make_tables.py DUMPDIR
- md_12.1 (Maxwell & Delaney, table 12.1): reaction time, 10 subjects, noise x angle within.
- CO2 (Potvin, Lechowicz & Tardif 1990): uptake of 12 plants, Type x Treatment between,
  conc (7 levels) within.
- ToothGrowth (Crampton 1947): tooth length of 60 guinea pigs, supp x dose between.
Each long table has its rows shuffled (fixed seed), extra columns, and most cells split into
two or three trials whose mean is the original value. The wide file lists levels and subjects
in the order of first appearance in the long table, as the import does.
"""
import csv
import random
import sys
from decimal import Decimal

dump = sys.argv[1]
rng = random.Random(15)


def load(name):
    with open(f"{dump}/{name}", newline="") as f:
        return list(csv.DictReader(f))


def trials(value):
    """One to three values whose mean is value exactly."""
    x = Decimal(value)
    k = rng.choice([1, 2, 2, 3])
    if k == 1:
        return [x]
    if k == 2:
        return [x - Decimal("0.5"), x + Decimal("0.5")]
    return [x - Decimal("1.25"), x, x + Decimal("1.25")]


def text(d, comma):
    s = format(d.normalize(), "f")
    return s.replace(".", ",") if comma else s


def first_order(rows, key):
    seen = []
    for r in rows:
        if r[key] not in seen:
            seen.append(r[key])
    return seen


def native(path, factors, columns):
    """factors: [(name, levels, within)], columns: list of lists of value texts."""
    lines = ["#Version:B"]
    flag = "b"
    for i in range(3):
        if i < len(factors):
            name, levels, within = factors[i]
            flag = "w" if within else "b"
            lines.append(f"#Factor{i + 1}:{len(levels)}:{name}:" + ":".join(levels) + f":{flag}")
        else:
            lines.append(f"#Factor{i + 1}:0:{'ABC'[i]}:{flag}")
    lines.append("#UNUSEDv:2")
    for r in range(len(columns[0])):
        lines.append("\t".join(col[r] for col in columns))
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def write_long(path, header, rows, sep, encoding="utf-8", bom=False, newline="\n"):
    with open(path, "w", newline="", encoding=encoding) as f:
        if bom:
            f.write("\ufeff")
        w = csv.writer(f, delimiter=sep, lineterminator=newline, quoting=csv.QUOTE_MINIMAL)
        w.writerow(header)
        for r in rows:
            w.writerow(r)


def wide(long_rows, subject, between, within, value):
    """Columns in condition order (between slowest, then within), subjects by appearance."""
    factors = between + within
    levels = {f: first_order(long_rows, f) for f in factors}
    subjects = first_order(long_rows, subject)
    cell = {}
    group = {}
    for r in long_rows:
        cell.setdefault((r[subject], tuple(r[f] for f in within)), []).append(Decimal(r[value]))
        group[r[subject]] = tuple(r[f] for f in between)

    def combos(fs):
        out = [()]
        for f in fs:
            out = [c + (l,) for c in out for l in levels[f]]
        return out

    columns = []
    for g in combos(between):
        members = [s for s in subjects if group[s] == g]
        for w in combos(within):
            col = []
            for s in members:
                vals = cell[(s, w)]
                col.append(text(sum(vals) / len(vals), False))
            columns.append(col)
    return [(f, levels[f], f in within) for f in factors], columns


# md_12.1: ";" with decimal commas, a byte-order mark, CR LF.
md = load("md12.csv")
long_rows = []
for r in md:
    for t, v in enumerate(trials(r["rt"]), 1):
        long_rows.append({"id": "p" + r["id"].zfill(2), "noise": r["noise"], "angle": r["angle"],
                          "trial": str(t), "rt": v, "note": rng.choice(["", "ok; fast", "lapse"])})
rng.shuffle(long_rows)
write_long("md12_long_semicolon.csv", ["note", "id", "trial", "angle", "noise", "rt"],
           [[r["note"], r["id"], r["trial"], r["angle"], r["noise"], text(r["rt"], True)]
            for r in long_rows], ";", bom=True, newline="\r\n")
factors, columns = wide(long_rows, "id", [], ["noise", "angle"], "rt")
native("md12_wide.vrz", factors, columns)

# CO2: "," with quoted fields, Latin-1, LF.
co2 = load("co2.csv")
long_rows = []
for r in co2:
    for t, v in enumerate(trials(r["uptake"]), 1):
        long_rows.append({"Plant": r["Plant"], "Type": r["Type"], "Treatment": r["Treatment"],
                          "conc": r["conc"], "uptake": v,
                          "remark": rng.choice(["", "leaf, upper", "\u00e9t\u00e9 \"late\""])})
rng.shuffle(long_rows)
write_long("co2_long_comma.csv", ["Plant", "remark", "Type", "Treatment", "conc", "uptake"],
           [[r["Plant"], r["remark"], r["Type"], r["Treatment"], r["conc"], text(r["uptake"], False)]
            for r in long_rows], ",", encoding="latin-1")
factors, columns = wide(long_rows, "Plant", ["Type", "Treatment"], ["conc"], "uptake")
native("co2_wide.vrz", factors, columns)

# ToothGrowth: ";" with decimal commas, no subject column (one row per animal), CR ends.
tooth = load("tooth.csv")
long_rows = [{"pig": str(i + 1), "supp": r["supp"], "dose": text(Decimal(r["dose"]), True),
              "len": Decimal(r["len"]), "lab": rng.choice(["north", "south"])}
             for i, r in enumerate(tooth)]
rng.shuffle(long_rows)
write_long("tooth_long_semicolon.txt", ["lab", "supp", "dose", "len"],
           [[r["lab"], r["supp"], r["dose"], text(r["len"], True)] for r in long_rows], ";",
           newline="\r")
factors, columns = wide(long_rows, "pig", ["supp", "dose"], [], "len")
native("tooth_wide.vrz", factors, columns)
