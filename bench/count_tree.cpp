// Instruction counts of the search tree over random keys, where its depth
// grows with log n, and over ascending keys, where it is a chain; and of
// std::multiset beside it.

#include "bench/count.h"
#include "bench/keys.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

tree_node *built(const std::vector<std::int32_t> &keys)
{
    tree_node *root = nullptr;
    for (std::int32_t key : keys)
        if (!zarad(&root, key))
            std::abort();
    return root;
}

template <std::vector<std::int32_t> (*keys_of)(std::int64_t)> void insertion(std::int64_t n)
{
    const std::vector<std::int32_t> keys = keys_of(n);
    tree_node *root = nullptr;
    measured([&] { root = built(keys); });
    tree_free(root);
}

template <std::vector<std::int32_t> (*keys_of)(std::int64_t), void (*list)(const tree_node *)>
void listing(std::int64_t n)
{
    tree_node *root = built(keys_of(n));
    measured([&] {
        list(root);
        std::fflush(stdout);
    });
    tree_free(root);
}

void release(std::int64_t n)
{
    tree_node *root = built(random_keys(n));
    measured([&] { tree_free(root); });
}

void multiset_insertion(std::int64_t n)
{
    const std::vector<std::int32_t> keys = random_keys(n);
    std::multiset<std::int32_t> set;
    measured([&] {
        for (std::int32_t key : keys)
            set.insert(key);
    });
}

// One printf per key in the listing's own format; a multiset knows no depths,
// so every line is at level 0.
void multiset_listing(std::int64_t n)
{
    const std::vector<std::int32_t> keys = random_keys(n);
    const std::multiset<std::int32_t> set(keys.begin(), keys.end());
    measured([&] {
        for (std::int32_t key : set)
            std::printf("%*s%" PRId32 "\n", 0, "", key);
        std::fflush(stdout);
    });
}

} // namespace

// The ascending keys make a chain of right children, 2^14 nodes at most: the
// release nests 2^14 calls deep, well inside an 8 MiB stack (the memory
// table finds it holds about 780,000 levels). The recursive listing nests as
// deep only where its call on the right child stays a call: at -O2 g++ makes
// that tail call a loop.
const count_family count_families[] = {
    {"tree_zarad/random", "N log N", 18, insertion<random_keys>},
    {"print_tree_rek/random", "N log N", 18, listing<random_keys, print_tree_rek>},
    {"print_tree/random", "N log N", 18, listing<random_keys, print_tree>},
    {"tree_free/random", "N", 18, release},
    {"tree_zarad/ascending", "N^2", 14, insertion<ascending_keys>},
    {"print_tree_rek/ascending", "N^2", 14, listing<ascending_keys, print_tree_rek>},
    {"print_tree/ascending", "N^2", 14, listing<ascending_keys, print_tree>},
    {"multiset_insert", "N log N", 18, multiset_insertion},
    {"multiset_listing", "N", 18, multiset_listing},
};
const int count_family_total = sizeof count_families / sizeof count_families[0];
