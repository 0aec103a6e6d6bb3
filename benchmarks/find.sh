#!/usr/bin/env bash
# The search in the open file ("In Datei suchen") on 1 GiB of text in the page cache with a
# few planted occurrences, against grep -c -F -a and rg --count-matches writing their counts to
# a file; exact and with case ignored. The sides take turns, five times, and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/find_bench"
dir=$(mktemp -d /tmp/pyxbench-find.XXXXXX)
trap 'rm -rf "$dir"' EXIT

p5='X7#kQ'
text="$dir/text.txt"
"$PYX_BUILD/benchmarks/search_bench" text "$text" $((1 << 30)) "$p5"
cat "$text" >/dev/null

export LC_ALL=C
[ "$("$prog" "$text" "$p5")" = "$(grep -c -F -a -e "$p5" "$text")" ] ||
    { echo "find: counts differ from grep" >&2; exit 1; }
ours_exact() { "$prog" "$text" "$p5"; }
grep_exact() { grepc -c -F -a -e "$p5" "$text"; }
ours_ignore() { "$prog" "$text" "$p5" ignore; }
grep_ignore() { grepc -c -F -a -i -e "$p5" "$text"; }
rg_exact() { rgc -F -e "$p5" "$text"; }
rg_ignore() { rgc -F -i -e "$p5" "$text"; }
pyx_turns 5 ours_exact grep_exact rg_exact
pyx_report "find-exact-5B-1GiB" "$best_ours_exact" "grep-F" "$best_grep_exact"
pyx_report "find-exact-5B-1GiB" "$best_ours_exact" "rg-F" "$best_rg_exact"
pyx_turns 5 ours_ignore grep_ignore rg_ignore
pyx_report "find-ignore-case-5B-1GiB" "$best_ours_ignore" "grep-F-i" "$best_grep_ignore"
pyx_report "find-ignore-case-5B-1GiB" "$best_ours_ignore" "rg-F-i" "$best_rg_ignore"
