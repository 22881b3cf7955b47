// A correct tree_put written recursively.
// verdict: your run does what treeprint does
// status: 0
#include "tree/tree.h"

void tree_put(tree_node **root, tree_node *node)
{
    if (*root == nullptr)
        *root = node;
    else if (node->key < (*root)->key)
        tree_put(&(*root)->lchild, node);
    else
        tree_put(&(*root)->rchild, node);
}
