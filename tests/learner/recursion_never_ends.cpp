// A recursion that does not end: tree_free goes down into the same node.
// verdict: it exhausted its stack at line 10 of recursion_never_ends.cpp (tree_free): a recursion that does not end
// status: 3
#include "tree/tree.h"
#include <cstdlib>

void tree_free(tree_node *root)
{
    if (root != nullptr) {
        tree_free(root);
        std::free(root);
    }
}
