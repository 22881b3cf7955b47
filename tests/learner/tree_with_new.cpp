// A correct tree module of one's own, with new and delete, the insertion a
// loop over the links.
// verdict: yours: create_node, tree_put, zarad, tree_free; the project's: print_node
// verdict: your run does what treeprint does
// status: 0
#include "tree/tree.h"

int create_node(tree_node **node, std::int32_t key, tree_node *lchild, tree_node *rchild)
{
    *node = new tree_node{key, lchild, rchild};
    return 1;
}

void tree_put(tree_node **root, tree_node *node)
{
    while (*root)
        root = node->key < (*root)->key ? &(*root)->lchild : &(*root)->rchild;
    *root = node;
}

int zarad(tree_node **root, std::int32_t key)
{
    tree_node *node;
    return create_node(&node, key, nullptr, nullptr) ? (tree_put(root, node), 1) : 0;
}

void tree_free(tree_node *root)
{
    if (root) {
        tree_free(root->lchild);
        tree_free(root->rchild);
        delete root;
    }
}
