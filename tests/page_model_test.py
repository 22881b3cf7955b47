#!/usr/bin/python3
"""The page tools' traces against a model of the programs written here, not
the tools' own output: for a table of small trees and lists, with every push
or insertion refused in turn, each step's kind, the source line it
highlights (whose text the model names), the output written by then, the
nodes compared and where an insertion links, the calls running innermost
first, where the walk came back from, the depth, the stack, the cell a pop
releases, the variables as each step's line leaves them, a node's parent,
rank and depth, the lines the longjmp's question names, the position a list
call works on, what each list step does and the store it makes, and the
tools' refusal and keys.

page_model_test.py TREE_PAGE LIST_PAGE"""
import json
import re
import resource
import subprocess
import sys
import unittest

TREE_PAGE, LIST_PAGE = sys.argv[1], sys.argv[2]
RULE = "-" * 48 + "\n"
KEYS_DRAWN = 50  # treeprint's keys: std::rand() % 50
OUT_OF_MEMORY = "Nedostatek paměti pro vypsání stromu.\n"


def bounded():
    """In the tool's process: no file beyond 16 MiB."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 20, 16 << 20))


def trace_of(tool, *args):
    result = subprocess.run([tool, "--json", *args], capture_output=True, timeout=30,
                            check=False, preexec_fn=bounded)
    if result.returncode != 0:
        raise AssertionError(f"{tool} {' '.join(args)}: {result.stderr.decode()}")
    return json.loads(result.stdout)


class Tree:
    """A search tree in index lists: equal keys go right."""

    def __init__(self, keys):
        self.keys, self.left, self.right, self.paths, self.parent = [], [], [], [], []
        for key in keys:
            self.insert(key)

    def insert(self, key):
        node = len(self.keys)
        self.keys.append(key)
        self.left.append(-1)
        self.right.append(-1)
        path, at, side = [], 0 if node > 0 else -1, None
        while at >= 0:
            path.append(at)
            side = "left" if key < self.keys[at] else "right"
            following = getattr(self, side)[at]
            if following < 0:
                getattr(self, side)[at] = node
            at = following
        self.paths.append(path)
        self.parent.append((path[-1], side) if path else None)


# Stand-ins in a model's variables for offsets that only the heap decides:
# the step's top cell, and the top cell when the walk's longjmp left.
TOP, JUMPED = "<top cell>", "<top cell at the jump>"


def variables_of(step):
    """A trace step's variables as (name, value), None for indeterminate."""
    return [(v["name"], None if v["indeterminate"] else v["value"]) for v in step["variables"]]


class Lines:
    """What runs between two steps: a model marks each line that runs and
    is no step's (a test of a loop or a branch, or another line) with
    runs(line); a step follows the one before where nothing ran between.
    The pages' test asks the harder level's question by this too."""

    def runs(self, line):
        self.ran.append(line)

    def between(self):
        """The lines that ran since the step before, which the step made
        now follows (follows) where there are none; from it on none ran."""
        ran, self.ran = self.ran, []
        return {"follows": bool(self.steps) and not ran, "between": ran}


