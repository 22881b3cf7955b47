#!/usr/bin/python3
"""One page in headless Chromium, driven through WebDriver: it opens from a
file:// URL, and at every step, reached with the keys and again with the
buttons, it shows all that its trace holds for the step: the caption and the
derived note, the tree's or the lists' state, the stack and the depth, the
calls running, the output so far and the exit status at the end, the
function that runs with its highlighted lines in view; in the browser's
language. Stepping back restores the step before; #N opens step N; play runs
and stops at the end; no console error; no resource is requested.
Screenshots of a few steps go into the folder given.

pages_test.py CASE SCREENSHOT_DIR TREE_PAGE LIST_PAGE TREEPRINT_RECORDED
              CHAINPLACE_RECORDED CHAINSPLICE_RECORDED

CASE is one of the pages in CASES."""
import base64
import json
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

NEEDS = "chromium, chromium-driver and python3-selenium (Debian packages)"
try:
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from browser_tests import ended, main, run, settled, source_rows, source_title, start_chromium, take_part
    # The models of the programs' runs that the traces are checked against,
    # with the lines that run between their steps.
    import page_model_test as programs
except ImportError:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)

PART = take_part(sys.argv)  # CTest runs a case in parts (WEIGHTS)
CASE, SCREENSHOTS = sys.argv[1], sys.argv[2]
TREE_PAGE, LIST_PAGE = sys.argv[3], sys.argv[4]
RECORDED = dict(zip(("treeprint", "chainplace", "chainsplice"), sys.argv[5:8]))
CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)

# Each page: its tool, how its run is made (a recorded program's run, with
# its environment, or the tool's arguments), the browser's language and the
# steps to take screenshots of (-1: the last).
CASES = {
    "tree": ("tree", {"treeprint": {}}, [], "en", [5, 70, 118, -1]),
    "tree-failure": ("tree", {"treeprint": {"RECORDING_REFUSE": "cell:10"}}, [], "en", [-6, -4]),
    "tree-czech": ("tree", {"treeprint": {}}, [], "cs", [20, 110]),
    "tree-failure-czech": ("tree", {"treeprint": {"RECORDING_REFUSE": "cell:10"}}, [], "cs", []),
    "tree-ascending": ("tree", {}, ["1", "2", "3", "4", "5"], "en", [30]),
    "tree-equal-keys": ("tree", {}, ["--refuse-push=2", "5", "5", "3", "5"], "en", []),
    "list": ("list", {"chainplace": {}, "chainsplice": {}}, [], "en", [28, 39]),
    "list-czech": ("list", {"chainplace": {}, "chainsplice": {}}, [], "cs", [39]),
    "list-failure": ("list", {}, ["--refuse-insertion=4"], "en", [-3]),
}
KEYS_40 = [str(k) for k in (20, 10, 30, 5, 15, 25, 35, 2, 7, 12, 17, 22, 27, 32, 37, 1, 3, 6, 8, 11,
                              13, 16, 18, 21, 23, 26, 28, 31, 33, 36, 38, 4, 9, 14, 19, 24, 29, 34,
                              39, -2147483648)]
KEYS_20 = [str(k) for k in range(20, 0, -1)]
CASES.update({
    "tree-40-keys": ("tree", {}, KEYS_40, "en", []),
    "list-20-keys": ("list", {}, KEYS_20, "en", []),
})
KIND, RECORDINGS, ARGUMENTS, LANGUAGE, SHOTS = CASES[CASE]
# axe-core, the accessibility engine of the browsers' own audits (npm's
# axe-core; .ci/run installs it where CI keeps its state).
AXE_CORE = os.environ.get("AXE_CORE") or os.path.join(
    os.environ.get("CI_STATE", "/var/cache/linked_structures-ci"), "npm", "node_modules", "axe-core",
    "axe.min.js")
# The seconds a case's tests take on a quiet machine, those of 2 s or more
# (half a second where none is given), by which CTest's parts of a case
# (--part=I/N, as tests/CMakeLists.txt asks) are dealt out.
PREDICT, HARD, HARD_WRONG = "test_predict", "test_predict_harder_level", "test_predict_harder_level_not_quite"
EVERY, PLAY, DRAWING = "test_every_step", "test_play_runs_and_stops_at_the_end", "test_the_drawing_against_a_model"
TALLY, CLOSES = "test_a_tally_for_each_run", "test_a_question_closes_when_the_page_moves"
LAYOUT_TEST, HAND_IN = "test_layout_for_a_projector", "test_the_result_to_hand_in"
WEIGHTS = {
    "tree": {PREDICT: 18, TALLY: 15, LAYOUT_TEST: 8.5, HAND_IN: 6.5, CLOSES: 6, EVERY: 5, HARD: 3.5,
             HARD_WRONG: 3.5, PLAY: 2.5},
    "tree-failure": {PREDICT: 17.5, LAYOUT_TEST: 6.5, EVERY: 5, HARD: 3.5, HARD_WRONG: 3.5, PLAY: 2.5},
    "tree-czech": {PREDICT: 18, HAND_IN: 8, CLOSES: 5, EVERY: 4.5, HARD: 3.5, HARD_WRONG: 3.5, PLAY: 2.5},
    "tree-failure-czech": {PREDICT: 17, EVERY: 5, HARD: 3.5, HARD_WRONG: 3.5, PLAY: 2.5},
    "tree-ascending": {PREDICT: 9.5, EVERY: 3, PLAY: 3, HARD: 2, HARD_WRONG: 2},
    "tree-equal-keys": {PREDICT: 6.5, PLAY: 3, EVERY: 2.5},
    "tree-40-keys": {EVERY: 18.5, HARD: 15, HARD_WRONG: 15, PLAY: 2.5},
    "list": {TALLY: 22, PREDICT: 5.5, CLOSES: 5.5, LAYOUT_TEST: 3.5, EVERY: 3.5, HAND_IN: 3, PLAY: 3,
             DRAWING: 2, HARD: 2, HARD_WRONG: 2},
    "list-czech": {CLOSES: 6, PREDICT: 5.5, EVERY: 3.5, HAND_IN: 3, PLAY: 3, DRAWING: 2.5, HARD: 2.5,
                   HARD_WRONG: 2.5},
    "list-failure": {PREDICT: 3.5, PLAY: 3, EVERY: 3},
    "list-20-keys": {PREDICT: 18, EVERY: 9.5, HARD: 7.5, HARD_WRONG: 7.5, DRAWING: 7, PLAY: 3},
}[CASE]
# The pages whose layout is checked at a projector's sizes: at every step, or
# at the steps given.
LAYOUT = {"tree": None, "tree-failure": None, "list": None,
          "tree-40-keys": [0.1, 0.3, 0.5, 0.7, 0.9, 1.0], "list-20-keys": [0.1, 0.4, 0.8, 1.0],
          "tree-czech": [0.05, 0.15, 0.3, 0.45, 0.6, 0.75, 0.85, 0.95, 1.0],
          "list-czech": [0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95, 1.0]}
PROJECTORS = [(1366, 768), (1024, 768)]
# A tree of more nodes is drawn packed, its new node waiting above it.
BIG_TREE = 16
# Screenshots of the pages a class sees: each size, in both languages.
SIZES = [(1366, 768), (1024, 768), (1920, 1080), (390, 844)]
SHOWN = {"tree": [110], "tree-failure": [-8, -7], "list": [39]}

# The words the page shows, each text drawn in view but code, output and
# what is marked as another language (the button naming the other one).
SHOWN_WORDS = """
const words = [];
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (node.nodeType === Node.TEXT_NODE ? NodeFilter.FILTER_ACCEPT
        : node.matches("pre, code, svg, select, script, style") || (node.lang && node.lang !== document.documentElement.lang)
            || !node.checkVisibility({visibilityProperty: true}) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_SKIP)});
while (walker.nextNode())
    if (walker.currentNode.textContent.trim())
        words.push(walker.currentNode.textContent);
"""

TREE_STATE = SHOWN_WORDS + """
const text = (id) => document.getElementById(id).textContent;
const one = (selector) => {
    const found = document.querySelector(selector);
    return found ? Number(found.dataset.node) : -1;
};
const nodes = (selector) => [...document.querySelectorAll(selector)].map((g) => Number(g.dataset.node));
const source = document.getElementById("source");
const box = source.getBoundingClientRect();
const rows = [...source.querySelectorAll(".active")];
return {
    lang: document.documentElement.lang,
    title: [document.title, text("title")],
    caption: text("caption"),
    derived: text("derived"),
    position: text("position"),
    slider: Number(document.getElementById("slider").value),
    terminal: text("terminal"),
    status: text("status"),
    depth: text("depth"),
    depthNote: text("depth-note"),
    // The cells a count stands for are in its data.
    stack: [...document.querySelectorAll("#stack li")].flatMap(
        (li) => (li.dataset.cells ? JSON.parse(li.dataset.cells) : [[Number(li.dataset.offset), Number(li.dataset.node)]])),
    // The stack as drawn: each item's words and the link drawn after it.
    cellsDrawn: [...document.querySelectorAll("#stack li")].map((li) => ({
        text: li.textContent, more: li.classList.contains("more-cells"),
        link: getComputedStyle(li, "::after").content})),
    // The calls a count stands for are in its data.
    frames: [...document.querySelectorAll("#frames li")].flatMap(
        (li) => (li.dataset.frames ? JSON.parse(li.dataset.frames) : [li.textContent])),
    variables: [...document.querySelectorAll("#variables li")].map((li) => li.textContent),
    current: one("#tree .node.current"),
    fresh: one("#tree .node.new"),
    unlinked: one("#tree .node.unlinked"),
    // A new node not yet linked stands apart: right beneath the node it is
    // compared with (the root before that), in a big tree above the whole
    // tree over that node, clear of every other node.
    apart: (() => {
        const fresh = document.querySelector("#tree .node.unlinked rect");
        if (!fresh)
            return null;
        const box = fresh.getBoundingClientRect();
        const under = document.querySelector(`#tree .node[data-node="${arguments[0]}"] rect`);
        if (!under) // the first node, into the empty tree
            return "alone";
        const at = under.getBoundingClientRect();
        const clear = [...document.querySelectorAll("#tree .node:not(.hidden):not(.unlinked) rect")].every(
            (r) => { const o = r.getBoundingClientRect();
                     return o.right < box.left || o.left > box.right || o.bottom < box.top || o.top > box.bottom; });
        const over = Math.abs(at.left + at.right - box.left - box.right) < 2;
        const drawn = [...document.querySelectorAll("#tree .node:not(.hidden):not(.unlinked) rect")];
        const where = !over ? "aside" : at.bottom < box.top ? "beneath"
            : drawn.every((r) => r.getBoundingClientRect().top > box.bottom) ? "above the tree" : "aside";
        return {where, clear};
    })(),
    compared: one("#tree .node.compared"),
    path: nodes("#tree .node.path").sort((a, b) => a - b),
    onStack: nodes("#tree .node.on-stack").sort((a, b) => a - b),
    // The edges drawn as the way down, each by the node it leads to.
    pathEdges: [...document.querySelectorAll("#tree .edge.path")].filter((e) => e.style.display !== "none").map(
        (e) => Number([...document.querySelectorAll("#tree .node")].find((g) => {
            const r = g.querySelector("rect");
            return Math.abs(Number(r.getAttribute("x")) + Number(r.getAttribute("width")) / 2 - Number(e.getAttribute("x2"))) < 0.5
                && Math.abs(Number(r.getAttribute("y")) + Number(r.getAttribute("height")) / 2 - Number(e.getAttribute("y2"))) < 0.5;
        })?.dataset.node)).sort((a, b) => a - b),
    words,
    shown: nodes("#tree .node:not(.hidden)").length,
    edges: [...document.querySelectorAll("#tree .edge")].filter((e) => e.style.display !== "none").length,
    sourceTitle: text("source-title"),
    variablesTitle: text("variables-title"),
    active: rows.map((row) => row.textContent),
    inView: rows.every((row) => {
        const at = row.getBoundingClientRect();
        return at.top >= box.top - 1 && at.bottom <= box.bottom + 1;
    }),
};
"""

LIST_STATE = SHOWN_WORDS + """
const column = (program) => {
    const panel = document.querySelector(`[data-program="${program}"]`);
    const fresh = panel.querySelector(".fresh");
    const source = panel.querySelector(".source");
    const box = source.getBoundingClientRect();
    const rows = [...source.querySelectorAll(".active")];
    const at = (selector) => {
        const found = panel.querySelector(selector);
        return found ? Number(found.dataset.position) : -1;
    };
    const items = [...panel.querySelectorAll(".item:not(.unlinked)")];
    return {
        said: panel.querySelector(".said").textContent,
        derived: panel.querySelector(".derived").textContent,
        items: items.map((g) => Number(g.dataset.offset)),
        looked: items.findIndex((g) => g.classList.contains("looked")),
        position: at(".box.position"),
        stored: at(".box.stored"),
        unlinked: [...panel.querySelectorAll(".item.unlinked")].map((g) => Number(g.dataset.offset)),
        newKeys: [...panel.querySelectorAll(".item.new .key")].map((t) => t.textContent),
        note: fresh.textContent,
        allocated: fresh.dataset.allocated === "1",
        linked: fresh.dataset.linked === "true",
        refused: fresh.dataset.refused === "true",
        terminal: panel.querySelector(".terminal").textContent,
        status: panel.querySelector(".status").textContent,
        frames: [...panel.querySelectorAll(".frames li")].flatMap(
            (li) => (li.dataset.frames ? JSON.parse(li.dataset.frames) : [li.textContent])),
        variables: [...panel.querySelectorAll(".variables li")].map((li) => li.textContent),
        sourceTitle: panel.querySelector(".source-title").textContent,
        variablesTitle: panel.querySelector(".variables-title").textContent,
        active: rows.map((row) => row.textContent),
        inView: rows.every((row) => {
            const where = row.getBoundingClientRect();
            return where.top >= box.top - 1 && where.bottom <= box.bottom + 1;
        }),
    };
};
return {
    lang: document.documentElement.lang,
    title: [document.title, document.getElementById("title").textContent],
    caption: document.getElementById("caption").textContent,
    position: document.getElementById("position").textContent,
    slider: Number(document.getElementById("slider").value),
    chainplace: column("chainplace"),
    chainsplice: column("chainsplice"),
    words,
};
"""


