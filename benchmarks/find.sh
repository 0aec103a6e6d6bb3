#!/usr/bin/env bash
# The search in the open file ("In Datei suchen") on 1 GiB of text with a few planted
# occurrences, against ripgrep (with and without --mmap; the line names the faster) and
# grep -c -F -a, writing their counts to a file; exact and with case ignored.
# Every line in two states of the page cache (see scan.sh): -fresh, the file just written in
# small pieces; -readin, written back, dropped and read in once by cat. The exact line of each
# state once more with one busy process beside both sides (-loaded). The sides take turns, five
# times, and each keeps its best time.
# Then the memory that a search with more hits than the mark limit holds before it gives up.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/find_bench"
dir=$(mktemp -d /tmp/pyxbench-find.XXXXXX)
trap 'pyx_load_stop; rm -rf "$dir"' EXIT

p5='X7#kQ'
text="$dir/text.txt"
"$PYX_BUILD/benchmarks/search_bench" text "$text" $((1 << 30)) "$p5"
sync

export LC_ALL=C
[ "$("$prog" "$text" "$p5")" = "$(grep -c -F -a -e "$p5" "$text")" ] ||
    { echo "find: counts differ from grep" >&2; exit 1; }
ours_exact() { "$prog" "$text" "$p5"; }
grep_exact() { grepc -c -F -a -e "$p5" "$text"; }
rg_exact() { rgc -F -e "$p5" "$text"; }
rgr_exact() { rgc --no-mmap -F -e "$p5" "$text"; }
ours_ignore() { "$prog" "$text" "$p5" ignore; }
grep_ignore() { grepc -c -F -a -i -e "$p5" "$text"; }
rg_ignore() { rgc -F -i -e "$p5" "$text"; }
rgr_ignore() { rgc --no-mmap -F -i -e "$p5" "$text"; }

# report_rg NAME OURS MMAP NOMMAP: against the faster of ripgrep's two ways.
report_rg() {
    if awk -v a="$3" -v b="$4" 'BEGIN { exit !(a <= b) }'; then
        pyx_report "$1" "$2" "rg-F" "$3"
    else
        pyx_report "$1" "$2" "rg-F --no-mmap" "$4"
    fi
}

find_lines() {
    local state=$1
    pyx_pages "$state" "$text"
    pyx_turns 5 ours_exact grep_exact rg_exact rgr_exact
    report_rg "find-exact-5B-1GiB-$state" "$best_ours_exact" "$best_rg_exact" "$best_rgr_exact"
    pyx_report "find-exact-5B-1GiB-$state" "$best_ours_exact" "grep-F" "$best_grep_exact"
    pyx_load_start
    pyx_turns 5 ours_exact rg_exact rgr_exact
    pyx_load_stop
    report_rg "find-exact-5B-1GiB-$state-loaded" "$best_ours_exact" "$best_rg_exact" \
        "$best_rgr_exact"
    pyx_turns 5 ours_ignore grep_ignore rg_ignore rgr_ignore
    report_rg "find-ignore-case-5B-1GiB-$state" "$best_ours_ignore" "$best_rg_ignore" \
        "$best_rgr_ignore"
    pyx_report "find-ignore-case-5B-1GiB-$state" "$best_ours_ignore" "grep-F-i" \
        "$best_grep_ignore"
}

find_lines fresh
pyx_readin "$text"
find_lines readin

# The memory of the marks: 21 MiB of blanks, every byte a hit. With a mark limit of 20 million
# positions (160 MB, no power of two) the search gives up at the limit ("zu viele Fundstellen");
# with one of 30 million it keeps all 22 million. What it held is its peak less that of a search
# without hits in the same file (the program and the file's mapped pages); it must stay within
# the limit, or the positions it keeps, and a small fixed amount.
blanks="$dir/blanks.txt"
head -c $((21 << 20)) /dev/zero | tr '\0' ' ' >"$blanks"
read -r base _ _ < <("$prog" --memory 20000000 "$blanks" x)
read -r over overflowed _ < <("$prog" --memory 20000000 "$blanks" ' ')
read -r kept _ count < <("$prog" --memory 30000000 "$blanks" ' ')
[ "$overflowed" = 1 ] && [ "$count" = $((21 << 20)) ] ||
    { echo "find: the blanks did not give the expected hits" >&2; exit 1; }
pyx_memory() {
    awk -v n="$1" -v p="$2" -v b="$base" -v c="$3" -v r="$4" 'BEGIN {
        held = (p - b) / 1024; cap = c * 8 / 1048576
        printf "%s: ours %.0f MiB, %s %.0f MiB, ratio %.2f\n", n, held, r, cap, held / cap }'
}
pyx_memory "find-marks-memory-overflow-21MiB" "$over" 20000000 "limit"
pyx_memory "find-marks-memory-kept-21MiB" "$kept" "$count" "positions"
