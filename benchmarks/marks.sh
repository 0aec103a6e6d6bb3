#!/usr/bin/env bash
# The marks at 10,000,000 entries: reading a marks file against cat of the same file plus one
# sort of as many numbers; setting and removing one mark against a linear search with an
# append and a sort of the whole list; finding the next mark and loading pages against the
# same work with 1,000 marks (or none), which shows what the total number of marks costs.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/marks_bench"
dir=$(mktemp -d /tmp/pyxbench-marks.XXXXXX)
trap 'rm -rf "$dir"' EXIT

"$prog" prepare "$dir"
cat "$dir/ordered.mrk" "$dir/unordered.mrk" >/dev/null
cat_marks() { cat "$dir/ordered.mrk"; }
pyx_turns 3 cat_marks
t_cat=$best_cat_marks
eval "$("$prog" measure "$dir")"
cat_sort=$(awk -v a="$t_cat" -v b="$sort" 'BEGIN { printf "%.6f", a + b }')

pyx_report "marks-read-10M-ordered" "$read_ordered" "cat+sort" "$cat_sort"
pyx_report "marks-read-10M-unordered" "$read_unordered" "cat+sort" "$cat_sort"
pyx_report "marks-set-remove-10M" "$set_many" "append+sort" "$set_append_sort"
pyx_report "marks-find-next-1Mx-10M" "$next_many" "1k-marks" "$next_few"
pyx_report "marks-page-load-20kx-10M" "$page_many" "no-marks" "$page_none"
pyx_report "marks-page-load-20kx-1k" "$page_few" "no-marks" "$page_none"
