// One function of another signature beside one as declared: the project's
// stands in for the first, and the verdict says the file differs.
// verdict: your print_node(tree_node*, int) is not the one tree/tree.h declares: print_node(tree_node const*, int); the project's print_node runs in its place
// verdict: yours: tree_put; the project's: create_node
// verdict: your run does what treeprint does.
// verdict: another_signature_beside.cpp: not judged, for another signature: print_node
// status: 3
#include "tree/tree.h"
#include <cstdio>

void print_node(tree_node *node, int level)
{
    std::printf("%d %d\n", level, node->key);
}

void tree_put(tree_node **root, tree_node *node)
{
    while (*root != nullptr)
        root = node->key < (*root)->key ? &(*root)->lchild : &(*root)->rchild;
    *root = node;
}
