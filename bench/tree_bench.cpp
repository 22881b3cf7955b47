// Timed side by side: the iterative listing against the recursive one on one
// tree, the search tree's insertion against std::multiset's at the same n, and
// the recursive listing against printing its lines from an array. Both sides
// of a pair run in turn in one benchmark.

#include "bench/support.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <set>
#include <utility>
#include <vector>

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

// Every node's depth and key in order, for printing the listing from an array.
void lines_of(const tree_node *node, int depth, std::vector<std::pair<int, std::int32_t>> &lines)
{
    if (node->lchild != nullptr)
        lines_of(node->lchild, depth + 1, lines);
    lines.emplace_back(depth, node->key);
    if (node->rchild != nullptr)
        lines_of(node->rchild, depth + 1, lines);
}

// The recursive listing against a loop that prints the same lines, byte for
// byte, from an array made beforehand: what is left is the walk's cost.
void listing_against_array(benchmark::State &state)
{
    tree_node *root = built(state, random_keys(state.range(0)));
    std::vector<std::pair<int, std::int32_t>> lines;
    lines_of(root, 0, lines);
    in_turn(
        state, [root] { return seconds([root] { print_tree_rek(root); }); },
        [&lines] {
            return seconds([&lines] {
                for (const auto &[depth, key] : lines)
                    std::printf("%*s%" PRId32 "\n", 2 * depth, "", key);
            });
        });
    std::fflush(stdout);
    tree_free(root);
}

} // namespace

// Four iterations a run: each listing goes first twice.
BENCHMARK(listings_in_turn)->Arg(1 << 20)->Iterations(4)->Apply(repeated<5>);
BENCHMARK(insertion_against_multiset)->Arg(1 << 10)->Arg(1 << 16)->Apply(repeated<5>);
BENCHMARK(listing_against_array)->Arg(1 << 10)->Arg(1 << 16)->Apply(repeated<5>);