class TreeModel(Lines):
    """treeprint's run over keys, step by step, as the page should show it:
    (kind, function, line text, occurrence, extra) for each step, the output
    growing as the model writes it, and whether nothing runs between a step
    and the one before."""

    def __init__(self, keys, refuse):
        self.tree = Tree(keys)
        self.refuse = refuse
        self.output = ""
        self.steps = []
        self.ran = []

    def step(self, kind, function, text, nth=0, variables=(), **facts):
        self.steps.append(dict(kind=kind, function=function, text=text, nth=nth,
                               written=len(self.output), variables=list(variables),
                               **self.between(), **facts))

    def pointer(self, node):
        return "NULL" if node < 0 else f"→{self.tree.keys[node]}"

    def slot(self, parent):
        """A link as tree_put's link points to it: bvs, or a node's son."""
        if parent is None:
            return "&bvs"
        return f"&({self.pointer(parent[0])})->{'lchild' if parent[1] == 'left' else 'rchild'}"

    def line(self, node, level):
        self.output += "  " * level + str(self.tree.keys[node]) + "\n"

    def run(self):
        t = self.tree
        self.step("call", "main", "print_tree_rek(bvs);", frames=["print_tree_rek(bvs)", "main()"])
        self.runs("if (root == nullptr)")
        self.output += "(prázdný strom)\n"
        self.step("line", "print_tree_rek", "std::fputs(")
        self.output += "\n"
        self.step("main", "main", 'std::fputs("\\n"')
        for node, key in enumerate(t.keys):
            self.runs("for (int i = 0; i <= 10; i++) {")
            self.step("call", "main", "zarad(&bvs", fresh=-1, inserted=node)
            self.runs("if (!create_node(&node, key, nullptr, nullptr))")  # its call starts
            self.step("allocate", "create_node", "malloc(", fresh=node, inserted=node,
                      frames=[f"create_node(&node, {key}, NULL, NULL)", f"zarad(&bvs, {key})", "main()"])
            self.runs("if (*node == nullptr)")
            self.runs("tree_put(root, node);")
            self.runs("tree_node **link = root;")
            put = [f"tree_put(&bvs, →{key})", f"zarad(&bvs, {key})", "main()"]
            for at in t.paths[node]:
                # Once the line has run, link points to the son's link it chose.
                side = "left" if key < t.keys[at] else "right"
                self.runs("while (*link != nullptr)")
                self.step("compare", "tree_put", "link = node->key <", compared=at, frames=put,
                          variables=[("node", f"→{key}"), ("link", self.slot((at, side)))],
                          sign="<" if key < t.keys[at] else "≥", key=key,
                          side="left" if key < t.keys[at] else "right")
            self.runs("while (*link != nullptr)")
            self.step("store", "tree_put", "*link = node;", fresh=node, inserted=node + 1, frames=put,
                      variables=[("node", f"→{key}"), ("link", self.slot(t.parent[node]))],
                      parent=t.parent[node], leaf_depth=len(t.paths[node]))
            self.runs("return 1;")
            self.runs("if (!zarad(&bvs, std::rand() % 50)) {")
        self.runs("for (int i = 0; i <= 10; i++) {")
        self.output += RULE
        self.step("main", "main", "std::fputs(separator", 0)
        self.step("call", "main", "print_tree_rek(bvs);", 1)
        self.runs("if (root == nullptr)")
        self.recursive(0, 0, [], "print_tree_rek0(root")
        self.output += RULE
        self.step("main", "main", "std::fputs(separator", 1)
        # main's call line: print_tree has not yet set its current.
        self.step("call", "main", "print_tree(bvs);", current=-1)
        self.walk()
        self.output += RULE
        self.step("main", "main", "std::fputs(separator", 2)
        self.step("call", "main", "tree_free(bvs);", 1)
        # Each node freed after its subtrees, in the calls of its path.
        def free(node, calls):
            self.runs("if (root == nullptr)")
            if node < 0:
                self.runs("return;")
                return
            calls = [f"tree_free(→{t.keys[node]})", *calls] if calls else ["tree_free(bvs)"]
            free(t.left[node], calls)
            free(t.right[node], calls)
            self.step("free", "tree_free", "std::free(root);", frames=calls + ["main()"], node=node,
                      subtrees=(t.left[node] >= 0, t.right[node] >= 0))
        free(0 if t.keys else -1, [])
        self.step("return", "tree_free", "std::free(root);", released=len(t.keys))
        self.step("end", "main", "return output_status();")

    def recursive(self, node, level, below, caller, opened=()):
        t = self.tree
        # The nodes whose print_tree_rek0 calls are open, innermost first.
        opened = [node, *opened]
        # A pointer argument names the node it points to: →33.
        name = f"print_tree_rek0(→{t.keys[node]}, {level})"
        frames = [name, *below]
        outer = ["print_tree_rek(bvs)", "main()"]
        # The call's line is its caller's: print_tree_rek0 on the parent, a level up.
        caller_variables = [] if level == 0 else \
            [("node", self.pointer(t.parent[node][0])), ("level", str(level - 1))]
        own = [("node", self.pointer(node)), ("level", str(level))]
        self.step("call", "print_tree_rek" if level == 0 else "print_tree_rek0", caller,
                  frames=frames + outer, current=node, variables=caller_variables, open=opened)
        self.runs("if (node->lchild != nullptr)")
        if t.left[node] >= 0:
            self.recursive(t.left[node], level + 1, frames, "print_tree_rek0(node->lchild", opened)
        self.line(node, level)
        self.step("line", "print_tree_rek0", "print_node(node, level);",
                  frames=[f"print_node(→{t.keys[node]}, {level})", *frames, *outer], current=node,
                  level=level, waiting=len(frames) - 1, variables=own, open=opened)
        self.runs("if (node->rchild != nullptr)")
        if t.right[node] >= 0:
            self.recursive(t.right[node], level + 1, frames, "print_tree_rek0(node->rchild", opened)
        self.step("return", "print_tree_rek0", "}", -1, frames=frames + outer, current=node,
                  variables=own, open=opened)

    def walk(self):
        """The iterative walk as its algorithm is written: the pushes counted
        and the refused one taking the failure path."""
        t = self.tree
        stack, pushes = [], 0
        depth = 0

        class Refused(Exception):
            pass

        # The calls running at each kind of step, innermost first: a push
        # is read off at its cell's allocation, a pop at its release, a line
        # in print_node.
        outer = ["print_tree(bvs)", "main()"]
        pushing = lambda node: [f"list_create_item(&item, →{t.keys[node]}, *top)",
                                f"list_push(top, →{t.keys[node]})",
                                f"push_node(&cells, →{t.keys[node]}, depth)",
                                f"push_or_abandon(&top, →{t.keys[node]}, &depth, recovery)", *outer]
        popping = ["list_pop(top, node)", "pop_node(&cells, node, depth)",
                   "pop_from(&top, &current, &depth)", *outer]

        # print_tree's variables; previous is in scope from the pops on (the
        # third push, nth 2, is after them). TOP stands for the step's top
        # cell's offset, JUMPED for the top cell's when the longjmp left.
        def loop_variables(current, in_scope):
            named = [("top", TOP if stack else "NULL"), ("depth", str(depth)),
                     ("current", self.pointer(current))]
            return named + ([("previous", self.pointer(previous))] if in_scope else [])

        def push(node, nth, child_text, child_nth):
            nonlocal pushes, depth
            pushes += 1
            if pushes == self.refuse:
                self.step("refused", "print_tree", ["push_or_abandon("], [nth], stack=list(stack),
                          depth=depth, current=node, frames=pushing(node),
                          variables=loop_variables(node, nth == 2))
                # push_node has returned 0; the longjmp leaves push_or_abandon.
                self.runs("if (!push_node(&cells, node, depth))")
                self.step("jump", "push_or_abandon", ["std::longjmp(recovery, 1);"], [0],
                          stack=list(stack), depth=depth, current=node,
                          frames=[pushing(node)[3], *outer],
                          variables=[("node", self.pointer(node)), ("cells", TOP if stack else "NULL")])
                raise Refused
            stack.insert(0, node)
            depth += 1
            return child_text, child_nth

        def walk_step(kind, texts, nths, current, in_scope=False, **facts):
            facts["variables"] = loop_variables(current, in_scope)
            if kind == "push":
                frames = pushing(facts["pushed"])
            elif kind == "line":
                frames = [f"print_node(→{t.keys[current]}, {depth})", *outer]
            else:
                frames = popping
            self.step(kind, "print_tree", texts, nths, stack=list(stack), depth=depth,
                      current=current, frames=frames, **facts)

        previous = -1
        try:
            self.runs("if (setjmp(recovery) != 0) {")
            self.runs("const tree_node *current = root;")
            current = 0
            while True:
                self.runs("while (current != nullptr) {")
                if current < 0:
                    break
                self.runs("if (current->lchild != nullptr) {")
                if t.left[current] >= 0:
                    push(current, 0, None, None)
                    current = t.left[current]
                    walk_step("push", ["push_or_abandon(", "current = current->lchild;"], [0, 0], current,
                              pushed=stack[0], side="left")
                    self.runs("continue;")
                    continue
                self.line(current, depth)
                walk_step("line", ["print_node(current"], [0], current)
                self.runs("if (current->rchild != nullptr) {")
                if t.right[current] >= 0:
                    push(current, 1, None, None)
                    current = t.right[current]
                    walk_step("push", ["push_or_abandon(", "current = current->rchild;"], [1, 0], current,
                              pushed=stack[0], side="right")
                    self.runs("continue;")
                    continue
                while True:
                    self.runs("previous = current;")
                    previous = current
                    current = stack.pop(0) if stack else -1
                    depth -= 1
                    if current < 0:
                        walk_step("emptyPop", ["pop_from(&top, &current"], [0], -1, True)
                        self.runs("if (current != nullptr && current->lchild == previous)")
                        self.runs("} while (current != nullptr &&")
                        break
                    came = "left" if t.left[current] == previous else "right"
                    walk_step("pop", ["pop_from(&top, &current"], [0], current, True, came=came,
                              cell=current)
                    self.runs("if (current != nullptr && current->lchild == previous)")
                    if t.left[current] == previous:
                        self.line(current, depth)
                        walk_step("line", ["print_node(current"], [1], current, True)
                    self.runs("} while (current != nullptr &&")
                    if not (t.right[current] == previous or
                            (t.right[current] < 0 and t.left[current] == previous)):
                        break
                self.runs("if (current != nullptr && current->lchild == previous && current->rchild != nullptr) {")
                if current >= 0 and t.left[current] == previous and t.right[current] >= 0:
                    push(current, 2, None, None)
                    current = t.right[current]
                    walk_step("push", ["push_or_abandon(", "current = current->rchild;"], [2, 1], current,
                              True, pushed=stack[0], side="right")
        except Refused:
            self.output += OUT_OF_MEMORY
            # After the longjmp: current and previous out of scope, depth indeterminate.
            after = [("top", JUMPED if stack else "NULL"), ("depth", None)]
            self.step("message", "print_tree", ["if (setjmp(recovery) != 0)", "std::fputs("], [0, 0],
                      stack=list(stack), depth=None, current=-1, frames=outer, variables=after)
            while stack:
                # list_free releases the cells from the top.
                gone = stack.pop(0)
                self.step("release", "print_tree", ["list_free(top);"], [0], stack=list(stack),
                          depth=None, current=-1, frames=["list_free(top)", *outer], variables=after,
                          cell=gone, held=gone)
            if not self.steps[-1]["kind"] == "release":
                self.runs("list_free(top);")  # of no cell: no step
            self.runs("return;")


