#!/usr/bin/python3
"""A page with the pages' module in headless Chromium: keys typed into it run
the project's own C++ compiled to WebAssembly, and every step of such a run
shows what the native tool's --json makes of the same keys (the captions,
the source lines, the structure, the output, the exit status, the calls),
offsets left out, so that the two builds check each other across platforms.
A link with keys and a step opens that run at that step; bad input gets a
message in the page's language and leaves the run shown as it was; the
programs' own main runs in the browser and writes their bytes, their keys
from the browser build's rand; with WebAssembly off the recorded run still
steps and one line says why nothing can be typed. No resource is requested
and no console error is logged.

live_pages_test.py KIND SCREENSHOT_DIR PAGE_TOOL MODULE RECORDED...

KIND is tree (RECORDED: treeprint_recorded) or list (RECORDED:
chainplace_recorded chainsplice_recorded)."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

NEEDS = "chromium, chromium-driver and python3-selenium (Debian packages)"
try:
    from selenium.webdriver.common.by import By
    from browser_tests import PENDING, ended, idle, main, run, settled, source_rows, source_title, start_chromium, \
        take_part
except ImportError:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)

PART = take_part(sys.argv)  # CTest runs a page's tests in parts (WEIGHTS)
KIND, SCREENSHOTS, TOOL, MODULE = sys.argv[1:5]
RECORDED = sys.argv[5:]
CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)
# The seconds the tests take on a quiet machine (half a second where none
# is given), by which CTest's parts (--part=I/N) are dealt out.
WEIGHTS = {"test_every_step_of_typed_keys_is_the_native_tools": 14 if KIND == "tree" else 5,
           "test_without_webassembly_the_recorded_run_still_steps": 2.5,
           "test_bad_input_says_why_and_keeps_the_run": 2}
PROGRAMS = ["treeprint"] if KIND == "tree" else ["chainplace", "chainsplice"]
REFUSAL = "--refuse-push" if KIND == "tree" else "--refuse-insertion"
MOST = 40 if KIND == "tree" else 20

# Runs of several shapes: (keys, refusal).
RUNS = {
    "tree": [([33, 36, 27, 15, 43, 35, 36, 42, 49, 21, 12], ""), ([1, 2, 3, 4, 5, 6], ""),
             ([9, 8, 7, 6, 5], "last"), ([5, 5, 3, 5], "2"),
             ([20, 10, 30, 5, 15, 25, 35, 2, 7, 12, 17, 22, 27, 32, 37, 1, 3, 6, 8, 11, 13, 16, 18,
               21, 23, 26, 28, 31, 33, 36, 38, 4, 9, 14, 19, 24, 29, 34, 39, -2147483648], "")],
    "list": [([10, 20, 30, 5, 25], ""), (list(range(20, 0, -1)), ""), ([7, 7, 3, 7], "3"),
             ([2147483647, -2147483648, 0], "last")],
}[KIND]


def native_trace(keys, refusal):
    refuse = [f"{REFUSAL}={refusal}"] if refusal else []
    return json.loads(run([TOOL, *refuse, *map(str, keys), "--json"]))


def without_offsets(text):
    """A caption with its offsets left out. The list page names both programs
    at once where their steps read alike: alike but for offsets, once those
    are left out, they are named at once here too."""
    text = re.sub(r"\+0x[0-9a-f]+", "+0x…", text)
    apart = re.fullmatch(r"chainplace: (.*) chainsplice: (.*)", text)
    return f"chainplace and chainsplice: {apart[1]}" if apart and apart[1] == apart[2] else text


PREDICT_STATE = """
const panel = document.getElementById("question"), tally = document.getElementById("tally");
return {open: !panel.hidden && panel.classList.contains("asking"), kind: panel.dataset.kind || "",
        choices: [...document.querySelectorAll("#choices button")].map((b) => b.textContent.replace(/^[A-Z]+: /, "")),
        tally: tally.hidden ? null : [Number(tally.dataset.right), Number(tally.dataset.asked)]};
