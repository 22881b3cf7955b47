#!/usr/bin/python3
"""The pages in headless Chromium, driven through WebDriver: each page opens
from a file:// URL, and at every step, reached with the keys and again with
the buttons, it shows the trace's caption, lines, stack cells and
highlighted node; stepping back restores the step before; #N opens step N;
no console error; no resource is requested. Screenshots of a few steps go
into the folder given.

pages_test.py TREE_PAGE LIST_PAGE SCREENSHOT_DIR"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

NEEDS = "chromium, chromium-driver and python3-selenium (Debian packages)"
try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)

TREE_PAGE, LIST_PAGE, SCREENSHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
DRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print(f"skipped: the browser tests need {NEEDS}")
    sys.exit(77)

# The page's state as a learner sees it.
STATE = """
const text = (id) => document.getElementById(id).textContent;
const one = (selector) => {
    const found = document.querySelector(selector);
    return found ? Number(found.dataset.node) : -1;
};
return {
    caption: text("caption"),
    position: text("position"),
    terminal: text("terminal"),
    stack: [...document.querySelectorAll("#stack li")].map(
        (li) => [Number(li.dataset.offset), Number(li.dataset.node)]),
    frames: [...document.querySelectorAll("#frames li")].map((li) => Number(li.dataset.node)),
    current: one("#tree .node.current"),
    fresh: one("#tree .node.new"),
    shown: document.querySelectorAll("#tree .node:not(.hidden)").length,
    active: [...document.querySelectorAll("#source .active")].length,
};
"""


# The list page's state: each program's column.
LIST_STATE = """
const column = (program) => {
    const panel = document.querySelector(`[data-program="${program}"]`);
    const fresh = panel.querySelector(".fresh");
    const at = panel.querySelector(".position");
    return {
        items: [...panel.querySelectorAll(".item")].map((g) => Number(g.dataset.offset)),
        position: at ? Number(at.dataset.position) : -1,
        allocated: fresh.dataset.allocated === "1",
        linked: fresh.dataset.linked === "1",
        refused: fresh.dataset.refused === "1",
        terminal: panel.querySelector(".terminal").textContent,
    };
};
return {
    caption: document.getElementById("caption").textContent,
    position: document.getElementById("position").textContent,
    chainplace: column("chainplace"),
    chainsplice: column("chainsplice"),
};
"""


def bounded():
    """In the tool's process: no file beyond 16 MiB, so a run that does not end cannot fill a disk."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 20, 16 << 20))


def run(*args, tool=None):
    result = subprocess.run([tool or TREE_PAGE, *args], capture_output=True, timeout=30,
                            check=False, preexec_fn=bounded)
    return result.returncode, result.stdout, result.stderr.decode()


