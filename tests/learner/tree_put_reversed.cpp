// The comparison turned round: smaller keys go to the right.
// keys: 33 27
// verdict: treeprint: on keys 33 27, your run differs: after 27 is inserted, your tree has 27 as the right son of 33; treeprint puts it to the left (27 < 33).
// status: 3
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    tree_node **link = root;
    while (*link != nullptr)
        link = node->key > (*link)->key ? &(*link)->lchild : &(*link)->rchild;
    *link = node;
}