def occurrence(lines, text, nth):
    """The index of the nth line that holds text (-1: the last), or None."""
    found = [i for i, line in enumerate(lines) if text in line]
    return found[nth] if -len(found) <= nth < len(found) else None


def assert_czech(test, got, where):
    """A caption and a note in Czech of their own, not the English left."""
    test.assertTrue(got["cs"], f"{where}: no Czech caption")
    test.assertNotEqual(got["cs"], got["en"], f"{where}: the Czech caption is the English one")
    test.assertEqual(bool(got["noteCs"]), bool(got["noteEn"]), f"{where}: a note in one language")
    if got["noteEn"]:
        test.assertNotEqual(got["noteCs"], got["noteEn"], f"{where}: the Czech note is the English one")
    # No English words left in the Czech (code, such as item->link, is neither).
    test.assertNotRegex(got["cs"] + " " + got["noteCs"], r"\b(the|of|and|is|its)\b",
                        f"{where}: English in the Czech")


def without_offsets(value):
    """A trace with its offsets left out: where a block lies is the heap's."""
    if isinstance(value, dict):
        return {k: without_offsets(v) for k, v in value.items() if k not in ("offset", "link")}
    if isinstance(value, list):
        return [without_offsets(v) for v in value]
    if isinstance(value, str):
        return re.sub(r"\+0x[0-9a-f]+", "+0x…", value)
    return value


def czech(n, one, few, many):
    """A Czech count: the form for 1, for 2 to 4, and for 0 and 5 on."""
    return f"{n} {one if n == 1 else few if 2 <= n <= 4 else many}"


