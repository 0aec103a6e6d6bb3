#!/usr/bin/env bash
# The search in the open file ("In Datei suchen") on 1 GiB of text in the page cache with a
# few planted occurrences, against grep -c -F -a and rg --count-matches writing their counts to
# a file; exact and with case ignored. The sides take turns, five times, and each keeps its best time.
# Then the memory that a search with more hits than the mark limit holds before it gives up.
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

# The memory of the marks: 256 MiB of blanks, every byte a hit, against a mark limit of 20
# million positions (160 MB, no power of two). The search gives up at the limit ("zu viele
# Fundstellen"); what it held on the way is its peak less that of a search without hits in the
# same file (the program and the mapped span of the file), and it must stay within the limit and
# a small fixed amount.
blanks="$dir/blanks.txt"
head -c $((256 << 20)) /dev/zero | tr '\0' ' ' >"$blanks"
limit=20000000
read -r base _ _ < <("$prog" --memory "$limit" "$blanks" x)
read -r peak overflowed _ < <("$prog" --memory "$limit" "$blanks" ' ')
[ "$overflowed" = 1 ] || { echo "find: the blanks did not overflow the limit" >&2; exit 1; }
awk -v p="$peak" -v b="$base" -v l="$limit" 'BEGIN {
    held = (p - b) / 1024; cap = l * 8 / 1048576
    printf "find-marks-memory-256MiB: ours %.0f MiB, limit %.0f MiB, ratio %.2f\n", held, cap, held / cap }'
