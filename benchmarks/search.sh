#!/usr/bin/env bash
# A whole search through the search dialog on the offscreen platform: the walk of /usr with
# every file name and the content pass for a text, against grep -r -c -F -a over the same
# tree; the tree is read once before either is timed, and the two take turns twice, each time
# the better of its two runs. Then a result list of a million rows: shown in the walk's
# batches against the same rows kept without a window, and sorted by name (with the repaint)
# against sort -f of the same names.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/search_dialog_bench"
dir=$(mktemp -d /tmp/pyxbench-search.XXXXXX)
trap 'rm -rf "$dir"' EXIT

text='GNU General Public License'
grep_usr() { grep -r -c -F -a "$text" /usr 2>/dev/null || true; }

ours_usr() { "$prog" search /usr "$text" "$dir/pyxwell.ini"; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }

grep_usr >/dev/null
t_ours=$(pyx_time ours_usr)
t_grep=$(pyx_time grep_usr)
t_ours=$(min "$t_ours" "$(pyx_time ours_usr)")
t_grep=$(min "$t_grep" "$(pyx_time grep_usr)")
pyx_report "search-usr-text" "$t_ours" "grep -r -c -F -a" "$t_grep"

"$prog" names 1000000 "$dir/names"
t_sort=$(pyx_time sort -f "$dir/names")
eval "$("$prog" list "$dir/names")"
pyx_report "search-list-1M-shown" "$fill_shown" "no-window" "$fill_bare"
pyx_report "search-list-1M-sort-name" "$sort_name" "sort -f" "$t_sort"
