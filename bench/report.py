#!/usr/bin/env python3
"""report.py RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]

Prints the figures the benchmarks are read for, one table a function, from
the files in RESULTS (Google Benchmark's JSON output of every process,
count.py's counts and the memory driver's tables), and draws
RESULTS/growth.svg. Every goal it prints is checked: it exits with 1, naming
each one missed, when a goal is missed or a family's measured growth is not
the one it declares.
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


# What each timed pair compares, by benchmark family, and its goal: its text
# and the test of the median ratio.
PAIRS = {
    "listings_in_turn": ("print_tree / print_tree_rek, random keys",
                         ("goal <= 1.30", lambda r: r <= 1.30)),
    "place_against_splice": ("chainplace's zarad / chainsplice's",
                             ("goal 0.90 … 1.10", lambda r: 0.90 <= r <= 1.10)),
    "insertion_against_multiset": ("tree zarad / std::multiset insert", None),
    "listing_against_array": ("print_tree_rek / its lines printed from an array", None),
    "against_std_list/place": ("chainplace's zarad / std::list sorted insert", None),
    "against_std_list/splice": ("chainsplice's zarad / std::list sorted insert", None),
}


def side_by_side_table(results, missed):
    """Each pair's ratio over the processes: the median of each process's
    repeated runs, then the median, least and most of those."""
    processes = sorted(name for name in os.listdir(results) if re.fullmatch(r"tree-\d+\.json", name))
    by_pair = {}
    for tree in processes:
        rows = runs(os.path.join(results, tree))
        rows.update(runs(os.path.join(results, tree.replace("tree", "list"))))
        for name, repeated in rows.items():
            by_pair.setdefault(name, []).append(statistics.median(row["ratio"] for row in repeated))
    print("== Side by side, wall clock: time of the first over the second, both timed")
    print(f"   in turn; the median of each process's runs, over {len(processes)} processes:")
    print("   median (least … most)")
    for name, ratios in by_pair.items():
        family, n = name.rsplit("/", 1)
        label, goal = PAIRS[family]
        label += f", n = 2^{int(n).bit_length() - 1}"
        text = ""
        if goal:
            text, met = goal
            if not met(statistics.median(ratios)):
                missed.append(f"{label}: {statistics.median(ratios):.2f}, {text}")
                text += "  MISSED"
        print(f"{label:58} {spread(ratios):22} {text}".rstrip())
    print()


def growth_table(families):
    """Prints the table and returns the families whose growth disagrees."""
    print("== Instruction growth (callgrind, the measured operation alone)")
    print(f"{'family':26} {'model':9} {'fitted count c(n)':34} slope")
    wrong = []
    for name, family in families.items():
        counts, expected = family["counts"], family["model"]
        model = growth.model_of(counts)
        note = "" if model == expected else f"   expected {expected}"
        if note:
            wrong.append(name)
        shown = model or "none"
        print(f"{name:26} {shown:9} {growth.formula(counts, model or expected):34} "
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


# The extra instructions a whole run may take over the one-fwrite floor: one
# printf a line (about 900 instructions each), the first call of each library
# function through the dynamic linker, and a malloc and free per node or item.
WHOLE_RUN_GOALS = {"treeprint": 40000, "chainplace": 20000, "chainsplice": 20000}


def whole_run_table(pairs, missed):
    print("== Instructions of a whole run (callgrind, in an empty environment): the")
    print("   program against a program that writes the same bytes with one fwrite")
    print(f"{'program':12} {'program':>8} {'fwrite':>8} {'extra':>7} {'ratio':>6}  goal")
    for program, reference in zip(pairs[::2], pairs[1::2]):
        name = os.path.basename(program)
        ours, floor = instructions(program), instructions(reference)
        goal = WHOLE_RUN_GOALS[name]
        note = f"extra <= {goal}"
        if ours - floor > goal:
            missed.append(f"{name}'s whole run: {ours - floor} extra instructions, goal <= {goal}")
            note += "  MISSED"
        print(f"{name:12} {ours:8} {floor:8} {ours - floor:7} {ours / floor:6.3f}  {note}")
    print()


def instructions(program):
    """The instructions of one whole run of the program, in an empty
    environment: every variable costs the program and its floor alike."""
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          program], check=True, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, env={})
    return int(run.stderr.split("Collected :")[1].split()[0])


def main(results, pairs):
    missed = []
    print()
    side_by_side_table(results, missed)
    with open(os.path.join(results, "counts.json"), encoding="utf-8") as counts_file:
        families = json.load(counts_file)
    wrong = growth_table(families)
    plot(results, families)
    whole_run_table(pairs, missed)
    with open(os.path.join(results, "memory.txt"), encoding="utf-8") as memory:
        print(memory.read())
    with open(os.path.join(results, "page.md"), encoding="utf-8") as page:
        print(page.read())
    for name in ("live.md", "learner.md"):
        timings = os.path.join(results, name)
        if not os.path.exists(timings):
            continue
        with open(timings, encoding="utf-8") as timings_file:
            text = timings_file.read()
        print(text)
        missed += [line[len("goal missed: "):] for line in text.splitlines()
                   if line.startswith("goal missed: ")]
    missed += [f"{name}: growth other than declared" for name in wrong]
    if missed:
        sys.exit("".join(f"goal missed: {goal}\n" for goal in missed).rstrip())


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
