/*
 * Checks a stack of pointers to tree nodes through pushes, pops, refused allocations and freeing
 * as a whole. Every test starts with a null top and a reset hook, whose live count then tells how
 * many cells are still held. The nodes are members of the fixture, so the stack may point at them
 * but must not free them.
 */
#include "support/alloc_hook.h"
#include "tree/stack.h"

#include <gtest/gtest.h>

namespace {

class node_stack : public testing::Test {
protected:
    void SetUp() override { alloc_hook_reset(0); }

    tree_node a{1, nullptr, nullptr};
    tree_node b{2, nullptr, nullptr};
    tree_node c{3, nullptr, nullptr};
    stack_item *top = nullptr;
};

TEST_F(node_stack, pops_in_reverse_order_then_reports_empty)
{
    ASSERT_EQ(list_push(&top, &a), 1);
    ASSERT_EQ(list_push(&top, &b), 1);
    ASSERT_EQ(list_push(&top, &c), 1);
    EXPECT_EQ(alloc_hook_live(), 3);

    const tree_node *popped = nullptr;
    for (const tree_node *expected : {&c, &b, &a}) {
        EXPECT_EQ(list_pop(&top, &popped), 1);
        EXPECT_EQ(popped, expected);
    }
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(alloc_hook_live(), 0);

    // Set to a node first, so that the null below must come from the pop.
    popped = &a;
    EXPECT_EQ(list_pop(&top, &popped), 0);
    EXPECT_EQ(popped, nullptr);
    EXPECT_EQ(top, nullptr);
}

TEST_F(node_stack, create_item_links_the_cell_and_reports_failure_with_null)
{
    stack_item below{&a, nullptr};
    stack_item *item = &below;
    alloc_hook_reset(1);
    EXPECT_EQ(list_create_item(&item, &b, &below), 0);
    EXPECT_EQ(item, nullptr);

    ASSERT_EQ(list_create_item(&item, &b, &below), 1);
    EXPECT_EQ(item->node, &b);
    EXPECT_EQ(item->link, &below);
    // below is a local variable and must not reach list_free.
    item->link = nullptr;
    list_free(item);
    EXPECT_EQ(alloc_hook_live(), 0);
}

TEST_F(node_stack, failed_push_leaves_the_top_unchanged)
{
    ASSERT_EQ(list_push(&top, &a), 1);
    stack_item *const before = top;
    alloc_hook_reset(1);
    EXPECT_EQ(list_push(&top, &b), 0);
    EXPECT_EQ(top, before);
    EXPECT_EQ(top->node, &a);
    // The fixture has no cleanup of its own, so each test empties or frees its stack.
    list_free(top);
}

TEST_F(node_stack, free_releases_every_cell_but_no_node)
{
    list_free(nullptr);
    // a is pushed twice: a node may stand in two cells.
    for (const tree_node *node : {&a, &b, &c, &a})
        ASSERT_EQ(list_push(&top, node), 1);
    list_free(top);
    EXPECT_EQ(alloc_hook_live(), 0);
}

TEST_F(node_stack, depth_counts_pushes_and_every_pop)
{
    int depth = 0;
    ASSERT_EQ(push_node(&top, &a, &depth), 1);
    ASSERT_EQ(push_node(&top, &b, &depth), 1);
    EXPECT_EQ(depth, 2);

    alloc_hook_reset(1);
    EXPECT_EQ(push_node(&top, &c, &depth), 0);
    EXPECT_EQ(depth, 2);

    const tree_node *popped = nullptr;
    pop_node(&top, &popped, &depth);
    EXPECT_EQ(popped, &b);
    pop_node(&top, &popped, &depth);
    EXPECT_EQ(popped, &a);
    EXPECT_EQ(depth, 0);
    // A pop from the empty stack lowers depth as well: two pushes and three pops give -1.
    pop_node(&top, &popped, &depth);
    EXPECT_EQ(popped, nullptr);
    EXPECT_EQ(depth, -1);
}

} // namespace
