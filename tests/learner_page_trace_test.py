#!/usr/bin/python3
"""The trace of a learner's page (learner/page.py), without a browser: the
structure it works out at each phase's end is the judge's, for every
fixture of tests/learner_page/; pointers are named by the blocks they
point into, the ends in words, the output's bytes counted as characters;
the steps' shared values written once and read back; the page one file,
its slots filled, its trace unable to end its script element.

learner_page_trace_test.py FIXTURES
"""
import gzip
import json
import os
import sys
import unittest

FIXTURES = sys.argv[1]
del sys.argv[1]
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "learner"))
import page  # noqa: E402  (learner/page.py)


def fixtures():
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith(".json.gz"):
            with gzip.open(os.path.join(FIXTURES, name), "rt", encoding="utf-8") as read:
                made = json.load(read)
            yield name, made["facts"], made["traces"]


def by_labels(kind, shape):
    """A shape's structure as the judge writes it (its facts' "structure")."""
    nodes = [n for n in shape["nodes"] if not n[6]]
    label = {n[0]: n[7] for n in nodes}
    if kind == "tree":
        sons = {n[7]: [label.get(n[2]), label.get(n[3])] for n in nodes}
        return {"root": label.get(shape["root"]), "sons": sons}
    items = [n[7] for n in sorted(nodes, key=lambda n: n[4])]
    return items


# A trace of four blocks: two nodes (33 and 27, 27 released at step 3), a
# walk's cell holding 33, and a block of no type; bvs at 0x600000.
SMALL = {
    "program": "treeprint", "keys": [33, 27], "yours": "mine.cpp", "sources": {"mine.cpp": ""},
    "types": {"24": "tree_node", "16": "stack_item"},
    "fields": {"tree_node": [["key", 0, "int"], ["lchild", 8, "pointer"], ["rchild", 16, "pointer"]],
               "stack_item": [["node", 0, "pointer"], ["link", 8, "pointer"]]},
    "globals": {"bvs": 0x600000},
    "blocks": [{"address": 0x1000, "size": 24, "allocated": 1, "released": None},
               {"address": 0x2000, "size": 24, "allocated": 2, "released": 3},
               {"address": 0x3000, "size": 16, "allocated": 2, "released": None},
               {"address": 0x4000, "size": 8, "allocated": 2, "released": None}],
    "phases": [{"phase": "empty", "key": 0, "step": 0}, {"phase": "insert", "key": 33, "step": 1},
               {"phase": "insert", "key": 33, "step": 2}],
    "steps": [], "output": "", "end": {"why": "exit", "status": 0},
}


