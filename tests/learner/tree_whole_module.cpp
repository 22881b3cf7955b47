// The whole tree module of one's own, as a learner writes it: the insertion
// with a parent pointer, the listing and the release recursive, the walk the
// classic in-order one, each node's depth found from the root.
// verdict: yours: create_node, tree_put, zarad, tree_free, print_node, print_tree_rek0, print_tree_rek, list_create_item, list_push, list_pop, list_free, push_node, pop_node, print_tree; the project's: none
// verdict: your run does what treeprint does
// status: 0
#include "tree/stack.h"
#include "tree/tree.h"
#include <cstdio>
#include <cstdlib>

// *node is set even when malloc fails, so the caller then gets a null pointer along with the 0.
// The memory comes from malloc because tree_free hands it back with std::free.
int create_node(tree_node **node, std::int32_t key, tree_node *lchild, tree_node *rchild)
{
    tree_node *made = static_cast<tree_node *>(std::malloc(sizeof(tree_node)));
    *node = made;
    if (made == nullptr)
        return 0;
    made->key = key;
    made->lchild = lchild;
    made->rchild = rchild;
    return 1;
}

// parent is never null: an empty tree is settled before the loop, and the walk moves only to a son
// that exists. Equal keys go right, a rule depth_of must share.
void tree_put(tree_node **root, tree_node *node)
{
    if (*root == nullptr) {
        *root = node;
        return;
    }
    tree_node *parent = *root;
    for (;;) {
        if (node->key < parent->key) {
            if (parent->lchild == nullptr) {
                parent->lchild = node;
                return;
            }
            parent = parent->lchild;
        } else {
            if (parent->rchild == nullptr) {
                parent->rchild = node;
                return;
            }
            parent = parent->rchild;
        }
    }
}

int zarad(tree_node **root, std::int32_t key)
{
    tree_node *node = nullptr;
    if (create_node(&node, key, nullptr, nullptr) == 0)
        return 0;
    // Linked only once it is complete, so a failed allocation leaves the tree as it was.
    tree_put(root, node);
    return 1;
}

// Both sons are released first because their pointers are read from the node itself.
void tree_free(tree_node *root)
{
    if (root != nullptr) {
        tree_free(root->lchild);
        tree_free(root->rchild);
        std::free(root);
    }
}

void print_node(const tree_node *node, int level)
{
    for (int i = 0; i < level; i++)
        std::printf("  ");
    std::printf("%d\n", node->key);
}

// node must not be null; print_tree_rek answers for the empty tree. Keys 5 3 8 give "  3", "5", "
// 8".
void print_tree_rek0(const tree_node *node, int level)
{
    if (node->lchild)
        print_tree_rek0(node->lchild, level + 1);
    print_node(node, level);
    if (node->rchild)
        print_tree_rek0(node->rchild, level + 1);
}

void print_tree_rek(const tree_node *root)
{
    if (root == nullptr) {
        std::printf("(pr\xA0zdn\x98 strom)\n");
        return;
    }
    print_tree_rek0(root, 0);
}

int list_create_item(stack_item **item, const tree_node *node, stack_item *link)
{
    stack_item *made = static_cast<stack_item *>(std::malloc(sizeof(stack_item)));
    *item = made;
    if (made == nullptr)
        return 0;
    made->node = node;
    made->link = link;
    return 1;
}

// *top moves only after the cell exists, so on failure the stack is still whole and list_free can
// release it.
int list_push(stack_item **top, const tree_node *node)
{
    stack_item *item;
    if (list_create_item(&item, node, *top) == 0)
        return 0;
    *top = item;
    return 1;
}

int list_pop(stack_item **top, const tree_node **node)
{
    if (*top == nullptr) {
        *node = nullptr;
        return 0;
    }
    stack_item *item = *top;
    *node = item->node;
    *top = item->link;
    std::free(item);
    return 1;
}

void list_free(stack_item *top)
{
    while (top != nullptr) {
        // The link is read before the cell that holds it is released.
        stack_item *next = top->link;
        std::free(top);
        top = next;
    }
}

int push_node(stack_item **top, const tree_node *node, int *depth)
{
    if (list_push(top, node) == 0)
        return 0;
    *depth = *depth + 1;
    return 1;
}

void pop_node(stack_item **top, const tree_node **node, int *depth)
{
    list_pop(top, node);
    *depth = *depth - 1;
}

// Repeats the turns tree_put took, so node must be in this tree. It compares pointers, not keys:
// with 33 36 43 36 the first 36 is at depth 1, the second at 3.
static int depth_of(const tree_node *root, const tree_node *node)
{
    int depth = 0;
    while (root != node) {
        root = node->key < root->key ? root->lchild : root->rchild;
        depth++;
    }
    return depth;
}

// Each node is pushed once on the way down its left side and printed when popped, then its right
// subtree follows. At the pop the stack is never empty, since a non-null current has just been
// pushed.
void print_tree(const tree_node *root)
{
    stack_item *top = nullptr;
    int pushed = 0;
    const tree_node *current = root;
    while (current != nullptr || top != nullptr) {
        while (current != nullptr) {
            if (push_node(&top, current, &pushed) == 0) {
                std::printf("Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n");
                // The cells pushed so far are still owned here and must go before the early
                // return.
                list_free(top);
                return;
            }
            current = current->lchild;
        }
        pop_node(&top, &current, &pushed);
        print_node(current, depth_of(root, current));
        current = current->rchild;
    }
}
