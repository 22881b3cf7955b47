#!/usr/bin/python3
"""call_sites_test.py TREE_PAGE LIST_PAGE ADDR2LINE TREEPRINT CHAINPLACE CHAINSPLICE

The lines the pages highlight, checked against the compiler's own line
table: the programs' recorded builds, compiled with -O0 -g, record each
call's site, and every step that highlights, in the function that makes a
recorded call, a line calling that function must highlight the line that
addr2line gives for the call's site. A step names the recorded event it is
made at: a call, or the return that ends it. The recordings are read here,
by this script's own reader, and the lines by addr2line, not by the tools'
table of lines. The three programs' runs, and a refused run of each.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TREE_PAGE, LIST_PAGE, ADDR2LINE, TREEPRINT, CHAINPLACE, CHAINSPLICE = sys.argv[1:7]
del sys.argv[1:7]
LIMIT = 1 << 20  # bytes a tool may write; it writes a few hundred KB


def number(data, at, width):
    return int.from_bytes(data[at:at + width], "little"), at + width


def name(data, at):
    n, at = number(data, at, 2)
    return data[at:at + n].decode("latin-1"), at + n


def read_recording(data):
    """The recording's functions and its events, as read_recording lists
    them: (kind, function, site) for calls and returns, (kind,) else."""
    assert data[:8] == b"LSREC2\n\0", "a recording with the calls' sites"
    at = 8
    functions, events = [], []
    while at < len(data):
        tag = chr(data[at])
        at += 1
        if tag == "P":
            _, at = name(data, at)
        elif tag == "N":
            _, at = number(data, at, 1)
            function, at = name(data, at)
            functions.append(function)
        elif tag == "G":
            _, at = name(data, at)
            at += 8 + 2
        elif tag == "C":
            function, at = number(data, at, 2)
            site, at = number(data, at, 8)
            events.append(("call", function, site))
        elif tag == "R":
            function, at = number(data, at, 2)
            events.append(("return", function, 0))
        elif tag == "A":
            at += 1 + 8 + 4
            events.append(("allocation",))
        elif tag == "X":
            at += 1 + 4
            events.append(("refusal",))
        elif tag == "D":
            at += 8
            events.append(("release",))
        elif tag == "J":
            events.append(("jump",))
        elif tag == "M":
            at += 8
            n, at = number(data, at, 2)
            at += n
            events.append(("store",))
        elif tag == "O":
            at += 8
        elif tag == "E":
            at += 4
            events.append(("end",))
        elif tag == "W":
            n, at = number(data, at, 4)
            at += n
        else:
            raise AssertionError(f"a record of an unknown kind: {tag!r}")
    return functions, events


def calls_of(functions, events):
    """For each event index that is a call, or the return that ends one:
    the callee's name, the caller's ('main' when no recorded function
    runs) and the call's site."""
    made = {}
    frames = []  # (function, caller, site)
    for index, event in enumerate(events):
        if event[0] == "call":
            caller = functions[frames[-1][0]] if frames else "main"
            frames.append((event[1], caller, event[2]))
            made[index] = (functions[event[1]], caller, event[2])
        elif event[0] == "return":
            # A longjmp leaves the frames above the one that returns.
            while frames and frames[-1][0] != event[1]:
                frames.pop()
            if frames:
                function, caller, site = frames.pop()
                made[index] = (functions[function], caller, site)
    return made


def running_at(functions, events):
    """For each event index, the calls running as it comes, outermost
    first: (callee, caller, site) each."""
    running = []
    frames = []
    for event in events:
        running.append(list(frames))
        if event[0] == "call":
            caller = functions[frames[-1][0]] if frames else "main"
            frames.append((event[1], caller, event[2]))
        elif event[0] == "return":
            while frames and frames[-1][0] != event[1]:
                frames.pop()
            if frames:
                frames.pop()
    return [[(functions[f], caller, site) for f, caller, site in r] for r in running]


def lines_of(program, sites):
    """The file and line of each site, as addr2line gives them."""
    sites = sorted(set(sites))
    out = subprocess.run([ADDR2LINE, "-e", program, *[hex(s) for s in sites]],
                         capture_output=True, check=True, timeout=30).stdout.decode()
    found = {}
    for site, line in zip(sites, out.splitlines()):
        where = line.split(" (discriminator")[0]
        path, _, number_text = where.rpartition(":")
        found[site] = (path, int(number_text) if number_text.isdigit() else 0)
    return found


