// The empty tree dereferenced: the listing does not test for it.
// verdict: it crashed (SIGSEGV) at line 8 of empty_tree_listed.cpp (print_tree_rek0): it used a NULL pointer (address 0x8: a field at offset 8 of NULL)
// status: 3
#include "tree/tree.h"

void print_tree_rek0(const tree_node *node, int level)
{
    if (node->lchild != nullptr)
        print_tree_rek0(node->lchild, level + 1);
    print_node(node, level);
    if (node->rchild != nullptr)
        print_tree_rek0(node->rchild, level + 1);
}

void print_tree_rek(const tree_node *root)
{
    print_tree_rek0(root, 0);
}
