#!/usr/bin/env bash
# run.sh BINDIR RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]
# Runs the benchmarks in BINDIR, keeps their CSV files in RESULTS and prints
# the report on them (report.sh).
set -euo pipefail
bin=$1
results=$2
shift 2
rm -rf "$results"
mkdir -p "$results"

csv() { echo "--benchmark_out=$results/$1.csv" --benchmark_out_format=csv; }

# The CSV file takes one set of counters, so the benchmark with a counter
# of its own writes a file of its own.
"$bin/tree_bench" --benchmark_filter=-tree_listings_alternating $(csv tree)
"$bin/tree_bench" --benchmark_filter=tree_listings_alternating $(csv tree_alternating)
# The two list strategies are separate programs, and a process's speed
# depends on the core it happens to get: they take turns, three rounds, and
# the report compares their fastest runs.
"$bin/list_place_bench" $(csv list_place.1)
"$bin/list_splice_bench" $(csv list_splice.1)
for round in 2 3; do
  for strategy in place splice; do
    "$bin/list_${strategy}_bench" --benchmark_filter=list_zarad $(csv "list_$strategy.$round") 2>/dev/null
  done
done

bash "$(dirname "$0")/report.sh" "$results" "$@"