# Where the page's parts lie in the window: each check true when what it
# names is in view.
# The lists drawn whole over rows, smaller, as the big tree is: their labels
# at 12 px at least.
WRAPPED_LISTS = {"list-20-keys"}
LAYOUT_STATE = """
const vw = window.innerWidth, vh = window.innerHeight;
const box = (e) => e.getBoundingClientRect();
const inView = (e) => { const r = box(e); return r.top >= -1 && r.left >= -1 && r.bottom <= vh + 1 && r.right <= vw + 1; };
const within = (e, c) => { const r = box(e), b = box(c);
    return r.top >= b.top - 1 && r.bottom <= b.bottom + 1 && r.left >= b.left - 1 && r.left <= b.right; };
const all = (list, test) => [...list].every(test);
// A highlighted line whole: in its panel, its text not past the panel's right.
const whole = (row, source) => within(row, source) && row.scrollWidth <= row.clientWidth + 1
    && box(row).right <= box(source).right + 1;
const newest = (pre) => pre.scrollTop + pre.clientHeight >= pre.scrollHeight - 2;
// The drawing's labels at least as large as the size's text: 16 px, or 20 px
// in the large size (unless the whole tree is asked for, however small); a
// big tree's or a list of 20's, drawn whole, 12 px at least.
const large = document.body.classList.contains("presentation");
const least = large ? 20 : 16;
const labelLeast = BIG_LABELS || least;
const wholeTree = document.getElementById("whole");
const labels = (svg) => !svg.getClientRects().length || (wholeTree && wholeTree.getAttribute("aria-pressed") === "true")
    || all(svg.querySelectorAll("text"), (t) => !t.getClientRects().length
        || parseFloat(getComputedStyle(t).fontSize) * svg.width.baseVal.value / svg.viewBox.baseVal.width >= labelLeast - 0.01);
const checks = {
    page: document.documentElement.scrollHeight <= vh + 1 && document.documentElement.scrollWidth <= vw + 1,
    caption: inView(document.getElementById("caption")),
    controls: inView(document.querySelector(".controls")),
    labels: all(document.querySelectorAll("svg"), labels),
    text: all(document.querySelectorAll(".source, .terminal, .variables, .stack"), (e) => !e.getClientRects().length
        || parseFloat(getComputedStyle(e).fontSize) >= least),
};
if (document.getElementById("tree")) {
    const drawing = document.querySelector(".tree-panel .drawing");
    const terminal = document.getElementById("terminal");
    const source = document.getElementById("source");
    const focus = document.querySelector("#tree .node.current, #tree .node.compared, #tree .node.new");
    Object.assign(checks, {
        drawing: inView(drawing),
        focus: !focus || within(focus.querySelector("rect"), drawing),
        // The stack in the walk, hidden before and after it, when it is empty;
        // depth where its panel shows it (the large size leaves it to the variables).
        stack: document.querySelector(".panels").dataset.phase !== "walk"
            ? !document.querySelector(".stack-panel").getClientRects().length
            : inView(document.querySelector(".stack-panel h2")) && (inView(document.getElementById("depth"))
                || getComputedStyle(document.querySelector(".stack-panel .depth")).display === "none"),
        calls: all(document.querySelectorAll(".calls-panel"), (p) => p.scrollHeight <= p.clientHeight + 1),
        variables: inView(document.querySelector(".variables-panel")),
        topCell: all(document.querySelectorAll("#stack li:first-child"), inView),
        // Every cell in view or counted, the bottom one whole.
        cells: all(document.querySelectorAll(".stack-panel"), (p) => p.scrollHeight <= p.clientHeight + 1)
            && all(document.querySelectorAll("#stack li:last-child"), (li) => li.dataset.link === "link = NULL" && inView(li)),
        output: inView(terminal) && newest(terminal),
        code: inView(source) && all(source.querySelectorAll(".active"), (row) => whole(row, source)),
    });
} else {
    // The columns shown: both, or in the large size one.
    const columns = [...document.querySelectorAll(".columns .panel")].filter((c) => getComputedStyle(c).display !== "none");
    const tops = columns.map((c) => box(c.querySelector(".drawing")).top);
    Object.assign(checks, {
        aligned: columns.length === 1 || Math.abs(tops[0] - tops[1]) < 1,
        // Each column's own step, in the normal size; in the large the caption says both.
        said: all(columns.map((c) => c.querySelector(".said")), (p) => large || inView(p)),
        drawing: all(columns.map((c) => c.querySelector(".drawing")), inView),
        focus: all(columns, (c) => all(c.querySelectorAll(".item.looked > .box, .box.stored, .item.new:not(.unlinked) > .box"),
            (e) => within(e, c.querySelector(".drawing")))),
        output: all(columns.map((c) => c.querySelector(".terminal")), (t) => inView(t) && newest(t)),
        calls: all(columns.map((c) => c.querySelector(".lower .calls")), (p) => p.scrollHeight <= p.clientHeight + 1),
        variables: all(columns.map((c) => c.querySelector(".lower .vars")), inView),
        code: all(columns.map((c) => c.querySelector(".source")),
            (source) => inView(source) && all(source.querySelectorAll(".active"), (row) => whole(row, source))),
    });
}
return checks;
""".replace("BIG_LABELS", "12" if CASE == "tree-40-keys" or CASE in WRAPPED_LISTS else "0")


# The predict mode's answers, from a model of the programs of its own: the
# search tree of the keys (equal keys to the right), its listing, the
# walk's decisions as print_tree makes them, and the statement of each
# list program that links a new item in.
class TreeModel:
    def __init__(self, keys, refused_push):
        n = len(keys)
        self.keys = keys
        self.left, self.right = [-1] * n, [-1] * n
        self.ways = [[] for _ in range(n)]  # each node's way down: [(node, side)]
        for node in range(1, n):
            at = 0
            while True:
                side = "left" if keys[node] < keys[at] else "right"
                self.ways[node].append((at, side))
                sons = self.left if side == "left" else self.right
                if sons[at] < 0:
                    sons[at] = node
                    break
                at = sons[at]
        self.listing = []

        def visit(node):
            if node >= 0:
                visit(self.left[node])
                self.listing.append(node)
                visit(self.right[node])
        visit(0 if n else -1)
        # print_tree's decisions: ("push", node), ("refused", node),
        # ("write", node), ("pop", node or None); a pop of a cell names its node.
        # Each pop of a cell: (its node, the son the walk comes up from, the
        # cells on the stack before it).
        self.walk, self.cells = [], []
        stack, pushes = [], 0

        class Refused(Exception):
            pass

        def push(node):
            nonlocal pushes
            pushes += 1
            if pushes == refused_push:
                self.walk.append(("refused", node))
                raise Refused
            self.walk.append(("push", node))
            stack.append(node)
        current = 0 if n else None
        try:
            while current is not None:
                if self.left[current] >= 0:
                    push(current)
                    current = self.left[current]
                    continue
                self.walk.append(("write", current))
                if self.right[current] >= 0:
                    push(current)
                    current = self.right[current]
                    continue
                while True:
                    previous = current
                    if stack:
                        self.cells.append((stack[-1], previous, len(stack)))
                    current = stack.pop() if stack else None
                    self.walk.append(("pop", current))
                    if current is not None and self.left[current] == previous:
                        self.walk.append(("write", current))
                    if not (current is not None and (self.right[current] == previous or (
                            self.right[current] < 0 and self.left[current] == previous))):
                        break
                if current is not None and self.left[current] == previous and self.right[current] >= 0:
                    push(current)
                    current = self.right[current]
        except Refused:
            pass


def tree_model(trace):
    """The model of the run of trace's keys, as the tree's questions ask it."""
    model = TreeModel(trace["keys"], trace["refusedPush"])
    model.ways_to = lambda choice: (lambda node, side: model.ways[int(node)] + [(int(node), side)])(
        *choice.split(":"))
    model.walks = model.walk
    # A pop from a stack of one cell asks nothing of it.
    model.pops = [cell for cell in model.cells if cell[2] > 1]
    model.named = lambda node: f"{model.keys[node]} ({hex_of(trace['nodes'][node]['offset'])})"
    return model


def list_links(keys, refused):
    """For each insertion not refused, the (function, statement) of each
    program that links its item in."""
    items, links = [], []
    for number, key in enumerate(keys, start=1):
        if number == refused:
            break
        after = next((i for i, item in enumerate(items) if item > key), None)
        if not items:
            links.append({"chainplace": ("create_item", "*item = static_cast"),
                          "chainsplice": ("zarad", "*head = item;")})
        elif after is not None:
            links.append({"chainplace": ("zarad_rek2", "*position = item;"),
                          "chainsplice": ("zarad_rek", "*position = item;")})
        else:
            links.append({"chainplace": ("zarad_rek2", "current->link = item;"),
                          "chainsplice": ("zarad_rek", "current->link = item;")})
        items.insert(len(items) if after is None else after, key)
    return links


def list_places(keys, refused):
    """For each insertion not refused, (key, the keys of the list before it,
    the position it goes into): 0 for L, i for the link of the i-th item,
    behind every key not greater than its own."""
    items, places = [], []
    for number, key in enumerate(keys, start=1):
        if number == refused:
            break
        position = sum(1 for item in items if item <= key)
        places.append((key, list(items), position))
        items.insert(position, key)
    return places


def place_words(key, items, position, cs):
    """The words of a position of items, and the comparisons that decide
    that key goes there (the programs' current->key > key), as a reason
    says them."""
    if not items:
        return f"L je NULL, takže {key} patří přímo do L" if cs else f"L is NULL, so {key} goes into L itself"
    if position == 0:
        return (f"{items[0]} > {key}, takže {key} patří před {items[0]}: do L" if cs
                else f"{items[0]} > {key}, so {key} goes in front of {items[0]}: into L")
    before = items[position - 1]
    into = f"do ukazatele link prvku {before}" if cs else f"into the link of {before}"
    if position == len(items):
        return (f"{before} ≤ {key} a {before} je poslední prvek, takže {key} patří za něj: {into}" if cs
                else f"{before} ≤ {key} and {before} is the last item, so {key} goes behind it: {into}")
    after = items[position]
    return (f"{before} ≤ {key} a {after} > {key}, takže {key} patří mezi {before} a {after}: {into}" if cs
            else f"{before} ≤ {key} and {after} > {key}, so {key} goes between {before} and {after}: {into}")


# The sentence on how the list's two strategies differ, said once a page.
STRATEGIES = {"en": "chainplace allocates the item at its place", "cs": "chainplace alokuje prvek na jeho místě"}


MESSAGE = "Nedostatek paměti pro vypsání stromu."
QUESTION_STATE = SHOWN_WORDS + """
const panel = document.getElementById("question");
const box = (e) => e.getBoundingClientRect();
const inView = (e) => { const r = box(e); return r.top >= -1 && r.left >= -1 && r.bottom <= innerHeight + 1 && r.right <= innerWidth + 1; };
const choices = [...document.querySelectorAll("#choices button")];
// The drawing's marks of the choices: each lettered place, whether it lies
// below its node on its side, and the nodes to pick from.
const centre = (e) => { const r = box(e); return [r.left + r.width / 2, r.top + r.height / 2]; };
const targets = [...document.querySelectorAll("#tree .target")].map((g) => {
    const [node, side] = g.dataset.choice.split(":");
    const [x, y] = centre(g.querySelector("circle"));
    const [nx, ny] = centre(document.querySelector(`#tree .node[data-node="${node}"] rect`));
    return [g.dataset.choice, g.querySelector("text").textContent, y > ny && (side === "left" ? x < nx : x > nx)];
});
const choosable = [...document.querySelectorAll("#tree .node.choosable")].map((g) => Number(g.dataset.node));
// The list's lettered positions: each one's letter, whether it stands on
// its box (L or an item's link) and is seen there, not covered or scrolled
// away, and where it stands.
const positions = [...document.querySelectorAll("svg.list .target")].map((g) => {
    const [x, y] = centre(g.querySelector("circle"));
    const r = box(g.closest("svg").querySelector(`rect[data-position="${g.dataset.choice}"]`));
    const seen = inView(g.querySelector("circle")) && g.contains(document.elementFromPoint(x, y));
    return {choice: g.dataset.choice, letter: g.querySelector("text").textContent,
            onBox: x > r.left && x < r.right && y > r.top && y < r.bottom, seen, x, y};
});
const tally = document.getElementById("tally");
return {open: !panel.hidden && panel.classList.contains("asking"), kind: panel.dataset.kind || "",
        text: document.getElementById("question-text").textContent,
        choices: choices.map((b) => ({id: b.dataset.choice, node: b.dataset.node === undefined ? null : Number(b.dataset.node), text: b.textContent})),
        rows: [...document.querySelectorAll(".source .choosable")].map((r) => Number(r.dataset.choice)),
        inView: inView(panel) && choices.every(inView),
        verdict: document.getElementById("verdict").textContent,
        before: document.getElementById("verdict-before").textContent,
        position: document.getElementById("position").textContent,
        tally: tally.hidden ? null : [Number(tally.dataset.right), Number(tally.dataset.asked)],
        missed: [...tally.querySelectorAll(".missed a")].map((a) => Number(a.dataset.step)),
        revealed: [...tally.querySelectorAll(".revealed a")].map((a) => Number(a.dataset.step)),
        hash: window.location.hash, title: document.title,
        // The accessible names of the page but the question's own.
        names: [...document.querySelectorAll("[aria-label]")].filter((e) => !e.closest("#question") && !e.classList.contains("choosable"))
            .map((e) => e.getAttribute("aria-label")),
        lang: document.documentElement.lang, words, targets, choosable, positions,
        letters: choices.map((b) => b.textContent.split(":")[0])};
"""


# The tree's questions as the page makes them, in the language given: kind,
# id, text and choices ({id, node, text}), in the order they are asked.
TREE_QUESTIONS = """
const view = {markPlaces: () => {}, markNodes: () => {}};
const say = (words) => words[arguments[0]];
return [...treeQuestions(TRACE, false, view).entries()].sort((a, b) => a[0] - b[0]).flatMap(([, questions]) =>
    questions.map((q) => ({kind: q.kind, id: q.id, text: say(q), choices: q.choices.map((c) => ({
        id: c.id, node: c.node === undefined ? null : c.node, text: say(c)}))})));
"""


