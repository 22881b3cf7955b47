#!/usr/bin/python3
"""One page as a room sees it: at every step, at a projector's 1024×768 and
1366×768, in the normal and the large size, with no question open and with
each question of the predict mode open (predict=hard asks every kind), the
boxes as drawn hold what the step is about (the tree of 40 keys, whose
questions are the others' many times over, without them). Each of these
falls short when it fails:

- every node or item of the structure stands whole in view, its labels at
  least the size's text (16 px, 20 px large; 12 px for the big structures,
  which stand whole, smaller), and every target of an open question;
- at least 7 lines of the running function (or all of it), the highlighted
  lines among them;
- at least 4 lines of the output (or all that is written), the newest;
- every cell of the stack and every call shown, the rest counted;
- no box that scrolls inside another that scrolls; the window does not
  scroll.

Whole in view: the element's box lies inside the window and inside every
ancestor whose overflow is not visible (1 px of tolerance), and
document.elementFromPoint at its centre and near its corners finds it (or
its child). One browser and one page load a case (and width, where one is
given), the size, the mode and the window changed by the page's own
controls; one script call a step steps by the page's keys, waits for the
fonts and for the layout to settle, and measures.

stage_test.py CASE SCREENSHOT_DIR TREE_PAGE LIST_PAGE TREEPRINT_RECORDED
              CHAINPLACE_RECORDED CHAINSPLICE_RECORDED [--width=W]

CASE is one of pages_test.py's pages; --width=W measures at that width
alone (CTest runs a page's widths side by side)."""
import collections
import os
import re
import shutil
import sys
import tempfile
import unittest

import pages_test  # the pages' cases, and how each page is made (exits 77 without a browser)
from browser_tests import start_chromium

CASE, SCREENSHOTS = sys.argv[1], sys.argv[2]
KIND, LANGUAGE = pages_test.KIND, pages_test.LANGUAGE
# The windows measured: both, or those of the widths given (--width=W).
PROJECTORS = [(1024, 768), (1366, 768)]
WIDTHS = [int(a[len("--width="):]) for a in sys.argv[8:] if a.startswith("--width=")]
if WIDTHS:
    if any(width not in dict(PROJECTORS) for width in WIDTHS):
        raise SystemExit(f"the widths measured are {', '.join(str(w) for w, _ in PROJECTORS)}")
    PROJECTORS = [(width, height) for width, height in PROJECTORS if width in WIDTHS]
# The structures too big to stand whole at the size's text: whole, smaller.
BIG = {"tree-40-keys", "list-20-keys"}
# The modes measured: the tree of 40 keys asks the questions of the others,
# many times over, and is measured without them.
MODES = ("off",) if CASE == "tree-40-keys" else ("off", "hard")

# The settings a case does not hold yet, as the test names a setting
# ("1024×768 large predict=hard"): their shortfalls are printed, and fail
# nothing; a setting listed here that holds fails, so that the list can only
# shrink as the layout is mended.
NOT_YET = {}

