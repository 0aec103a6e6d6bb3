#!/usr/bin/env bash
# Finding files by content as the search dialog does it on the offscreen platform (the walk with
# every file name, then the content pass), against ripgrep and grep counting the same text:
# over /usr exactly and with case ignored, and over a generated tree of 100,000 small files.
# Then the walk of / against find reading each file's size and time, and a result list of a
# million rows: shown in the walk's batches against the same rows kept without a window, and
# sorted by name (with the repaint) against sort -f of the same names.
# Every tool writes its output to a file (grep stops at a file's first match when its output is
# /dev/null); the sides take turns, three times, and each keeps its best time.
# The state of the page cache:
#   search-usr-*          warm: /usr read once by rg before timing, so its files sit in the
#                         cache as a reader brings them in (large folios) unless something
#                         else had cached them before;
#   search-usr-text-cold  the page cache of the whole machine dropped (echo 3 >
#                         /proc/sys/vm/drop_caches) before each side, three rounds taking
#                         turns at going first; needs root, and says so when skipped;
#   search-small-files    the tree just written and written back (small folios); -readin:
#                         dropped from the cache and read in again by cat.
# Lines named -loaded ran with one busy process beside both sides.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
dialog="$PYX_BUILD/benchmarks/search_dialog_bench"
engine="$PYX_BUILD/benchmarks/search_bench"
dir=$(mktemp -d /tmp/pyxbench-search.XXXXXX)
trap 'pyx_load_stop; rm -rf "$dir"' EXIT
export LC_ALL=C

text='GNU General Public License'
ours_usr() { "$dialog" search /usr "$text" "$dir/pyxwell.ini" exact; }
ours_usr_i() { "$dialog" search /usr "$text" "$dir/pyxwell.ini"; }
rg_usr() { rg -uuu -a -F --count-matches "$text" /usr >"$dir/rg.out" 2>/dev/null || true; }
rg_usr_i() { rg -uuu -a -F -i --count-matches "$text" /usr >"$dir/rg.out" 2>/dev/null || true; }
grep_usr() { grep -r -c -F -a "$text" /usr >"$dir/grep.out" 2>/dev/null || true; }

rg_usr
echo "# /usr warm: read through once by rg before the turns" >&2
pyx_turns 3 ours_usr rg_usr grep_usr
pyx_report "search-usr-text" "$best_ours_usr" "rg -uuu -a -F --count-matches" "$best_rg_usr"
pyx_report "search-usr-text" "$best_ours_usr" "grep -r -c -F -a" "$best_grep_usr"
pyx_turns 3 ours_usr_i rg_usr_i
pyx_report "search-usr-text-ignore-case" "$best_ours_usr_i" "rg -uuu -a -F -i --count-matches" \
    "$best_rg_usr_i"
pyx_load_start
pyx_turns 3 ours_usr rg_usr
pyx_load_stop
pyx_report "search-usr-text-loaded" "$best_ours_usr" "rg -uuu -a -F --count-matches" "$best_rg_usr"

mkdir "$dir/tree"
"$engine" tree "$dir/tree" 100000 "$text"
# Written out before timing: the kernel's writing back of 600 MB would otherwise run beside
# whichever side happens to be timed then.
sync
ours_small() { "$dialog" search "$dir/tree" "$text" "$dir/pyxwell.ini" exact; }
rg_small() { rg -uuu -a -F --count-matches "$text" "$dir/tree" >"$dir/rg.out" || true; }
rg_small
echo "# tree fresh: just written and written back (small pages)" >&2
pyx_turns 3 ours_small rg_small
pyx_report "search-small-files" "$best_ours_small" "rg -uuu -a -F --count-matches" "$best_rg_small"
pyx_load_start
pyx_turns 3 ours_small rg_small
pyx_load_stop
pyx_report "search-small-files-loaded" "$best_ours_small" "rg -uuu -a -F --count-matches" \
    "$best_rg_small"
# The same tree dropped from the page cache and read in again by cat.
mapfile -d '' small < <(find "$dir/tree" -type f -print0)
pyx_readin "${small[@]}"
echo "# tree readin: dropped from the page cache, read in again by cat" >&2
pyx_turns 3 ours_small rg_small
pyx_report "search-small-files-readin" "$best_ours_small" "rg -uuu -a -F --count-matches" \
    "$best_rg_small"
pyx_load_start
pyx_turns 3 ours_small rg_small
pyx_load_stop
pyx_report "search-small-files-readin-loaded" "$best_ours_small" \
    "rg -uuu -a -F --count-matches" "$best_rg_small"
rm -rf "$dir/tree"

ours_walk() { "$engine" walk / ''; }
find_walk() { find / -xdev -type f -printf '%s %T@ %p\n' >"$dir/find.out" 2>/dev/null || true; }
find_walk
pyx_turns 3 ours_walk find_walk
pyx_report "walk-root" "$best_ours_walk" "find -xdev -type f -printf" "$best_find_walk"

"$dialog" names 1000000 "$dir/names"
t_sort=$(pyx_time sort -f "$dir/names")
eval "$("$dialog" list "$dir/names")"
pyx_report "search-list-1M-shown" "$fill_shown" "no-window" "$fill_bare"
pyx_report "search-list-1M-sort-name" "$sort_name" "sort -f" "$t_sort"

# Last, so that the lines above find /usr as they always do: each side after dropping the page
# cache of the whole machine, three rounds with the sides taking turns at going first, the best
# of each kept; then the same with the busy process beside.
if [ -w /proc/sys/vm/drop_caches ]; then
    cold() {
        sync
        echo 3 >/proc/sys/vm/drop_caches
        pyx_time "$1"
    }
    keep() { awk -v a="$1" -v b="${2:-}" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
    cold_turns() {
        local round t_ours= t_rg=
        for round in 0 1 2; do
            if ((round % 2 == 0)); then
                t_ours=$(keep "$(cold ours_usr)" "$t_ours")
                t_rg=$(keep "$(cold rg_usr)" "$t_rg")
            else
                t_rg=$(keep "$(cold rg_usr)" "$t_rg")
                t_ours=$(keep "$(cold ours_usr)" "$t_ours")
            fi
        done
        echo "$t_ours $t_rg"
    }
    read -r t_ours t_rg < <(cold_turns)
    pyx_report "search-usr-text-cold" "$t_ours" "rg -uuu -a -F --count-matches" "$t_rg"
    pyx_load_start
    read -r t_ours t_rg < <(cold_turns)
    pyx_load_stop
    pyx_report "search-usr-text-cold-loaded" "$t_ours" "rg -uuu -a -F --count-matches" "$t_rg"
else
    echo "search-usr-text-cold: skipped (dropping the page cache needs root)"
fi
