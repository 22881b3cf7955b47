// Timed side by side: the iterative listing against the recursive one on one
// tree, and the search tree against std::multiset at the same n. Both sides of
// a pair run in turn in one benchmark.

#include "bench/support.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <set>

namespace {

tree_node *built(benchmark::State &state, const std::vector<std::int32_t> &keys)
{
    tree_node *root = nullptr;
    for (std::int32_t key : keys)
        if (!zarad(&root, key))
            state.SkipWithError("heap exhausted");
    return root;
}

// Both listings walk the same nodes at the same addresses, so a difference
// between them is the walk's, not the heap layout's.
void listings_in_turn(benchmark::State &state)
{
    tree_node *root = built(state, random_keys(state.range(0)));
    in_turn(
        state, [root] { return seconds([root] { print_tree(root); }); },
        [root] { return seconds([root] { print_tree_rek(root); }); });
    std::fflush(stdout);
    tree_free(root);
}

void insertion_against_multiset(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    in_turn(
        state,
        [&] {
            tree_node *root = nullptr;
            const double s = seconds([&] { root = built(state, keys); });
            tree_free(root);
            return s;
        },
        [&] {
            std::multiset<std::int32_t> set;
            return seconds([&] {
                for (std::int32_t key : keys)
                    set.insert(key);
            });
        });
}

// The multiset's loop prints one line per key in the listing's own format;
// a multiset knows no depths, so every line is at level 0.
void listing_against_multiset(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    tree_node *root = built(state, keys);
    const std::multiset<std::int32_t> set(keys.begin(), keys.end());
    in_turn(
        state, [root] { return seconds([root] { print_tree_rek(root); }); },
        [&set] {
            return seconds([&set] {
                for (std::int32_t key : set)
                    std::printf("%*s%" PRId32 "\n", 0, "", key);
            });
        });
    std::fflush(stdout);
    tree_free(root);
}

} // namespace

// Four iterations a run: each listing goes first twice.
BENCHMARK(listings_in_turn)->Arg(1 << 20)->Iterations(4)->Apply(repeated<9>);
BENCHMARK(insertion_against_multiset)->Arg(1 << 10)->Arg(1 << 16)->Apply(repeated<9>);
BENCHMARK(listing_against_multiset)->Arg(1 << 10)->Arg(1 << 16)->Apply(repeated<9>);
