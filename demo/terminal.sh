# shellcheck shell=sh
# Sourced by the demo scripts. The programs write Kamenický (KEYBCS2) bytes;
# to_terminal passes them on as UTF-8 when recode is installed and the
# locale's character set is UTF-8 (glibc's iconv has no table for this code
# page), and unchanged otherwise. how_to_read prints one line on how to read
# the bytes when they stay as they are, and nothing when they are converted.

if command -v recode >/dev/null 2>&1 && [ "$(locale charmap 2>/dev/null)" = UTF-8 ]; then
    to_terminal() { recode KEYBCS2..UTF-8; }
    how_to_read() { :; }
else
    to_terminal() { cat; }
    how_to_read() {
        echo "The Czech text below is in the Kamenicky code page (KEYBCS2), unchanged; to read it, install recode and use a UTF-8 locale."
    }
fi

# heading TEXT: a blank line, then "== TEXT".
heading() {
    echo
    echo "== $1"
}
