#!/usr/bin/env python3
"""report.py RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]

Prints the figures the benchmarks are read for, one table a function, from
the files in RESULTS (Google Benchmark's JSON output and count.py's counts),
and draws RESULTS/growth.svg. Exits with 1 when a family's measured growth
is not the one it declares.
"""
import json
import os
import re
import statistics
import subprocess
import sys

import growth

HERE = os.path.dirname(os.path.abspath(__file__))


def runs(path):
    """The repeated runs in a Google Benchmark JSON file, by name: [row, ...]."""
    with open(path, encoding="utf-8") as results:
        rows = json.load(results)["benchmarks"]
    by_name = {}
    for row in rows:
        if row.get("run_type") == "iteration":
            name = re.sub(r"/(iterations|repeats):\d+", "", row["run_name"])
            by_name.setdefault(name, []).append(row)
    return by_name


def spread(values):
    """The median of values, with their smallest and largest."""
    return f"{statistics.median(values):.2f} ({min(values):.2f} … {max(values):.2f})"


# What each timed pair compares, by benchmark family, and its goal.
PAIRS = {
    "listings_in_turn": ("print_tree / print_tree_rek, random keys", "goal <= 1.30"),
    "place_against_splice": ("chainplace's zarad / chainsplice's", "goal 0.90 … 1.10"),
    "insertion_against_multiset": ("tree zarad / std::multiset insert", ""),
    "listing_against_multiset": ("print_tree_rek / std::multiset printf loop", ""),
    "against_std_list/place": ("chainplace's zarad / std::list sorted insert", ""),
    "against_std_list/splice": ("chainsplice's zarad / std::list sorted insert", ""),
}


def side_by_side_table(results):
    print("== Side by side, wall clock: time of the first over the second, both")
    print("   timed in turn in one run; median (least … most) of the repeated runs")
    rows = runs(os.path.join(results, "tree.json"))
    rows.update(runs(os.path.join(results, "list.json")))
    for name, repeated in rows.items():
        family, n = name.rsplit("/", 1)
        label, goal = PAIRS[family]
        ratios = [row["ratio"] for row in repeated]
        print(f"{label + ', n = 2^' + str(int(n).bit_length() - 1):58} {spread(ratios):22} {goal}"
              .rstrip())
    print()


def growth_table(families):
    """Prints the table and returns the families whose growth disagrees."""
    print("== Instruction growth (callgrind, the measured operation alone)")
    print(f"{'family':26} {'model':8} {'fitted count c(n)':34} slope")
    wrong = []
    for name, family in families.items():
        counts, expected = family["counts"], family["model"]
        model = growth.model_of(counts)
        note = "" if model == expected else f"   expected {expected}"
        if note:
            wrong.append(name)
        print(f"{name:26} {model:8} {growth.formula(counts, model):34} "
              f"{growth.loglog_slope(counts):.2f}{note}")
    print()
    return wrong


def plot(results, families):
    """Draws the instructions per element of every family against n."""
    data = os.path.join(results, "growth.dat")
    with open(data, "w", encoding="utf-8") as out:
        for name, family in families.items():
            out.write(f'"{name}"\n')
            for n, count in sorted((int(n), c) for n, c in family["counts"].items()):
                out.write(f"{n} {count / n}\n")
            out.write("\n\n")
    svg = os.path.join(results, "growth.svg")
    try:
        subprocess.run(["gnuplot", "-e", f"data='{data}'; svg='{svg}'",
                        os.path.join(HERE, "growth.gp")], check=True)
        print(f"plot: {svg}\n")
    except FileNotFoundError:
        print("gnuplot not found (Debian: gnuplot-nox): no plot\n")


def whole_run_table(pairs):
    print("== Instructions of a whole run (callgrind): the program / a program")
    print("   that writes the same bytes with one fwrite")
    for program, reference in zip(pairs[::2], pairs[1::2]):
        ours, floor = instructions(program), instructions(reference)
        print(f"{os.path.basename(program):12} {ours:8} / {floor:8} = {ours / floor:.3f} "
              "(goal <= 1.20)")
    print()


def instructions(program):
    """The instructions of one whole run of the program."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          program], check=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    return int(run.stderr.split("Collected :")[1].split()[0])


def main(results, pairs):
    print()
    side_by_side_table(results)
    with open(os.path.join(results, "counts.json"), encoding="utf-8") as counts_file:
        families = json.load(counts_file)
    wrong = growth_table(families)
    plot(results, families)
    whole_run_table(pairs)
    if wrong:
        sys.exit("growth other than declared: " + ", ".join(wrong))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
