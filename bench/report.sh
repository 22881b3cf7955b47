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

# time_of NAME FILE: the real time of a benchmark row, in nanoseconds.
time_of() {
  awk -F, -v name="\"$1\"" '{ sub(/\/repeats:[0-9]+/, "", $1) }
    $1 == name { print $3; found = 1 } END { exit !found }' "$2"
}

echo
echo "== Listings over 2^20 random keys"
rek=$(time_of tree_print_tree_rek/random/1048576_median "$results/tree.csv")
iter=$(time_of tree_print_tree/random/1048576_median "$results/tree.csv")
alternating=$(awk -F, '
  $1 == "name" { for (i = 1; i <= NF; i++) if ($i == "\"iterative_per_recursive\"" || $i == "iterative_per_recursive") column = i }
  { sub(/\/repeats:[0-9]+/, "", $1) }
  $1 == "\"tree_listings_alternating/1048576_median\"" { print $column }' "$results/tree_alternating.csv")
awk -v r="$rek" -v i="$iter" -v a="$alternating" 'BEGIN {
  printf "medians on their own: print_tree_rek %.1f ms, print_tree %.1f ms, ratio %.2f\n", r / 1e6, i / 1e6, i / r
  printf "timed in turn on one tree: iterative / recursive %.2f (goal <= 1.30)\n", a }'

echo
echo "== List strategies: allocate at place / splice"
awk -F, '
  FNR == 1 { strategy = FILENAME ~ /list_place/ ? "place" : "splice" }
  { sub(/\/repeats:[0-9]+/, "", $1) }
  $1 ~ /^"list_zarad_(place|splice)\/[0-9]+_(min|median)"$/ {
    n = $1; gsub(/.*\/|_min|_median|"/, "", n)
    kind = $1 ~ /_min"$/ ? "min" : "median"
    # the fastest run, and the median of the first round
    if (strategy == "place") {
      if (kind == "min" && (!((n, "min") in place) || $3 < place[n, "min"])) place[n, "min"] = $3
      if (kind == "median" && !((n, "median") in place)) place[n, "median"] = $3
    } else {
      if (kind == "min" && (!((n, "min") in splice) || $3 < splice[n, "min"])) splice[n, "min"] = $3
      if (kind == "median" && !((n, "median") in splice)) splice[n, "median"] = $3
    }
    if (kind == "min") sizes[n] = n + 0
  }
  function off(r) { return r > 1 ? r - 1 : 1 - r }
  END {
    count = 0
    for (n in sizes) sorted[++count] = sizes[n]
    for (a = 1; a <= count; a++)
      for (b = a + 1; b <= count; b++)
        if (sorted[b] < sorted[a]) { t = sorted[a]; sorted[a] = sorted[b]; sorted[b] = t }
    printf "%6s %12s %12s %12s %12s\n", "n", "place (min)", "splice (min)", "ratio (min)", "ratio (med)"
    for (a = 1; a <= count; a++) {
      n = sorted[a]
      rmin = place[n, "min"] / splice[n, "min"]; rmed = place[n, "median"] / splice[n, "median"]
      if (off(rmin) > worst_min) worst_min = off(rmin)
      if (off(rmed) > worst_med) worst_med = off(rmed)
      printf "%6d %9.1f us %9.1f us %12.3f %12.3f\n", n, place[n, "min"] / 1e3, splice[n, "min"] / 1e3, rmin, rmed
    }
    printf "largest difference: %.1f %% on the fastest runs of all rounds, %.1f %% on the medians of round 1 (goal <= 10 %%)\n",
           worst_min * 100, worst_med * 100
  }' "$results"/list_place.*.csv "$results"/list_splice.*.csv

echo
echo "== Fitted complexities"
cat "$results"/tree.csv "$results"/list_*.1.csv | awk -F, '$1 ~ /_BigO"$/ { name = $1; gsub(/"|_BigO|\/repeats:[0-9]+/, "", name); printf "%-36s %s\n", name, $5 }' | sort -u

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
