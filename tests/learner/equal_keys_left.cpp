// Equal keys put to the left: a later 36 lands under the first one's left.
// verdict: after 36 is inserted, your tree has the second 36 as the right son of 35, to the left of 36; treeprint puts it to the right of 36 (36 = 36
// status: 3
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    tree_node **link = root;
    while (*link != nullptr)
        link = node->key <= (*link)->key ? &(*link)->lchild : &(*link)->rchild;
    *link = node;
}
