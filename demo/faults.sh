#!/bin/sh
# faults.sh TREEPRINT_PROBE CHAINPLACE_PROBE
# Runs the programs' test builds with one allocation refused, each under a
# heading that says which, and shows what a user would see: standard output,
# standard error and the exit status, converted for the terminal.
set -u
. "$(dirname "$0")/terminal.sh"
treeprint=$1
chainplace=$2

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# refuse HEADING N PROGRAM: runs PROGRAM with its N-th allocation refused.
refuse() {
    heading "$1"
    status=0
    ALLOC_FAIL_AT=$2 "$3" >"$out" 2>"$err" || status=$?
    echo "[standard output]"
    to_terminal <"$out"
    echo "[standard error]"
    to_terminal <"$err"
    echo "[exit status $status]"
}

how_to_read
# treeprint allocates its eleven nodes first, then one cell per push: ten
# pushes, one per edge, so the 21st allocation is the walk's last push. The
# walk has written a line by then unless every node is a left child.
refuse "treeprint: its first node cannot be allocated" 1 "$treeprint"
refuse "treeprint: its iterative listing cannot make its last push" 21 "$treeprint"
refuse "chainplace: its fourth insertion is refused" 4 "$chainplace"
