"""Headless Chromium through WebDriver, as the browser tests start it."""
import os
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