# Steps (action: "first", "next" or "" for none), waits until the fonts are
# in and the layout stays as it is for a frame, and returns the shortfalls
# of what is shown; with a question open, of the question and then, its
# answer asked for, of each next question and of the step.
STAGE = r"""
const [action, bigLabels] = arguments;
const done = arguments[arguments.length - 1];
// A frame and what follows it: every callback of the frame (the page's own
// redraws on a resize among them) has run.
const after = () => new Promise((resolve) => { const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(); channel.port2.postMessage(null); });
const frame = () => new Promise((resolve) => window.requestAnimationFrame(() => after().then(resolve)));
const boxOf = (e) => e.getBoundingClientRect();
// What the layout shows: the panels' boxes, the drawings' sizes, where the
// boxes scroll and how many items the lists hold.
const signature = () => [...document.querySelectorAll("main, .panel, svg, #question, .source, .terminal, .drawing, ol")]
    .map((e) => { const r = boxOf(e);
                  return [r.x, r.y, r.width, r.height, e.scrollTop, e.scrollLeft, e.childElementCount].join(","); })
    .join(";");
const settle = async () => {
    await document.fonts.ready;
    let before = null;
    for (let n = 0; n < 60; ++n) {
        await frame();
        const now = signature();
        if (now === before)
            return true;
        before = now;
    }
    return false;
};
const key = (name) => document.dispatchEvent(new KeyboardEvent("keydown", {key: name, bubbles: true}));

const measure = (where) => {
    const vw = window.innerWidth, vh = window.innerHeight;
    const out = [];
    const short = (what) => out.push(`${where}: ${what}`);
    const large = document.body.classList.contains("presentation");
    const least = bigLabels ? 12 : large ? 20 : 16;
    const styles = new Map();
    const style = (e) => { if (!styles.has(e)) styles.set(e, getComputedStyle(e)); return styles.get(e); };
    const shown = (e) => e.getClientRects().length > 0 && style(e).visibility !== "hidden";
    const name = (e) => !e ? "nothing" : e.id ? `#${e.id}` : e.tagName.toLowerCase() +
        (e.getAttribute("class") ? `.${e.getAttribute("class").trim().split(/\s+/).join(".")}` : "");
    // The ancestors that clip: overflow other than visible.
    const clips = (e) => {
        const found = [];
        for (let a = e.parentElement; a && a !== document.documentElement; a = a.parentElement) {
            const s = style(a);
            if (s.overflowX !== "visible" || s.overflowY !== "visible")
                found.push(a);
        }
        return found;
    };
    const inner = (a) => { const r = boxOf(a);
        return {left: r.left + a.clientLeft, top: r.top + a.clientTop,
                right: r.left + a.clientLeft + (a.clientWidth || r.width), bottom: r.top + a.clientTop + (a.clientHeight || r.height)}; };
    // Why box r (of element e, or a line of text in e) is not whole in view,
    // "" when it is: owner, or an element inside it, is found at its centre and
    // near its corners (a rounded shape's corners are outside it).
    const wholeBox = (r, e, owner, own) => {
        if (!(r.width > 0 && r.height > 0))
            return "not shown";
        if (r.left < -1 || r.top < -1 || r.right > vw + 1 || r.bottom > vh + 1)
            return "outside the window";
        for (const a of [...(own ? [e] : []), ...clips(e)]) {
            const b = inner(a);
            if (r.left < b.left - 1 || r.top < b.top - 1 || r.right > b.right + 1 || r.bottom > b.bottom + 1)
                return `cut by ${name(a)}`;
        }
        const dx = Math.max(1, Math.min(r.width / 2 - 0.5, 0.16 * Math.min(r.width, r.height)));
        const dy = Math.max(1, Math.min(r.height / 2 - 0.5, 0.16 * Math.min(r.width, r.height)));
        const points = [[(r.left + r.right) / 2, (r.top + r.bottom) / 2], [r.left + dx, r.top + dy],
                        [r.right - dx, r.top + dy], [r.left + dx, r.bottom - dy], [r.right - dx, r.bottom - dy]];
        for (const [x, y] of points) {
            const hit = document.elementFromPoint(x, y);
            if (!hit || !owner.contains(hit))
                return `under ${name(hit)}`;
        }
        return "";
    };
    const whole = (e, owner = e) => wholeBox(boxOf(e), e, owner, false);
    const check = (what, e, owner = e) => {
        const why = whole(e, owner);
        if (why)
            short(`${what} ${why}`);
        return !why;
    };
    const visible = (list) => [...list].filter(shown);

    // The window, and no box that scrolls inside another that scrolls.
    if (document.documentElement.scrollHeight > vh + 1 || document.documentElement.scrollWidth > vw + 1)
        short("the window scrolls");
    const scrolls = (e) => {
        const s = style(e);
        return (/auto|scroll/.test(s.overflowY) && e.scrollHeight > e.clientHeight + 1)
            || (/auto|scroll/.test(s.overflowX) && e.scrollWidth > e.clientWidth + 1);
    };
    const scrolling = new Set([...document.body.querySelectorAll("*")].filter((e) => {
        const s = style(e);
        return (s.overflowX !== "visible" || s.overflowY !== "visible") && shown(e) && scrolls(e);
    }));
    for (const e of scrolling)
        for (let a = e.parentElement; a; a = a.parentElement)
            if (scrolling.has(a))
                short(`${name(e)} scrolls inside ${name(a)}`);

    // The columns (the list page's programs) shown, else the page.
    const parts = document.getElementById("tree") ? [document]
        : visible(document.querySelectorAll(".columns .panel"));
    const tag = (part, what) => (part === document ? what : `${part.dataset.program}: ${what}`);

    // The captions, the notes and the variables.
    const caption = document.getElementById("caption");
    if (shown(caption) && boxOf(caption).width > 1)
        check("the caption", caption);
    for (const note of visible(document.querySelectorAll("#derived, .said, .columns .derived, .fresh, .status")))
        if (note.textContent.trim() !== "")
            check(`the note ${name(note)}`, note);
    for (const part of parts)
        visible(part.querySelectorAll(".variables li")).forEach((li) => check(tag(part, `variable ${li.textContent}`), li));

    // The structure: each node or item whole, each label large enough.
    for (const part of parts) {
        if (part === document)
            for (const node of document.querySelectorAll("#tree .node:not(.hidden)")) {
                check(`node ${node.querySelector("text").textContent}`, node.querySelector("rect"), node);
                // The mark over the node the step is about, whole: it takes
                // no pointer, so no point finds it, and only its box is
                // measured.
                const mark = node.querySelector(".marker");
                if (mark && shown(mark))
                    check(`the mark over node ${node.querySelector("text").textContent}`, mark, {contains: () => true});
            }
        else {
            // L's arrow starts inside it, as an item's starts inside its link;
            // a question's letter stands on it as on a link.
            const head = part.querySelector('svg.list > rect[data-position="0"]');
            if (head)
                check(tag(part, "L"), head, {contains: (hit) => hit === head || hit.matches("svg.list > .arrow")
                    || hit.closest('svg.list > .target[data-choice="0"]') !== null});
            for (const item of part.querySelectorAll("svg.list .item"))
                for (const box of item.querySelectorAll(":scope > rect"))
                    check(tag(part, `item ${item.querySelector(".key").textContent} (${box.getAttribute("class")})`), box, item);
        }
        for (const svg of visible(part.querySelectorAll("svg"))) {
            const scale = svg.getScreenCTM().a;
            const small = visible(svg.querySelectorAll("text")).map((t) => parseFloat(style(t).fontSize) * scale)
                .filter((size) => size < least - 0.01);
            if (small.length > 0)
                short(tag(part, `${small.length} labels at ${Math.min(...small).toFixed(1)} px, under ${least}`));
        }
    }

    // The running code: 7 lines whole at least, the highlighted ones among them.
    for (const part of parts) {
        for (const source of visible(part.querySelectorAll(".source"))) {
            const rows = [...source.querySelectorAll("span[data-line]")];
            const seen = rows.filter((row) => whole(row) === "").length;
            if (seen < Math.min(7, rows.length))
                short(tag(part, `${seen} of ${rows.length} code lines whole`));
            for (const row of source.querySelectorAll(".active"))
                check(tag(part, `highlighted line ${row.textContent.trim().split(/\s+/)[0]}`), row);
        }
        if (!visible(part.querySelectorAll(".source")).length)
            short(tag(part, "no code shown"));
    }

    // The output: 4 lines whole at least (or all written), the newest among them.
    for (const part of parts)
        for (const terminal of part.querySelectorAll(".terminal")) {
            if (terminal.textContent.trim() === "")
                continue;
            const range = document.createRange();
            range.selectNodeContents(terminal);
            const lines = new Map();
            for (const r of range.getClientRects())
                if (r.height > 0 && r.width > 0) {
                    const at = Math.round(r.top);
                    const line = lines.get(at);
                    lines.set(at, line ? {left: Math.min(line.left, r.left), right: Math.max(line.right, r.right),
                        top: r.top, bottom: Math.max(line.bottom, r.bottom), width: 1, height: 1} : r);
                }
            const tops = [...lines.keys()].sort((a, b) => a - b);
            const box = (at) => { const r = lines.get(at);
                return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.right - r.left, height: r.bottom - r.top}; };
            const seen = tops.filter((at) => wholeBox(box(at), terminal, terminal, true) === "").length;
            if (seen < Math.min(4, tops.length))
                short(tag(part, `${seen} of ${tops.length} output lines whole`));
            if (tops.length === 0 || !shown(terminal))
                short(tag(part, "the output not shown"));
            else {
                const why = wholeBox(box(tops[tops.length - 1]), terminal, terminal, true);
                if (why)
                    short(tag(part, `the newest output line ${why}`));
            }
        }

    // The calls and the stack: every item shown whole (those that are not
    // shown are counted in one).
    for (const part of parts)
        for (const list of part.querySelectorAll(".stack")) {
            const items = [...list.children];
            items.forEach((li, at) => check(tag(part, `${list.id || "calls"}[${at}] ${li.textContent.slice(0, 40)}`), li));
        }

    // The question open: its words, its choices, its targets in the drawing.
    const question = document.getElementById("question");
    if (!question.hidden && question.classList.contains("asking")) {
        check("the question", document.getElementById("question-text"));
        for (const button of document.querySelectorAll("#choices button"))
            check(`choice ${button.textContent.slice(0, 40)}`, button);
        check("the answer button", document.getElementById("reveal"));
        // The focus on a choice in view: a line of code offered too.
        const focused = document.activeElement;
        if (focused && focused.closest(".source"))
            check(`the focused line ${focused.textContent.trim().split(/\s+/)[0]}`, focused);
        for (const target of document.querySelectorAll("#tree .target, svg.list .target"))
            check(`target ${target.textContent}`, target.querySelector("circle"), target);
    }
    return out;
};

// The page draws a step at once, and again a frame later where its panels
// or the question (which may stand among them) changed size (a
// ResizeObserver): unless they kept their size, the layout is waited for.
const panelsBox = () => [document.querySelector(".panels, .columns"), document.getElementById("question")]
    .map((e) => { const r = boxOf(e); return [r.width, r.height].join(","); }).join(";");
(async () => {
    const out = [];
    const before = panelsBox();
    if (action === "first")
        key("Home");
    else if (action === "next")
        key("ArrowRight");
    if ((panelsBox() !== before || document.fonts.status !== "loaded" || action === "") && !await settle())
        out.push("the layout does not settle");
    const question = document.getElementById("question");
    const asking = () => !question.hidden && question.classList.contains("asking");
    for (let n = 0; asking() && n < 10; ++n) {
        out.push(...measure(`question ${question.dataset.kind}`));
        const asked = panelsBox();
        document.getElementById("reveal").click();
        if (panelsBox() !== asked)
            await settle();
    }
    out.push(...measure("step"));
    return {position: document.getElementById("position").textContent, shortfalls: out};
})().then(done, (error) => done({position: "", shortfalls: [`the measure failed: ${error}`]}));
"""


