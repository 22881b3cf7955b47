#!/usr/bin/env bash
# report.sh RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]
# Prints the figures the benchmarks are read for: the cost of the iterative
# listing against the recursive one, the two list strategies against each
# other, the fitted complexities (from the CSV files in RESULTS), and each
# program's instruction count against a program that writes its bytes with one
# fwrite (valgrind's callgrind counts instructions, the same on every run).
set -euo pipefail
results=$1
shift

# time_of NAME FILE: the median real time of a benchmark, in nanoseconds.
time_of() {
  awk -F, -v name="\"$1\"" '{ sub(/\/repeats:[0-9]+/, "", $1) }
    $1 == name { print $3; found = 1 } END { exit !found }' "$2"
}

echo
echo "== Listings over 2^20 random keys"
rek=$(time_of tree_print_tree_rek/random/1048576_median "$results/tree.csv")
iter=$(time_of tree_print_tree/random/1048576_median "$results/tree.csv")
awk -v r="$rek" -v i="$iter" 'BEGIN {
  printf "print_tree_rek %.1f ms, print_tree %.1f ms: iterative / recursive %.2f (goal <= 1.30)\n",
         r / 1e6, i / 1e6, i / r }'

echo
echo "== List strategies: allocate at place / splice (medians)"
awk -F, '
  FNR == 1 { file++ }
  { sub(/\/repeats:[0-9]+/, "", $1) }
  $1 ~ /^"list_zarad_(place|splice)\/[0-9]+_median"$/ {
    n = $1; gsub(/.*\/|_median|"/, "", n)
    if (file == 1) place[n] = $3; else splice[n] = $3
  }
  END {
    worst = 0
    for (n in place) sizes[++count] = n + 0
    for (a = 1; a <= count; a++)          # ascending sizes
      for (b = a + 1; b <= count; b++)
        if (sizes[b] < sizes[a]) { t = sizes[a]; sizes[a] = sizes[b]; sizes[b] = t }
    for (a = 1; a <= count; a++) {
      n = sizes[a]; ratio = place[n] / splice[n]
      off = ratio > 1 ? ratio - 1 : 1 - ratio
      if (off > worst) worst = off
      printf "n = %5d: place %10.1f us, splice %10.1f us, ratio %.3f\n", n, place[n] / 1e3, splice[n] / 1e3, ratio
    }
    printf "largest difference %.1f %% (goal <= 10 %%)\n", worst * 100
  }' "$results/list_place.csv" "$results/list_splice.csv"

echo
echo "== Fitted complexities"
cat "$results"/*.csv | awk -F, '$1 ~ /_BigO"$/ { name = $1; gsub(/"|_BigO|\/repeats:[0-9]+/, "", name); printf "%-36s %s\n", name, $5 }' | sort -u

echo
echo "== Instructions per run (callgrind)"
if ! command -v valgrind >/dev/null; then
  echo "valgrind not found: no instruction counts"
  exit 0
fi
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    awk '/Collected :/ { print $NF }'
}
while [ $# -ge 2 ]; do
  program=$(instructions "$1")
  reference=$(instructions "$2")
  awk -v name="$(basename "$1")" -v p="$program" -v r="$reference" 'BEGIN {
    printf "%-12s %8d, one fwrite %8d: ratio %.3f (goal <= 1.20)\n", name, p, r, p / r }'
  shift 2
done
