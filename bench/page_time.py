#!/usr/bin/env python3
"""page_time.py TREE_PAGE

How long tree_page takes to write a page of the most keys it draws (40,
random, the same every run), and of the programs' own run: the whole
process, recording, trace and page, timed over 20 runs each. Prints one
table."""
import random
import statistics
import subprocess
import sys
import time

RUNS = 20


def timed(command):
    """The median and the largest wall time of RUNS runs in ms, and the page's size."""
    times = []
    size = 0
    for _ in range(RUNS):
        start = time.perf_counter()
        page = subprocess.run(command, capture_output=True, check=True, timeout=60).stdout
        times.append((time.perf_counter() - start) * 1000)
        size = len(page)
    return statistics.median(times), max(times), size


def main(tree_page):
    keys = [str(k) for k in random.Random(40).sample(range(1000), 40)]
    print("## Writing a page\n")
    print("| page | median ms | most ms | bytes |")
    print("|---|---|---|---|")
    for name, command in [("the programs' run (11 keys)", [tree_page]),
                          ("the most keys (40, random)", [tree_page, *keys]),
                          ("the most keys, last push refused", [tree_page, "--refuse-push=last", *keys])]:
        median, most, size = timed(command)
        print(f"| {name} | {median:.1f} | {most:.1f} | {size:,} |")
    print()


if __name__ == "__main__":
    main(sys.argv[1])
