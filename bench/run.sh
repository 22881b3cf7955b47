#!/usr/bin/env bash
# run.sh PYTHON BINDIR RESULTS PROGRAM REFERENCE [PROGRAM REFERENCE ...]
# Runs the timed benchmarks in BINDIR in five processes each, the instruction
# counts, the memory tables, the time a page takes to write, a learner's
# module judged and paged and, with PAGE_MODULE set, the times of a page
# running typed keys, keeps their results in RESULTS and prints the report
# on them (report.py).
set -euo pipefail
here=$(dirname "$0")
python=$1
bin=$2
results=$3
shift 3
rm -rf "$results"
mkdir -p "$results"

# A benchmark binary in its process number $2, its results in RESULTS/NAME-N.json.
bench() {
    "$bin/$1_bench" "--benchmark_out=$results/$1-$2.json" --benchmark_out_format=json
}

for process in 1 2 3 4 5; do
    echo "== process $process of 5" >&2
    bench tree "$process"
    bench list "$process"
done
"$bin/memory" >"$results/memory.txt"
"$python" -B "$here/count.py" "$results/counts.json" "$bin/count_tree" "$bin/count_list"
"$python" -B "$here/page_time.py" "$bin/tree_page" >"$results/page.md"
# A learner's module judged and its page written (gdb's), against the
# program's own run recorded and paged.
"$python" -B "$here/learner_time.py" "$bin/tree_page" "$bin/treeprint_recorded" \
    >"$results/learner.md" ||
    grep -q "^goal missed: " "$results/learner.md" ||
    echo "goal missed: a learner's page could not be timed" >>"$results/learner.md"
# With the pages' module (PAGE_MODULE), a page running typed keys, in
# Chromium through Debian's Python and its selenium.
if [ -n "${PAGE_MODULE:-}" ]; then
    /usr/bin/python3 -B "$here/live_page_time.py" "$bin/tree_page" "$PAGE_MODULE" \
        "$bin/treeprint_recorded" >"$results/live.md" ||
        grep -q "^goal missed: " "$results/live.md" ||
        echo "goal missed: a page running typed keys could not be timed" >>"$results/live.md"
fi
"$python" -B "$here/report.py" "$results" "$@"
