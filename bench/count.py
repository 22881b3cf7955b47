#!/usr/bin/env python3
"""count.py OUT DRIVER...

Counts the instructions of every family of the count drivers at every size,
each run under callgrind with instrumentation only around the measured
operation, and writes them to OUT as JSON: {family: {"model": ..., "counts":
{n: instructions}}}.
Callgrind's counts are the same on every run: one size of one family is
measured twice, and a difference stops the run.
"""
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SMALLEST_LOG2 = 6
REPEATED = ("print_tree/random", 1 << 12)


def families(driver):
    """The driver's families: (name, model, largest log2 n)."""
    listing = subprocess.run([driver, "--list"], check=True, capture_output=True, text=True)
    for line in listing.stdout.splitlines():
        name, model, largest = line.split("\t")
        yield name, model, int(largest)


def instructions(driver, family, n):
    """The instructions callgrind counts in one run of family at size n."""
    # An empty environment: the counts do not depend on the caller's.
    with tempfile.NamedTemporaryFile(prefix="callgrind.") as out:
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--instr-atstart=no",
             "--callgrind-out-file=" + out.name, driver, family, str(n)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env={}, check=False)
        if run.returncode != 0:
            sys.exit(f"{family} at n = {n} failed under callgrind:\n{run.stderr.decode()}")
        for line in out:
            if line.startswith(b"totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no total for {family} at {n}")


def main(out_path, drivers):
    models = {}
    jobs = []  # (driver, family, n)
    for driver in drivers:
        for name, model, largest in families(driver):
            models[name] = model
            jobs += [(driver, name, 1 << log2) for log2 in range(SMALLEST_LOG2, largest + 1)]
    # The largest first, so that the last runs to finish are short ones.
    jobs.sort(key=lambda job: -job[2])
    repeated = next(job for job in jobs if job[1:] == REPEATED)

    with ThreadPoolExecutor(os.cpu_count()) as pool:
        *counts, again = pool.map(lambda job: instructions(*job), jobs + [repeated])
    first = counts[jobs.index(repeated)]
    if again != first:
        sys.exit(f"{REPEATED[0]} at n = {REPEATED[1]}: {first} and then {again} instructions;"
                 " the counts are not repeatable")

    result = {name: {"model": model, "counts": {}} for name, model in models.items()}
    for (_, name, n), count in sorted(zip(jobs, counts), key=lambda run: run[0][2]):
        result[name]["counts"][n] = count
    with open(out_path, "w", encoding="utf-8") as out:
        json.dump(result, out, indent=1)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
