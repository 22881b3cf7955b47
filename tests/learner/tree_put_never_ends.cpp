// A loop that never ends: going left, the link is not moved.
// The loop takes two lines, and the run is stopped in either: after 2 s of
// the processor, or on a machine too busy to give it that, of the clock.
// verdict: your run differs: it was stopped after
// verdict: of tree_put_never_ends.cpp (tree_put): a loop or a
// status: 3
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    tree_node **link = root;
    while (*link != nullptr)
        link = node->key < (*link)->key ? link : &(*link)->rchild;
    *link = node;
}
