#ifndef TREE_STACK_H
#define TREE_STACK_H

#include "tree/tree.h"

// One cell of a stack of borrowed tree nodes. A stack is a pointer to its top
// cell; null is the empty stack.
struct stack_item {
    const tree_node *node;
    stack_item *link;
};

// Allocates one cell into *item (null when the heap is exhausted); returns 1
// with node and link set, or 0 when the allocation failed.
int list_create_item(stack_item **item, const tree_node *node, stack_item *link);

// Pushes node onto the stack at *top; returns 1, or 0 with *top unchanged
// when the heap is exhausted.
int list_push(stack_item **top, const tree_node *node);

// Pops the top cell into *node and releases it; returns 1, or 0 with *node
// null when the stack is empty.
int list_pop(stack_item **top, const tree_node **node);

// Releases every cell of the stack at top (null is the empty stack); the tree
// nodes are not touched.
void list_free(stack_item *top);

// list_push that counts: returns 1 and raises *depth, or 0 with *depth as it
// was when the heap is exhausted.
int push_node(stack_item **top, const tree_node *node, int *depth);

// list_pop that counts: lowers *depth, the pop of an empty stack included.
void pop_node(stack_item **top, const tree_node **node, int *depth);

// Writes the same lines as print_tree_rek for a non-empty tree, and nothing
// for the empty one, without recursion. When the stack cannot grow, the lines
// written so far stay and "Nedostatek paměti pro vypsání stromu." follows.
void print_tree(const tree_node *root);

#endif
