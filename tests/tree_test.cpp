/*
 * Checks insertion into the tree and its two listings, recursive and iterative, against fixed
 * texts and tree_model, and refuses chosen allocations to see what is still printed and freed.
 * Listings are captured from standard output as strings. The tests share the allocation hook: a
 * reset restarts its counts and chooses which later allocation is refused, so a test that counts
 * or refuses allocations resets it before the step it measures.
 */
#include "support/alloc_hook.h"
#include "support/capture.h"
#include "support/tree_model.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string out_of_memory = "Nedostatek pam\x88ti pro vyps\xA0n\xA1 stromu.\n";

// A tree filled with zarad, released when the test ends.
struct built_tree {
    explicit built_tree(const std::vector<std::int32_t> &keys)
    {
        for (std::int32_t key : keys)
            EXPECT_EQ(zarad(&root, key), 1);
    }
    ~built_tree() { tree_free(root); }
    // A copy would free the same nodes a second time.
    built_tree(const built_tree &) = delete;
    built_tree &operator=(const built_tree &) = delete;

    tree_node *root = nullptr;
};

std::string recursive_listing(const tree_node *root)
{
    return capture_stdout([root] { print_tree_rek(root); });
}

std::string iterative_listing(const tree_node *root)
{
    return capture_stdout([root] { print_tree(root); });
}

struct listing_case {
    const char *name;
    std::vector<std::int32_t> keys;
    std::string lines;
};

// A line has two spaces for each level below the root. In zigzag every key goes below the one
// before it, so 20 is at depth 3 and gets six spaces, and 30 at depth 4 gets eight.
const listing_case listing_cases[] = {
    {"single", {42}, "42\n"},
    {"both_children", {5, 3, 8}, "  3\n5\n  8\n"},
    {"left_chain", {30, 20, 10}, "    10\n  20\n30\n"},
    {"right_chain", {10, 20, 30}, "10\n  20\n    30\n"},
    {"equal_keys_go_right", {7, 7}, "7\n  7\n"},
    {"equal_keys_in_insertion_order", {5, 5, 3, 5}, "  3\n5\n  5\n    5\n"},
    {"negative_keys", {-5, -10, 0, -7}, "  -10\n    -7\n-5\n  0\n"},
    {"extreme_keys", {INT32_MAX, INT32_MIN, 0}, "  -2147483648\n    0\n2147483647\n"},
    {"zigzag", {50, 10, 40, 20, 30}, "  10\n      20\n        30\n    40\n50\n"},
};

void PrintTo(const listing_case &c, std::ostream *out) { *out << c.name; }

class listing : public testing::TestWithParam<listing_case> {};

