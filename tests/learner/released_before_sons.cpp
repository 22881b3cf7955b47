// A node released before its sons are read.
// verdict: it crashed (SIGSEGV) at line 12 of released_before_sons.cpp (tree_free): it read the node of 33 at offset 8 after its release at line 11 of released_before_sons.cpp (tree_free)
// status: 3
#include "tree/tree.h"
#include <cstdlib>

void tree_free(tree_node *root)
{
    if (root == nullptr)
        return;
    std::free(root);
    tree_free(root->lchild);
    tree_free(root->rchild);
}