def record(program, refuse, folder):
    path = os.path.join(folder, os.path.basename(program) + ".rec")
    env = dict(os.environ, RECORDING=path, RECORDING_REFUSE=refuse)
    subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=10, check=False)
    with open(path, "rb") as f:
        return path, f.read(LIMIT)


def trace_of(tool, recordings):
    run = subprocess.run([tool, "--json", *[f"--recording={r}" for r in recordings]],
                         capture_output=True, timeout=30, check=False)
    assert run.returncode == 0, run.stderr.decode()
    assert len(run.stdout) < LIMIT
    return json.loads(run.stdout)


class call_sites(unittest.TestCase):
    def check(self, trace, columns, made, found):
        """Every column of a step that is made at a call or at its return,
        whose function is the caller, and whose highlighted line calls the
        callee, highlights the line of the call's site. Returns how many."""
        checked = 0
        for number, (column, recording) in enumerate(columns):
            call = made[recording].get(column["event"])
            if call is None:
                continue
            callee, caller, site = call
            function = trace["functions"][column["function"]]
            if function["name"] != caller or site == 0:
                continue
            for line in column["lines"]:
                if callee + "(" not in function["lines"][line]:
                    continue
                path, at = found[recording][site]
                with self.subTest(step=number, callee=callee, caller=caller):
                    self.assertTrue(path.endswith("/" + function["file"]), (path, function["file"]))
                    self.assertEqual(function["first"] + line, at,
                                     f"step {number}: {function['lines'][line].strip()}")
                checked += 1
        return checked

    def test_the_tree_page(self):
        for refuse in ("", "cell:10", "node:4"):
            with self.subTest(refuse=refuse), tempfile.TemporaryDirectory() as folder:
                path, data = record(TREEPRINT, refuse, folder)
                functions, events = read_recording(data)
                made = calls_of(functions, events)
                found = lines_of(TREEPRINT, [site for _, _, site in made.values() if site])
                if refuse == "node:4":  # no walk: the tool refuses the run
                    run = subprocess.run([TREE_PAGE, "--json", f"--recording={path}"],
                                         capture_output=True, timeout=30, check=False)
                    self.assertEqual(run.returncode, 1)
                    continue
                trace = trace_of(TREE_PAGE, [path])
                columns = [(step, 0) for step in trace["steps"]]
                checked = self.check(trace, columns, [made], [found])
                # main's calls, both recursive calls, print_node in both
                # listings: far more than a few.
                self.assertGreaterEqual(checked, 40)
                self.check_walk(trace, running_at(functions, events), found)

    def check_walk(self, trace, running, found):
        """Each push and pop of the walk, read off inside the helper's call,
        highlights first the line of print_tree that makes the call."""
        helpers = {"push": "push_or_abandon", "refused": "push_or_abandon", "pop": "pop_from",
                   "emptyPop": "pop_from"}
        checked = 0
        for number, step in enumerate(trace["steps"], 1):
            if step["phase"] != "walk" or step["kind"] not in helpers:
                continue
            calls = [c for c in running[step["event"]] if c[0] == helpers[step["kind"]]]
            with self.subTest(step=number, kind=step["kind"]):
                self.assertEqual(len(calls), 1)
                _, caller, site = calls[0]
                self.assertEqual(caller, "print_tree")
                function = trace["functions"][step["function"]]
                path, at = found[site]
                self.assertTrue(path.endswith("/" + function["file"]), (path, function["file"]))
                self.assertEqual(function["first"] + step["lines"][0], at)
            checked += 1
        self.assertGreater(checked, 0)

    def test_the_list_page(self):
        for refuse in ("", "item:4"):
            with self.subTest(refuse=refuse), tempfile.TemporaryDirectory() as folder:
                paths, made, found = [], [], []
                for program in (CHAINPLACE, CHAINSPLICE):
                    path, data = record(program, refuse, folder)
                    functions, events = read_recording(data)
                    paths.append(path)
                    made.append(calls_of(functions, events))
                    found.append(lines_of(program, [s for _, _, s in made[-1].values() if s]))
                trace = trace_of(LIST_PAGE, paths)
                columns = [(step[side], i) for step in trace["steps"]
                           for i, side in enumerate(("chainplace", "chainsplice"))]
                checked = self.check(trace, columns, made, found)
                self.assertGreaterEqual(checked, 8 if refuse else 15)


if __name__ == "__main__":
    unittest.main()
