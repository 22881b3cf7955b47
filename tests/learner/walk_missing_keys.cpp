// The walk missing keys: it stops once the stack is empty, before the
// right subtree of the root.
// verdict: in the walk (print_tree), line 21 of the output is "------------------------------------------------"; treeprint writes "    35"
// status: 3
#include "tree/stack.h"
#include <cstdio>

namespace {

int level_of(const tree_node *root, const tree_node *node)
{
    int level = 0;
    for (const tree_node *at = root; at != node; level++)
        at = node->key < at->key ? at->lchild : at->rchild;
    return level;
}

} // namespace

void print_tree(const tree_node *root)
{
    stack_item *top = nullptr;
    const tree_node *current = root;
    do {
        while (current != nullptr) {
            if (!list_push(&top, current)) {
                list_free(top);
                std::fputs("Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n", stdout);
                return;
            }
            current = current->lchild;
        }
        list_pop(&top, &current);
        print_node(current, level_of(root, current));
        current = current->rchild;
    } while (top != nullptr);
}
