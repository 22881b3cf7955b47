// Timed side by side: n sorted insertions of random keys into an empty list
// by chainplace's zarad against chainsplice's, and each against the same walk
// over std::list.

#include "bench/support.h"
#include "sorted_list/strategies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <list>

namespace {

using insertion = int (*)(list_item **, std::int32_t);

// Only the insertions are timed: the keys exist beforehand and the release comes after the clock
// stops.
double seconds_to_insert(benchmark::State &state, insertion insert,
                         const std::vector<std::int32_t> &keys)
{
    list_item *head = nullptr;
    const double s = seconds([&] {
        for (std::int32_t key : keys)
            if (!insert(&head, key))
                state.SkipWithError("heap exhausted");
    });
    // Must stay outside the timed body; it releases lists built by either strategy.
    freeList_place(head);
    return s;
}

// The walk stops at the first greater key, so an equal key lands behind its equals: 5 into 3 5 8
// goes before 8. The list is destroyed after the time is taken.
double seconds_to_insert_into_std_list(const std::vector<std::int32_t> &keys)
{
    std::list<std::int32_t> list;
    return seconds([&] {
        for (std::int32_t key : keys)
            list.insert(std::find_if(list.begin(), list.end(),
                                     [key](std::int32_t other) { return other > key; }),
                        key);
    });
}

void place_against_splice(benchmark::State &state)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    // The counter "ratio" is place's time over splice's, so above 1 means splice was faster.
    in_turn(
        state, [&] { return seconds_to_insert(state, zarad_place, keys); },
        [&] { return seconds_to_insert(state, zarad_splice, keys); });
}

void against_std_list(benchmark::State &state, insertion insert)
{
    const std::vector<std::int32_t> keys = random_keys(state.range(0));
    // Here "ratio" is insert's time over std::list's.
    in_turn(
        state, [&] { return seconds_to_insert(state, insert, keys); },
        [&] { return seconds_to_insert_into_std_list(keys); });
}

} // namespace

// Sizes 64, 256, 1024 and 4096; the work grows with n^2, about 4 million steps per list at 4096.
BENCHMARK(place_against_splice)->RangeMultiplier(4)->Range(1 << 6, 1 << 12)->Apply(repeated<5>);
BENCHMARK_CAPTURE(against_std_list, place, zarad_place)
    ->Arg(1 << 8)
    ->Arg(1 << 12)
    ->Apply(repeated<5>);
BENCHMARK_CAPTURE(against_std_list, splice, zarad_splice)
    ->Arg(1 << 8)
    ->Arg(1 << 12)
    ->Apply(repeated<5>);
