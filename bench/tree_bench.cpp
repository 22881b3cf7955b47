// The search tree over random keys, where its depth grows with log n, and
// over ascending keys, where it is a chain; std::multiset as the reference.

#include "bench/support.h"
#include "tree/stack.h"
#include "tree/tree.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <set>

namespace {

using key_source = std::vector<std::int32_t> (*)(std::int64_t);

tree_node *build_tree(benchmark::State &state, const std::vector<std::int32_t> &keys)
{
    tree_node *root = nullptr;
    for (std::int32_t key : keys)
        if (!zarad(&root, key))
            state.SkipWithError("heap exhausted");
    return root;
}

void tree_zarad(benchmark::State &state, key_source source)
{
    const std::vector<std::int32_t> keys = source(state.range(0));
    for (auto _ : state) {
        tree_node *root = build_tree(state, keys);
        state.PauseTiming();
        tree_free(root);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The trees the listings walk, built once per key order and size: both
// listings then read the same nodes at the same addresses, and a difference
// between them is the walk's, not the heap layout's.
struct listed_tree {
    key_source source;
    std::int64_t n;
    tree_node *root;
};

struct listed_trees {
    std::vector<listed_tree> trees;

    listed_trees() = default;
    listed_trees(const listed_trees &) = delete;
    listed_trees &operator=(const listed_trees &) = delete;
    ~listed_trees()
    {
        for (const listed_tree &tree : trees)
            tree_free(tree.root);
    }

    const tree_node *get(benchmark::State &state, key_source source)
    {
        const std::int64_t n = state.range(0);
        for (const listed_tree &tree : trees)
            if (tree.source == source && tree.n == n)
                return tree.root;
        trees.push_back({source, n, build_tree(state, source(n))});
        return trees.back().root;
    }
};

listed_trees trees_to_list;

void tree_listing(benchmark::State &state, key_source source, void (*list)(const tree_node *))
{
    const tree_node *root = trees_to_list.get(state, source);
    for (auto _ : state) {
        list(root);
        benchmark::ClobberMemory();
    }
    std::fflush(stdout);
    state.SetComplexityN(state.range(0));
}

double seconds_to_list(void (*list)(const tree_node *), const tree_node *root)
{
    const auto start = std::chrono::steady_clock::now();
    list(root);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both listings of one tree in turn, each timed on its own, the order
// swapped every iteration: whatever else the machine does then falls on both
// alike. Reports the iterative listing's time over the recursive one's.
void tree_listings_alternating(benchmark::State &state)
{
    const tree_node *root = trees_to_list.get(state, random_keys);
    double recursive = 0;
    double iterative = 0;
    bool recursive_first = true;
    for (auto _ : state) {
        if (recursive_first)
            recursive += seconds_to_list(print_tree_rek, root);
        iterative += seconds_to_list(print_tree, root);
        if (!recursive_first)
            recursive += seconds_to_list(print_tree_rek, root);
        recursive_first = !recursive_first;
    }
    std::fflush(stdout);
    state.counters["iterative_per_recursive"] = iterative / recursive;
}

void tree_print_tree_rek(benchmark::State &state, key_source source)
{
    tree_listing(state, source, print_tree_rek);
}

void tree_print_tree(benchmark::State &state, key_source source)
{
    tree_listing(state, source, print_tree);
}

void tree_tree_free(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        tree_node *root = build_tree(state, keys);
        state.ResumeTiming();
        tree_free(root);
    }
    state.SetComplexityN(state.range(0));
}

void multiset_insert(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    for (auto _ : state) {
        std::multiset<std::int32_t> set;
        for (std::int32_t key : keys)
            set.insert(key);
        state.PauseTiming();
        set.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// One printf per key with the listing's own format; a multiset knows no
// depths, so every line has level 0.
void multiset_listing(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    const std::multiset<std::int32_t> set(keys.begin(), keys.end());
    for (auto _ : state) {
        for (std::int32_t key : set)
            std::printf("%*s%" PRId32 "\n", 0, "", key);
        benchmark::ClobberMemory();
    }
    std::fflush(stdout);
    state.SetComplexityN(state.range(0));
}

// Random keys from 2^8 to 2^20.
void random_range(benchmark::internal::Benchmark *family)
{
    family->RangeMultiplier(4)->Range(1 << 8, 1 << 20)->Apply(repeated);
}

void random_sizes(benchmark::internal::Benchmark *family)
{
    family->Apply(random_range)->Complexity();
}

// The recursive listing and the release nest one call per node of a chain:
// 2^12 levels stay well inside the default 8 MiB stack.
void chain_sizes(benchmark::internal::Benchmark *family)
{
    family->RangeMultiplier(2)->Range(1 << 6, 1 << 12)->Complexity()->Apply(repeated);
}

} // namespace

BENCHMARK_CAPTURE(tree_zarad, random, random_keys)->Apply(random_sizes);
BENCHMARK_CAPTURE(tree_print_tree_rek, random, random_keys)->Apply(random_sizes);
BENCHMARK_CAPTURE(tree_print_tree, random, random_keys)->Apply(random_sizes);
BENCHMARK(tree_listings_alternating)->Apply(random_range);
BENCHMARK(tree_tree_free)->Apply(random_sizes);
BENCHMARK(multiset_insert)->Apply(random_sizes);
BENCHMARK(multiset_listing)->Apply(random_sizes);

BENCHMARK_CAPTURE(tree_zarad, ascending, ascending_keys)->Apply(chain_sizes);
BENCHMARK_CAPTURE(tree_print_tree_rek, ascending, ascending_keys)->Apply(chain_sizes);
BENCHMARK_CAPTURE(tree_print_tree, ascending, ascending_keys)->Apply(chain_sizes);
