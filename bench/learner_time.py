#!/usr/bin/python3
"""learner_time.py TREE_PAGE TREEPRINT_RECORDED

How long a learner waits for the verdict and the page of their own module:
learner/judge.py --page over tests/learner/tree_whole_module.cpp (the whole
tree module written as a learner would, every function of tree/tree.h and
tree/stack.h), as a whole process (its two builds, the two runs, the run
traced line by line under gdb, the page), on treeprint's own keys, beside
the program's own run recorded (TREEPRINT_RECORDED) and its page written
(TREE_PAGE --recording), each the median of RUNS runs. Without
learner/page.py the judge writes the trace alone (--trace), and the table
says so. Prints one table; exits 1 when the goal is missed: the verdict and
the page within GOAL seconds. Skipped, saying so, without gdb."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5
GOAL = 5.0
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
JUDGE = os.path.join(ROOT, "learner", "judge.py")
LEARNER = os.path.join(ROOT, "tests", "learner", "tree_whole_module.cpp")


def timed(commands, environment=None):
    """The median wall time in seconds of RUNS runs of the commands one
    after the other."""
    times = []
    for _ in range(RUNS):
        before = time.perf_counter()
        for command in commands:
            done = subprocess.run(command, capture_output=True, timeout=120, check=False,
                                  env=environment)
            if done.returncode not in (0, 3):
                sys.exit("%s: status %d: %s" % (os.path.basename(command[0]), done.returncode,
                                                done.stderr.decode(errors="replace")[-400:]))
        times.append(time.perf_counter() - before)
    return statistics.median(times)


def code_lines(path):
    with open(path, encoding="utf-8") as source:
        return sum(1 for line in source if line.strip() and not line.strip().startswith("//"))


def main(tree_page, treeprint_recorded):
    if shutil.which("gdb") is None:
        print("skipped: a learner's page needs gdb (Debian: gdb)")
        return 0
    page_there = os.path.isfile(os.path.join(ROOT, "learner", "page.py"))
    folder = tempfile.mkdtemp(prefix="learner_time.")
    try:
        recording = os.path.join(folder, "treeprint.recording")
        page = os.path.join(folder, "learner.html")
        written = ["--page=" + page] if page_there else ["--trace=" + os.path.join(
            folder, "trace.json")]
        learner = timed([["/usr/bin/python3", "-B", JUDGE, *written, LEARNER]])
        program = timed([[treeprint_recorded], [tree_page, "--recording=" + recording]],
                        {**os.environ, "RECORDING": recording})
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    what = "verdict and page" if page_there else \
        "verdict and trace (learner/page.py is not there: no page)"
    print("## A learner's module judged and paged\n")
    print("| run, median of %d | ms | goal |" % RUNS)
    print("|---|---|---|")
    print("| judge.py --%s: %s, %d lines of code | %.0f | at most %.0f s |" % (
        written[0][2:].split("=")[0], what, code_lines(LEARNER), learner * 1000, GOAL))
    print("| treeprint's own run recorded, and its page (tree_page) | %.1f | |"
          % (program * 1000))
    print("| the learner's against the program's | %.0f× | |" % (learner / program))
    print()
    if learner > GOAL:
        print("goal missed: a learner's verdict and page in %.2f s, goal %.0f s"
              % (learner, GOAL))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n")[0])
    sys.exit(main(sys.argv[1], sys.argv[2]))
