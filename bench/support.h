#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include "bench/keys.h"

#include <benchmark/benchmark.h>

#include <chrono>

// The seconds that body takes.
template <class Body> double seconds(Body &&body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs two operations in turn, the order swapped every iteration, so that
// whatever else the machine does meanwhile falls on both alike. Each returns
// the seconds of its timed part; the counter "ratio" is the first's total
// over the second's.
template <class First, class Second>
void in_turn(benchmark::State &state, First &&first, Second &&second)
{
    double first_seconds = 0;
    double second_seconds = 0;
    bool first_first = true;
    for (auto _ : state) {
        if (first_first)
            first_seconds += first();
        second_seconds += second();
        if (!first_first)
            first_seconds += first();
        first_first = !first_first;
    }
    state.counters["ratio"] = first_seconds / second_seconds;
}

// Repeated runs, each one written to the results, so that the report can
// show their spread; the console shows only the aggregates.
template <int times> void repeated(benchmark::internal::Benchmark *family)
{
    family->Repetitions(times)->DisplayAggregatesOnly(true);
}

#endif
