// The listing writes a node before its left subtree.
// verdict: in the listing, line 4 of the output is "33"; treeprint writes "      12"
// status: 3
#include "tree/tree.h"

void print_tree_rek0(const tree_node *node, int level)
{
    print_node(node, level);
    if (node->lchild != nullptr)
        print_tree_rek0(node->lchild, level + 1);
    if (node->rchild != nullptr)
        print_tree_rek0(node->rchild, level + 1);
}
