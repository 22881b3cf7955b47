"""What the browser tests share: headless Chromium through WebDriver, and the
page tools and recorded builds run with bounds."""
import os
import resource
import subprocess
import time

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


def settled(browser, script, *args):
    """What script (a function's body) returns with args, run in the page
    once it has settled (SETTLED): layout measured when it is done, not
    after a time."""
    return browser.execute_async_script(f"const measure = function () {{\n{script}\n}};\n{SETTLED}", *args)
