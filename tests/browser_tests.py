"""What the browser tests share: headless Chromium through WebDriver, and the
page tools and recorded builds run with bounds."""
import os
import resource
import subprocess
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from urllib3.exceptions import ProtocolError


def start_chromium(binary, driver, folder, locale="en-US", window="1400,1000", flags=()):
    """Chromium in the browser's locale with a profile in folder, its console
    kept. Started once more, twice at most, when its driver ends at its start:
    drivers started at the same moment can be handed the same free port."""
    options = webdriver.ChromeOptions()
    options.binary_location = binary
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--lang={locale}", f"--window-size={window}", *flags]:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"intl.accept_languages": locale})
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    options.add_argument(f"--user-data-dir={os.path.join(folder, 'profile')}")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    for attempt in range(3):
        try:
            browser = webdriver.Chrome(service=Service(executable_path=driver), options=options)
            break
        except (WebDriverException, ProtocolError, ConnectionError):
            if attempt == 2:
                raise
            time.sleep(1)
    browser.set_page_load_timeout(20)
    return browser


def bounded():
    """In a started program: no file beyond 16 MiB, so a run that does not end cannot fill a disk."""
    resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 20, 16 << 20))


def run(command, env=None):
    """A program's standard output; its exit status 0 or 1, within 30 s."""
    result = subprocess.run(command, capture_output=True, timeout=30, check=False,
                            preexec_fn=bounded, env={**os.environ, **(env or {})})
    if result.returncode not in (0, 1):
        raise AssertionError(f"{' '.join(command)}: {result.stderr.decode()}")
    return result.stdout


def source_rows(trace, function, lines):
    """The rows of a trace's function that the page highlights, numbered as shown."""
    source = trace["functions"][function]
    return [f"{str(source['first'] + at).rjust(4)}  {source['lines'][at]}" for at in sorted(lines)]


def source_title(trace, function, language):
    """The heading of a function's code in the page."""
    source = trace["functions"][function]
    return f"{source['name']} {'in' if language == 'en' else 'v'} {source['file']}"


def ended(trace_status, language):
    """What a page says at the end of a run."""
    return (f"The program has ended: exit status {trace_status}." if language == "en"
            else f"Program skončil: návratový kód {trace_status}.")


# An asynchronous script that runs measure (the function settled() makes of
# the script given) with the script's arguments once the page has settled:
# its fonts loaded, then its boxes and scroll positions the same across an
# animation frame (at most 120 frames: what moves still is then measured as
# it stands).
SETTLED = """
const given = [...arguments].slice(0, -1);
const done = arguments[arguments.length - 1];
const boxes = () => JSON.stringify([...document.querySelectorAll(
    ".panel, .drawing, svg, pre, #caption, #question, .controls, .columns")].map((e) => {
    const r = e.getBoundingClientRect();
    return [r.x, r.y, r.width, r.height, e.scrollTop, e.scrollLeft];
}).concat([document.documentElement.scrollHeight, document.documentElement.scrollWidth]));
document.fonts.ready.then(() => {
    let last = boxes(), frames = 0;
    const tick = () => {
        const now = boxes();
        if (now === last || ++frames > 120)
            done(measure.apply(null, given));
        else {
            last = now;
            requestAnimationFrame(tick);
        }
    };
    requestAnimationFrame(tick);
});
"""


# Counts the page's timeouts that have not yet run (window.pending), so that
# a test can wait for what the page does a moment later (its address, which
# follows a step after a pause) to be done: idle().
PENDING = """
window.pending = new Set();
const later = window.setTimeout, drop = window.clearTimeout;
window.setTimeout = (f, ms, ...rest) => {
    const id = later((...a) => { window.pending.delete(id); return typeof f === "function" ? f(...a) : undefined; }, ms, ...rest);
    window.pending.add(id);
    return id;
};
window.clearTimeout = (id) => { window.pending.delete(id); drop(id); };"""


def idle(browser, seconds=10):
    """Waits until no timeout of the page (counted since PENDING was run in
    it) is still to run: all it put off is done. False if that takes more
    than seconds."""
    deadline = time.monotonic() + seconds
    while browser.execute_script("return window.pending.size;") and time.monotonic() < deadline:
        time.sleep(0.02)
    return browser.execute_script("return window.pending.size;") == 0


def settled(browser, script, *args):
    """What script (a function's body) returns with args, run in the page
    once it has settled (SETTLED): layout measured when it is done, not
    after a time."""
    return browser.execute_async_script(f"const measure = function () {{\n{script}\n}};\n{SETTLED}", *args)


def take_part(argv):
    """The part of a script's tests that CTest asks for, --part=I/N (part I
    of N), taken out of argv; None for all of them. CTest runs a script's
    parts side by side, each with a browser of its own."""
    for argument in argv[1:]:
        if argument.startswith("--part="):
            argv.remove(argument)
            index, count = map(int, argument[len("--part="):].split("/"))
            if not 1 <= index <= count:
                raise SystemExit(f"{argument}: no such part")
            return index, count
    return None


def part_names(test_class, part, weights):
    """The names of test_class's tests in part (I, N): dealt out the
    heaviest first, each to the part with the fewest seconds dealt so far
    (the first of them on a tie), by weights (what each takes on a quiet
    machine, half a second where none is given), so that every test is in
    exactly one part however many parts there are."""
    index, count = part
    loads, dealt = [0.0] * count, [[] for _ in range(count)]
    names = unittest.defaultTestLoader.getTestCaseNames(test_class)
    for name in sorted(names, key=lambda n: (-weights.get(n, 0.5), n)):
        lightest = loads.index(min(loads))
        loads[lightest] += weights.get(name, 0.5)
        dealt[lightest].append(name)
    return dealt[index - 1]


def main(test_class, part, weights, argv):
    """unittest's main with argv (the program and unittest's own arguments):
    test_class's tests, or those of part (take_part) by weights."""
    if part is None:
        unittest.main(argv=argv)
    names = part_names(test_class, part, weights)
    if not names:
        raise SystemExit(f"part {part[0]} of {part[1]}: no tests in it (fewer parts, then)")
    unittest.main(argv=argv + [f"{test_class.__name__}.{name}" for name in names])
