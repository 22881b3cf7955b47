// An assertion that fails at the second insertion: the abort is named by the
// line, with the message the assertion writes.
// verdict: it crashed (SIGABRT) at line 11 of assertion_fails.cpp (tree_put), after writing "treeprint:
// verdict: Assertion `*root == nullptr'
// status: 3
#include "tree/tree.h"
#include <cassert>

void tree_put(tree_node **root, tree_node *node)
{
    assert(*root == nullptr);
    *root = node;
}
