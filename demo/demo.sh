#!/bin/sh
# demo.sh PROGRAM...
# Runs each program under a heading with its name, its output converted for
# the terminal. Exits with the first non-zero status of a program.
set -u
. "$(dirname "$0")/terminal.sh"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
how_to_read
status=0
for program; do
    heading "$(basename "$program")"
    "$program" >"$out" || { code=$?; [ "$status" -ne 0 ] || status=$code; }
    to_terminal <"$out"
done
exit "$status"