# Words of the other language that a page's own words must not hold; code
# (print_node, item->link, →33), numbers and quoted output are left out, and
# the names of the programs' variables (node, item) are neither language.
ENGLISH = {"the", "of", "and", "is", "its", "it", "at", "in", "not", "yet", "new", "more", "step",
           "steps", "line", "returns", "writes", "holding", "call", "calls", "cell", "cells", "nodes",
           "none", "shown", "items", "ended", "exit", "right", "quite", "answer", "missed",
           "variables", "output", "nothing", "rest", "which", "what", "where", "does", "pick", "son"}
CZECH = {"je", "jeho", "na", "se", "ze", "uzel", "uzlu", "uzlem", "prvek", "prvku", "krok", "zatím",
         "není", "průchod", "vypíše", "seznam", "volání", "buňka", "ukazatel", "odvozeno", "strom"}


def foreign_words(texts, language):
    """The words of texts in the language other than language."""
    found = set()
    for text in texts:
        text = re.sub(r"[“„\"][^”“\"]*[”“\"]", " ", text)  # the output, quoted
        text = re.sub(r"\w+ = ", " ", text)  # a variable's name
        for token in text.split():
            if re.search(r"[_>(){}\[\]*&=→+\d]", token):
                continue
            word = token.strip(".,:;!?…'\"").lower()
            # A name (Kamenický) may be Czech in English.
            czech = len(word) > 1 and not token[0].isupper() and re.search("[ěščřžýáíéůúňťď]", word)
            if language == "cs" and word in ENGLISH or language == "en" and (word in CZECH or czech):
                found.add(f"{word} in {text.strip()[:80]!r}")
    return sorted(found)


def hex_of(offset):
    return f"+0x{offset:x}"


def spoken(words, last):
    """Words listed as a sentence lists them: "12, 15 and 21"."""
    words = [str(word) for word in words]
    return f"{', '.join(words[:-1])} {last} {words[-1]}" if len(words) > 1 else "".join(words)


def cells_drawn(drawn, step, trace, language):
    """What is wrong in the stack as drawn at step: each cell its offset and
    its node's key, top first, those not in view counted in one line; the
    link drawn after each, down to the next cell, and NULL after the last."""
    faults, cells = [], []
    for at, item in enumerate(drawn):
        last = at == len(drawn) - 1
        link = '"link = NULL"' if last else '"↓ link"'
        if item["link"] != link:
            faults.append(f"{item['text']!r}: its link drawn as {item['link']}, not {link}")
        if item["more"]:
            count = re.search(r"\d+", item["text"])
            words = "more cells" if language == "en" else "dalš"
            if not count or words not in item["text"] or int(count.group()) < 2:
                faults.append(f"{item['text']!r}: not a count of cells in {language}")
            cells.extend([None] * (int(count.group()) if count else 0))
            continue
        found = re.match(r"(\+0x[0-9a-f]+): (\S+) (-?\d+)\b", item["text"])
        cells.append(found.groups() if found else item["text"])
    stack = step["stack"]
    if len(cells) != len(stack):
        faults.append(f"{len(cells)} cells drawn of {len(stack)}")
    word = "node" if language == "en" else "uzel"
    for at, (got, cell) in enumerate(zip(cells, stack)):
        want = (hex_of(cell["offset"]), word, str(trace["nodes"][cell["node"]]["key"]))
        if got is not None and got != want:
            faults.append(f"cell {at + 1} drawn as {got}, not {want}")
    return faults


def note_facts(text):
    """What a list column's note on the new item says: its language, the
    item's offset and key, and whether its allocation is refused."""
    offset = re.search(r"\+0x[0-9a-f]+", text)
    key = re.search(r"(?:item|prvek) (-?\d+) ", text)
    return {"language": "" if not text else "cs" if re.search("[ěščřžýáíéůúň]", text) else "en",
            "offset": offset.group() if offset else None, "key": key.group(1) if key else None,
            "refused": bool(re.search(r"refused|odmítnut", text))}


def answered_at(trace):
    """For each kind of question (and, on the list, its program): the steps
    that first draw the answers of its questions, in turn. A question is
    asked after the answer of the one before it is drawn, and before its own."""
    steps = trace["steps"]
    if "nodes" in trace:
        walk = [i for i, s in enumerate(steps) if s["phase"] == "walk"
                and s["kind"] in ("push", "refused", "line", "pop", "emptyPop")]
        return {
            # An insertion's first comparison already draws the way down.
            ("insert", ""): [next(i for i, s in enumerate(steps) if s["kind"] == "compare" and s["fresh"] == node)
                             for node in range(1, len(trace["nodes"]))],
            ("listing", ""): [i for i, s in enumerate(steps) if s["phase"] == "recursive" and s["kind"] == "line"],
            ("walk", ""): walk,
            # A pop from a stack of one cell asks nothing of it.
            ("cell", ""): [i for i in walk if steps[i]["kind"] == "pop" and len(steps[i - 1]["stack"]) > 1],
            # The longjmp's caption names the setjmp it goes back to.
            ("resume", ""): [i for i, s in enumerate(steps) if s["kind"] == "jump"],
            ("message", ""): [i for i, s in enumerate(steps) if s["kind"] == "message"],
        }
    programs = ("chainplace", "chainsplice")
    linked = {program: [i for i in range(1, len(steps)) if steps[i][program]["fresh"]["linked"] is True
                        and steps[i - 1][program]["fresh"]["linked"] is not True] for program in programs}
    # Where an insertion goes is drawn from its first look (or link) in
    # either column on; asked where the list held an item.
    drawn = {i: next(at for at in range(i + 1) if steps[at]["segment"] == steps[i]["segment"]
                     and any(steps[at][p]["kind"] in ("look", "link") or steps[at][p]["links"] for p in programs))
             for i in sorted(set(linked["chainplace"] + linked["chainsplice"]))}
    return {**{("link", program): linked[program] for program in programs},
            **{("place", program): [drawn[i] for i in linked[program] if steps[i - 1][program]["items"]]
               for program in programs}}


def line_questions(trace):
    """The harder level's questions the model of the programs expects
    (page_model_test's, not the page's script): {(step, program): (line,
    lines shown, what runs between)}, one before each step whose first line
    runs right after the lines of the step before (nothing runs between
    them, no test and no other line), in the same function, and is not one
    of those lines; program is None on the tree page. With them, for the
    message of a test that fails, every step's lines and what runs before
    it, as {(step, program): (function, lines, between)}."""
    functions = trace["functions"]
    if "nodes" in trace:
        model = programs.TreeModel(trace["keys"], trace["refusedPush"])
        model.run()
        runs = {None: list(zip(range(len(trace["steps"])), trace["steps"], model.steps))}
    else:
        runs = {}
        for program, at_place in (("chainplace", True), ("chainsplice", False)):
            model = programs.ListModel(trace["keys"], trace["refusedInsertion"][program], at_place)
            model.run()
            # The program's own steps, those it says something at; a
            # column that waits shows the one before it again.
            own = [(i, s[program]) for i, s in enumerate(trace["steps"]) if s[program]["en"]]
            runs[program] = [(i, column, want) for (i, column), want in zip(own, model.steps)]
    asked, every = {}, {}
    for program, steps in runs.items():
        lines = []
        for i, column, want in steps:
            function = functions[column["function"]]
            assert function["name"] == want["function"], (i, function["name"], want)
            texts = want["text"] if isinstance(want["text"], list) else [want["text"]]
            nths = want["nth"] if isinstance(want["nth"], list) else [want["nth"]]
            lines.append((want["function"], [programs.occurrence(function["lines"], text, nth)
                                             for text, nth in zip(texts, nths)]))
            every[(i, program)] = (want["function"], lines[-1][1], want["between"])
        for at, (i, column, want) in enumerate(steps):
            if at > 0 and want["follows"] and lines[at][0] == lines[at - 1][0] and \
                    lines[at][1][0] not in lines[at - 1][1]:
                asked[(i, program)] = (lines[at][1][0], lines[at - 1][1], want["between"])
    return asked, every


def variables_shown(variables, language):
    """A step's variables as the variables panel lists them."""
    unknown = "indeterminate" if language == "en" else "neurčitá"
    return [f"{v['name']} = {unknown if v['indeterminate'] else v['value']}" for v in variables]


def variables_title(trace, function, variables, language):
    """The variables panel's heading: whose they are, and their moment."""
    name = trace["functions"][function]["name"]
    if not variables:
        return f"Variables of {name}: none shown" if language == "en" else f"Proměnné funkce {name}: žádné k zobrazení"
    return (f"Variables of {name} after the highlighted line (derived):" if language == "en"
            else f"Proměnné funkce {name} po zvýrazněném řádku (odvozené):")


def tree_expected(trace, index, language):
    step = trace["steps"][index]
    en = language == "en"
    nodes = len(trace["nodes"])
    shown = [n for n in range(nodes) if (n < step["inserted"] or n == step["fresh"])
             and n not in step["freed"]]
    return {
        "lang": language,
        "title": [trace["title"][language]] * 2,
        "caption": step[language],
        "derived": step["noteEn" if en else "noteCs"],
        "position": f"{index + 1} / {len(trace['steps'])}",
        "slider": index,
        "terminal": trace["output"][:step["written"]],
        "status": ended(trace["status"], language) if step["kind"] == "end" else "",
        "depth": "–" if step["depth"] is None else str(step["depth"]),
        "depthNote": step["depthEn" if en else "depthCs"],
        "stack": [[cell["offset"], cell["node"]] for cell in step["stack"]],
        "frames": step["frames"],
        "variables": variables_shown(step["variables"], language),
        "current": step["current"] if step["current"] in shown else -1,
        "fresh": step["fresh"],
        "unlinked": step["fresh"] if step["fresh"] >= 0 and not step["linked"] else -1,
        "apart": None if step["fresh"] < 0 or step["linked"]
        else {"where": "above the tree" if nodes > BIG_TREE else "beneath", "clear": True} if step["inserted"] > 0
        else "alone",
        "compared": step["compared"],
        "path": sorted(step["path"]),
        # The edges down to the nodes compared and to the new one, linked.
        "pathEdges": sorted(n for n in range(nodes) if n < step["inserted"] and n != trace["root"]
                            and n not in step["freed"] and (n in step["path"] or n == step["fresh"])),
        # The nodes of the open calls and of the stack's cells.
        "onStack": sorted(set(step["open"]) | {cell["node"] for cell in step["stack"]}),
        "cellsDrawn": [],
        "words": [],
        "shown": len(shown),
        "edges": len([n for n in range(nodes) if n < step["inserted"] and n != trace["root"]
                      and n not in step["freed"]]),
        "sourceTitle": source_title(trace, step["function"], language),
        "variablesTitle": variables_title(trace, step["function"], step["variables"], language),
        "active": source_rows(trace, step["function"], step["lines"]),
        "inView": True,
    }


def list_expected(trace, index, language):
    step = trace["steps"][index]
    en = language == "en"

    def column(program):
        c = step[program]
        fresh = c["fresh"]
        return {
            "said": c[language],
            "derived": c["noteEn" if en else "noteCs"],
            "items": [item["offset"] for item in c["items"]],
            "looked": c["looked"],
            "position": c["position"],
            "stored": c["stored"],
            "unlinked": [fresh["offset"]] if fresh["offset"] >= 0 and not fresh["linked"]
            and not fresh["refused"] else [],
            # The new item's key is drawn from the step that stores it on.
            "newKeys": [str(fresh["key"]) if fresh["keySet"] else "?"]
            if fresh["offset"] >= 0 and not fresh["refused"] else [],
            # The note on the new item, in the page's language.
            "note": {"language": "", "offset": None, "key": None, "refused": False} if fresh["offset"] < 0
            and not fresh["refused"] else {
                "language": language, "offset": None if fresh["refused"] else hex_of(fresh["offset"]),
                "key": str(fresh["key"]) if fresh["keySet"] and not fresh["refused"] else None,
                "refused": fresh["refused"] is True},
            "allocated": fresh["offset"] >= 0,
            "linked": fresh["linked"] is True,
            "refused": fresh["refused"] is True,
            "terminal": trace["output"][program][:c["written"]],
            "status": ended(trace["status"][program], language) if not c["frames"] else "",
            "frames": c["frames"],
            "variables": variables_shown(c["variables"], language),
            "sourceTitle": source_title(trace, c["function"], language),
            "variablesTitle": variables_title(trace, c["function"], c["variables"], language),
            "active": source_rows(trace, c["function"], c["lines"]),
            "inView": True,
        }

    return {
        "lang": language,
        "title": [trace["title"][language]] * 2,
        "caption": step[language],
        "position": f"{index + 1} / {len(trace['steps'])}",
        "slider": index,
        "chainplace": column("chainplace"),
        "chainsplice": column("chainsplice"),
        "words": [],
    }


# A page loaded and its fonts too: its layout, forced by what reads it, is
# then its last (run by DevTools in a page that runs no script, whose own
# timers and frames do not run).
# The page's intervals counted as they start and end (window.running), so
# that a test sees whether play runs without waiting for its next step.
TIMERS = """
window.running = new Set();
const every = window.setInterval, clear = window.clearInterval;
window.setInterval = (f, ms) => { const id = every(f, ms); window.running.add(id); return id; };
window.clearInterval = (id) => { window.running.delete(id); clear(id); };"""
LOADED = "document.readyState === 'complete' && document.fonts.status === 'loaded'"