def assert_tree_facts(test, trace, got, want, where):
    """What a tree step's captions say, in both languages, against the
    model: the keys, the sides, the depth, the levels and the counts."""
    keys = [n["key"] for n in trace["nodes"]]
    named = lambda node: f"{keys[node]} (+0x{trace['nodes'][node]['offset']:x})"
    en, cs = got["en"], got["cs"]
    if want["kind"] == "compare":
        side_en = {"left": "left", "right": "right"}[want["side"]]
        side_cs = {"left": "levému", "right": "pravému"}[want["side"]]
        compared = f" {want['sign']} {keys[want['compared']]}"
        test.assertIn(compared + f", so to the {side_en} son of {named(want['compared'])}.", en, where)
        test.assertIn(compared + f", tedy k {side_cs} synovi uzlu {named(want['compared'])}.", cs, where)
    if "leaf_depth" in want:
        test.assertIn(f"a new leaf at depth {want['leaf_depth']}.", en, where)
        test.assertIn(f"nový list v hloubce {want['leaf_depth']}.", cs, where)
    if want["kind"] == "push":
        side_cs = {"left": "levému", "right": "pravému"}[want["side"]]
        child = keys[want["current"]]
        test.assertEqual(en, f"push {keys[want['pushed']]}, and down to its {want['side']} son {child}.", where)
        test.assertEqual(cs, f"Průchod uloží {keys[want['pushed']]} na zásobník (push) a jde dolů "
                              f"k uzlu {child}, jeho {side_cs} synovi.", where)
    if want["kind"] == "pop":
        test.assertIn(f"pop {keys[want['current']]}: ", en, where)
        side_cs = {"left": "levého", "right": "pravého"}[want["came"]]
        test.assertIn(f"Průchod vyjme {keys[want['current']]} ze zásobníku (pop) a vrací se nahoru z jeho "
                      f"{side_cs} podstromu", cs, where)
    if "level" in want:
        level, waiting = want["level"], want["waiting"]
        key = keys[want["current"]]
        levels = f"{level} level" if level == 1 else f"{level} levels"
        indented_en = f"indented by {levels}" if level else "unindented"
        indented_cs = "s odsazením o " + czech(level, "úroveň", "úrovně", "úrovní") if level else "bez odsazení"
        test.assertIn(f"print_node writes {key} {indented_en}; ", en, where)
        test.assertIn(f"print_node vypíše {key} {indented_cs}; ", cs, where)
        # The calls beneath, as many as the calls panel lists below the
        # line's print_tree_rek0 call and print_node.
        test.assertEqual(waiting + 4, len(got["frames"]), f"{where}: the calls panel")
        if waiting == 0:
            test.assertIn("beneath its print_tree_rek0 call wait only print_tree_rek and main.", en, where)
            test.assertIn("pod jeho voláním print_tree_rek0 čekají už jen print_tree_rek a main.", cs, where)
        else:
            calls = "call" if waiting == 1 else "calls"
            test.assertIn(f" {waiting} more print_tree_rek0 {calls}, then print_tree_rek and main.",
                          en, where)
            verb = "čekají" if 2 <= waiting <= 4 else "čeká"
            test.assertIn(f"pod jeho voláním print_tree_rek0 {verb} ještě {waiting} volání "
                          "print_tree_rek0, pak print_tree_rek a main.", cs, where)
    if want["kind"] == "line" and want["function"] == "print_tree":
        test.assertTrue(en.startswith(f"print_node writes {keys[want['current']]}: "), where)
        test.assertTrue(cs.startswith(f"print_node vypíše {keys[want['current']]}: "), where)
    if "subtrees" in want:
        # tree_free frees a node's subtrees first: those it has.
        node = named(want["node"])
        after = {(False, False): (", a leaf.", ", list stromu."),
                 (True, False): (", after its left subtree.", ", až po jeho levém podstromu."),
                 (False, True): (", after its right subtree.", ", až po jeho pravém podstromu."),
                 (True, True): (", after both its subtrees.", ", až po obou jeho podstromech.")}
        said_en, said_cs = after[want["subtrees"]]
        test.assertEqual(en, f"tree_free frees the node {node}{said_en}", where)
        test.assertEqual(cs, f"tree_free uvolní uzel {node}{said_cs}", where)
    if "released" in want:
        n = want["released"]
        if n == 1:
            test.assertEqual(cs, "tree_free uvolnil jediný uzel stromu.", where)
        else:
            test.assertEqual(en, f"tree_free has released all {n} nodes.", where)
            every = "všechny" if 2 <= n <= 4 else "všech"
            test.assertEqual(cs, f"tree_free uvolnil {every} {czech(n, 'uzel', 'uzly', 'uzlů')}.", where)


def released_of_list(n):
    """What freeList is said to have released, in English and Czech."""
    if n == 0:
        return ("freeList has released nothing: the list is empty.",
                "freeList nic neuvolnil: seznam je prázdný.")
    if n == 1:
        return "freeList has released the list's one item.", "freeList uvolnil jediný prvek seznamu."
    every = "všechny" if 2 <= n <= 4 else "všech"
    return (f"freeList has released all {n} items.",
            f"freeList uvolnil {every} {czech(n, 'prvek', 'prvky', 'prvků')}.")


