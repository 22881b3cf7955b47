#!/bin/sh
# explain.sh TREEPRINT CHAINPLACE EXPLAIN_TREE TREE_PICTURE LIST_PICTURE DIR
#            [TREE_PAGE LIST_PAGE TREEPRINT_RECORDED CHAINPLACE_RECORDED CHAINSPLICE_RECORDED
#             [MODULE]]
# Explains the programs' runs: the keys treeprint drew and its iterative walk
# step by step, then the pictures of its tree and of the list after each
# insertion, written into DIR, with their paths; with the page tools and the
# recorded builds also the pages that step through the programs' own runs,
# recorded as they ran: treeprint's, treeprint's with its walk running out of
# memory, and chainplace's and chainsplice's side by side, with theirs, and
# DIR/index.html linking the pages and the pictures. With MODULE (the
# pages' module, page_module.pack.js; "none": not built) the pages also take
# keys typed into them.
set -eu
treeprint=$1
chainplace=$2
explain_tree=$3
tree_picture=$4
list_picture=$5
dir=$6
tree_page=${7:-}
list_page=${8:-}
treeprint_recorded=${9:-}
chainplace_recorded=${10:-}
chainsplice_recorded=${11:-}
module=${12:-none}

tree_out=$(mktemp)
list_out=$(mktemp)
recordings=$(mktemp -d)
trap 'rm -f "$tree_out" "$list_out"; rm -rf "$recordings"' EXIT
"$treeprint" >"$tree_out"
"$chainplace" >"$list_out"

echo
"$explain_tree" <"$tree_out"
mkdir -p "$dir"
"$tree_picture" <"$tree_out" >"$dir/tree.svg"
"$list_picture" <"$list_out" >"$dir/list.svg"
echo
echo "== pictures"
echo "$dir/tree.svg"
echo "$dir/list.svg"
if [ -n "$tree_page" ]; then
    RECORDING="$recordings/treeprint" "$treeprint_recorded" >/dev/null
    # A tree of eleven nodes takes ten pushes: the last one is refused.
    RECORDING="$recordings/failure" RECORDING_REFUSE=cell:10 "$treeprint_recorded" >/dev/null
    RECORDING="$recordings/chainplace" "$chainplace_recorded" >/dev/null
    RECORDING="$recordings/chainsplice" "$chainsplice_recorded" >/dev/null
    set --
    if [ "$module" != none ]; then
        set -- --module="$module"
    fi
    "$tree_page" "$@" --recording="$recordings/treeprint" >"$dir/tree.html"
    "$tree_page" "$@" --recording="$recordings/failure" >"$dir/tree-failure.html"
    "$list_page" "$@" --recording="$recordings/chainplace" \
        --recording="$recordings/chainsplice" >"$dir/list.html"
    cp "$(dirname "$0")/index.html" "$dir/index.html"
    echo
    echo "== pages (open them in a browser)"
    echo "$dir/index.html"
    echo "$dir/tree.html"
    echo "$dir/tree-failure.html"
    echo "$dir/list.html"
    if [ "$module" = none ]; then
        echo "(the pages take no typed keys: their module needs emscripten, a Debian package)"
    fi
fi
