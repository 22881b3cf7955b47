// The new node stored into a local copy of the root: the tree stays empty.
// verdict: after 33 is inserted, your tree is empty (the root is NULL); treeprint's holds 1 node
// status: 3
#include "tree/tree.h"

int zarad(tree_node **root, std::int32_t key)
{
    tree_node *node;
    if (!create_node(&node, key, nullptr, nullptr))
        return 0;
    tree_node *copy = *root;
    tree_put(&copy, node);
    return 1;
}