class stage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="stage_test.")
        cls.browser = start_chromium(pages_test.CHROMIUM, pages_test.DRIVER, cls.folder,
                                     "en-US" if LANGUAGE == "en" else "cs-CZ")
        cls.browser.set_script_timeout(60)
        os.makedirs(SCREENSHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    make_page = pages_test.page.make_page

    def resize(self, width, height):
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def set_up(self, large, predict):
        """The size and the predict mode, chosen with the page's buttons; no
        question answered yet."""
        self.browser.execute_script("""
            const [large, predict] = arguments;
            window.localStorage.clear();
            if (document.body.classList.contains("presentation") !== large)
                document.getElementById("size").click();
            const button = document.getElementById("predict");
            if (predict === "off" && button.getAttribute("aria-pressed") === "true")
                button.click();
            if (predict !== "off") {
                const level = document.getElementById("predict-level");
                level.value = predict;
                level.dispatchEvent(new Event("change"));
            }""", large, predict)

    def shortfalls(self, action):
        return self.browser.execute_async_script(STAGE, action, CASE in BIG)

    def test_every_step_on_a_stage(self):
        url, trace = self.make_page()
        steps = len(trace["steps"])
        self.browser.get("about:blank")  # a load of its own, not a step of the page open
        self.browser.get(f"{url}#1&lang={LANGUAGE}")
        found = []
        at_steps = collections.Counter()
        try:
            for width, height in PROJECTORS:
                self.resize(width, height)
                for large in (False, True):
                    for predict in MODES:
                        self.set_up(large, predict)
                        where = f"{width}×{height} {'large' if large else 'normal'} predict={predict}"
                        shot = False
                        for index in range(steps):
                            shown = self.shortfalls("first" if index == 0 else "next")
                            self.assertEqual(shown["position"], f"{index + 1} / {steps}", f"{where}: stepped")
                            failed = shown["shortfalls"]
                            if failed:
                                at_steps[where] += 1
                                found += [f"{where} step {index + 1}: {f}" for f in failed]
                                if not shot:
                                    shot = True
                                    self.browser.save_screenshot(os.path.join(SCREENSHOTS, "stage-{}-{}-{}-{}-{}.png".format(
                                        CASE, width, "large" if large else "normal", predict, index + 1)))
        finally:
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        # The shortfalls counted by what falls short (numbers left out), with
        # the first of each.
        kinds = collections.Counter()
        first = {}
        for f in found:
            kind = re.sub(r"\d+(\.\d+)?", "N", f.split(": ", 1)[1])
            kinds[kind] += 1
            first.setdefault(kind, f)
        summary = "\n".join(f"{count:6}  {first[kind]}" for kind, count in kinds.most_common(40))
        print(f"{CASE}: {len(found)} shortfalls at {sum(at_steps.values())} of "
              f"{2 * len(PROJECTORS) * len(MODES) * steps} steps "
              f"({', '.join(f'{w}: {n}' for w, n in at_steps.items())})")
        if found:
            print(f"by kind, the first of each:\n{summary}")
        pending = {where for where in NOT_YET.get(CASE, set())  # of the widths measured here
                   if any(where.startswith(f"{width}×{height} ") for width, height in PROJECTORS)}
        failed = [f for f in found if f.split(" step ", 1)[0] not in pending]
        self.assertEqual(failed, [], f"{len(failed)} shortfalls; by kind, the first of each:\n{summary}")
        self.assertEqual(sorted(pending - set(at_steps)), [], "these settings hold now: take them out of NOT_YET")

    def test_a_tree_panel_of_half_its_height_falls_short(self):
        """The measure sees a fault of the layout: the tree's panel given
        half its height cuts the tree of a step with every node linked."""
        if KIND != "tree":
            self.skipTest("a page without the tree's panel")
        if (1024, 768) not in PROJECTORS:
            self.skipTest("measured with the width 1024")
        url, trace = self.make_page()
        built = next(i for i, step in enumerate(trace["steps"]) if step["inserted"] == len(trace["keys"]))
        try:
            self.resize(1024, 768)
            self.browser.get("about:blank")
            self.browser.get(f"{url}#{built + 1}&lang={LANGUAGE}")
            self.browser.execute_script("""
                const panel = document.querySelector(".tree-panel");
                const half = panel.getBoundingClientRect().height / 2;
                const style = document.createElement("style");
                style.textContent = `.tree-panel { height: ${half}px !important; max-height: ${half}px !important;
                                                   flex: none !important; }`;
                document.head.append(style);""")
            failed = self.shortfalls("")["shortfalls"]
            self.assertTrue(any(re.match(r"step: (node|\d+ labels)", f) for f in failed), failed)
        finally:
            self.browser.get("about:blank")  # the page with its panel halved goes
            self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


if __name__ == "__main__":
    # further arguments: unittest's (-k name)
    unittest.main(argv=sys.argv[:1] + [a for a in sys.argv[8:] if not a.startswith("--width=")])
