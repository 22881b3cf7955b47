// A loop that never ends: going left, the link is not moved.
// The loop takes two lines, and the run is stopped in either.
// verdict: it was stopped after 2 seconds, at line
// verdict:  of tree_put_never_ends.cpp (tree_put): a loop or a recursion that does not end
// status: 3
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    tree_node **link = root;
    while (*link != nullptr)
        link = node->key < (*link)->key ? link : &(*link)->rchild;
    *link = node;
}