class FreshHeap:
    """Where typed keys' blocks lie: in a fresh heap laid out as a simple
    malloc lays one out (dlmalloc's layout, glibc's too), a pointer and a
    size_t of pointer bytes. A block of n bytes takes a chunk of n and a
    header of one size_t, rounded up to two size_t and at least four; the
    chunks follow one another from the first block, at offset 0; a released
    chunk is taken again by the next block of its chunk's size, the latest
    released first."""

    def __init__(self, pointer):
        self.word, self.top, self.released = pointer, 0, []

    def chunk(self, size):
        pair = 2 * self.word
        return max((size + self.word + pair - 1) // pair * pair, 4 * self.word)

    def allocate(self, size):
        chunk = self.chunk(size)
        for i in range(len(self.released) - 1, -1, -1):
            if self.released[i][1] == chunk:
                return self.released.pop(i)[0]
        self.top += chunk
        return self.top - chunk

    def release(self, at, size):
        self.released.append((at, self.chunk(size)))


def sizes_of(pointer):
    """The sizes of a tree node, a stack cell and a list item: an int32_t
    key, padded to a pointer, and the pointers."""
    key = max(4, pointer)
    return {"node": key + 2 * pointer, "cell": 2 * pointer, "item": key + pointer}


def tree_offsets(trace, model_steps):
    """The offsets a fresh heap gives the nodes, inserted first, and the
    walk's cells, pushed and popped as the model's stacks grow and shrink:
    the nodes' in insertion order and each step's stack, top first."""
    sizes = sizes_of(trace["pointer"])
    heap = FreshHeap(trace["pointer"])
    nodes = [heap.allocate(sizes["node"]) for _ in trace["nodes"]]
    cells, stacks, before = [], [], []
    for want in model_steps:
        stack = want.get("stack", before)
        if len(stack) == len(before) + 1:
            cells.insert(0, heap.allocate(sizes["cell"]))
        elif len(stack) == len(before) - 1:
            heap.release(cells.pop(0), sizes["cell"])
        else:
            assert stack == before, f"the stack {before} became {stack} in one step"
        stacks.append(list(cells))
        before = stack
    return nodes, stacks


def assert_title_names_the_refusal(test, title, refused, en, cs):
    """A tree page's title names a refused push, in both languages, and only
    where there is one: en or cs, the push's number as each writes it."""
    where = f"the title {title}"
    if refused:
        test.assertIn(en, title["en"], where)
        test.assertRegex(title["en"], r"\brefused\b", where)
        test.assertIn(cs, title["cs"], where)
        test.assertRegex(title["cs"], r"\bodmítnut", where)
    else:
        test.assertNotRegex(title["en"], r"refus", where)
        test.assertNotRegex(title["cs"], r"odmítnut", where)


# A relation a caption states between two keys, as it writes it.
RELATIONS = {"<": lambda a, b: a < b, ">": lambda a, b: a > b, "=": lambda a, b: a == b,
             "≤": lambda a, b: a <= b, "≥": lambda a, b: a >= b, "≠": lambda a, b: a != b}


def assert_relations(test, text, pair, where):
    """Every "a R b" that text states between keys holds, and the first is
    between the keys of pair, in either order."""
    stated = re.findall(r"(-?\d+) ([<>=≤≥≠]) (-?\d+)\b", text)
    test.assertTrue(stated, f"{where}: no keys compared in {text!r}")
    for a, relation, b in stated:
        test.assertTrue(RELATIONS[relation](int(a), int(b)), f"{where}: {a} {relation} {b} is false in {text!r}")
    test.assertIn(sorted(map(int, (stated[0][0], stated[0][2]))), [sorted(pair)],
                  f"{where}: the keys compared in {text!r}")


def pushes_of(keys):
    return max(0, len(keys) - 1)


TREE_CASES = [[5, 3, 8], [7, 7, 7], [42], [5, 5, 3, 5], [1, 2, 3, 4, 5], [30, 20, 10, 25],
              [7, 6, 5, 4, 3, 2, 1], [4, 2, 6, 1, 3, 5, 7]]
LIST_CASES = [[3, 1, 2], [5, 5, 3, 5], [7, 7, 7], [42], [1, 2, 3, 4], [4, 3, 2, 1]]


class tree_page(unittest.TestCase):
    def check(self, keys, refuse):
        args = [*(["--refuse-push=%d" % refuse] if refuse else []), *map(str, keys)]
        trace = trace_of(TREE_PAGE, *args)
        model = TreeModel(keys, refuse)
        model.run()
        functions = trace["functions"]
        tree = model.tree
        self.assertEqual([s["kind"] for s in trace["steps"]], [s["kind"] for s in model.steps])
        self.assertEqual(trace["output"], model.output)
        self.assertEqual(trace["status"], 0)
        # The blocks lie where a fresh heap puts them.
        nodes, stacks = tree_offsets(trace, model.steps)
        self.assertEqual([n["offset"] for n in trace["nodes"]], nodes, "the nodes' offsets")
        self.assertEqual([[c["offset"] for c in s["stack"]] for s in trace["steps"]], stacks,
                         "the cells' offsets")
        assert_title_names_the_refusal(self, trace["title"], refuse, f"push {refuse}", f"č. {refuse}")
        offsets = [n["offset"] for n in trace["nodes"]] + \
            [c["offset"] for s in trace["steps"] for c in s["stack"]]
        self.assertEqual(min(offsets), 0, "offsets start at 0")
        self.assertEqual([n["key"] for n in trace["nodes"]], keys)
        self.assertEqual([(n["left"], n["right"]) for n in trace["nodes"]],
                         list(zip(tree.left, tree.right)))
        # A node's parent, its rank in the listing (by key, equal keys in
        # insertion order: an equal key goes right, so it is listed later)
        # and its depth: the nodes compared on its way down.
        self.assertEqual([n["parent"] for n in trace["nodes"]],
                         [-1 if p is None else p[0] for p in tree.parent])
        order = sorted(range(len(keys)), key=lambda n: (keys[n], n))
        self.assertEqual([n["rank"] for n in trace["nodes"]], [order.index(n) for n in range(len(keys))])
        self.assertEqual([n["depth"] for n in trace["nodes"]], [len(path) for path in tree.paths])
        self.assertEqual(trace["tool"]["refuseVariable"], "RECORDING_REFUSE")
        self.assertEqual(trace["tool"]["refuseKind"], "cell")
        self.assertEqual(trace["tool"]["drawnKeys"], {"least": 0, "greatest": KEYS_DRAWN - 1})
        # The lines the longjmp's question offers, named by their code.
        named = {"landing": ("print_tree", "if (setjmp(recovery) != 0)", 0),
                 "pushed": ("push_or_abandon", "*top = cells;", 0),
                 "afterWalk": ("main", "std::fputs(separator", 2)}
        for name, (function, text, nth) in named.items():
            line = trace["namedLines"][name]
            self.assertEqual(functions[line["function"]]["name"], function, name)
            self.assertEqual(line["line"], occurrence(functions[line["function"]]["lines"], text, nth), name)
        for index, (got, want) in enumerate(zip(trace["steps"], model.steps)):
            where = f"step {index + 1} ({want['kind']})"
            function = functions[got["function"]]
            self.assertEqual(function["name"], want["function"], where)
            texts = want["text"] if isinstance(want["text"], list) else [want["text"]]
            nths = want["nth"] if isinstance(want["nth"], list) else [want["nth"]]
            expected = [occurrence(function["lines"], text, nth) for text, nth in zip(texts, nths)]
            self.assertNotIn(None, expected, f"{where}: the model's line is not in the source")
            self.assertEqual(got["lines"], expected, where)
            self.assertEqual(got["written"], want["written"], where)
            # Whether the line runs right after the step before's, nothing between.
            self.assertEqual(got["follows"], want["follows"], f"{where}: follows")
            for fact in ("fresh", "inserted", "compared", "current", "frames"):
                if fact in want:
                    self.assertEqual(got[fact], want[fact], f"{where}: {fact}")
            # The drawing marks the nodes of the open calls: the trace names them.
            self.assertEqual(got["open"], want.get("open", []), f"{where}: the open calls' nodes")
            jumped = [s for s in trace["steps"] if s["kind"] == "jump"]
            offsets = {TOP: got["stack"] and f"+0x{got['stack'][0]['offset']:x}",
                       JUMPED: jumped and jumped[0]["stack"] and f"+0x{jumped[0]['stack'][0]['offset']:x}"}
            self.assertEqual(variables_of(got), [(name, offsets.get(value, value))
                                                 for name, value in want["variables"]],
                             f"{where}: variables")
            # The cell a pop or list_free releases: the top one before it.
            released = got["released"]
            if "cell" in want:
                top = trace["steps"][index - 1]["stack"][0]
                self.assertEqual(released, {"offset": top["offset"], "node": want["cell"]},
                                 f"{where}: the cell released")
            else:
                self.assertEqual(released, {"offset": -1, "node": -1}, f"{where}: no cell released")
            if want["kind"] == "free":
                self.assertEqual(got["freed"][-1], want["node"], f"{where}: the node freed")
            if want["kind"] == "compare":
                for language in ("en", "cs"):
                    assert_relations(self, got[language], (keys[want["compared"]], want["key"]),
                                     f"{where}, {language}")
            if want["kind"] == "free":
                # The node freed, by its key and offset, and whether it is a leaf.
                node, leaf = want["node"], tree.left[want["node"]] < 0 and tree.right[want["node"]] < 0
                named = f"{keys[node]} (+0x{trace['nodes'][node]['offset']:x})"
                for language, word in (("en", r"\bleaf\b"), ("cs", r"\blist\b")):
                    self.assertIn(named, got[language], f"{where}, {language}: the node freed")
                    (self.assertRegex if leaf else self.assertNotRegex)(got[language], word, f"{where}, {language}: a leaf")
            if want["kind"] == "refused":
                for language in ("en", "cs"):
                    self.assertRegex(got[language], rf"(?<![\w-]){keys[want['current']]}\b", f"{where}: the node pushed")
            if "held" in want:
                # The released cell's node, by its key, in both languages.
                key = keys[want["held"]]
                self.assertRegex(got["en"], rf"\bnode {key}\b", f"{where}: the cell's node")
                self.assertRegex(got["cs"], rf"\buzl\w* {key}\b", f"{where}: the cell's node")
                self.assertNotIn("?", got["en"] + got["cs"], f"{where}: the cell's node")
            if "stack" in want:
                self.assertEqual([c["node"] for c in got["stack"]], want["stack"], f"{where}: stack")
                self.assertEqual(got["depth"], want["depth"], f"{where}: depth")
            if want["kind"] == "emptyPop":
                self.assertEqual(got["depth"], -1)
            if "came" in want:
                self.assertIn(f"from its {want['came']} subtree", got["en"], where)
            if "sign" in want:
                self.assertIn(f" {want['sign']} {keys[want['compared']]}", got["en"], where)
            if "parent" in want:
                parent = want["parent"]
                if parent is None:
                    self.assertIn("bvs now points to", got["en"], where)
                else:
                    node = trace["nodes"][parent[0]]
                    name = f"the {'lchild' if parent[1] == 'left' else 'rchild'} of {node['key']} " \
                           f"(+0x{node['offset']:x})"
                    self.assertIn(name + " now points to", got["en"], where)
            assert_czech(self, got, where)
            assert_tree_facts(self, trace, got, want, where)

    def test_every_tree_with_every_push_refused_in_turn(self):
        for keys in TREE_CASES:
            for refuse in range(pushes_of(keys) + 1):
                with self.subTest(keys=keys, refuse=refuse):
                    self.check(keys, refuse)

    def test_the_last_push_refused_is_the_walks_last(self):
        for keys in TREE_CASES:
            if pushes_of(keys) == 0:
                continue
            with self.subTest(keys=keys):
                last = trace_of(TREE_PAGE, "--refuse-push=last", *map(str, keys))
                self.assertEqual(last["refusedPush"], pushes_of(keys))
                self.assertEqual(without_offsets(last), without_offsets(
                    trace_of(TREE_PAGE, f"--refuse-push={pushes_of(keys)}", *map(str, keys))))


class ListModel(Lines):
    """One list program's run over keys, column step by column step, and
    whether nothing runs between a step and the one before."""

    def __init__(self, keys, refuse, at_place):
        self.keys, self.refuse, self.at_place = keys, refuse, at_place
        self.items = []  # keys in list order
        self.inserting = None  # the key of the insertion running
        self.output = ""
        self.steps = []
        self.ran = []

    def step(self, kind, function, text, nth=0, variables=(), **facts):
        if kind in ("key", "refused"):  # a step that names the key inserted
            facts["new_key"] = self.inserting
        self.steps.append(dict(kind=kind, function=function, text=text, nth=nth,
                               written=len(self.output), items=list(self.items),
                               variables=list(variables), **self.between(), **facts))

    def vypis(self):
        self.runs("if (head == nullptr) {")
        if self.items:
            self.output += "".join("%5d" % key for key in self.items) + "\n"
            self.step("write", "vypis", "std::printf(")
        else:
            self.output += "(prázdný)\n"
            self.step("write", "vypis", "std::fputs(")

    def run(self):
        place = self.at_place
        self.vypis()
        for number, key in enumerate(self.keys, 1):
            self.inserting = key
            refused = number == self.refuse
            self.runs("for (std::int32_t key : keys) {")
            self.step("call", "main", "zarad(&L, key)")
            self.runs("if (head == nullptr)")
            empty = not self.items
            # create_item's item: zarad's head (&L), or zarad_rek2's local item.
            from_zarad, from_rek2 = [("item", "&L")], [("item", "&item")]
            # The new item's fields, each shown from the statement that
            # stores it on: key_set, and link (None: not set yet, "NULL",
            # or the key of the item it points to).
            if not place:
                self.runs("auto *item = static_cast<list_item *>(std::malloc(sizeof(list_item)));")
                self.runs("if (item == nullptr)")
                if refused:
                    # The refusal is shown at the return 0 it leads to.
                    self.step("refused", "zarad", "return 0;", 1, refused=True)
                    self.step("return", "zarad", "return 0;", 1, refused=True)
                    break
                self.step("allocate", "zarad", "malloc(", key_set=False, link=None)
                self.runs("if (item == nullptr)")
                self.step("storeKey", "zarad", "item->key = key;", key_set=True, link=None)
                self.runs("if (*head == nullptr) {")
            else:
                self.runs("if (*head == nullptr)")
            if empty:
                if place:
                    self.runs("return create_item(head, key, nullptr);")  # its call starts
                    if refused:
                        self.step("refused", "create_item", "return 0;", variables=from_zarad)
                        self.step("return", "zarad", "return create_item(head")
                        break
                    # *item = malloc(…) is L: the item is in the list at once.
                    self.items.insert(0, "?")
                    self.step("allocate", "create_item", "malloc(", stored=0, key_set=False,
                              link=None, variables=from_zarad, links=True)
                    self.items[0] = key
                    self.runs("if (*item == nullptr)")
                    self.step("storeKey", "create_item", "(*item)->key = key;", key_set=True, link=None,
                              variables=from_zarad)
                    self.step("storeLink", "create_item", "(*item)->link = link;", link="NULL",
                              variables=from_zarad)
                    self.runs("return 1;")
                    self.step("return", "zarad", "return create_item(head")
                else:
                    self.step("storeLink", "zarad", "item->link = nullptr;", link="NULL")
                    self.items.insert(0, key)
                    self.step("link", "zarad", "*head = item;", stored=0, links=True)
                    self.step("return", "zarad", "return 1;")
                self.vypis()
                continue
            rek = "zarad_rek2" if place else "zarad_rek"
            branches = []
            position = 0
            calls = []  # each call's position and current, as it starts
            if place:
                self.runs("return zarad_rek2(head, key);")  # its call starts
            else:
                self.runs("zarad_rek(head, item);")
            while True:
                self.runs("list_item *current = *position;")
                there = self.items[position]
                calls.append([("position", "&L" if position == 0 else f"&(→{self.items[position - 1]})->link"),
                              ("current", f"→{there}")])
                last = position == len(self.items) - 1
                branch = 0 if there > key else 1 if last else 2
                branches.append(branch)
                # The tests before the one that decides (whose line the look is).
                for test in ("if (current->key > key) {", "if (current->link == nullptr) {")[:branch]:
                    self.runs(test)
                texts = ["if (current->key >", "current->link == nullptr",
                         "return zarad_rek2(&current->link" if place else "zarad_rek(&current->link"]
                self.step("look", rek, texts[branch], looked=position, position=position,
                          variables=calls[-1], keys_compared=(there, key))
                if branch < 2:
                    break
                position += 1
            at = position if branches[-1] == 0 else position + 1  # where the new item goes
            target = self.items[position] if branches[-1] == 0 else "NULL"
            if place:
                self.runs("if (!create_item(&item, key, current))")  # its call starts
                if refused:
                    self.step("refused", "create_item", "return 0;", variables=from_rek2)
                    self.runs("if (!create_item(&item, key, current))")  # its test
                    for depth in reversed(range(len(branches))):
                        if depth == len(branches) - 1:
                            self.step("return", rek, "return 0;", branches[-1], variables=calls[depth],
                                      nested=depth > 0)
                        else:
                            self.step("return", rek, "return zarad_rek2(&current->link",
                                      variables=calls[depth], nested=depth > 0)
                    self.step("return", "zarad", "return zarad_rek2(head")
                    break
                self.step("allocate", "create_item", "malloc(", key_set=False, link=None,
                          variables=from_rek2)
                self.runs("if (*item == nullptr)")
                self.step("storeKey", "create_item", "(*item)->key = key;", key_set=True, link=None,
                          variables=from_rek2)
                self.step("storeLink", "create_item", "(*item)->link = link;", link=target,
                          variables=from_rek2)
                self.runs("return 1;")
                self.runs("if (!create_item(&item, key, current))")  # its test
            else:
                self.step("storeLink", rek, "item->link = current;" if branches[-1] == 0
                          else "item->link = nullptr;", link=target, variables=calls[-1])
            self.items.insert(at, key)
            statement = "*position = item;" if branches[-1] == 0 else "current->link = item;"
            self.step("link", rek, statement, stored=at, links=True, statement=statement.rstrip(";"),
                      variables=calls[-1])
            # A call returns to the one beneath it, the outermost to zarad.
            for depth in reversed(range(len(branches))):
                if not place:
                    self.step("return", rek, "}", -1, variables=calls[depth], nested=depth > 0)
                elif depth == len(branches) - 1:
                    self.step("return", rek, "return 1;", branches[-1], variables=calls[depth],
                              nested=depth > 0)
                else:
                    self.step("return", rek, "return zarad_rek2(&current->link", variables=calls[depth],
                              nested=depth > 0)
            self.step("return", "zarad", "return zarad_rek2(head" if place else "return 1;")
            self.runs("if (!zarad(&L, key)) {")
            self.vypis()
        failed = 0 < self.refuse <= len(self.keys)
        self.runs("if (!zarad(&L, key)) {" if failed else "for (std::int32_t key : keys) {")
        # A refusal is the insertion's: once zarad has returned, it is over.
        self.step("call", "main", "freeList(L);", 0 if failed else 1, refused=False)
        self.runs("while (head != nullptr) {")
        self.step("return", "freeList", "std::free(head);", items_after=[], refused=False,
                  released=len(self.items))
        self.step("end", "main", "return 1;" if failed else "return output_status();", items_after=[],
                  refused=False)


class list_page(unittest.TestCase):
    def check(self, keys, refuse):
        args = [*(["--refuse-insertion=%d" % refuse] if refuse else []), *map(str, keys)]
        trace = trace_of(LIST_PAGE, *args)
        functions = trace["functions"]
        for program, at_place in (("chainplace", True), ("chainsplice", False)):
            model = ListModel(keys, refuse, at_place)
            model.run()
            # The program's own steps: those it says something at.
            columns = [s[program] for s in trace["steps"] if s[program]["en"]]
            self.assertEqual(trace["output"][program], model.output, program)
            self.assertEqual(trace["status"][program], 1 if refuse else 0, program)
            self.assertEqual(len(columns), len(model.steps),
                             f"{program}: {[c['en'] for c in columns]}")
            # What each step does, and that the new item is linked in at
            # the step the model links it at; a program whose part has
            # ended waits, saying and linking nothing.
            self.assertEqual([c["kind"] for c in columns], [s["kind"] for s in model.steps], program)
            self.assertEqual([c["links"] for c in columns], [s.get("links", False) for s in model.steps],
                             program)
            waiting = [s[program] for s in trace["steps"] if not s[program]["en"]]
            self.assertEqual({(c["kind"], c["links"], c["follows"]) for c in waiting},
                             {("wait", False, False)} if waiting else set(), program)
            offsets = [i["offset"] for c in columns for i in c["items"]]
            if offsets:
                self.assertEqual(min(offsets), 0, "offsets start at 0")
            # Each new item lies where a fresh heap puts it: the items are
            # allocated one an insertion and released at the end.
            heap, pointer = FreshHeap(trace["pointer"]), trace["pointer"]
            fresh = [c["fresh"]["offset"] for c in columns if c["fresh"]["offset"] >= 0]
            fresh = [at for i, at in enumerate(fresh) if i == 0 or at != fresh[i - 1]]
            self.assertEqual(fresh, [heap.allocate(sizes_of(pointer)["item"]) for _ in fresh],
                             f"{program}: the new items' offsets")
            for index, (got, want) in enumerate(zip(columns, model.steps)):
                where = f"{program}, step {index + 1} ({want['kind']})"
                function = functions[got["function"]]
                self.assertEqual(function["name"], want["function"], where)
                line = occurrence(function["lines"], want["text"], want["nth"])
                self.assertIsNotNone(line, f"{where}: the model's line is not in the source")
                self.assertEqual(got["lines"], [line], where)
                self.assertEqual(got["written"], want["written"], where)
                self.assertEqual(got["follows"], want["follows"], f"{where}: follows")
                fresh = got["fresh"]
                unset = {fresh["offset"]} if not fresh["keySet"] else set()
                self.assertEqual([i["key"] if i["offset"] not in unset else "?" for i in got["items"]],
                                 want.get("items_after", want["items"]), where)
                if "refused" in want:
                    self.assertEqual(fresh["refused"], want["refused"], f"{where}: refused")
                if "key_set" in want:
                    self.assertEqual(fresh["keySet"], want["key_set"], f"{where}: the key set")
                if "link" in want:
                    link = {-2: None, -1: "NULL"}.get(fresh["link"])
                    if fresh["link"] >= 0:
                        link = next(i["key"] for i in got["items"] if i["offset"] == fresh["link"])
                    self.assertEqual(link, want["link"], f"{where}: the new item's link")
                for fact in ("looked", "position", "stored"):
                    if fact in want:
                        self.assertEqual(got[fact], want[fact], f"{where}: {fact}")
                self.assertEqual(variables_of(got), want["variables"], f"{where}: variables")
                if want["kind"] == "link" and want.get("link") is not None:
                    # Where the new item's link points: NULL, or an item by its key and offset.
                    for language in ("en", "cs"):
                        if want["link"] == "NULL":
                            self.assertRegex(got[language], r"NULL|nullptr", f"{where}: the new item's link")
                        else:
                            self.assertRegex(got[language], rf"(?<![\w-]){want['link']} \(\+0x", f"{where}: the new item's link")
                if "new_key" in want:
                    for language in ("en", "cs"):
                        self.assertRegex(got[language], rf"(?<![\w-]){want['new_key']}\b", f"{where}: the new key")
                if "keys_compared" in want:
                    for language in ("en", "cs"):
                        assert_relations(self, got[language], want["keys_compared"], f"{where}, {language}")
                if "nested" in want:
                    beneath = {"en": "beneath", "cs": "pod ním"}
                    for language, words in beneath.items():
                        if want["nested"]:
                            self.assertIn(words, got[language], f"{where}: returns to the call beneath it")
                        else:
                            self.assertNotIn(words, got[language], f"{where}: the outermost call")
                            self.assertRegex(got[language], r"\bzarad\b", f"{where}: returns to zarad")
                if "statement" in want:
                    self.assertTrue(got["en"].startswith(want["statement"] + ": "), where)
                    # An equal key is named by its offset too.
                    item = got["items"][want["stored"]]
                    self.assertIn(f"{item['key']} (+0x{item['offset']:x})", got["en"], where)
                if "released" in want:
                    self.assertEqual((got["en"], got["cs"]), released_of_list(want["released"]), where)
                assert_czech(self, got, where)

    def test_the_last_insertion_refused_is_the_last_keys(self):
        for keys in LIST_CASES:
            with self.subTest(keys=keys):
                last = trace_of(LIST_PAGE, "--refuse-insertion=last", *map(str, keys))
                self.assertEqual(without_offsets(last), without_offsets(
                    trace_of(LIST_PAGE, f"--refuse-insertion={len(keys)}", *map(str, keys))))

    def test_every_list_with_every_insertion_refused_in_turn(self):
        for keys in LIST_CASES:
            for refuse in range(len(keys) + 1):
                with self.subTest(keys=keys, refuse=refuse):
                    self.check(keys, refuse)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
