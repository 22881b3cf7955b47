// tree_put with another signature: it is told which, and that nothing is
// left to judge.
// verdict: your tree_put(tree_node*, tree_node*) is not the one tree/tree.h declares: tree_put(tree_node**, tree_node*)
// verdict: defines none of the functions
// status: 1
#include "tree/tree.h"

void tree_put(tree_node *root, tree_node *node)
{
    if (node->key < root->key)
        root->lchild = node;
    else
        root->rchild = node;
}
