/*
 * Builds, frees and lists an unbalanced search tree. An insertion allocates its node before it
 * looks for the place, so a failed allocation leaves the tree as it was. Listing recurses left,
 * node, right and writes each key through print_node.
 */
#include "tree/tree.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

int create_node(tree_node **node, std::int32_t key, tree_node *lchild, tree_node *rchild)
{
    *node = static_cast<tree_node *>(std::malloc(sizeof **node));
    if (*node == nullptr)
        return 0;
    (*node)->key = key;
    (*node)->lchild = lchild;
    (*node)->rchild = rchild;
    return 1;
}

void tree_put(tree_node **root, tree_node *node)
{
    // Points at the link to fill rather than at a node, so an empty tree needs no special case:
    // *root itself is set.
    tree_node **link = root;
    while (*link != nullptr)
        link = node->key < (*link)->key ? &(*link)->lchild : &(*link)->rchild;
    *link = node;
}

int zarad(tree_node **root, std::int32_t key)
{
    tree_node *node;
    if (!create_node(&node, key, nullptr, nullptr))
        return 0;
    tree_put(root, node);
    return 1;
}

void tree_free(tree_node *root)
{
    if (root == nullptr)
        return;
    // Both children go first, because their links cannot be read once the node is freed.
    tree_free(root->lchild);
    tree_free(root->rchild);
    std::free(root);
}

void print_node(const tree_node *node, int level)
{
    // Pads an empty string to the given width: level 3 gives six spaces. A negative width would
    // still pad, hence the zero.
    std::printf("%*s%" PRId32 "\n", level > 0 ? 2 * level : 0, "", node->key);
}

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
    if (root == nullptr)
        std::fputs("(pr\xA0zdn\x98 strom)\n", stdout);
    else
        print_tree_rek0(root, 0);
}