"""


def musl_rand_keys(count, modulo):
    """The keys the browser build's rand draws after srand(1): musl's generator, a
    64-bit linear congruence whose top 31 bits are the value."""
    seed, keys = 0, []
    for _ in range(count):
        seed = (6364136223846793005 * seed + 1) % (1 << 64)
        keys.append((seed >> 33) % modulo)
    return keys


STATE = """
const text = (node) => (node ? node.textContent : "");
const all = (selector) => [...document.querySelectorAll(selector)];
return {
    position: text(document.getElementById("position")),
    caption: text(document.getElementById("caption")),
    sources: all(".source").map((pre) => [...pre.querySelectorAll(".active")].map(text)),
    titles: all("#source-title, .source-title").map(text),
    terminals: all(".terminal").map(text),
    statuses: all(".status").map(text),
    frames: all(".frames").map((list) => [...list.children].flatMap(
        (li) => (li.dataset.frames ? JSON.parse(li.dataset.frames) : [text(li)]))),
    shown: all("#tree g.node:not(.hidden)").map((g) => Number(g.dataset.node)),
    current: all("#tree g.node.current").map((g) => Number(g.dataset.node)),
    lists: all(".drawing svg").map((svg) => svg.getAttribute("aria-label")),
    message: text(document.getElementById("live-message")),
    platform: text(document.getElementById("platform")) + " " + text(document.getElementById("platform-why")),
    hash: window.location.hash,
};
"""


# The parts of the page that lie outside the window, or past the page's end.
OUT_OF_VIEW = """
const inView = (e) => { const r = e.getBoundingClientRect();
    return r.top >= -1 && r.left >= -1 && r.bottom <= innerHeight + 1 && r.right <= innerWidth + 1; };
const parts = [...document.querySelectorAll("header, .controls, #caption, .panel, .source, .terminal")];
return parts.filter((e) => !inView(e)).map((e) => e.id || e.className)
    .concat(document.documentElement.scrollHeight > innerHeight + 1 ? ["the page scrolls"] : []);
"""


def list_keys(column):
    """The keys of a column's list as the page names them: "?" for the new
    item's key until it is stored."""
    fresh = column["fresh"]
    return ["?" if i["offset"] == fresh["offset"] and not fresh["keySet"] else str(i["key"])
            for i in column["items"]]


def offsets_in(text):
    return [int(offset, 16) for offset in re.findall(r"\+0x([0-9a-f]+)", text)]