class page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--lang=en-US", "--window-size=1400,1000"]:
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium will not start as root without it
        cls.profile = tempfile.mkdtemp(prefix="pages_test.")
        options.add_argument(f"--user-data-dir={cls.profile}")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        cls.browser = webdriver.Chrome(service=Service(executable_path=DRIVER),
                                       options=options)
        cls.browser.set_page_load_timeout(20)
        os.makedirs(SCREENSHOTS, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def page_of(self, *args, tool=None):
        """Writes the page and its trace for args; returns (url, trace)."""
        status, html, err = run(*args, tool=tool)
        self.assertEqual(status, 0, err)
        status, trace, err = run(*args, "--json", tool=tool)
        self.assertEqual(status, 0, err)
        folder = tempfile.mkdtemp(prefix="pages_test.")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, os.path.basename(tool or TREE_PAGE) + ".html")
        with open(path, "wb") as out:
            out.write(html)
        return "file://" + path, json.loads(trace)

    def state(self):
        return self.browser.execute_script(STATE)

    def assert_shows(self, trace, index, message=None):
        """The page shows step index, once it has handled the last input."""
        expected = self.expected(trace, index)
        deadline = time.monotonic() + 5
        while self.state() != expected and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(self.state(), expected, message)

    def expected(self, trace, index):
        step = trace["steps"][index]
        insert = step["kind"] == "insert"
        recursive = step["kind"] == "recursive"
        written = trace["recursiveOutput" if recursive else "output"]
        return {
            "caption": step["en"],
            "position": f"{index + 1} / {len(trace['steps'])}",
            "terminal": "" if insert else "".join(
                line + "\n" for line in written[:step["lines"]]),
            "stack": [[cell["offset"], cell["node"]] for cell in step.get("stack", [])],
            "frames": step.get("frames", []),
            "current": -1 if insert else step["node"] if recursive else step["current"],
            "fresh": step["node"] if insert else -1,
            "shown": step["node"] + 1 if insert else len(trace["nodes"]),
            "active": len([line for line in step.get("source", []) if line >= 0]),
        }

    def check_every_step(self, url, trace, move, name):
        self.browser.get(url)
        steps = len(trace["steps"])
        for index in range(steps):
            if index > 0:
                move(index)
            self.assert_shows(trace, index, f"{name}: step {index + 1}")
        return steps

    def check_page(self, args, name, shots):
        url, trace = self.page_of(*args)
        body = lambda: self.browser.find_element(By.TAG_NAME, "body")
        steps = self.check_every_step(url, trace, lambda _: body().send_keys(Keys.ARROW_RIGHT),
                                      name + " by the keys")
        for back in range(steps - 2, max(-1, steps - 6), -1):
            body().send_keys(Keys.ARROW_LEFT)
            self.assert_shows(trace, back, f"{name}: back to {back + 1}")
        self.browser.back()
        self.assert_shows(trace, back + 1, f"{name}: browser back")
        body().send_keys(Keys.HOME)
        self.assert_shows(trace, 0)
        body().send_keys(Keys.END)
        self.assert_shows(trace, steps - 1)

        forward = lambda _: self.browser.find_element(By.ID, "forward").click()
        self.check_every_step(url, trace, forward, name + " by the buttons")
        self.browser.find_element(By.ID, "first").click()
        self.assert_shows(trace, 0)
        self.browser.find_element(By.ID, "last").click()
        self.assert_shows(trace, steps - 1)
        self.browser.find_element(By.ID, "back").click()
        self.assert_shows(trace, steps - 2)

        for shot in shots:
            shot = shot if shot > 0 else steps + 1 + shot  # -1: the last step
            self.browser.get(f"{url}#{shot}")
            self.assert_shows(trace, shot - 1, f"{name}: #{shot}")
            self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"{name}-{shot}.png"))

        self.assertEqual(self.browser.execute_script(
            "return performance.getEntriesByType('resource').map((e) => e.name);"), [])
        errors = [entry for entry in self.browser.get_log("browser")
                  if entry["level"] in ("SEVERE", "ERROR")]
        self.assertEqual(errors, [])
        return url, trace

    def check_list_page(self, args, name):
        url, trace = self.page_of(*args, tool=LIST_PAGE)
        self.browser.get(url)
        body = self.browser.find_element(By.TAG_NAME, "body")
        steps = trace["steps"]

        def expected(index):
            step = steps[index]
            return {
                "caption": step["en"],
                "position": f"{index + 1} / {len(steps)}",
                **{program: {
                    "items": [item["offset"] for item in step[program]["items"]],
                    "position": step[program]["position"],
                    "allocated": step[program]["fresh"]["allocated"] == 1,
                    "linked": step[program]["fresh"]["linked"] == 1,
                    "refused": step[program]["fresh"]["refused"] == 1,
                    "terminal": "".join(line + "\n" for line in
                                        trace["output"][program][:step[program]["lines"]]),
                } for program in ("chainplace", "chainsplice")},
            }

        def assert_shows(index):
            deadline = time.monotonic() + 5
            while self.browser.execute_script(LIST_STATE) != expected(index) and \
                    time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual(self.browser.execute_script(LIST_STATE), expected(index),
                             f"{name}: step {index + 1}")

        for index in range(len(steps)):
            if index > 0:
                body.send_keys(Keys.ARROW_RIGHT)
            assert_shows(index)
            if index in (15, len(steps) - 1):
                self.browser.save_screenshot(os.path.join(SCREENSHOTS, f"{name}-{index + 1}.png"))
        body.send_keys(Keys.ARROW_LEFT)
        assert_shows(len(steps) - 2)
        self.browser.find_element(By.ID, "first").click()
        assert_shows(0)
        for index in range(1, len(steps)):
            self.browser.find_element(By.ID, "forward").click()
            assert_shows(index)
        self.assertEqual(self.browser.execute_script(
            "return performance.getEntriesByType('resource').length;"), 0)
        return trace

    def test_the_list_programs_side_by_side(self):
        trace = self.check_list_page([], "list")
        steps = trace["steps"]
        # The one difference: when each allocates within an insertion, first
        # (chainsplice) or just before the store (chainplace).
        for insertion in range(len(trace["keys"])):
            own = [step for step in steps if step["insertion"] == insertion]
            first = {program: next(i for i, step in enumerate(own) if step[program]["fresh"]["allocated"])
                     for program in ("chainplace", "chainsplice")}
            self.assertEqual(first, {"chainsplice": 0, "chainplace": len(own) - 2}, insertion)
        self.assertEqual(trace["output"]["chainplace"], trace["output"]["chainsplice"])

    def test_the_list_programs_with_an_insertion_refused(self):
        trace = self.check_list_page(["--refuse-insertion=4"], "list-failure")
        last = [step for step in trace["steps"] if step["insertion"] == 3]
        # chainsplice is refused before it walks, chainplace at the place.
        self.assertEqual(last[0]["chainsplice"]["phase"], "refused")
        self.assertEqual([step["chainplace"]["phase"] for step in last], ["look", "refused"])
        self.assertEqual(len(trace["output"]["chainplace"]), 4)

    def test_the_programs_run(self):
        url, trace = self.check_page([], "tree", [4, 11, 16, 30, 45])
        recursive = [step for step in trace["steps"] if step["kind"] == "recursive"]
        self.assertEqual(len(recursive), len(trace["nodes"]))
        for step in recursive:
            line = trace["recursiveOutput"][step["lines"] - 1]
            indentation = len(line) - len(line.lstrip(" "))
            self.assertEqual(indentation, 2 * (len(step["frames"]) - 1), line)
        self.browser.get(url + "#20")
        self.browser.find_element(By.ID, "language").click()
        self.assertEqual(self.state()["caption"], trace["steps"][19]["cs"])

    def test_the_last_push_refused(self):
        _, trace = self.check_page(["--refuse-push=last"], "tree-failure", [-4, -1])
        kinds = [step["kind"] for step in trace["steps"]]
        self.assertEqual(kinds.count("refused"), 1)
        self.assertEqual(kinds.count("release"), 2)

    def test_keys_of_ones_own(self):
        url, trace = self.check_page(["1", "2", "3", "4", "5"], "tree-ascending", [12])
        # Space plays from the step shown, one step a second at 1x, and stops.
        self.browser.get(url + "#1")
        self.assert_shows(trace, 0)
        body = self.browser.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.SPACE)
        self.assert_shows(trace, 2, "playing")
        body.send_keys(Keys.SPACE)
        stopped = self.state()["position"]
        time.sleep(1.5)
        self.assertEqual(self.state()["position"], stopped, "still playing after Space")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