TEST_P(listing, both_walks_write_the_expected_lines)
{
    built_tree tree(GetParam().keys);
    EXPECT_EQ(recursive_listing(tree.root), GetParam().lines);
    EXPECT_EQ(iterative_listing(tree.root), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(orders, listing, testing::ValuesIn(listing_cases),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

// The walks differ on a null root, which is why the comparison on many trees leaves the recursive
// one out when there are no keys.
TEST(listing_empty_tree, recursive_writes_the_empty_line_iterative_nothing)
{
    EXPECT_EQ(recursive_listing(nullptr), "(pr\xA0zdn\x98 strom)\n");
    EXPECT_EQ(iterative_listing(nullptr), "");
}

TEST(print_node, indents_two_spaces_per_positive_level)
{
    struct row {
        std::int32_t key;
        int level;
        const char *line;
    };
    // A level below zero means no indent. INT_MIN is the extreme case, since doubling or negating
    // it overflows an int.
    const row rows[] = {
        {7, 0, "7\n"},     {7, 1, "  7\n"}, {7, 3, "      7\n"}, {-12, 2, "    -12\n"},
        {-12, 0, "-12\n"}, {9, -1, "9\n"},  {9, INT_MIN, "9\n"},
    };
    for (const row &r : rows) {
        tree_node node{r.key, nullptr, nullptr};
        EXPECT_EQ(capture_stdout([&] { print_node(&node, r.level); }), r.line)
            << "key " << r.key << " level " << r.level;
    }
}

TEST(tree, create_node_sets_fields_and_reports_failure_with_null)
{
    tree_node left{1, nullptr, nullptr};
    tree_node right{3, nullptr, nullptr};
    // Starts non-null, so that the null after the refusal can only come from create_node.
    tree_node *node = &left;

    alloc_hook_reset(1);
    EXPECT_EQ(create_node(&node, 2, &left, &right), 0);
    EXPECT_EQ(node, nullptr);

    alloc_hook_reset(0);
    ASSERT_EQ(create_node(&node, 2, &left, &right), 1);
    EXPECT_EQ(node->key, 2);
    EXPECT_EQ(node->lchild, &left);
    EXPECT_EQ(node->rchild, &right);
    std::free(node);
    EXPECT_EQ(alloc_hook_live(), 0);
}

// The nodes are locals, so this tree must not go to tree_free. 9 is greater than 4 and becomes its
// right child, while the child pointers that both nodes came with stay as they were.
TEST(tree, put_hangs_the_node_as_it_is)
{
    tree_node below{1, nullptr, nullptr};
    tree_node node{4, &below, nullptr};
    tree_node *root = nullptr;
    tree_put(&root, &node);
    EXPECT_EQ(root, &node);

    tree_node greater{9, nullptr, &below};
    tree_put(&root, &greater);
    EXPECT_EQ(node.rchild, &greater);
    EXPECT_EQ(node.lchild, &below);
    EXPECT_EQ(greater.rchild, &below);
}

TEST(tree, failed_insertion_leaves_the_tree_unchanged)
{
    // Inserting 4 into these trees would end at the empty root, left of 5, right of 3 and at the
    // end of a right chain.
    for (const std::vector<std::int32_t> &keys :
         {std::vector<std::int32_t>{}, {5}, {5, 3, 8}, {1, 2, 3}}) {
        alloc_hook_reset(0);
        built_tree tree(keys);
        const tree_node *root_before = tree.root;
        const std::string before = recursive_listing(tree.root);

        alloc_hook_reset(1);
        EXPECT_EQ(zarad(&tree.root, 4), 0);
        EXPECT_EQ(alloc_hook_attempts(), 1);
        // The tree's own nodes are still allocated, but the count starts at the last reset: 0
        // means that the refused insertion left no block behind.
        EXPECT_EQ(alloc_hook_live(), 0);
        EXPECT_EQ(tree.root, root_before);
        EXPECT_EQ(recursive_listing(tree.root), before);
    }
}

TEST(tree, free_releases_every_node)
{
    alloc_hook_reset(0);
    {
        // Three of the nine keys are 8. An equal key gets a node of its own, so nine blocks are
        // live.
        built_tree tree({8, 4, 12, 2, 6, 10, 14, 8, 8});
        EXPECT_EQ(alloc_hook_live(), 9);
    }
    EXPECT_EQ(alloc_hook_live(), 0);
    tree_free(nullptr);
}

// Key sequences of many shapes, each with a name for its test: random with
// few or many distinct values, and the sorted orders that make a chain.
struct tree_shape {
    std::string name;
    std::vector<std::int32_t> keys;
};

std::vector<tree_shape> tree_shapes()
{
    // The seed is fixed, so every call gives the same shapes, both to the test over all of them
    // and to the named tests of the smaller ones.
    std::mt19937 generator(20261222);
    std::vector<tree_shape> shapes;
    for (int size : {0, 1, 2, 3, 7, 16, 63, 100, 255, 400}) {
        const std::string of_size = std::to_string(size) + "_keys";
        for (int range : {3, 50, 1000000}) {
            std::uniform_int_distribution<std::int32_t> key(-range, range);
            std::vector<std::int32_t> keys;
            for (int i = 0; i < size; ++i)
                keys.push_back(key(generator));
            shapes.push_back({of_size + "_within_" + std::to_string(range), keys});
        }
        std::vector<std::int32_t> ascending;
        std::vector<std::int32_t> descending;
        for (int i = 0; i < size; ++i) {
            ascending.push_back(i);
            descending.push_back(size - i);
        }
        shapes.push_back({of_size + "_ascending", ascending});
        shapes.push_back({of_size + "_descending", descending});
        shapes.push_back(
            {of_size + "_equal", std::vector<std::int32_t>(static_cast<std::size_t>(size), 9)});
    }
    return shapes;
}

TEST(print_tree, matches_the_recursive_listing_on_many_trees)
{
    for (const tree_shape &shape : tree_shapes()) {
        const std::vector<std::int32_t> &keys = shape.keys;
        alloc_hook_reset(0);
        built_tree tree(keys);
        const long nodes = static_cast<long>(keys.size());
        const std::string expected = tree_model(keys).listing();

        if (!keys.empty()) {
            EXPECT_EQ(recursive_listing(tree.root), expected);
        }
        alloc_hook_reset(0);
        EXPECT_EQ(iterative_listing(tree.root), expected) << keys.size() << " keys";
        // Each node but the root is pushed once, at one allocation a push: 7 keys give 6. The
        // separate case keeps an empty tree from expecting -1.
        EXPECT_EQ(alloc_hook_attempts(), nodes == 0 ? 0 : nodes - 1) << "pushes";
        EXPECT_EQ(alloc_hook_live(), 0);
    }
}

// Fails the k-th push for k = 1, 2, ... until a walk completes.
void check_every_failed_push(const std::vector<std::int32_t> &keys)
{
    alloc_hook_reset(0);
    built_tree tree(keys);
    const tree_model model(keys);
    const std::vector<std::size_t> lines_before = model.lines_before_push();

    // For the keys 5, 3, 8 lines_before is 0, 2. Refusing push 1 leaves no line, refusing push 2
    // leaves two, and with k = 3 the walk completes, so k - 1 is the number of pushes.
    for (long k = 1;; ++k) {
        alloc_hook_reset(k);
        const std::string written = iterative_listing(tree.root);
        EXPECT_EQ(alloc_hook_live(), 0) << "push " << k;
        if (!alloc_hook_failed()) {
            EXPECT_EQ(written, model.listing());
            EXPECT_EQ(static_cast<std::size_t>(k - 1), lines_before.size());
            break;
        }
        // Stops a walk that pushes more often than the model does, before lines_before[k - 1] is
        // read past its end.
        ASSERT_LE(static_cast<std::size_t>(k), lines_before.size());
        EXPECT_EQ(written, model.listing_prefix(lines_before[k - 1]) + out_of_memory)
            << "push " << k;

        // The same tree has to list in full again: a failed walk may not have changed its links.
        alloc_hook_reset(0);
        EXPECT_EQ(iterative_listing(tree.root), model.listing()) << "after push " << k;
    }
}

TEST(print_tree, failed_push_keeps_the_lines_before_it_and_frees_the_stack)
{
    alloc_hook_reset(0);
    built_tree tree({5, 3, 8});
    alloc_hook_reset(1);
    EXPECT_EQ(iterative_listing(tree.root), out_of_memory);
    alloc_hook_reset(2);
    EXPECT_EQ(iterative_listing(tree.root), "  3\n5\n" + out_of_memory);

    // Built without a reset: the walk above has used up the refusal of the second allocation, so
    // these insertions succeed.
    built_tree chain({10, 20, 30});
    alloc_hook_reset(1);
    EXPECT_EQ(iterative_listing(chain.root), "10\n" + out_of_memory);
    EXPECT_EQ(alloc_hook_live(), 0);
}

TEST(print_tree, every_failed_push_on_the_listing_cases)
{
    for (const listing_case &c : listing_cases)
        check_every_failed_push(c.keys);
}

// One test a shape: under an emulator the walks of the larger trees take
// seconds each, and a shape that fails is named.
std::vector<tree_shape> shapes_of_at_most_100_keys()
{
    // The cost grows with the square of the size: 100 keys mean 99 refused walks, each followed by
    // a full one, and a last walk that completes.
    std::vector<tree_shape> shapes;
    for (const tree_shape &shape : tree_shapes())
        if (shape.keys.size() <= 100)
            shapes.push_back(shape);
    return shapes;
}

void PrintTo(const tree_shape &shape, std::ostream *out) { *out << shape.name; }

class every_failed_push : public testing::TestWithParam<tree_shape> {};

TEST_P(every_failed_push, keeps_the_lines_before_it_and_frees_the_stack)
{
    check_every_failed_push(GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(trees, every_failed_push, testing::ValuesIn(shapes_of_at_most_100_keys()),
                         [](const auto &param_info) { return param_info.param.name; });

} // namespace
