// A correct walk of another kind: the classic in-order walk, which pushes
// every node on its way down (11 pushes where print_tree makes 10) and finds
// a node's depth from the root.
// verdict: your run does what treeprint does
// status: 0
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
    while (current != nullptr || top != nullptr) {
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
    }
}
