#!/bin/sh
# explain.sh TREEPRINT CHAINPLACE EXPLAIN_TREE TREE_PICTURE LIST_PICTURE DIR [TREE_PAGE LIST_PAGE]
# Explains the programs' runs: the keys treeprint drew and its iterative walk
# step by step, then the pictures of its tree and of the list after each
# insertion, written into DIR, with their paths; with TREE_PAGE and
# LIST_PAGE also the pages that step through the tree's run, through its walk
# running out of memory and through the list programs' insertions, with theirs.
set -eu
treeprint=$1
chainplace=$2
explain_tree=$3
tree_picture=$4
list_picture=$5
dir=$6
tree_page=${7:-}
list_page=${8:-}

tree_out=$(mktemp)
list_out=$(mktemp)
trap 'rm -f "$tree_out" "$list_out"' EXIT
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
    "$tree_page" >"$dir/tree.html"
    "$tree_page" --refuse-push=last >"$dir/tree-failure.html"
    "$list_page" >"$dir/list.html"
    echo
    echo "== pages (open them in a browser)"
    echo "$dir/tree.html"
    echo "$dir/tree-failure.html"
    echo "$dir/list.html"
fi
