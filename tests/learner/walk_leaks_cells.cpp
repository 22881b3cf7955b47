// The walk's pop takes the node but never releases its cell.
// verdict: the walk (print_tree) leaves 10 cells unreleased, the first of 16 bytes, allocated at the project's list_create_item (tree/stack.cpp:9)
// status: 3
#include "tree/stack.h"

int list_pop(stack_item **top, const tree_node **node)
{
    if (*top == nullptr) {
        *node = nullptr;
        return 0;
    }
    *node = (*top)->node;
    *top = (*top)->link;
    return 1;
}