def expected(trace, index, pointer=None):
    """What the page shows of step index of the native trace, offsets left out;
    with a pointer's size, the caption's offsets too, as they are in a heap
    laid out alike for pointers of that size: every block's chunk is four
    pointers' bytes (a node, a cell and an item are of two or three
    pointers' bytes), so the offsets scale with the pointer."""
    step = trace["steps"][index]
    shown = {"position": f"{index + 1} / {len(trace['steps'])}",
             "caption": without_offsets(step["en"])}
    if pointer is not None:
        shown["offsets"] = [offset * pointer // trace["pointer"] for offset in offsets_in(step["en"])]
    if KIND == "tree":
        nodes = len(trace["nodes"])
        shown.update({
            "sources": [source_rows(trace, step["function"], step["lines"])],
            "titles": [source_title(trace, step["function"], "en")],
            "terminals": [trace["output"][:step["written"]]],
            "statuses": [ended(trace["status"], "en") if step["kind"] == "end" else ""],
            "frames": [step["frames"]],
            "shown": [n for n in range(nodes) if (n < step["inserted"] or n == step["fresh"])
                      and n not in step["freed"]],
            "current": [step["current"]] if step["current"] >= 0 else [],
        })
    else:
        columns = [step[program] for program in PROGRAMS]
        shown.update({
            "sources": [source_rows(trace, c["function"], c["lines"]) for c in columns],
            "titles": [source_title(trace, c["function"], "en") for c in columns],
            "terminals": [trace["output"][p][:c["written"]] for p, c in zip(PROGRAMS, columns)],
            "frames": [c["frames"] for c in columns],
            "lists": [f"{p}'s list: {', '.join(list_keys(c)) or 'empty'}."
                      for p, c in zip(PROGRAMS, columns)],
        })
    return shown


def start_browser(folder):
    return start_chromium(CHROMIUM, DRIVER, folder, window="1366,768")


class live_page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="live_pages_test.")
        recordings = []
        for program, recorded in zip(PROGRAMS, RECORDED):
            path = os.path.join(cls.folder, program + ".recording")
            run([recorded], {"RECORDING": path})
            recordings.append(f"--recording={path}")
        cls.own = json.loads(run([TOOL, *recordings, "--json"]))
        cls.page = os.path.join(cls.folder, KIND + ".html")
        with open(cls.page, "wb") as out:
            out.write(run([TOOL, *recordings, f"--module={MODULE}"]))
        cls.url = "file://" + cls.page
        cls.browser = start_browser(cls.folder)
        os.makedirs(SCREENSHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def state(self):
        shown = self.browser.execute_script(STATE)
        shown["offsets"] = offsets_in(shown["caption"])
        shown["caption"] = without_offsets(shown["caption"])
        return shown

    def wait_for(self, want, message):
        """The page shows want (a subset of its state) within a few seconds."""
        deadline = time.monotonic() + 10
        shown = self.state()
        while any(shown.get(k) != v for k, v in want.items()) and time.monotonic() < deadline:
            time.sleep(0.02)
            shown = self.state()
        self.maxDiff = None
        self.assertEqual({k: shown.get(k) for k in want}, want, message)
        return shown

    def press(self, key, code):
        for kind in ("rawKeyDown", "keyUp"):
            self.browser.execute_cdp_cmd("Input.dispatchKeyEvent", {
                "type": kind, "key": key, "code": key, "windowsVirtualKeyCode": code})

    def assert_nothing_loaded_and_no_error(self):
        self.assertEqual(self.browser.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name);"), [])
        errors = [e for e in self.browser.get_log("browser") if e["level"] in ("SEVERE", "ERROR")]
        self.assertEqual(errors, [])

    def open_keys(self):
        """Opens the part of the header that takes keys."""
        if not self.browser.execute_script("return document.getElementById('live').open;"):
            self.browser.find_element(By.CSS_SELECTOR, "#live summary").click()

    def address(self, keys, refusal, step):
        refused = f"&refuse={refusal}" if refusal else ""
        return f"{self.url}#keys={','.join(map(str, keys))}{refused}&step={step}"

    def test_a_page_with_the_module_stays_small_and_fits_a_projector(self):
        self.assertLessEqual(os.path.getsize(self.page), 400 * 1024)
        # Its keys closed, the page fills a projector's window without scrolling it.
        for width, height in [(1366, 768), (1024, 768)]:
            with self.subTest(size=f"{width}x{height}"):
                self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
                try:
                    self.browser.get(self.url)
                    self.wait_for(expected(self.own, 0), "the page's own run")
                    self.assertEqual(settled(self.browser, OUT_OF_VIEW), [])
                finally:
                    self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_every_step_of_typed_keys_is_the_native_tools(self):
        """The offsets too, as the native tool's for 4-byte pointers: each run
        in a fresh heap, the first run's keys once more last, in the same
        instance of the module."""
        for keys, refusal in [*RUNS, RUNS[0]]:
            with self.subTest(keys=keys, refusal=refusal):
                trace = native_trace(keys, refusal)
                self.browser.get(self.address(keys, refusal, 1))
                self.wait_for(expected(trace, 0, 4), "the first step")
                for index in range(1, len(trace["steps"])):
                    self.press("ArrowRight", 39)
                    self.wait_for(expected(trace, index, 4), f"step {index + 1}")
                self.assertIn("32-bit WebAssembly", self.state()["platform"])
        self.assert_nothing_loaded_and_no_error()

    def test_predict_on_keys_typed(self):
        """The questions of a run made in the browser come from its steps:
        3, 1, 2 inserted, 1 goes left of 3 and 2 right of 1; the rest are
        shown, not answered; the tally counts the two right of all asked."""
        if KIND != "tree":
            self.skipTest("the tree's insertions are asked where the keys say")
        try:
            self.browser.get(self.address([3, 1, 2], "", 1) + "&predict=on")
            self.wait_for({"position": "1 / " + str(len(native_trace([3, 1, 2], "")["steps"]))}, "the run")
            places = ["left son of 3 (", "right son of 1 ("]  # of 1, then of 2
            asked = 0
            state = None
            for _ in range(400):
                state = self.browser.execute_script(PREDICT_STATE)
                if state["tally"] is not None:
                    break
                if not state["open"]:
                    self.press("ArrowRight", 39)
                    continue
                asked += 1
                if state["kind"] == "insert":
                    place = places.pop(0)
                    self.assertEqual(sum(c.startswith(place) for c in state["choices"]), 1, state["choices"])
                    self.browser.execute_script(
                        "[...document.querySelectorAll('#choices button')].find((b) => "
                        "b.textContent.replace(/^[A-Z]+: /, '').startsWith(arguments[0])).click();", place)
                else:
                    self.browser.find_element(By.ID, "reveal").click()
            self.assertEqual(places, [], "both insertions asked")
            self.assertEqual(state["tally"], [2, asked])
        finally:
            self.browser.execute_script("window.localStorage.clear();")

    def test_where_typed_keys_go_in_the_list(self):
        """Typed 7, 7, 3, 7: each program is asked where each item but the
        first (one choice) goes: the second 7 behind the first, an equal
        key going behind, 3 into L, the last 7 behind both, whose links are
        named by their offsets, the keys repeating."""
        if KIND != "list":
            self.skipTest("the list's insertions")
        keys = [7, 7, 3, 7]
        try:
            self.browser.get(self.address(keys, "", 1) + "&predict=on")
            self.wait_for({"position": "1 / " + str(len(native_trace(keys, "")["steps"]))}, "the run")
            # For each insertion asked: the position picked, the choices' words and the reason's.
            places = [(1, ["L", "the link of 7"],
                       "7 ≤ 7 and 7 is the last item, so 7 goes behind it: into the link of 7."),
                      (0, ["L", "the link of 7 (+0x", "the link of 7 (+0x"], "7 > 3, so 3 goes in front of 7: into L."),
                      (3, ["L", "the link of 3", "the link of 7 (+0x", "the link of 7 (+0x"],
                       "7 ≤ 7 and 7 is the last item, so 7 goes behind it: into the link of 7 (+0x")]
            asked, pending = {"chainplace": [], "chainsplice": []}, []
            for _ in range(400):
                state = self.browser.execute_script(PREDICT_STATE)
                if state["tally"] is not None:
                    break
                if not state["open"]:
                    self.press("ArrowRight", 39)
                    continue
                if state["kind"] != "place":
                    self.browser.find_element(By.ID, "reveal").click()
                    # The reasons of where, once the step's questions are answered.
                    if pending and not self.browser.execute_script(PREDICT_STATE)["open"]:
                        said = self.browser.execute_script(
                            "return document.getElementById('verdict-before').textContent;")
                        for program, reason in pending:
                            self.assertIn(f"Right: {reason}", said, program)
                        pending = []
                    continue
                program = self.browser.execute_script(
                    "return document.getElementById('question-text').textContent.split(':')[0];")
                position, words, reason = places[len(asked[program])]
                self.assertEqual([c[:len(w)] for c, w in zip(state["choices"], words)], words, program)
                self.assertEqual(len(state["choices"]), len(words), program)
                self.browser.execute_script("document.querySelectorAll('#choices button')[arguments[0]].click();",
                                            position)
                # Which statement links it is asked next: of where, meanwhile,
                # only that it was right; its reason once the step's last
                # question is answered.
                before = self.browser.execute_script("return document.getElementById('verdict-before').textContent;")
                self.assertEqual(before, "The question before: right.", program)
                pending.append((program, reason))
                asked[program].append(position)
            self.assertEqual(asked, {"chainplace": [1, 0, 3], "chainsplice": [1, 0, 3]})
        finally:
            self.browser.execute_script("window.localStorage.clear();")

    def test_keys_typed_and_a_link_to_a_step(self):
        keys, refusal = RUNS[1]
        trace = native_trace(keys, refusal)
        self.browser.get(self.url)
        self.wait_for(expected(self.own, 0), "the page's own run")
        self.assertIn("recorded where this page was made", self.state()["platform"])
        self.open_keys()
        field = self.browser.find_element(By.ID, "keys")
        field.clear()
        field.send_keys(", ".join(map(str, keys)))
        field.send_keys("\ue007")  # Enter
        # The address follows the step shown.
        self.wait_for({**expected(trace, 0), "hash": f"#keys={','.join(map(str, keys))}&step=1"},
                      "the typed keys' first step")
        self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"live-{KIND}-typed.png"))
        self.browser.back()
        self.wait_for(expected(self.own, 0), "back to the page's own run")

        middle = min(len(trace["steps"]), len(self.own["steps"])) // 2
        self.browser.get(self.address(keys, refusal, middle + 1))
        self.wait_for(expected(trace, middle), "the step the link names")
        self.browser.get(f"{self.url}#{middle + 1}")
        self.wait_for(expected(self.own, middle), "#N: the page's own run")
        self.assert_nothing_loaded_and_no_error()

    def test_after_enter_the_arrows_step_and_the_same_keys_add_no_entry(self):
        keys, refusal = RUNS[1]
        trace = native_trace(keys, refusal)
        self.browser.get(self.url)
        self.wait_for(expected(self.own, 0), "the page's own run")
        self.browser.execute_script(PENDING)
        self.open_keys()
        field = self.browser.find_element(By.ID, "keys")
        field.clear()
        field.send_keys(" ".join(map(str, keys)) + "\ue007")  # Enter
        self.wait_for(expected(trace, 0), "the typed keys' first step")
        # The arrow keys step the run at once: the field has let go.
        self.press("ArrowRight", 39)
        self.wait_for(expected(trace, 1), "ArrowRight after Enter")
        self.press("ArrowLeft", 37)
        self.wait_for(expected(trace, 0), "ArrowLeft")
        # The same keys again: the run shown, and no new entry of the history.
        self.assertTrue(idle(self.browser), "the address still to follow the last step")
        entries = self.browser.execute_script("return window.history.length;")
        self.browser.find_element(By.CSS_SELECTOR, "#live-form button[type=submit]").click()
        self.wait_for(expected(trace, 0), "the same keys again")
        self.assertTrue(idle(self.browser), "the address still to follow the run")
        self.assertEqual(self.browser.execute_script("return window.history.length;"), entries)

    def test_refusals_typed_last_and_by_number(self):
        """A refusal typed into the form, last or a number, is the native
        tool's refusal of the same keys, and the address carries it."""
        self.browser.get(self.url)
        self.wait_for(expected(self.own, 0), "the page's own run")
        self.open_keys()
        for keys, refusal in [run for run in RUNS if run[1]]:
            with self.subTest(keys=keys, refusal=refusal):
                trace = native_trace(keys, refusal)
                field = self.browser.find_element(By.ID, "keys")
                field.clear()
                field.send_keys(" ".join(map(str, keys)))
                refuse = self.browser.find_element(By.ID, "refuse")
                refuse.clear()
                refuse.send_keys(refusal)
                self.browser.find_element(By.CSS_SELECTOR, "#live-form button[type=submit]").click()
                self.wait_for({**expected(trace, 0),
                               "hash": f"#keys={','.join(map(str, keys))}&refuse={refusal}&step=1"},
                              "the first step")
                self.press("End", 35)
                self.wait_for(expected(trace, len(trace["steps"]) - 1), "the last step")
        self.assert_nothing_loaded_and_no_error()

    def test_a_refused_run_says_so_and_its_form_keeps_the_refusal(self):
        """A recording that refused an allocation on purpose: the page names
        the refusal and how it was made, and its form starts with it, so
        that running its keys again makes the same run."""
        refuse = {"tree": "cell:10", "list": "item:3"}[KIND]
        recordings = []
        for program, recorded in zip(PROGRAMS, RECORDED):
            path = os.path.join(self.folder, program + ".refused.recording")
            run([recorded], {"RECORDING": path, "RECORDING_REFUSE": refuse})
            recordings.append(f"--recording={path}")
        page = os.path.join(self.folder, KIND + "-refused.html")
        with open(page, "wb") as out:
            out.write(run([TOOL, *recordings, f"--module={MODULE}"]))
        self.browser.get("file://" + page)
        self.open_keys()
        self.assertEqual(self.browser.find_element(By.ID, "refuse").get_attribute("value"),
                         refuse.split(":")[1])
        if KIND == "tree":
            self.assertIn("push 10 refused", self.browser.find_element(By.ID, "title").text)
            origin = self.browser.execute_script("return document.getElementById('origin').dataset.en;")
            self.assertIn("refused on purpose: the recording asked for it (RECORDING_REFUSE=cell:10)",
                          origin)
        self.assert_nothing_loaded_and_no_error()

    def test_bad_input_says_why_and_keeps_the_run(self):
        pushes = "The walk of these keys makes 2 pushes: refuse one of 1 to 2, or none."
        insertions = "These keys make 3 insertions: refuse one of 1 to 3, or none."
        bad = [
            ("5 x 7", "", "“x” is not a key: a key is a whole number from -2147483648 to 2147483647."),
            ("2147483648", "", "“2147483648” is not a key: a key is a whole number from -2147483648 to 2147483647."),
            ("5 --3", "", "“--3” is not a key: a key is a whole number from -2147483648 to 2147483647."),
            ("5;3", "", "“5;3” is not a key: a key is a whole number from -2147483648 to 2147483647."),
            ("00000000001", "", "“00000000001” is not a key: a key has at most 10 digits."),
            ("3,,4", "", "An empty entry: a comma stands between two keys."),
            ("5,", "", "An empty entry: a comma stands between two keys."),
            (", 5", "", "An empty entry: a comma stands between two keys."),
            ("  ", "", "Type at least one key."),
            (" ".join(["1"] * (MOST + 1)), "", f"At most {MOST} keys: the page draws no more legibly."),
            ("1 2 3", "0", "“0”: the allocation to refuse is a number from 1, or last."),
            ("1 2 3", "first", "“first”: the allocation to refuse is a number from 1, or last."),
            ("1 2 3", "9", pushes if KIND == "tree" else insertions),
            ("7", "2", "The walk of these keys makes no push: there is none to refuse."
             if KIND == "tree" else "These keys make 1 insertion: refuse 1, or none."),
        ]
        self.browser.get(self.url)
        before = self.wait_for(expected(self.own, 0), "the page's own run")
        self.open_keys()
        for text, refusal, message in bad:
            with self.subTest(keys=text, refusal=refusal):
                field = self.browser.find_element(By.ID, "keys")
                field.clear()
                field.send_keys(text)
                refuse = self.browser.find_element(By.ID, "refuse")
                refuse.clear()
                refuse.send_keys(refusal)
                self.browser.find_element(By.CSS_SELECTOR, "#live-form button[type=submit]").click()
                shown = self.wait_for({"message": message}, "the message")
                self.assertEqual({k: shown[k] for k in expected(self.own, 0)},
                                 {k: before[k] for k in expected(self.own, 0)}, "the run shown changed")
                self.assertEqual(shown["hash"], before["hash"])
        self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"live-{KIND}-bad-input.png"))
        self.browser.find_element(By.ID, "language").click()
        self.wait_for({"message": "S těmito klíči průchod nic na zásobník neuloží: není co odmítnout."
                       if KIND == "tree" else "S těmito klíči proběhne 1 vložení: odmítnout lze 1 nebo nic."},
                      "the message in Czech")
        self.browser.find_element(By.ID, "language").click()
        self.assert_nothing_loaded_and_no_error()

    def test_input_in_an_address_is_quoted_short_and_visible(self):
        """What a message quotes of an address shows every character, an
        invisible one as an escape, and at most 60 of them, quoted as the
        native tool quotes the same word (the one style of every message);
        a key of NUL, which no argument can hold, as \\x00."""
        def tool_quotes(word):
            refused = subprocess.run([TOOL, word], capture_output=True, timeout=30)
            said = refused.stderr.decode()
            self.assertEqual(refused.returncode, 2, said)
            quote = re.search(r'"(?:[^"\\]|\\.)*"(?:\.\.\."(?:[^"\\]|\\.)*")?', said)[0]
            return quote.replace('"..."', "”…“").replace('"', "“", 1)[:-1] + "”"
        digits = "7" * 100_000
        not_a_key = " is not a key: a key is a whole number from -2147483648 to 2147483647."
        cases = [  # (the address's run, the message)
            ("keys=1%002", "“1\\x002”" + not_a_key),
            *((f"keys={quote_of}", tool_quotes(word) + not_a_key) for word, quote_of in (
                ("5\x013", "5%013"), ("1\u200b2", "1%E2%80%8B2"), ("4\u202e1", "4%E2%80%AE1"),
                ("x\\y", "x%5Cy"), ("\x1b[31m9", "%1B%5B31m9"))),
            (f"keys={digits}", tool_quotes(digits) + " is not a key: a key has at most 10 digits."),
            ("x" * 1_000_000, "The address names no run this page can make: " + tool_quotes("x" * 100_000) + "."),
        ]
        self.browser.get(self.url)
        self.wait_for(expected(self.own, 0), "the page's own run")
        for run_part, message in cases:
            with self.subTest(address=run_part[:40]):
                self.browser.get(f"{self.url}#{run_part}&step=1")
                shown = self.wait_for({"message": message}, "the message")
                self.assertLessEqual(len(shown["message"]), 200)
        self.assert_nothing_loaded_and_no_error()

    def test_the_programs_own_main_in_the_browser(self):
        self.browser.get(self.url)
        self.wait_for(expected(self.own, 0), "the page's own run")
        self.open_keys()
        self.browser.find_element(By.ID, "run-programs").click()
        self.wait_for({"hash": "#browser&step=1"}, "the programs' run")
        # treeprint draws eleven keys modulo 50 with the browser build's rand;
        # the list programs insert their fixed keys.
        keys = musl_rand_keys(11, 50) if KIND == "tree" else [10, 20, 30, 5, 25]
        self.assertEqual(self.browser.find_element(By.ID, "keys").get_attribute("value"),
                         " ".join(map(str, keys)))
        # The same keys through the native tool make the same steps and bytes.
        trace = native_trace(keys, "")
        last = len(trace["steps"]) - 1
        self.wait_for(expected(trace, 0), "the first step")
        self.press("End", 35)
        shown = self.wait_for(expected(trace, last), "the last step")
        self.assertIn("rand draws other keys" if KIND == "tree" else "32-bit WebAssembly",
                      shown["platform"])
        self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"live-{KIND}-programs.png"))
        # A second run is a fresh process: the same keys again.
        self.browser.get(self.url + "#browser&step=2")
        self.wait_for(expected(trace, 1), "the programs' run from a link")
        self.assert_nothing_loaded_and_no_error()

    def test_without_webassembly_the_recorded_run_still_steps(self):
        # WebAssembly turned off, and a WebAssembly that fails to start.
        cases = {"off": "delete globalThis.WebAssembly;",
                 "failing": "WebAssembly.compile = () => Promise.reject(new Error('refused'));"}
        for case, script in cases.items():
            with self.subTest(case=case):
                browser = start_browser(os.path.join(self.folder, case))
                try:
                    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": script})
                    browser.get(self.url)
                    deadline = time.monotonic() + 10
                    line = ""
                    while "needs WebAssembly" not in line and time.monotonic() < deadline:
                        time.sleep(0.05)
                        line = browser.find_element(By.ID, "live-off").text
                    self.assertIn("Typing keys needs WebAssembly", line)
                    self.assertNotIn("could not be made", line)
                    self.assertFalse(browser.find_element(By.ID, "live").is_displayed())
                    browser.find_element(By.ID, "forward").click()
                    self.assertEqual(browser.find_element(By.ID, "position").text,
                                     f"2 / {len(self.own['steps'])}")
                    self.assertEqual(browser.find_element(By.ID, "caption").text,
                                     self.own["steps"][1]["en"])
                    browser.save_screenshot(
                        os.path.join(SCREENSHOTS, f"live-{KIND}-webassembly-{case}.png"))
                    # A link to typed keys says they could not be run.
                    browser.get("about:blank")
                    browser.get(self.url + "#keys=5,3&step=2")
                    deadline = time.monotonic() + 10
                    line = ""
                    while "could not be made" not in line and time.monotonic() < deadline:
                        time.sleep(0.05)
                        line = browser.find_element(By.ID, "live-off").text
                    self.assertIn("The address names a run this page makes in the browser, which "
                                  "could not be made.", line)
                    errors = [e for e in browser.get_log("browser")
                              if e["level"] in ("SEVERE", "ERROR")]
                    self.assertEqual(errors, [])
                finally:
                    browser.quit()

if __name__ == "__main__":
    main(live_page, PART, WEIGHTS, sys.argv[:1])
