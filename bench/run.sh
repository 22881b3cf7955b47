#!/usr/bin/env bash
# run.sh PYTHON BINDIR RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]
# Runs the timed benchmarks and the instruction counts in BINDIR, keeps their
# results in RESULTS and prints the report on them (report.py).
set -euo pipefail
here=$(dirname "$0")
python=$1
bin=$2
results=$3
shift 3
rm -rf "$results"
mkdir -p "$results"

# A benchmark binary, its results in RESULTS/NAME.json.
bench() {
    "$bin/$1_bench" "--benchmark_out=$results/$1.json" --benchmark_out_format=json
}

bench tree
bench list
"$python" -B "$here/count.py" "$results/counts.json" "$bin/count_tree" "$bin/count_list"
"$python" -B "$here/report.py" "$results" "$@"
