#include "tree/stack.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

int list_create_item(stack_item **item, const tree_node *node, stack_item *link)
{
    *item = static_cast<stack_item *>(std::malloc(sizeof **item));
    if (*item == nullptr)
        return 0;
    (*item)->node = node;
    (*item)->link = link;
    return 1;
}

int list_push(stack_item **top, const tree_node *node)
{
    stack_item *item;
    if (!list_create_item(&item, node, *top))
        return 0;
    *top = item;
    return 1;
}

int list_pop(stack_item **top, const tree_node **node)
{
    stack_item *item = *top;
    if (item == nullptr) {
        *node = nullptr;
        return 0;
    }
    *node = item->node;
    *top = item->link;
    std::free(item);
    return 1;
}

void list_free(stack_item *top)
{
    while (top != nullptr) {
        stack_item *below = top->link;
        std::free(top);
        top = below;
    }
}

int push_node(stack_item **top, const tree_node *node, int *depth)
{
    if (!list_push(top, node))
        return 0;
    ++*depth;
    return 1;
}

void pop_node(stack_item **top, const tree_node **node, int *depth)
{
    list_pop(top, node);
    --*depth;
}

namespace {

// The recovery path must see the cells that are on the stack when a push
// fails. After longjmp, an automatic object of the function that called
// setjmp holds an indeterminate value if it is not volatile and was changed
// in between: the jump may restore it from a register saved by setjmp. A
// static top would keep its value too, as every static object does across
// longjmp, but clang 14's full LTO miscompiles that: it turns the static
// into a local of main kept in a register. The walk's top is therefore a
// volatile automatic object, read and written only here: right by the rules,
// and also under that compiler fault.

// Pushes node, or abandons the walk at its recovery point with *top as it was.
void push_or_abandon(stack_item *volatile *top, const tree_node *node, int *depth,
                     std::jmp_buf recovery)
{
    stack_item *cells = *top;
    if (!push_node(&cells, node, depth))
        std::longjmp(recovery, 1);
    *top = cells;
}

// pop_node on the walk's volatile top.
void pop_from(stack_item *volatile *top, const tree_node **node, int *depth)
{
    stack_item *cells = *top;
    pop_node(&cells, node, depth);
    *top = cells;
}

} // namespace

void print_tree(const tree_node *root)
{
    stack_item *volatile top = nullptr;
    int depth = 0;
    std::jmp_buf recovery;

    if (setjmp(recovery) != 0) {
        std::fputs("Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n", stdout);
        list_free(top);
        return;
    }

    // The stack holds the ancestors of current, so depth is its depth. On the
    // way up a node is recognised by which of its children was just left.
    const tree_node *current = root;
    while (current != nullptr) {
        if (current->lchild != nullptr) {
            push_or_abandon(&top, current, &depth, recovery);
            current = current->lchild;
            continue;
        }
        print_node(current, depth);
        if (current->rchild != nullptr) {
            push_or_abandon(&top, current, &depth, recovery);
            current = current->rchild;
            continue;
        }

        const tree_node *previous;
        do {
            previous = current;
            pop_from(&top, &current, &depth);
            if (current != nullptr && current->lchild == previous)
                print_node(current, depth);
        } while (current != nullptr &&
                 (current->rchild == previous ||
                  (current->rchild == nullptr && current->lchild == previous)));

        if (current != nullptr && current->lchild == previous && current->rchild != nullptr) {
            push_or_abandon(&top, current, &depth, recovery);
            current = current->rchild;
        }
    }
}
