#ifndef TREE_TREE_H
#define TREE_TREE_H

#include <cstdint>

// One node of an unbalanced binary search tree. Keys smaller than key live
// under lchild, keys greater than or equal to it under rchild, so a key
// inserted after an equal one is listed after it.
struct tree_node {
    std::int32_t key;
    tree_node *lchild;
    tree_node *rchild;
};

// Allocates one node into *node (null when the heap is exhausted); returns 1
// with key and both children set, or 0 when the allocation failed.
int create_node(tree_node **node, std::int32_t key, tree_node *lchild, tree_node *rchild);

// Hangs the prepared node into the tree at *root as a new leaf, behind every
// equal key; never allocates and leaves the node's own children untouched.
void tree_put(tree_node **root, tree_node *node);

// Inserts key as a new leaf; returns 1, or 0 with the tree unchanged when the
// heap is exhausted.
int zarad(tree_node **root, std::int32_t key);

// Releases every node of the tree at root (null is the empty tree): the left
// subtree, the right subtree, then the node. The caller's pointer dangles.
// Recurses once per level, so a chain of nodes nests as deep as it is long.
void tree_free(tree_node *root);

// Writes one line: "  " level times (nothing for level <= 0), then the key.
void print_node(const tree_node *node, int level);

// Lists the subtree at node (never null) in order, node itself at level and
// each child one level deeper. Recurses once per level of the subtree.
void print_tree_rek0(const tree_node *node, int level);

// Lists the tree in ascending order, one key a line indented by its depth;
// the empty tree is the line "(prázdný strom)".
void print_tree_rek(const tree_node *root);

#endif
