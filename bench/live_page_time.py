#!/usr/bin/python3
"""live_page_time.py TREE_PAGE MODULE TREEPRINT_RECORDED

How fast a page runs keys typed into it, from one run of headless Chromium
over a page of treeprint's run with the pages' module (MODULE): the
module's start (decompressing, compiling and instantiating it), the time
from submitting 40 keys to their first step shown (the step's texts and
drawing written; the page then lays itself out once more to draw it, which
the line after it adds), and the browser build's tree_page making the
trace of those keys against the native tool's, each the median of 200 runs
(a page's timer is coarse). The native tool's time
is its process's less that of its --help, which starts the same process and
does nothing. Prints one table; exits 1 when a goal is missed: the first
step within 1.5 times the native tool's trace of the same keys, and the
browser's trace within 3 times it. Both goals are ratios of times taken in
one run, which hold from machine to machine as no absolute time does."""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 200
MOST_FIRST = 1.5
MOST_SLOWER = 3.0

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("skipped: the page's timings need chromium, chromium-driver and python3-selenium")
    sys.exit(0)

TIMINGS = """
const done = arguments[arguments.length - 1];
const keys = arguments[0];
const runs = arguments[1];
const median = (times) => times.sort((a, b) => a - b)[Math.floor(times.length / 2)];
(async () => {
    const start = [];
    for (let i = 0; i < runs; ++i) {
        compiledModule = null;
        const before = performance.now();
        await startPageModule();
        start.push(performance.now() - before);
    }
    const module = await startPageModule();
    const words = [...keys.map(String), "--json"];
    const trace = [];
    for (let i = 0; i < runs; ++i) {
        module.written.length = 0;
        const before = performance.now();
        module.ccall("run", "number", ["string", "string"], ["tree_page", words.join("\\n")]);
        trace.push(performance.now() - before);
    }
    document.getElementById("live").open = true;
    const field = document.getElementById("keys");
    const form = document.getElementById("live-form");
    const position = document.getElementById("position");
    // The times from submitting keys to their first step shown, or, laid
    // out, to the layout that the frame drawing it would make, made at once.
    const submitted = async (laidOut) => {
        const times = [];
        for (let i = 0; i < runs; ++i) {
            // Each run other keys, so that every submit shows a run anew.
            field.value = [...keys.slice(0, -1), i].join(" ");
            const before = performance.now();
            const shown = new Promise((resolve) => {
                const watch = new MutationObserver(() => {
                    watch.disconnect();
                    if (laidOut)
                        void document.body.offsetHeight;
                    resolve(performance.now());
                });
                watch.observe(position, {childList: true, characterData: true, subtree: true});
            });
            form.requestSubmit();
            times.push((await shown) - before);
            await new Promise((resolve) => requestAnimationFrame(() => resolve()));
        }
        return median(times);
    };
    const first = await submitted(false);
    const laidOut = await submitted(true);
    done({start: median(start), first, laidOut, trace: median(trace)});
})().catch((error) => done({error: String(error)}));
"""


def native_ms(command):
    times = []
    for _ in range(RUNS):
        before = time.perf_counter()
        subprocess.run(command, capture_output=True, check=True, timeout=60)
        times.append((time.perf_counter() - before) * 1000)
    return statistics.median(times)


def main(tree_page, module, treeprint_recorded):
    folder = tempfile.mkdtemp(prefix="live_page_time.")
    try:
        recording = os.path.join(folder, "treeprint.recording")
        subprocess.run([treeprint_recorded], env={**os.environ, "RECORDING": recording},
                       capture_output=True, check=True, timeout=60)
        page = os.path.join(folder, "tree.html")
        with open(page, "wb") as out:
            out.write(subprocess.run([tree_page, f"--recording={recording}", f"--module={module}"],
                                     capture_output=True, check=True, timeout=60).stdout)
        keys = random.Random(40).sample(range(1000), 40)
        options = webdriver.ChromeOptions()
        for flag in ["--headless", "--disable-gpu", "--no-first-run", "--window-size=1366,768",
                     f"--user-data-dir={os.path.join(folder, 'profile')}"]:
            options.add_argument(flag)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        browser = webdriver.Chrome(service=Service(executable_path=shutil.which("chromedriver")),
                                   options=options)
        try:
            browser.set_script_timeout(600)
            browser.get("file://" + page)
            browser.execute_async_script("startPageModule().then(() => arguments[0]());")
            measured = browser.execute_async_script(TIMINGS, keys, RUNS)
        finally:
            browser.quit()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if "error" in measured:
        raise SystemExit(f"live_page_time.py: {measured['error']}")
    native = native_ms([tree_page, "--json", *map(str, keys)])
    process = native_ms([tree_page, "--help"])
    net = max(native - process, 0.001)
    slower = measured["trace"] / net
    first = measured["first"] / net
    met = first <= MOST_FIRST and slower <= MOST_SLOWER
    print("## Keys typed into a page (headless Chromium, medians of 200 runs)\n")
    print("| measure | ms | goal |")
    print("|---|---|---|")
    print(f"| the module's start: decompressed, compiled, instantiated | {measured['start']:.2f} | |")
    print(f"| 40 keys submitted to their first step shown | {measured['first']:.2f} | |")
    print(f"| the same, laid out as the frame draws it | {measured['laidOut']:.2f} | |")
    print(f"| tree_page's trace of the 40 keys, in the browser | {measured['trace']:.2f} | |")
    print(f"| the same, native: the process {native:.2f} less its --help {process:.2f} | "
          f"{net:.2f} | |")
    print(f"| the first step against the native trace | {first:.2f}× | "
          f"at most {MOST_FIRST:.1f}× |")
    print(f"| the browser's trace against the native one | {slower:.2f}× | "
          f"at most {MOST_SLOWER:.0f}× |")
    print()
    if not met:
        print(f"goal missed: the first step within {MOST_FIRST:.1f}× the native trace, or the "
              f"browser's trace within {MOST_SLOWER:.0f}× it")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
