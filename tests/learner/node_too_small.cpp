// The node allocated with the size of a pointer to it: its children lie past
// its end.
// verdict: it crashed (SIGSEGV) at line 14 of node_too_small.cpp (create_node): it used offset 8 of the node of 33, a block of 8 bytes: past its end
// status: 3
#include "tree/tree.h"
#include <cstdlib>

int create_node(tree_node **node, std::int32_t key, tree_node *lchild, tree_node *rchild)
{
    *node = static_cast<tree_node *>(std::malloc(sizeof *node));
    if (*node == nullptr)
        return 0;
    (*node)->key = key;
    (*node)->lchild = lchild;
    (*node)->rchild = rchild;
    return 1;
}
