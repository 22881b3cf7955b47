// Sorted insertion of n random keys into an empty list, and its release: the
// zarad this binary is built with, and the same walk over std::list as the
// reference. Built once per strategy. The release is timed too: it is the
// same for both strategies, and pausing the clock for it would cost more
// than it does on the short lists.

#include "bench/support.h"
#include "sorted_list/sorted_list.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>

namespace {

void list_zarad(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    for (auto _ : state) {
        list_item *head = nullptr;
        for (std::int32_t key : keys)
            if (!zarad(&head, key))
                state.SkipWithError("heap exhausted");
        freeList(head);
    }
    state.SetComplexityN(state.range(0));
}

void std_list_sorted_insert(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    for (auto _ : state) {
        std::list<std::int32_t> list;
        for (std::int32_t key : keys)
            list.insert(std::find_if(list.begin(), list.end(),
                                     [key](std::int32_t other) { return other > key; }),
                        key);
    }
    state.SetComplexityN(state.range(0));
}

void sizes(benchmark::internal::Benchmark *family)
{
    family->RangeMultiplier(2)->Range(1 << 6, 1 << 13)->Complexity()->Apply(repeated);
}

} // namespace

BENCHMARK(list_zarad)->Name("list_zarad_" LIST_STRATEGY)->Apply(sizes);
BENCHMARK(std_list_sorted_insert)->Apply(sizes);