class page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="pages_test.")
        cls.browser = start_chromium(CHROMIUM, DRIVER, cls.folder,
                                     "en-US" if LANGUAGE == "en" else "cs-CZ")
        os.makedirs(SCREENSHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def make_page(self):
        """Writes the page and its trace; returns (url, trace)."""
        tool = TREE_PAGE if KIND == "tree" else LIST_PAGE
        arguments = list(ARGUMENTS)
        for program, env in RECORDINGS.items():
            path = os.path.join(self.folder, program + ".recording")
            run([RECORDED[program]], {"RECORDING": path, **env})
            arguments.append(f"--recording={path}")
        html = run([tool, *arguments])
        trace = json.loads(run([tool, *arguments, "--json"]))
        path = os.path.join(self.folder, CASE + ".html")
        with open(path, "wb") as out:
            out.write(html)
        return "file://" + path, trace

    def state(self, trace=None, index=0):
        """What the page shows; of the tree, the node a new node stands under
        at step index of trace (the one compared, else the root)."""
        if KIND != "tree":
            shown = self.browser.execute_script(LIST_STATE)
            for program in ("chainplace", "chainsplice"):
                shown[program]["note"] = note_facts(shown[program]["note"])
        else:
            step = trace["steps"][index] if trace else None
            under = -1
            if step and step["compared"] >= 0:
                under = step["compared"]
            elif step and step["inserted"] > 0:
                under = trace["root"]
            shown = self.browser.execute_script(TREE_STATE, under)
            shown["cellsDrawn"] = cells_drawn(shown["cellsDrawn"], step, trace, shown["lang"]) if step else []
        shown["words"] = foreign_words(shown["words"], shown["lang"])
        return shown

    def assert_shows(self, trace, index, message=None):
        """The page shows step index, once it has handled the last input."""
        expected = (tree_expected if KIND == "tree" else list_expected)(trace, index, LANGUAGE)
        deadline = time.monotonic() + 5
        shown = self.state(trace, index)
        while shown != expected and time.monotonic() < deadline:
            time.sleep(0.02)
            shown = self.state(trace, index)
        self.maxDiff = None
        self.assertEqual(shown, expected, message or f"step {index + 1}")

    def wait_for_position(self, trace, index):
        """The page is at step index, whatever the layout shows of it."""
        want = f"{index + 1} / {len(trace['steps'])}"
        deadline = time.monotonic() + 5
        while self.browser.find_element(By.ID, "position").text != want and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.browser.find_element(By.ID, "position").text, want)

    def wait_for_address(self, want):
        """The address is want, within a few seconds."""
        deadline = time.monotonic() + 5
        while self.browser.execute_script("return window.location.hash;") != want and time.monotonic() < deadline:
            time.sleep(0.02)

    def assert_stopped(self, trace, index, message):
        """Play has stopped at step index, or never started: the play
        button offers to play and no interval of the page runs (TIMERS
        counts them), so that no step can follow."""
        self.assertEqual([self.browser.find_element(By.ID, "play").text,
                          self.browser.execute_script("return window.running.size;")], ["▶", 0], message)
        self.assert_shows(trace, index, message)

    def body(self):
        return self.browser.find_element(By.TAG_NAME, "body")

    # The passes through every step press keys and buttons by the browser's
    # own input events, as a keyboard and a mouse make them: WebDriver's
    # send_keys and click wait a frame and more after each, four times as
    # long, and a run has thousands.
    def press(self, key):
        """Presses key (ArrowRight, ArrowLeft) on whatever has the focus."""
        code = {"ArrowLeft": 37, "ArrowRight": 39, "PageUp": 33, "PageDown": 34}[key]
        for kind in ("rawKeyDown", "keyUp"):
            self.browser.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": key, "code": key, "windowsVirtualKeyCode": code})

    def click(self, element_id):
        """Clicks the middle of the element element_id: what lies there gets the click."""
        x, y = self.browser.execute_script(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left + r.width / 2, r.top + r.height / 2];", element_id)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def test_every_step(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        self.browser.get(url)
        for index in range(steps):
            if index > 0:
                self.press("ArrowRight")
            self.assert_shows(trace, index, f"step {index + 1} by the keys")
        for back in range(steps - 2, max(-1, steps - 6), -1):
            self.press("ArrowLeft")
            self.assert_shows(trace, back, f"back to {back + 1}")
            self.wait_for_address(f"#{back + 1}")  # the address follows a step that stays
        self.assertEqual(self.browser.execute_script("return window.location.hash;"), f"#{back + 1}")
        self.browser.back()
        self.assert_shows(trace, back + 1, "browser back")
        self.body().send_keys(Keys.HOME)
        self.assert_shows(trace, 0)
        self.body().send_keys(Keys.END)
        self.assert_shows(trace, steps - 1)

        self.browser.find_element(By.ID, "first").click()
        self.assert_shows(trace, 0)
        for index in range(1, steps):
            self.click("forward")
            self.assert_shows(trace, index, f"step {index + 1} by the buttons")
        self.browser.find_element(By.ID, "back").click()
        self.assert_shows(trace, steps - 2)

        for shot in SHOTS:
            shot = shot if shot > 0 else steps + 1 + shot  # -1: the last step
            self.browser.get(f"{url}#{shot}")
            self.assert_shows(trace, shot - 1, f"#{shot}")
            self.measure("")
            self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"{CASE}-{shot}.png"))

        self.assertEqual(self.browser.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name);"), [])
        errors = [entry for entry in self.browser.get_log("browser")
                  if entry["level"] in ("SEVERE", "ERROR")]
        self.assertEqual(errors, [])

    def test_the_drawing_against_a_model(self):
        """The tree drawn as a search tree of the keys, inserted in order:
        across in the order of its listing, down by depth, each edge from a
        node to a son; the list drawn with an arrow from L and from every
        item but the last, whose link is NULL."""
        url, trace = self.make_page()
        steps = trace["steps"]
        if KIND == "tree":
            keys = trace["keys"]
            left, right, depth = [-1] * len(keys), [-1] * len(keys), [0] * len(keys)
            for node in range(1, len(keys)):
                at = 0
                while True:
                    depth[node] += 1
                    side = left if keys[node] < keys[at] else right
                    if side[at] < 0:
                        side[at] = node
                        break
                    at = side[at]
            listing = []

            def visit(node):
                if node >= 0:
                    visit(left[node])
                    listing.append(node)
                    visit(right[node])
            visit(0 if keys else -1)
            built = next(i for i, step in enumerate(steps) if step["inserted"] == len(keys))
            self.browser.get(f"{url}#{built + 1}")
            self.assert_shows(trace, built)
            drawn = self.browser.execute_script("""
                const centre = (g) => { const r = g.querySelector("rect");
                    return [Number(r.getAttribute("x")) + Number(r.getAttribute("width")) / 2,
                            Number(r.getAttribute("y")) + Number(r.getAttribute("height")) / 2]; };
                return {nodes: [...document.querySelectorAll("#tree .node")].map(
                            (g) => [Number(g.dataset.node), ...centre(g)]),
                        edges: [...document.querySelectorAll("#tree .edge")].filter(
                            (e) => e.style.display !== "none").map((e) => ["x1", "y1", "x2", "y2"].map(
                            (a) => Number(e.getAttribute(a))))};""")
            at = {node: (x, y) for node, x, y in drawn["nodes"]}
            self.assertEqual(sorted(at, key=lambda node: at[node][0]), listing, "across: the listing")
            for a in range(len(keys)):
                for b in range(len(keys)):
                    self.assertEqual(at[a][1] < at[b][1], depth[a] < depth[b], f"down: {a}, {b}")
            sons = sorted((at[p], at[c]) for p in range(len(keys)) for c in (left[p], right[p]) if c >= 0)
            self.assertEqual(sorted(((x1, y1), (x2, y2)) for x1, y1, x2, y2 in drawn["edges"]), sons)
            return
        self.browser.get(url)
        for index, step in enumerate(steps):
            if index > 0:
                self.press("ArrowRight")
            self.wait_for_position(trace, index)
            for program in ("chainplace", "chainsplice"):
                drawn = self.browser.execute_script("""
                    const panel = document.querySelector(`[data-program="${arguments[0]}"]`);
                    const items = [...panel.querySelectorAll(".item:not(.unlinked)")];
                    return {head: panel.querySelectorAll("svg.list > .arrow").length,
                            items: items.map((g) => [g.querySelectorAll(".arrow").length,
                                                     g.querySelectorAll(".null").length,
                                                     g.querySelectorAll(".unset").length])};""",
                                                    program)
                column = step[program]
                count = len(column["items"])
                where = f"{program}, step {index + 1}"
                self.assertEqual(drawn["head"], 1 if count else 0, where)
                # The last item's link is NULL, or "?" while it is the new
                # item's and not set yet.
                unset = count > 0 and column["items"][-1]["offset"] == column["fresh"]["offset"] \
                    and column["fresh"]["link"] == -2
                last = [[0, 0, 1]] if unset else [[0, 1, 0]]
                self.assertEqual(drawn["items"], [[1, 0, 0]] * (count - 1) + last * (count > 0), where)

    def measure(self, script, *args):
        """What script returns, run once the page has settled (SETTLED)."""
        return settled(self.browser, script, *args)

    def resize(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 500})

    def assert_laid_out(self, url, trace, chosen, asked=""):
        """At each projector's size, each step chosen (from 1; the address
        with asked after it) passes every check of LAYOUT_STATE."""
        for width, height in PROJECTORS:
            self.resize(width, height)
            for step in chosen:
                self.browser.get(f"{url}#{step}{asked}")
                self.assert_shows(trace, step - 1)
                checks = self.measure(LAYOUT_STATE)
                failed = [name for name, ok in checks.items() if not ok]
                self.assertEqual(failed, [], f"{width}×{height}, step {step}{asked}")

    def test_presentation_size(self):
        url, trace = self.make_page()
        sizes = """
return [...document.querySelectorAll(".source, .terminal, .variables, .stack")].map(
    (e) => parseFloat(getComputedStyle(e).fontSize));"""
        try:
            self.resize(1024, 768)
            self.browser.get(f"{url}#5")
            self.assert_shows(trace, 4)
            self.assertLess(min(self.measure(sizes)), 20, "the normal size is smaller")
            self.assertGreaterEqual(min(self.measure(sizes)), 16, "the normal size")
            button = self.browser.find_element(By.ID, "size")
            self.assertEqual(button.get_attribute("aria-pressed"), "false")
            button.send_keys(Keys.ENTER)
            self.assertEqual(button.get_attribute("aria-pressed"), "true")
            self.assertGreaterEqual(min(self.measure(sizes)), 20)
            self.assertIn("&size=large", self.browser.execute_script("return window.location.hash;"))
            # Remembered, and named by the address, each kept as the other changes.
            self.browser.get(url)
            self.browser.refresh()
            self.assertGreaterEqual(min(self.measure(sizes)), 20, "remembered")
            self.browser.get(f"{url}#7&size=normal")
            self.assert_shows(trace, 6)
            self.assertLess(min(self.measure(sizes)), 20, "the address's size")
            self.browser.get(f"{url}#7&lang=cs&size=large")
            self.browser.refresh()
            self.assertGreaterEqual(min(self.measure(sizes)), 20, "the address's size")
            self.browser.find_element(By.ID, "language").send_keys(Keys.ENTER)
            self.assertIn("size=large", self.browser.execute_script("return window.location.hash;"))
            if KIND == "list":
                # One program at a time, the button showing the other.
                shown = "return [...document.querySelectorAll('.columns .panel')].filter((c) => " \
                        "getComputedStyle(c).display !== 'none').map((c) => c.dataset.program);"
                self.assertEqual(self.browser.execute_script(shown), ["chainplace"])
                self.browser.find_element(By.ID, "other-program").send_keys(Keys.ENTER)
                self.assertEqual(self.browser.execute_script(shown), ["chainsplice"])
                # Drawn to its room, though it was hidden when the step was shown.
                checks = self.measure(LAYOUT_STATE)
                self.assertEqual([name for name, ok in checks.items() if not ok], [], "the other program")
            # The page in view in the large size too, at every part of the run.
            self.assert_laid_out(url, trace, [max(1, round(at * len(trace["steps"])))
                                              for at in (0.05, 0.3, 0.6, 0.85, 1)],
                                 f"&lang={LANGUAGE}&size=large")
        finally:
            # Nothing of it stays for the next test: not the storage, not the page.
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_whole_tree_in_view(self):
        if KIND != "tree":
            self.skipTest("the list is drawn whole")
        url, trace = self.make_page()
        whole = """
const drawing = document.querySelector(".tree-panel .drawing"), b = drawing.getBoundingClientRect();
return [...document.querySelectorAll("#tree .node:not(.hidden) rect")].every((r) => {
    const a = r.getBoundingClientRect();
    return a.left >= b.left - 1 && a.right <= b.right + 1 && a.top >= b.top - 1 && a.bottom <= b.bottom + 1;
});"""
        try:
            self.resize(1024, 768)
            last = len(trace["steps"]) - 3  # the whole tree stands, before its release
            self.browser.get(f"{url}#{last}")
            self.assert_shows(trace, last - 1)
            button = self.browser.find_element(By.ID, "whole")
            self.assertEqual(button.get_attribute("aria-pressed"), "false")
            button.send_keys(Keys.ENTER)
            self.assertEqual(button.get_attribute("aria-pressed"), "true")
            self.assertTrue(self.measure(whole), "every node in view")
            self.press("ArrowLeft")
            self.assert_shows(trace, last - 2)
            self.assertTrue(self.measure(whole), "every node in view a step on")
            button.send_keys(Keys.ENTER)
            self.assertEqual(button.get_attribute("aria-pressed"), "false")
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_layout_for_a_projector(self):
        if CASE not in LAYOUT:
            self.skipTest("a page whose layout is not checked")
        url, trace = self.make_page()
        steps = len(trace["steps"])
        # Every step, or the steps at these fractions of the run.
        chosen = [max(1, round(at * steps)) for at in LAYOUT[CASE]] if LAYOUT[CASE] \
            else list(range(1, steps + 1))
        try:
            self.assert_laid_out(url, trace, chosen)
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_screenshots_at_every_size(self):
        if CASE.replace("-czech", "") not in SHOWN:
            self.skipTest("a page without screenshots of its sizes")
        url, trace = self.make_page()
        steps = len(trace["steps"])
        try:
            for width, height in SIZES:
                self.resize(width, height)
                for step in SHOWN[CASE.replace("-czech", "")]:
                    step = step if step > 0 else steps + 1 + step
                    self.browser.get(f"{url}#{step}")
                    self.wait_for_position(trace, step - 1)
                    self.measure("")  # settled, as a class would see it
                    self.browser.save_screenshot(os.path.join(
                        SCREENSHOTS, f"{CASE}-{step}-{width}x{height}-{LANGUAGE}.png"))
                    if width < 500:  # one column, and no line wider than the screen
                        self.assertLessEqual(self.measure(
                            "return document.documentElement.scrollWidth;"), width + 1)
                        # Every panel reached by scrolling the page; the list's
                        # columns whole, not squeezed into scrolling boxes, and
                        # a list of more items than one takes more than one a
                        # row (the new item's note stands beneath it, not beside).
                        reach = self.measure("""
                            const end = document.documentElement.scrollHeight;
                            const panels = [...document.querySelectorAll(".panel")];
                            const firstRow = (svg) => {
                                const tops = [...svg.querySelectorAll(".item:not(.unlinked) > .box:not(.link)")]
                                    .map((box) => Math.round(box.getBoundingClientRect().top));
                                return tops.length < 2 ? 2 : tops.filter((top) => top === tops[0]).length;
                            };
                            return {scrolls: getComputedStyle(document.body).overflowY !== "hidden",
                                    within: panels.every((p) => p.getBoundingClientRect().bottom + scrollY <= end + 1),
                                    whole: [...document.querySelectorAll(".columns .panel")].every(
                                        (p) => p.scrollHeight <= p.clientHeight + 1),
                                    rows: [...document.querySelectorAll("svg.list")].every((svg) => firstRow(svg) >= 2)};""")
                        self.assertEqual(reach, {"scrolls": True, "within": True, "whole": True, "rows": True},
                                         f"{width}×{height}, step {step}")
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def choose(self, selector):
        """Presses Enter on the element selector names, as a keyboard does."""
        self.browser.execute_script("document.querySelector(arguments[0]).focus();", selector)
        for kind in ("keyDown", "keyUp"):
            self.browser.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": "Enter", "code": "Enter", "windowsVirtualKeyCode": 13,
                **({"text": "\r"} if kind == "keyDown" else {})})

    def click_at(self, selector):
        """Clicks the mouse at the centre of the element selector names, as
        it stands once the page has settled."""
        x, y = self.measure("""const r = document.querySelector(arguments[0]).getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];""", selector)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.execute_cdp_cmd("Input.dispatchMouseEvent", {
                "type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})

    def right_choice(self, question, model, counts, trace):
        """The id of the choice the model expects, and the words a reason
        for another choice must hold, in the page's language."""
        kind = question["kind"]
        # The how-manyth question of its kind; on the list, of its program's.
        counted = (kind, question["text"].split(":")[0] if kind in ("link", "place") else "")
        at = counts.get(counted, 0)
        counts[counted] = at + 1
        cs = LANGUAGE == "cs"
        if kind == "insert":
            node = at + 1
            parent, side = model.ways[node][-1]
            key = model.keys[node]
            right = f"{parent}:{side}"

            def reason(choice):
                chosen = model.ways_to(choice)
                first = next(i for i, turn in enumerate(model.ways[node]) if i >= len(chosen) or chosen[i] != turn)
                compared = model.ways[node][first][0]
                sign = "<" if key < model.keys[compared] else "≥"
                return f"{key} {sign} {model.keys[compared]}"
            return right, reason
        if kind == "listing":
            # The key written next, by its call at its level, beneath the
            # calls of its ancestors.
            node = model.listing[at]
            level = len(model.ways[node])
            keys = [model.keys[node]] + [model.keys[above] for above, _ in reversed(model.ways[node])]
            n, call = len(keys), f"print_tree_rek0(→{model.keys[node]}, {level})"
            words = (f"{call} vypíše {model.keys[node]} na úrovni {level} a přitom "
                     f"{'je rozpracované' if n == 1 else 'jsou rozpracovaná' if n <= 4 else 'je rozpracováno'} {n} "
                     f"volání print_tree_rek0: pro {spoken(keys, 'a')}." if cs else
                     f"{call} writes {model.keys[node]} at level {level}, and {n} print_tree_rek0 "
                     f"call{'s are' if n > 1 else ' is'} open: for {spoken(keys, 'and')}.")
            return str(n), lambda choice: words
        if kind == "walk":
            return self.walk_reason(model, at, trace)
        if kind == "cell":
            node, son, _ = model.pops[at]
            right = next(c["id"] for c in question["choices"] if c["node"] == node)
            side = "left" if model.left[node] == son else "right"
            named = model.named
            words = (f"{hex_of(int(right))} s uzlem {named(node)}, uloženou při sestupu k jeho "
                     f"{'levému' if side == 'left' else 'pravému'} synovi {named(son)}." if cs else
                     f"{hex_of(int(right))}, holding {named(node)}, pushed on the way down to its {side} son {named(son)}.")
            return right, lambda choice: words
        if kind == "resume":
            # The setjmp's line, and the value the longjmp gives it.
            right = next(c["id"] for c in question["choices"] if "setjmp(recovery)" in c["text"])
            walk, jump = (next(f for f in trace["functions"] if f["name"] == name) for name in ("print_tree", "push_or_abandon"))
            line = walk["first"] + next(i for i, text in enumerate(walk["lines"]) if "setjmp(" in text)
            value = next(re.search(r"longjmp\(recovery, (\d+)\)", text) for text in jump["lines"] if "longjmp(" in text)[1]
            words = (f"na řádek {line} funkce print_tree: toto volání setjmp se vrátí podruhé, tentokrát s hodnotou {value}, ne 0." if cs
                     else f"print_tree's line {line}: that setjmp returns a second time, now with {value}, not 0.")
            return right, lambda choice: words
        if kind == "message":
            right = next(c["id"] for c in question["choices"] if MESSAGE in c["text"])
            words = (f"podmínka setjmp(recovery) != 0 platí a provede se tělo příkazu if: fputs vypíše „{MESSAGE}“" if cs
                     else f"setjmp(recovery) != 0 holds and the if's body runs: fputs writes “{MESSAGE}”")
            return right, lambda choice: words
        if kind == "link":
            program = question["text"].split(":")[0]
            function, statement = model[program][at]
            right = next(c["id"] for c in question["choices"]
                         if re.match(rf"[A-Z]+: {function}, \d+: {re.escape(statement)}", c["text"]))
            # The statement, and the comparison that decides its branch.
            return right, lambda choice: f"{statement}|{place_words(*model[('place', program)][at], cs)}"
        if kind == "place":
            program = question["text"].split(":")[0]
            key, items, position = [place for place in model[("place", program)] if place[1]][at]
            return str(position), lambda choice: place_words(key, items, position, cs)
        self.fail(f"a question of an unknown kind: {question}")

    def walk_reason(self, model, at, trace):
        """The walk's decision at and the words of its reason: the node the
        walk stands at and the son it goes down to or comes up from, as the
        decision before it tells."""
        cs = LANGUAGE == "cs"
        did, node = model.walks[at]
        last, came = model.walks[at - 1] if at > 0 else (None, None)
        named = model.named
        if did in ("push", "refused") and last == "write":
            son = named(model.right[node])
            words = (f"uzel {named(node)} je už vypsaný a má pravého syna {son}:" if cs
                     else f"{named(node)} is written and has a right son, {son}:")
        elif did in ("push", "refused"):
            son = named(model.left[node])
            words = f"uzel {named(node)} má levého syna {son}:" if cs else f"{named(node)} has a left son, {son}:"
        elif did == "write" and last == "pop":
            son = named(model.left[node])
            words = (f"vrátil k uzlu {named(node)} od jeho levého syna {son}:" if cs
                     else f"came back up to {named(node)} from its left son {son}:")
        elif did == "write":
            words = f"uzel {named(node)} nemá levého syna:" if cs else f"{named(node)} has no left son:"
        elif last == "pop":
            son = named(model.right[came])
            words = (f"vrátil k uzlu {named(came)} od jeho pravého syna {son}:" if cs
                     else f"came back up to {named(came)} from its right son {son}:")
        else:
            words = (f"uzel {named(came)} je už vypsaný a nemá pravého syna:" if cs
                     else f"{named(came)} is written and has no right son:")
        return {"refused": "push"}.get(did, did), lambda choice: words

    def assert_choice_words(self, question, right, model, counts, trace, where):
        """The words of the tree's choices where the model names them: the
        right place of an insertion, the right decision of the walk, and
        the three lines the run may go on at after the longjmp."""
        cs = LANGUAGE == "cs"
        texts = {c["id"]: c["text"].split(": ", 1)[1] for c in question["choices"]}

        def named(node):
            return f"{model.keys[node]} (+0x{trace['nodes'][node]['offset']:x})"
        kind = question["kind"]
        at = counts[(kind, "")] - 1
        if kind == "insert":
            parent, side = model.ways[at + 1][-1]
            expected = (f"{'levý' if side == 'left' else 'pravý'} syn uzlu {named(parent)}" if cs
                        else f"{side} son of {named(parent)}")
            self.assertEqual(texts[right], expected, where)
        elif kind == "walk":
            did, node = model.walks[at]
            name = f" {named(node)}" if node is not None else ""
            expected = {"push": f"push: uložit{name} na zásobník" if cs else f"push{name}",
                        "write": f"vypsat{name}" if cs else f"write{name}",
                        "pop": "pop: vyjmout ze zásobníku" if cs else "pop"}[right]
            self.assertEqual(texts[right], expected, where)
        elif kind == "resume":
            def line(name, words, below):
                """The line of function name holding words, or the one below it."""
                f = next(f for f in trace["functions"] if f["name"] == name)
                at = below + next(i for i, text in enumerate(f["lines"]) if words in text)
                return f"{name}, {f['first'] + at}: {f['lines'][at].strip()}"
            self.assertEqual(sorted(texts.values()), sorted([line("print_tree", "setjmp(", 0),
                             line("push_or_abandon", "longjmp(", 1), line("main", "print_tree(", 1)]), where)

    def assert_list_choice_words(self, question, model, counts, where):
        """The words of the list's positions: L, then each item's link in
        the list's order, an item named by its key."""
        if question["kind"] != "place":
            return
        program = question["text"].split(":")[0]
        _, items, _ = [place for place in model[("place", program)] if place[1]][counts[("place", program)] - 1]
        link = "link prvku" if LANGUAGE == "cs" else "the link of"
        texts = [c["text"].split(": ", 1)[1] for c in question["choices"]]
        self.assertEqual([re.sub(r" \(\+0x[0-9a-f]+\)$", "", text) for text in texts],
                         ["L"] + [f"{link} {key}" for key in items], where)
        # A key that repeats is named by its offset too.
        self.assertEqual([text != re.sub(r" \(\+0x[0-9a-f]+\)$", "", text) for text in texts],
                         [False] + [items.count(key) > 1 for key in items], where)

    def assert_verdicts(self, verdicts):
        """The verdicts of a step's questions answered, [(where, its first
        words, words its reason holds, its kind)]: while the next question
        of the step is open, the last one's judgement alone; once none is,
        each in full, the last in the verdict, the others before it; then
        none stand. Returns how many of the verdicts in full say how the
        strategies differ."""
        state = self.browser.execute_script(QUESTION_STATE)
        where, start, _, _ = verdicts[-1]
        if state["open"]:
            judged = {"Right: ": "right", "Not quite: ": "not quite", "The answer: ": "answer shown",
                      "Správně: ": "správně", "Ne úplně: ": "ne úplně", "Odpověď: ": "odpověď ukázána"}[start]
            self.assertEqual([state["verdict"], state["before"]], ["", f"Předchozí otázka: {judged}." if LANGUAGE == "cs"
                             else f"The question before: {judged}."], f"{where}: the next question open")
            return 0
        said = [state["verdict"]] if len(verdicts) == 1 else [state["before"], state["verdict"]]
        for (where, start, reason, kind), words in zip(verdicts, [state["before"]] * (len(verdicts) - 1) + [state["verdict"]]):
            self.assertIn(start, words, where)
            for part in (reason or start).split("|"):
                self.assertIn(part, words, where)
            if kind == "link" and reason:  # the statement said once
                statement = reason.split("|")[0]
                self.assertEqual(words.count(statement.split(" = ")[0] + " ="), 1, f"{where}: {words}")
        self.assertTrue(state["verdict"].startswith(verdicts[-1][1]), f"{where}: {state['verdict']}")
        self.assertEqual(foreign_words(said, LANGUAGE), [], where)
        verdicts.clear()
        return sum(STRATEGIES[LANGUAGE] in words for words in said)

    def test_predict(self):
        """Every question answered right, then every one not quite: the
        answers and the reasons a model of the programs expects, the
        tally, all by keyboard; each question and its choices in view at
        1024×768, and the page showing nothing of its answer meanwhile."""
        if CASE == "tree-40-keys":
            self.skipTest("the tree of 40 keys asks the questions of the others, many times over")
        url, trace = self.make_page()
        steps = trace["steps"]
        if KIND == "tree":
            model = tree_model(trace)
        else:
            model = {program: [link[program] for link in list_links(trace["keys"], trace["refusedInsertion"][program])]
                     for program in ("chainplace", "chainsplice")}
            model.update({("place", program): list_places(trace["keys"], trace["refusedInsertion"][program])
                          for program in ("chainplace", "chainsplice")})
        try:
            self.resize(1024, 768)
            self.browser.get(f"{url}#1&predict=on")
            self.assert_shows(trace, 0)
            for mode in ("right", "wrong"):
                counts, asked, missed, revealed, verdicts, names = {}, 0, set(), set(), [], (None, [])
                strategies = 0
                for _ in range(len(steps) * 4):
                    state = self.browser.execute_script(QUESTION_STATE)
                    shown = int(state["position"].split(" / ")[0]) - 1
                    if not state["open"]:
                        if shown == len(steps) - 1:
                            break
                        names = (state["position"], state["names"])
                        self.press("ArrowRight")
                        continue
                    where = f"{mode}, question {asked + 1} before step {shown + 2}: {state['text']}"
                    self.assertTrue(state["inView"], where)
                    # The page still shows the step before: not the new node's
                    # place, the next line or the next output; nor its
                    # address or the accessible names of its drawing.
                    self.assert_shows(trace, shown, where)
                    self.wait_for_address_of()
                    self.assertRegex(self.question_state()["hash"], rf"^#(.*&step=)?{shown + 1}(&|$)", where)
                    if names[0] == state["position"]:
                        self.assertEqual(state["names"], names[1], f"{where}: the accessible names")
                    # The choices lettered, and the drawing marks them: an
                    # insertion's places, lettered as its buttons, each below its
                    # node on its side; no node to pick. A list's positions go
                    # without the letter L: L names the head.
                    alphabet = [chr(65 + at) for at in range(26) if state["kind"] != "place" or at != 11]
                    letters = [alphabet[at] if at < len(alphabet) else
                               alphabet[at // len(alphabet) - 1] + alphabet[at % len(alphabet)]
                               for at in range(len(state["choices"]))]
                    self.assertEqual(state["letters"], letters, where)
                    self.assertEqual(state["targets"], [[c["id"], letter, True] for c, letter in zip(
                        state["choices"], letters)] if state["kind"] == "insert" else [], f"{where}: the places drawn")
                    self.assertEqual(state["choosable"], [], f"{where}: no nodes to pick")
                    # Where a new item goes: L and each item's link, lettered on
                    # their boxes as the buttons are, from left to right (row by
                    # row), seen.
                    reading = sorted(state["positions"], key=lambda p: (round(p["y"]), p["x"]))
                    self.assertEqual([[p["choice"], p["letter"], p["onBox"], p["seen"]] for p in reading],
                                     [[c["id"], letter, True, True] for c, letter in zip(state["choices"], letters)]
                                     if state["kind"] == "place" else [], f"{where}: the positions drawn")
                    right, reason = self.right_choice(state, model, counts, trace)
                    # Asked in its turn: after the answer before it is drawn, before its own.
                    turn = (state["kind"], state["text"].split(":")[0] if state["kind"] in ("link", "place") else "")
                    answers = answered_at(trace)[turn]
                    at = counts[turn] - 1
                    self.assertLess(shown, answers[at], f"{where}: its answer is drawn")
                    self.assertGreaterEqual(shown, answers[at - 1] if at > 0 else -1, f"{where}: asked early")
                    ids = [c["id"] for c in state["choices"]]
                    self.assertIn(right, ids, where)
                    if KIND == "tree":
                        self.assert_choice_words(state, right, model, counts, trace, where)
                    else:
                        self.assert_list_choice_words(state, model, counts, where)
                    asked += 1
                    # The tally links the step that shows the answer: an
                    # insertion's, the step that links its node; where an item
                    # goes, the step that links it.
                    shows = (next(i for i, s in enumerate(steps) if s["fresh"] == counts[turn] and s["linked"])
                             if state["kind"] == "insert"
                             else next(i for i in answered_at(trace)[("link", turn[1])] if i > shown)
                             if state["kind"] == "place" else answers[at])
                    cs = LANGUAGE == "cs"
                    if mode == "right":
                        if state["kind"] == "place":  # picked in the drawing
                            self.click_at(f'svg.list .target[data-choice="{right}"] circle')
                        else:
                            self.choose(f'#choices button[data-choice="{right}"]')
                        verdicts.append((where, "Správně: " if cs else "Right: ", None, state["kind"]))
                    else:
                        wrong = next((i for i in ids if i != right), None)
                        (missed if wrong is not None else revealed).add(shows)
                        self.choose(f'#choices button[data-choice="{wrong}"]' if wrong is not None else "#reveal")
                        verdicts.append((where, ("Ne úplně: " if cs else "Not quite: ") if wrong is not None
                                         else ("Odpověď: " if cs else "The answer: "),
                                         reason(wrong) if wrong is not None else reason(right), state["kind"]))
                    strategies += self.assert_verdicts(verdicts)
                state = self.browser.execute_script(QUESTION_STATE)
                self.assertEqual(shown, len(steps) - 1, "the last step reached")
                self.assertGreater(asked, 0)
                self.assertEqual(state["tally"], [asked if mode == "right" else 0, asked], mode)
                self.assertEqual(set(state["missed"]), missed, "the steps missed, linked")
                self.assertEqual(set(state["revealed"]), revealed, "the steps of the answers shown, linked")
                self.assertEqual(foreign_words(state["words"], state["lang"]), [], "the tally's words")
                self.assertEqual(strategies, 1 if KIND == "list" else 0, f"{mode}: how the strategies differ, said once")
                if KIND == "list":  # each insertion asked of each program: where (from two choices), which statement
                    self.assertEqual({turn: counts.get(turn, 0) for turn in answered_at(trace)},
                                     {**{("link", p): len(model[p]) for p in ("chainplace", "chainsplice")},
                                      **{("place", p): sum(1 for place in model[("place", p)] if place[1])
                                         for p in ("chainplace", "chainsplice")}}, mode)
                if mode == "right":
                    # Answered, a question is not asked again: the last step stays.
                    self.choose("#start-again")
                    self.assert_shows(trace, 0)
            # The large size: each question and its choices in view, its
            # answer asked for.
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get(f"{url}#1&predict=on&size=large")
            large = 0
            for _ in range(len(steps) * 3):
                state = self.browser.execute_script(QUESTION_STATE)
                if state["open"]:
                    large += 1
                    self.assertTrue(state["inView"], f"large: {state['text']}")
                    self.choose("#reveal")
                elif int(state["position"].split(" / ")[0]) == len(steps):
                    break
                else:
                    self.press("ArrowRight")
            self.assertEqual(large, asked, "the large size asks as the normal does")
            # The mode chosen by its button is remembered, and the address names it.
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get(f"{url}#2")
            self.browser.refresh()
            button = self.browser.find_element(By.ID, "predict")
            self.assertEqual(button.get_attribute("aria-pressed"), "false")
            self.choose("#predict")
            self.assertEqual(button.get_attribute("aria-pressed"), "true")
            self.assertIn("&predict=on", self.browser.execute_script("return window.location.hash;"))
            self.browser.get(f"{url}#3")
            self.browser.refresh()
            self.assertEqual(self.browser.find_element(By.ID, "predict").get_attribute("aria-pressed"), "true",
                             "remembered")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_predict_harder_level(self):
        """predict=hard: which line runs next, asked where the model of the
        programs says the next step's line runs right after the lines shown
        and only there (never the line already highlighted, never with a
        test or another line run between), the walk's and the list's
        included; each question's focus on the first line offered in view; every
        one answered right, by keyboard. The other questions' answers are
        asked for."""
        self.harder_level("right")

    def test_predict_harder_level_not_quite(self):
        """predict=hard as above, every question answered not quite, with
        the reason the model expects."""
        self.harder_level("wrong")

    def harder_level(self, mode):
        """A run of predict=hard, each of its questions answered right, or
        (mode wrong) with the line highlighted already, the likeliest slip."""
        url, trace = self.make_page()
        steps = trace["steps"]
        expected, every = line_questions(trace)
        cs = LANGUAGE == "cs"
        try:
            self.resize(1024, 768)
            self.browser.get(f"{url}#1&predict=hard")
            asked, pending = set(), []
            for _ in range(len(steps) * 6):
                state = self.browser.execute_script(QUESTION_STATE)
                shown = int(state["position"].split(" / ")[0]) - 1
                if not state["open"]:
                    if shown == len(steps) - 1:
                        break
                    self.press("ArrowRight")
                    continue
                if state["kind"] != "line":
                    self.choose("#reveal")
                    continue
                program = state["text"].split(":")[0] if KIND == "list" else None
                at = (shown + 1, program)
                where = f"{mode}, the line before step {shown + 2}{f' of {program}' if program else ''}"
                self.assertIn(at, every, f"{where}: a step that runs no line")
                function, lines, between = every[at]
                # Well posed: the answer is the line that runs next.
                highlighted = (steps[shown][program] if program else steps[shown])["lines"]
                self.assertNotIn(lines[0], highlighted, f"{where}: its answer is the line highlighted")
                self.assertEqual(between, [], f"{where}: these run between, no step's: {between}")
                self.assertIn(at, expected, f"{where}: not asked in {function} by the model")
                self.assertNotIn(at, asked, where)
                asked.add(at)
                line, before, _ = expected[at]
                self.assertTrue(state["inView"], where)
                self.assert_shows(trace, shown, where)
                self.assertIn(line, state["rows"], where)
                # The focus on the first line offered that stands whole
                # in the code panel's view as it is scrolled.
                focused, first = self.browser.execute_script("""
                    const e = document.activeElement;
                    const pre = e.closest(".source");
                    if (!pre || !e.classList.contains("choosable"))
                        return [null, null];
                    const v = pre.getBoundingClientRect();
                    const top = v.top + pre.clientTop, bottom = top + pre.clientHeight;
                    const seen = [...pre.querySelectorAll(".choosable")].find((r) => {
                        const b = r.getBoundingClientRect();
                        return b.height > 0 && b.top >= top - 1 && b.bottom <= bottom + 1; });
                    return [Number(e.dataset.choice), seen ? Number(seen.dataset.choice) : null];""")
                self.assertIsNotNone(first, f"{where}: no line offered in view")
                self.assertEqual(focused, first, f"{where}: the focus")
                number = trace["functions"][steps[shown + 1][program]["function"] if program
                                            else steps[shown + 1]["function"]]["first"] + line
                # Not quite: the line highlighted already, the likeliest slip.
                pick = line if mode == "right" else before[0]
                self.choose(f'.source .choosable[data-choice="{pick}"]')
                after = self.browser.execute_script(QUESTION_STATE)
                said = {("right", False): "Right: ", ("wrong", False): "Not quite: ",
                        ("right", True): "Správně: ", ("wrong", True): "Ne úplně: "}[(mode, cs)]
                if after["open"]:
                    # The step's next question open: of this one, the
                    # judgement alone, its reason once that is answered.
                    judged = {"Right: ": "right", "Not quite: ": "not quite",
                              "Správně: ": "správně", "Ne úplně: ": "ne úplně"}[said]
                    self.assertEqual(after["before"], f"Předchozí otázka: {judged}." if cs
                                     else f"The question before: {judged}.", where)
                    pending.append((where, said, number))
                    continue
                self.assertTrue(after["verdict"].startswith(said), f"{where}: {after['verdict']}")
                for was, words, at_line in pending + [(where, said, number)]:
                    full = f"{after['before']} {after['verdict']}"
                    self.assertIn(words, full, was)
                    self.assertIn(f"{'řádek' if cs else 'line'} {at_line}", full, was)
                pending.clear()
                self.assertEqual(foreign_words([after["before"], after["verdict"]], LANGUAGE), [], where)
            self.assertEqual(shown, len(steps) - 1, f"{mode}: the last step reached")
            self.assertEqual(asked, set(expected), f"{mode}: the questions asked")
            # The walk is asked where it is well posed: after the message,
            # the release of the stack's cells, where there are any.
            if any(s.get("kind") == "release" for s in steps):
                self.assertTrue(any(every[at][0] == "print_tree" for at in expected), "print_tree")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    # The predict mode's machinery, on the pages of the program's own run
    # and one each of typed keys: it asks as every page does.
    MACHINERY = ("tree", "tree-czech", "list", "list-czech")

    def question_state(self):
        return self.browser.execute_script(QUESTION_STATE)

    def judged_right(self):
        """Whether the last question answered was right, from its verdict
        (or its judgement, while the next question of its step is open)."""
        state = self.question_state()
        said = state["before"] if state["open"] else state["verdict"]
        return said.startswith(("Right: ", "Správně: ", "The question before: right.", "Předchozí otázka: správně."))

    def walk_questions(self, trace, pick, records=None):
        """Steps forward to the last step, answering each question with the
        element pick(state, n) names (n counting the questions); returns
        [(the step shown, its question, right)] and checks that each answer
        shows the step after the question, or the step's next question."""
        records = [] if records is None else records
        for _ in range(len(trace["steps"]) * 4):
            state = self.question_state()
            shown = int(state["position"].split(" / ")[0]) - 1
            if not state["open"]:
                if shown == len(trace["steps"]) - 1:
                    return records
                self.press("ArrowRight")
                continue
            self.choose(pick(state, len(records)))
            records.append((shown, state["text"], self.judged_right()))
            after = self.question_state()
            self.assertEqual(int(after["position"].split(" / ")[0]) - 1, shown if after["open"] else shown + 1,
                             f"answered before step {shown + 2}: the page moves on by one step")
        self.fail("the last step not reached")

    def open_question(self, trace, least=0):
        """Steps forward, revealing the answers, to the first question
        that stands after step least or later; returns the step shown."""
        for _ in range(len(trace["steps"]) * 4):
            state = self.question_state()
            shown = int(state["position"].split(" / ")[0]) - 1
            if state["open"] and shown >= least:
                return shown
            if state["open"]:
                self.choose("#reveal")
            else:
                self.press("ArrowRight")
            self.wait_for_address_of()
        self.fail("no question")

    def wait_for_address_of(self):
        """The address names the step shown, within a few seconds."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            shown = self.question_state()
            if re.match(rf"#(.*&step=)?{int(shown['position'].split(' / ')[0])}(&|$)", shown["hash"]):
                return
            time.sleep(0.02)

    def test_a_question_closes_when_the_page_moves(self):
        """A question open, the browser's Back, an address typed, or the
        predict mode turned off by its button or the address: the question
        closes and the page shows where it is; Forward and Play step on
        from there (asking where a question stands), and an answer shows
        the step after the one shown, never the one the question stood
        before."""
        if CASE not in self.MACHINERY:
            self.skipTest("the same machinery on every page")
        url, trace = self.make_page()
        moves = {  # how the page moves, and whether the mode stays on
            "Back": ("window.history.back();", True),
            "an address typed": ("window.location.hash = '#2&predict=on';", True),
            "the predict button": ("document.getElementById('predict').click();", False),
            "predict=off in the address": ("window.location.hash = window.location.hash.replace('predict=on', 'predict=off');",
                                           False),
        }
        try:
            self.resize(1024, 768)
            for move, (script, on) in moves.items():
                with self.subTest(move=move):
                    self.browser.get("about:blank")
                    self.browser.get(f"{url}#1&predict=on")
                    self.browser.execute_script("window.localStorage.clear();")
                    self.browser.refresh()
                    self.wait_for_position(trace, 0)
                    asked = self.open_question(trace, 2)
                    self.browser.execute_script(script)
                    want = {"Back": None, "an address typed": 1}.get(move, asked)
                    deadline = time.monotonic() + 5
                    state = self.question_state()
                    while (state["open"] or want is None and state["position"] == f"{asked + 1} / {len(trace['steps'])}") \
                            and time.monotonic() < deadline:
                        time.sleep(0.02)
                        state = self.question_state()
                    self.assertFalse(state["open"], f"{move}: the question closes")
                    shown = int(state["position"].split(" / ")[0]) - 1
                    if want is not None:
                        self.assertEqual(shown, want, move)
                    else:
                        self.assertLess(shown, asked, move)
                    self.assertEqual(self.browser.find_element(By.ID, "play").text, "▶", move)
                    self.assertEqual(state["verdict"], "", f"{move}: no verdict of the question closed")
                    # Forward: the step after, or the question before it,
                    # answered onto the step after.
                    self.press("ArrowRight")
                    state = self.question_state()
                    if state["open"]:
                        self.assertTrue(on, f"{move}: no question with the mode off")
                        self.choose("#reveal")
                        state = self.question_state()
                    if not state["open"]:
                        self.assertEqual(state["position"], f"{shown + 2} / {len(trace['steps'])}", f"{move}: Forward")
                    # Play steps on from there, or asks and waits.
                    self.browser.execute_script("document.getElementById('speed').value = '250';"
                                                "document.getElementById('speed').dispatchEvent(new Event('change'));")
                    before = self.question_state()
                    self.click("play")
                    deadline = time.monotonic() + 5
                    state = self.question_state()
                    while not state["open"] and state["position"] == before["position"] and time.monotonic() < deadline:
                        time.sleep(0.02)
                        state = self.question_state()
                    self.assertTrue(state["open"] or state["position"] != before["position"], f"{move}: Play")
                    if state["open"]:
                        # Pressed again while it is open, it waits too.
                        self.assertEqual(self.browser.find_element(By.ID, "play").text, "▶", f"{move}: Play waits")
                        self.click("play")
                        self.assertEqual(self.browser.find_element(By.ID, "play").text, "▶", f"{move}: Play waits")
                    else:
                        self.click("play")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_tree_choices_give_no_answer_away(self):
        """The tree's questions as the page makes them: none of one choice;
        where the order of the choices means nothing (the walk's, the cells,
        the lines the run may go on at, the outputs), the same letters each
        time, and of those of three choices or more, no letter holding more
        than half the right answers (the model's) of a kind, nor of them all."""
        if KIND != "tree":
            self.skipTest("the tree page's questions")
        url, trace = self.make_page()
        model = tree_model(trace)
        try:
            self.browser.get(url)
            made = [self.browser.execute_script(TREE_QUESTIONS, LANGUAGE) for _ in range(2)]
        finally:
            self.browser.get("about:blank")
        self.assertEqual(made[0], made[1], "dealt alike each time")
        self.assertEqual([f"{q['id']}: {q['text']}" for q in made[0] if len(q["choices"]) == 1], [], "one choice")
        counts, letters = {}, {}
        for question in made[0]:
            if question["kind"] not in ("walk", "cell", "resume", "message"):
                continue
            right, _ = self.right_choice(question, model, counts, trace)
            if len(question["choices"]) >= 3:
                letter = [c["id"] for c in question["choices"]].index(right)
                letters.setdefault(question["kind"], []).append(letter)
        self.assertTrue(letters, "questions of the kinds dealt")
        for kind, dealt in [*letters.items(), ("all", sum(letters.values(), []))]:
            with self.subTest(kind=kind):
                most = max(dealt.count(letter) for letter in set(dealt))
                self.assertTrue(len(dealt) < 2 or 2 * most <= len(dealt), f"{kind}: the right answers' letters {dealt}")

    def test_the_tally_hidden_under_a_question(self):
        """Before the tally is shown, and after, a question shows none of
        it: not its box, its words nor Start again."""
        if CASE not in self.MACHINERY:
            self.skipTest("the same machinery on every page")
        url, trace = self.make_page()
        hidden = """const tally = document.getElementById("tally");
return [tally.getClientRects().length, [...tally.querySelectorAll("button, p")].some((e) => e.checkVisibility())];"""
        try:
            self.browser.get("about:blank")  # a load of its own: no focus left from before
            self.browser.get(f"{url}#1&predict=on")
            self.open_question(trace)
            self.assertEqual(self.browser.execute_script(hidden), [0, False], "before the tally")
            self.browser.get(f"{url}#{len(trace['steps'])}&predict=on")
            self.wait_for_position(trace, len(trace["steps"]) - 1)
            self.assertEqual(self.browser.execute_script(hidden)[1], True, "the tally at the last step")
            self.browser.get(f"{url}#1&predict=on")
            self.wait_for_position(trace, 0)
            self.open_question(trace)
            self.assertEqual(self.browser.execute_script(hidden), [0, False], "after the tally")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")

    def keys_page(self, keys, name):
        """A page of keys, made by the page's tool: its url and trace."""
        tool = TREE_PAGE if KIND == "tree" else LIST_PAGE
        path = os.path.join(self.folder, name + ".html")
        with open(path, "wb") as out:
            out.write(run([tool, *keys]))
        return "file://" + path, json.loads(run([tool, *keys, "--json"]))

    def test_a_tally_for_each_run(self):
        """Two pages of other keys keep a tally each: answered on one,
        the other still asks. What the storage holds that is no tally, or
        a step no step of the run, counts nothing, and says nothing."""
        if CASE not in ("tree", "list"):
            self.skipTest("the same machinery on every page")
        first_url, first = self.keys_page(["5", "3", "8", "1", "4"], "first")
        second_url, second = self.keys_page(["9", "7", "12", "6", "8"], "second")
        tally = "return document.getElementById('tally').dataset.asked;"
        try:
            self.browser.get("about:blank")  # a load of its own: no focus left from before
            self.browser.get(f"{first_url}#1&predict=on")
            asked = len(self.walk_questions(first, lambda state, n: "#reveal"))
            self.assertGreater(asked, 0)
            self.browser.get(f"{second_url}#1&predict=on")
            self.assertEqual(len(self.walk_questions(second, lambda state, n: "#reveal")), asked, "the other keys")
            self.assertEqual(self.browser.execute_script(tally), str(asked))
            keys = self.browser.execute_script(
                "return Object.keys(localStorage).filter((k) => k.startsWith('pages.tally'));")
            self.assertEqual(len(keys), 2, keys)
            stored = json.loads(self.browser.execute_script("return localStorage.getItem(arguments[0]);",
                                                            next(k for k in keys if "9,7,12" in k)))
            one = next(iter(stored))
            junk = {**{text: text for text in ("5", "null", "[1, 2]", "{broken", '"tally"')},
                    **{f"{one} at step {step!r}": json.dumps({**stored, one: {"right": False, "step": step}})
                       for step in ("7", 2.5, -1, len(second["steps"]), None)}}
            for name, kept in junk.items():
                with self.subTest(kept=name):
                    self.browser.get("about:blank")
                    self.browser.get(f"{first_url}#1")  # the storage of the pages' origin
                    self.browser.execute_script("localStorage.setItem(arguments[0], arguments[1]);",
                                                next(k for k in keys if "9,7,12" in k), kept)
                    self.browser.get(f"{second_url}#1&predict=on")
                    records = self.walk_questions(second, lambda state, n: "#reveal")
                    # Asked again: all of them, or the one whose step is no step.
                    self.assertEqual(len(records), asked if not kept.startswith('{"') else 1, name)
                    state = self.question_state()
                    self.assertEqual(state["tally"], [0, asked], name)
                    self.assertTrue(all(0 <= step < len(second["steps"]) for step in state["revealed"]), name)
                    self.assertNotIn("NaN", " ".join(state["words"]), name)
                    self.assertNotIn("nic neuloží", " ".join(state["words"]))
                    self.assertNotIn("keeps nothing", " ".join(state["words"]))
            errors = [entry for entry in self.browser.get_log("browser") if entry["level"] in ("SEVERE", "ERROR")]
            self.assertEqual(errors, [])
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")

    def test_the_result_to_hand_in(self):
        """An address that names the predict mode is an exercise: it names
        the language and the size too. At its end, the result to hand in
        says the page, the keys, the level, right at the first try out of
        asked, for each kind, the answers shown apart; copied with one
        button (or selected to copy) and printed alone on one A4 page.
        Try the missed ones again asks only those."""
        if CASE not in self.MACHINERY:
            self.skipTest("the same machinery on every page")
        url, trace = self.make_page()
        cs = LANGUAGE == "cs"
        result = """return [document.getElementById("result").open, document.getElementById("result-text").textContent,
document.getElementById("result-note").textContent, window.getSelection().toString()];"""
        try:
            self.resize(1024, 768)
            self.browser.get("about:blank")  # a load of its own: no focus left from before
            self.browser.get(f"{url}#1&predict=on&size=large")
            # Every third question's answer asked for, the others answered
            # with their first choice.
            picked = []

            def pick(state, n):
                picked.append("#reveal" if n % 3 == 0 or not state["choices"]
                              else f'#choices button[data-choice="{state["choices"][0]["id"]}"]')
                return picked[-1]
            records = self.walk_questions(trace, pick)
            state = self.question_state()
            right = sum(r for _, _, r in records)
            revealed = picked.count("#reveal")
            self.assertEqual(state["tally"], [right, len(records)])
            if cs:
                self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"{CASE}-tally-large-1024.png"))
            self.choose("#hand-in")
            is_open, text, _, _ = self.browser.execute_script(result)
            self.assertTrue(is_open)
            lines = text.split("\n")
            title = trace["title"][LANGUAGE]
            keys = " ".join(str(k) for k in trace["keys"])
            # The exercise's address names the language too.
            self.assertEqual(lines[:3], [title, f"{'Cvičení' if cs else 'Exercise'}: {CASE}.html#1&lang={LANGUAGE}"
                                         "&size=large&predict=on", f"{'Klíče' if cs else 'Keys'}: {keys}"])
            expected = (["Otázky: co běh udělá", f"Správně napoprvé: {right} z {len(records)}",
                         f"Ukázané odpovědi: {revealed}"] if cs else
                        ["Questions: what the run does", f"Right at the first try: {right} of {len(records)}",
                         f"Answers shown: {revealed}"])
            for line in expected:
                self.assertIn(line, lines)
            kinds = [re.match(r"  .*: (\d+) (?:of|z) (\d+)(?:, (\d+) )?", line).groups() for line in lines
                     if line.startswith("  ")]
            self.assertEqual([sum(int(k[i] or 0) for k in kinds) for i in range(3)], [right, len(records), revealed],
                             "the kinds add up")
            self.assertEqual(foreign_words(lines[1:], LANGUAGE), [], text)
            if cs:
                self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"{CASE}-result-large-1024.png"))
            # Its keys are its own: the page behind it stays.
            self.press("ArrowLeft")
            self.assertEqual(self.question_state()["position"], f"{len(trace['steps'])} / {len(trace['steps'])}")
            # Copied: through the clipboard, or selected where it refuses.
            self.browser.execute_script("window.copied = []; navigator.clipboard.writeText = (t) => "
                                        "(window.copied.push(t), Promise.resolve());")
            self.choose("#copy-result")
            self.assertEqual(self.browser.execute_script("return window.copied;"), [text])
            self.assertEqual(self.browser.execute_script(result)[2], "Zkopírováno." if cs else "Copied.")
            self.browser.execute_script("navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));")
            self.choose("#copy-result")
            deadline = time.monotonic() + 5
            while self.browser.execute_script(result)[3] != text and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual(self.browser.execute_script(result)[3], text, "selected to copy")
            # Printed alone: one A4 page, portrait.
            pdf = base64.b64decode(self.browser.execute_cdp_cmd("Page.printToPDF", {"preferCSSPageSize": True})["data"])
            self.assertEqual(re.findall(rb"/Count (\d+)", pdf), [b"1"], "one page")
            width, height = map(float, re.search(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf).groups())
            self.assertAlmostEqual(width / 72 * 25.4, 210, delta=1, msg="A4, portrait")
            self.choose("#close-result")
            self.assertFalse(self.browser.execute_script(result)[0])
            # Asked again: those missed, and none else.
            missed = [(shown, text) for shown, text, r in records if not r]
            self.choose("#try-again")
            again = self.walk_questions(trace, lambda state, n: "#reveal")
            self.assertEqual([(shown, text) for shown, text, _ in again], missed)
            self.assertIn(f"Správně při opakování: 0 z {len(missed)}." if cs
                          else f"Right when tried again: 0 of {len(missed)}.",
                          self.browser.execute_script("return document.getElementById('tally').textContent;"))
            self.assertEqual(self.question_state()["tally"], [right, len(records)], "the first tries kept")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_keyboard_and_language(self):
        url, trace = self.make_page()
        # Space and Enter press a focused button, and play nothing.
        self.browser.get(f"{url}#3")
        self.assert_shows(trace, 2)
        self.browser.execute_script(TIMERS)
        forward = self.browser.find_element(By.ID, "forward")
        forward.send_keys(Keys.SPACE)
        self.assert_shows(trace, 3, "Space on the forward button")
        forward.send_keys(Keys.ENTER)
        self.assert_shows(trace, 4, "Enter on the forward button")
        self.assert_stopped(trace, 4, "Space on a button started play")
        # Space on a focused summary opens it, and plays nothing.
        summary = self.browser.find_element(By.CSS_SELECTOR, ".about summary")
        summary.send_keys(Keys.SPACE)
        self.assertTrue(self.browser.execute_script(
            "return document.querySelector('.about').open;"), "Space opens About")
        self.assert_stopped(trace, 4, "Space on a summary started play")
        summary.send_keys(Keys.SPACE)
        # The play button says what it does.
        play = self.browser.find_element(By.ID, "play")
        names = {"en": ("Play", "Pause"), "cs": ("Přehrát", "Pozastavit")}[LANGUAGE]
        self.assertEqual(play.get_attribute("aria-label"), names[0])
        play.click()
        self.assertEqual(play.get_attribute("aria-label"), names[1])
        play.click()
        self.assertEqual(play.get_attribute("aria-label"), names[0])
        # The language chosen stays on reload, and a link carries it.
        other = "cs" if LANGUAGE == "en" else "en"
        self.browser.get(f"{url}#5")
        self.browser.find_element(By.ID, "language").click()
        self.assertEqual(self.browser.execute_script("return document.documentElement.lang;"), other)
        self.assertEqual(self.browser.execute_script("return window.location.hash;"), f"#5&lang={other}")
        self.press("ArrowRight")  # the address keeps the language as the step changes
        self.wait_for_address(f"#6&lang={other}")
        self.assertEqual(self.browser.execute_script("return window.location.hash;"), f"#6&lang={other}")
        self.press("ArrowLeft")
        self.wait_for_address(f"#5&lang={other}")
        self.browser.refresh()
        self.assertEqual(self.browser.execute_script("return document.documentElement.lang;"), other)
        # Czech writes a decimal comma.
        half = self.browser.find_element(By.CSS_SELECTOR, "#speed option[value='2000']").text
        self.assertEqual(half, "0,5×" if other == "cs" else "0.5×")
        self.assertEqual(self.state()["caption"], trace["steps"][4][other])
        self.browser.execute_script("window.localStorage.clear();")
        self.browser.get(f"{url}?lang={other}#7")
        self.assertEqual(self.state()["caption"], trace["steps"][6][other])
        self.browser.get("about:blank")
        self.browser.get(f"{url}#8&lang={other}")
        self.assertEqual(self.state()["caption"], trace["steps"][7][other], "the language in the hash")
        self.browser.get(f"{url}?lang={LANGUAGE}#7")
        self.assertEqual(self.state()["caption"], trace["steps"][6][LANGUAGE])
        self.browser.execute_script("window.localStorage.clear();")

    def test_the_address_over_the_memory(self):
        """What the address names (the language, the size, the predict mode)
        is shown, whatever the browser remembers; what it leaves out, the
        remembered choice, else the browser's language and the defaults."""
        if CASE not in ("tree", "tree-czech", "list", "list-czech"):
            self.skipTest("the choices are the same on every page")
        url, trace = self.make_page()
        other = "cs" if LANGUAGE == "en" else "en"
        remembered = {"pages.language": other, "pages.size": "large", "pages.predict": "on"}
        kept = {"pages.language": LANGUAGE, "pages.size": "normal", "pages.predict": "off"}
        cases = [  # remembered, the address, and (language, large, predicting) shown
            ({}, "#3", (LANGUAGE, False, False)),
            (remembered, "#3", (other, True, True)),
            (remembered, f"#3&lang={LANGUAGE}&size=normal&predict=off", (LANGUAGE, False, False)),
            (remembered, f"#3&lang={LANGUAGE}", (LANGUAGE, True, True)),
            (remembered, "#3&predict=off", (other, True, False)),
            (remembered, f"?lang={LANGUAGE}#3", (LANGUAGE, True, True)),
            (kept, f"#3&lang={other}&size=large&predict=on", (other, True, True)),
        ]
        shown = """
const sizes = [...document.querySelectorAll(".source, .terminal")].map((e) => parseFloat(getComputedStyle(e).fontSize));
return [document.documentElement.lang, document.getElementById("caption").textContent,
        Math.min(...sizes) >= 20, document.getElementById("predict").getAttribute("aria-pressed") === "true"
        && document.body.classList.contains("predicting")];"""
        try:
            self.browser.get(f"{url}#1")
            for memory, address, (language, large, predicting) in cases:
                where = f"{memory} and {address}"
                self.browser.execute_script("window.localStorage.clear();"
                                            "for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);",
                                            memory)
                self.browser.get("about:blank")
                self.browser.get(url + address)
                self.wait_for_position(trace, 2)
                self.assertEqual(self.browser.execute_script(shown),
                                 [language, trace["steps"][2][language], large, predicting], where)
                # An address typed anew, over what the page shows.
                self.browser.execute_script(f"window.location.hash = '#4&lang={LANGUAGE}&predict=off';")
                self.wait_for_position(trace, 3)
                self.assertEqual(self.browser.execute_script(shown),
                                 [LANGUAGE, trace["steps"][3][LANGUAGE], large, False], f"{where}, then #4")
        finally:
            self.browser.execute_script("window.localStorage.clear();")
            self.browser.get("about:blank")

    def test_play_runs_and_stops_at_the_end(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        self.browser.get(f"{url}#1")
        self.assert_shows(trace, 0)
        self.browser.execute_script(TIMERS)
        self.body().send_keys(Keys.SPACE)
        self.assert_shows(trace, 2, "playing")
        self.body().send_keys(Keys.SPACE)
        stopped = self.state()["position"]
        self.assert_stopped(trace, int(stopped.split(" / ")[0]) - 1, "still playing after Space")

        # From three steps before the end at the fastest speed: it reaches the
        # last step and stays there, stopped.
        self.browser.get(f"{url}#{steps - 2}")
        self.assert_shows(trace, steps - 3)
        self.browser.execute_script(TIMERS)
        speed = self.browser.find_element(By.ID, "speed")
        speed.find_element(By.CSS_SELECTOR, "option[value='250']").click()
        self.browser.find_element(By.ID, "play").click()
        self.assert_shows(trace, steps - 1, "played to the end")
        # Play stops at the tick after the last step, within a few seconds.
        deadline = time.monotonic() + 5
        while self.browser.find_element(By.ID, "play").text != "▶" and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.browser.find_element(By.ID, "play").text, "▶", "play has not stopped")
        self.assert_stopped(trace, steps - 1, "stays at the end")

    def test_without_script_the_page_scrolls_to_its_last_step(self):
        if CASE not in ("tree", "list"):
            self.skipTest("a page whose listing without script is not checked")
        url, trace = self.make_page()
        browser = start_chromium(CHROMIUM, DRIVER, os.path.join(self.folder, "noscript"),
                                 window="1366,768", flags=["--blink-settings=scriptEnabled=false"])
        try:
            browser.get(url)

            def loaded():
                return browser.execute_cdp_cmd("Runtime.evaluate", {"expression": LOADED, "returnByValue": True})[
                    "result"]["value"]
            # The page laid out, with its fonts (within a bound that a busy
            # machine keeps).
            deadline = time.monotonic() + 60
            while not loaded() and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertTrue(loaded(), "the page and its fonts not loaded")

            def metrics():
                """The view's top and height, and the page's height."""
                m = browser.execute_cdp_cmd("Page.getLayoutMetrics", {})
                return m["cssVisualViewport"]["pageY"], m["cssVisualViewport"]["clientHeight"], \
                    m["cssContentSize"]["height"]
            # The wheel, as a reader scrolls, until the page's end: after each
            # turn, the view moved before the next.
            for _ in range(400):
                top, height, page_height = metrics()
                if top + height >= page_height - 1:
                    break
                browser.execute_cdp_cmd("Input.dispatchMouseEvent", {
                    "type": "mouseWheel", "x": 600, "y": 400, "deltaX": 0, "deltaY": 3000})
                deadline = time.monotonic() + 10
                while metrics()[0] == top and time.monotonic() < deadline:
                    time.sleep(0.02)
                self.assertNotEqual(metrics()[0], top, f"the wheel does not scroll the page at {top} px")
            document = browser.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
            last = browser.execute_cdp_cmd("DOM.querySelector", {
                "nodeId": document, "selector": "ol.all-steps > li:last-child"})["nodeId"]
            self.assertNotEqual(last, 0, "the listing of the steps")
            # The box read in a view that stands still (a scroll may still
            # glide) and the same in two reads running: the layout settled.
            box = None
            for _ in range(1000):
                before = metrics()
                read = browser.execute_cdp_cmd("DOM.getBoxModel", {"nodeId": last})["model"]["border"]
                if metrics() == before and read == box:
                    break
                box = read
                time.sleep(0.02)
            top, height, page_height = before
            self.assertGreaterEqual(top + height, page_height - 1, "the page's end not reached")
            self.assertGreaterEqual(box[5], 0, "the last step is above the view")
            self.assertLessEqual(box[1], height, "the last step is beyond reach")
            count = browser.execute_cdp_cmd("DOM.querySelectorAll", {
                "nodeId": document, "selector": "ol.all-steps > li"})["nodeIds"]
            self.assertEqual(len(count), len(trace["steps"]))
        finally:
            browser.quit()

    def test_no_serious_accessibility_violation(self):
        if not os.path.exists(AXE_CORE):
            self.skipTest(f"axe-core (npm) is not at {AXE_CORE}: set AXE_CORE")
        url, trace = self.make_page()
        with open(AXE_CORE, encoding="utf-8") as source:
            axe = source.read()
        steps = len(trace["steps"])
        self.browser.set_script_timeout(60)
        for step in sorted({1, steps // 2, steps}):
            self.browser.get("about:blank")
            self.browser.get(f"{url}#{step}")
            self.assert_shows(trace, step - 1)
            self.browser.execute_script(axe)
            found = self.browser.execute_async_script("""
                const done = arguments[arguments.length - 1];
                axe.run(document, {resultTypes: ["violations"]}).then((r) => done(
                    r.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
                        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`)));""")
            self.assertEqual(found, [], f"step {step}")

    def test_a_step_prints_on_one_landscape_page(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        for step in sorted({1, steps // 2, steps}):
            self.browser.get("about:blank")
            self.browser.get(f"{url}#{step}")
            self.assert_shows(trace, step - 1)
            pdf = base64.b64decode(self.browser.execute_cdp_cmd(
                "Page.printToPDF", {"preferCSSPageSize": True})["data"])
            self.assertEqual(re.findall(rb"/Count (\d+)", pdf), [b"1"], f"step {step}: one page")
            width, height = map(float, re.search(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf).groups())
            self.assertGreater(width, height, "landscape")
            self.assertAlmostEqual(width / 72 * 25.4, 297, delta=1, msg="A4")

    def test_the_phases_are_marked_and_reached_by_page_down(self):
        url, trace = self.make_page()
        steps = trace["steps"]
        if KIND == "tree":  # the start, each insertion, the listing, the walk, the release, the end
            starts = [0] + [i for i, s in enumerate(steps) if i > 0 and (
                (s["phase"] == "insert" and s["kind"] == "call")
                or (s["phase"] in ("recursive", "walk") and steps[i - 1]["phase"] != s["phase"])
                or (s["phase"] == "end" and s["kind"] in ("call", "end")))]
            self.assertEqual(len(starts), len(trace["keys"]) + 5, starts)
        else:  # the start, each insertion, the release and the end
            starts = [i for i, s in enumerate(steps) if i == 0 or s["segment"] != steps[i - 1]["segment"]]
        self.browser.get(f"{url}#1")
        self.assert_shows(trace, 0)
        ticks = self.browser.execute_script(
            "return [...document.querySelectorAll('#phase-marks option')].map((o) => Number(o.value));")
        self.assertEqual(ticks, starts, "the slider's marks")
        for start in starts[1:]:
            self.press("PageDown")
            self.assert_shows(trace, start, f"Page Down to step {start + 1}")
        self.press("PageDown")
        self.assert_shows(trace, len(steps) - 1, "Page Down at the last phase")
        self.press("PageUp")
        self.assert_shows(trace, starts[-1] if starts[-1] < len(steps) - 1 else starts[-2], "Page Up")
        choice = self.browser.find_element(By.ID, "phase")
        options = choice.find_elements(By.TAG_NAME, "option")
        self.assertEqual(len(options), len(starts) + 1)
        options[2].click()  # the second phase
        self.assert_shows(trace, starts[1], "chosen in the list")

    def test_the_statements_in_which_the_programs_differ_are_marked(self):
        """Each column's code marks the statements the other program does not
        have: in zarad_rek2 and zarad_rek their own calls and the new item's
        links, not the statements both have; in main, which both share,
        none."""
        if KIND != "list":
            self.skipTest("one program")
        url, trace = self.make_page()
        names = [f["name"] for f in trace["functions"]]
        marked = """
return Object.fromEntries([...document.querySelectorAll(".columns .panel")].map((panel) => [panel.dataset.program,
    [...panel.querySelectorAll(".source span[data-line].differs")].map((row) => row.textContent.slice(6).trim())]));"""
        both = next(i for i, s in enumerate(trace["steps"]) if names[s["chainplace"]["function"]] == "zarad_rek2"
                    and names[s["chainsplice"]["function"]] == "zarad_rek")
        self.browser.get(f"{url}#{both + 1}")
        self.assert_shows(trace, both)
        shown = self.browser.execute_script(marked)
        expected = {"chainplace": ["if (!create_item(&item, key, current))", "if (!create_item(&item, key, nullptr))",
                                   "return zarad_rek2(&current->link, key);", "if (current->key > key) {"],
                    "chainsplice": ["item->link = current;", "zarad_rek(&current->link, item);",
                                    "if (current->key > item->key) {"]}
        common = ["*position = item;", "list_item *current = *position;", "current->link = item;", "{", "}"]
        for program, statements in expected.items():
            for statement in statements:
                self.assertIn(statement, shown[program], f"{program}: marked")
            for statement in common:
                self.assertNotIn(statement, shown[program], f"{program}: both have it")
        self.browser.get("about:blank")
        self.browser.get(f"{url}#1")
        self.assert_shows(trace, 0)
        self.assertEqual(self.browser.execute_script(marked), {"chainplace": [], "chainsplice": []}, "main")
        legend = self.browser.find_element(By.CSS_SELECTOR, ".legend .differs")
        self.assertTrue(legend.is_displayed(), "the mark's legend")

    def test_play_at_the_end_starts_over(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        self.browser.get(f"{url}#{steps}")
        self.assert_shows(trace, steps - 1)
        self.body().send_keys(Keys.SPACE)
        self.assert_shows(trace, 0, "play at the last step")
        self.assert_shows(trace, 1, "and on from the first")
        self.body().send_keys(Keys.SPACE)

    def test_each_speed_is_its_interval(self):
        """Play steps at the speed chosen (0.5× a step each 2 s, 4× each
        250 ms), and a speed chosen while playing applies at once."""
        url, trace = self.make_page()
        self.browser.get(f"{url}#1")
        self.assert_shows(trace, 0)
        self.browser.execute_script("""
            window.intervals = [];
            const every = window.setInterval, clear = window.clearInterval;
            window.running = new Set();
            window.setInterval = (f, ms) => { const id = every(f, ms); window.intervals.push(ms);
                                              window.running.add(id); return id; };
            window.clearInterval = (id) => { window.running.delete(id); clear(id); };""")
        speed = self.browser.find_element(By.ID, "speed")
        play = self.browser.find_element(By.ID, "play")
        values = [o.get_attribute("value") for o in speed.find_elements(By.TAG_NAME, "option")]
        self.assertEqual(values, ["2000", "1000", "500", "250"])
        for value in values:
            speed.find_element(By.CSS_SELECTOR, f"option[value='{value}']").click()
            play.click()
            self.assertEqual(self.browser.execute_script("return window.intervals.at(-1);"), int(value))
            play.click()
            self.assertEqual(self.browser.execute_script("return window.running.size;"), 0, "paused")
        play.click()
        speed.find_element(By.CSS_SELECTOR, "option[value='500']").click()
        self.assertEqual(self.browser.execute_script("return [window.intervals.at(-1), window.running.size];"),
                         [500, 1], "the speed changed while playing")
        play.click()

    def test_an_address_past_either_end(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        for asked, shown in ((0, 0), (steps + 1, steps - 1), (10 ** 9, steps - 1)):
            self.browser.get("about:blank")
            self.browser.get(f"{url}#{asked}")
            self.assert_shows(trace, shown, f"#{asked}")
            self.assertEqual(self.browser.execute_script("return window.location.hash;"),
                             f"#{shown + 1}", "the address names the step shown")
        self.press("ArrowRight")
        self.assert_shows(trace, steps - 1, "a step past the last")


if __name__ == "__main__":
    main(page, PART, WEIGHTS, sys.argv[:1] + sys.argv[8:])  # further arguments: unittest's (-k name)