class trace(unittest.TestCase):
    def test_the_structure_at_each_phase_end_is_the_judges(self):
        for name, facts, traces in fixtures():
            for program, raw in zip(facts["programs"], traces):
                made = page.run_trace(program, raw)
                kind = made["kind"]
                phases = raw["phases"]
                for n, phase in enumerate(phases):
                    end = (phases[n + 1]["step"] if n + 1 < len(phases) else len(raw["steps"])) - 1
                    yours = program["phases"][n].get("yours") if n < len(program["phases"]) else None
                    if not yours or not yours["structure"] or end < phase["step"] or end >= len(made["steps"]):
                        continue
                    with self.subTest(f"{name} {program['program']} {phase['phase']} {phase['key']}"):
                        shape = made["shapes"][made["steps"][end]["shape"]]
                        want = yours["structure"] if kind == "tree" else yours["structure"]["items"]
                        self.assertEqual(by_labels(kind, shape), want)

    def test_the_first_difference(self):
        """The step the judge names, the program's structure, the labels
        that differ, both languages' words."""
        cases = {  # fixture: the labels that differ at the first difference
            "equal_keys_left.json.gz": ["the second 36"],
            "local_copy.json.gz": ["33"],
            "list_loses_items.json.gz": ["10", "20"],
            "empty_tree_listed.json.gz": [],
        }
        for name, facts, traces in fixtures():
            if name not in cases:
                continue
            with self.subTest(name):
                made = page.run_trace(facts["programs"][0], traces[0])
                first = made["first"]
                self.assertEqual(first["step"], facts["programs"][0]["first"]["step"])
                self.assertEqual(first["differs"], cases[name])
                self.assertEqual(first["judged"], facts["programs"][0]["differences"][0])
                self.assertIn("First difference", [m["en"] for m in made["marks"]])
                self.assertTrue(first["en"] and first["cs"] and first["en"] != first["cs"])
                self.assertEqual(made["steps"][first["step"]]["cs"].split(".")[0], "První rozdíl")

    def test_pointers_named_by_their_blocks(self):
        blocks = page.Blocks(SMALL)
        memory = page.Memory()
        memory.apply({"memory": {"4096": [33, 0x2000, 0], "8192": [33, 0, 0], "12288": [0x1000, 0]}})
        cases = [  # step, address, English, Czech
            (2, 0, "NULL", "NULL"),
            (2, 0x600000, "&bvs", "&bvs"),
            (2, 0x1000, "the node of 33", "uzel 33"),
            (2, 0x2000, "the node of the second 33", "uzel 33 (druhý)"),
            (2, 0x1008, "&(the node of 33)->lchild", "&lchild uzlu 33"),
            (2, 0x2010, "&(the node of the second 33)->rchild", "&rchild uzlu 33 (druhý)"),
            (2, 0x3000, "the cell holding node 33", "buňka s uzlem 33"),
            (2, 0x4000, "a block of 8 bytes", "blok 8 B"),
            (3, 0x2000, "0x2000, a released block (it was the node of the second 33)",
             "0x2000, uvolněný blok (byl to uzel 33 (druhý))"),
            (3, 0x2008, "0x2008, offset 8 of a released block (it was the node of the second 33)",
             "0x2008, posun 8 v uvolněném bloku (byl to uzel 33 (druhý))"),
            (2, 0x5000, "0x5000, in no block", "0x5000, mimo bloky"),
            (0, 0x1000, "0x1000, in no block", "0x1000, mimo bloky"),  # not yet allocated
        ]
        for step, address, en, cs in cases:
            with self.subTest(hex(address)):
                words = page.pointer_words(blocks, address, memory, step, SMALL["globals"])
                self.assertEqual((words["en"], words["cs"]), (en, cs))

    def test_a_list_in_a_circle(self):
        """Items that link round to L's first are each drawn once; an
        item reached from nowhere, apart, after them."""
        circle = dict(SMALL, program="chainplace", types={"16": "list_item"},
                      fields={"list_item": [["key", 0, "int"], ["link", 8, "pointer"]]},
                      blocks=[{"address": a, "size": 16, "allocated": 0, "released": None}
                              for a in (0x1000, 0x2000, 0x3000)])
        blocks = page.Blocks(circle)
        memory = page.Memory()
        memory.apply({"root": 0x1000, "memory": {"4096": [1, 0x2000], "8192": [2, 0x1000],
                                                 "12288": [3, 0x3000]}})
        shape = page.list_shape(blocks, memory, 0)
        self.assertEqual([(n[0], n[1], n[3], n[6]) for n in shape["nodes"]],
                         [(0, "1", 1, False), (1, "2", 0, False), (2, "3", 2, True)])

    def test_the_ends_in_words(self):
        blocks = page.Blocks(SMALL)
        place = {"file": "mine.cpp", "line": 12}
        cases = [  # end, English, Czech (a part of each)
            ({"why": "exit", "status": 3}, "exit status 3", "návratový kód 3"),
            (dict(place, why="signal", signal="SIGSEGV", address=0),
             "crashed (SIGSEGV) at line 12 of your file mine.cpp: it used the pointer NULL",
             "spadl (SIGSEGV) na řádku 12 vašeho souboru mine.cpp: použil ukazatel NULL"),
            (dict(place, why="signal", signal="SIGSEGV", address=8), "0x8, a field at offset 8 of NULL",
             "položku s posunem 8 od NULL"),
            (dict(place, why="signal", signal="SIGSEGV", address=0x2008, file="tree/tree.cpp"),
             "at line 12 of the project's tree/tree.cpp: it used 0x2008, offset 8 of a released block",
             "na řádku 12 souboru projektu tree/tree.cpp: použil 0x2008, posun 8 v uvolněném bloku"),
            (dict(place, why="abort", message="assertion failed"), "aborted at line 12", "assertion failed"),
            (dict(place, why="steps", most=5000), "Stopped after 5000 steps at line 12",
             "Zastaveno po 5000 krocích na řádku 12"),
            (dict(place, why="seconds", most=10), "after 10 seconds", "po 10 s"),
            (dict(place, why="depth", most=200), "a call 200 deep at line 12", "v hloubce 200 na řádku 12"),
            ({"why": "exit", "status": None}, "exit status ?", "návratový kód ?"),
            (dict(place, why="output", most=65536), "cut at 65536 bytes", "useknut po 65536 bajtech"),
        ]
        for end, en, cs in cases:
            with self.subTest(end["why"]):
                words = page.end_words(dict(SMALL, end=end), blocks, page.Memory(), 5)
                self.assertIn(en, words["en"])
                self.assertIn(cs, words["cs"])

    def test_output_bytes_as_characters(self):
        # "á" was one byte (0xA0); \x01 stands for one byte no letter.
        text = "(prázdný)\\x01\n"
        at = page.written_characters(text)
        self.assertEqual(at[3], 3)  # "(pr"
        self.assertEqual(text[:at[9]], "(prázdný)")
        self.assertEqual(text[:at[10]], "(prázdný)\\x01")
        self.assertEqual(at[11], len(text))

    def test_steps_written_once_read_back(self):
        run = {"steps": [{"en": "a", "cs": "b", "frames": ["f"], "variables": [], "pointed": [], "line": n}
                         for n in range(3)]}
        run["steps"][2]["frames"] = ["g", "f"]
        rows = page.steps_as_rows(run)
        self.assertEqual(len(rows["shared"]), 5)  # "a", "b", [0], [], [1, 0]
        self.assertEqual(rows["frameTable"], ["f", "g"])
        back = [dict(zip(rows["stepKeys"], row)) for row in rows["steps"]]
        for step in back:
            for key in rows["sharedKeys"]:
                step[key] = rows["shared"][step[key]]
            step["frames"] = [rows["frameTable"][at] for at in step["frames"]]
        self.assertEqual(back, run["steps"])

    def test_a_deep_recursion_written_small(self):
        """A recursive tree_put 40 calls deep in a 6000-step run: each call
        written once, the steps' calls a few bytes each."""
        steps = []
        for n in range(6000):
            # The innermost call on one of 50 lines, the outer ones at the recursing line.
            depth = 1 + (n // 50) % 40
            frames = ["tree_put  mine.cpp:%d" % (10 + n % 50)] + ["tree_put  mine.cpp:12"] * (depth - 1) + \
                ["zarad  tree/tree.cpp:30"]
            steps.append({"en": "a", "cs": "b", "frames": frames, "variables": [], "pointed": [], "line": n})
        rows = page.steps_as_rows({"steps": steps})
        written = len(page.script_json({k: rows[k] for k in ("steps", "shared", "frameTable")}))
        self.assertLess(written, 400_000, "the calls written out each time")

    def test_the_page_is_one_file(self):
        name, facts, traces = next(f for f in fixtures() if f[0] == "list_loses_items.json.gz")
        facts = json.loads(json.dumps(facts))
        traces[0]["sources"][traces[0]["yours"]] += "// </script><!-- \u2028\n"
        made = page.make_page(page.page_trace(facts, traces))
        self.assertNotIn("{{", made.split("<script>")[0])
        self.assertEqual(made.lower().count("</script"), 3)  # the module's, the trace's and the script's
        for module in page.shared_modules() + ["learner.js"]:
            self.assertIn(module, {"words.js", "drawing.js", "address.js", "preferences.js", "panels.js",
                                   "player.js", "learner.js"})
        self.assertEqual(page.shared_modules(), ["words.js", "drawing.js", "address.js", "preferences.js",
                                                 "panels.js", "player.js"])
        self.assertIn('"others":{"chainsplice":', made)


if __name__ == "__main__":
    unittest.main()
