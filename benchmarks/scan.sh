#!/usr/bin/env bash
# The content scan of one file (as the search in the open file and the opening of a hit run it)
# on 1 GiB of text with a few planted occurrences, against grep -F and ripgrep counting the same,
# and against cat (reading alone, the limit): exact, case ignored, 16- and 128-byte patterns, and
# a worst case: a file of "A" bytes scanned for "AAAB".
# Every line in two states of the page cache:
#   -fresh   the files just written, a page per write as a program writing its output does: the
#            cache holds them in small folios, which a mapping must take a page at a time;
#   -readin  written back, dropped from the cache and read in once by cat: large folios, which
#            a mapping takes almost for free.
# The exact line of each state once more with one busy process beside both sides (-loaded).
# The sides take turns, five times (three for the other patterns, twice for the worst case,
# where grep takes seconds), and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/search_bench"
dir=$(mktemp -d /tmp/pyxbench-scan.XXXXXX)
trap 'pyx_load_stop; rm -rf "$dir"' EXIT

p5='X7#kQ'
p16='Needle#16-bytes!'
p128=$(printf '#%03d:' $(seq 1 26) | head -c 128)
text="$dir/text.txt"
same="$dir/same.bin"
"$prog" text "$text" $((1 << 30)) "$p5" "$p16" "$p128"
"$prog" fill "$same" $((1 << 27)) A
# Written out before timing: the kernel's writing back would otherwise run beside whichever side
# happens to be timed then.
sync

export LC_ALL=C
scan() { "$prog" scan "$@"; }
ours_5() { scan "$text" "$p5"; }
grep_5() { grepc -c -F -a -e "$p5" "$text"; }
rg_5() { rgc -F -e "$p5" "$text"; }
cat_text() { cat "$text"; }
ours_5i() { scan "$text" "$p5" ignore; }
grep_5i() { grepc -c -F -a -i -e "$p5" "$text"; }
rg_5i() { rgc -F -i -e "$p5" "$text"; }
ours_16() { scan "$text" "$p16"; }
grep_16() { grepc -c -F -a -e "$p16" "$text"; }
rg_16() { rgc -F -e "$p16" "$text"; }
ours_128() { scan "$text" "$p128"; }
grep_128() { grepc -c -F -a -e "$p128" "$text"; }
rg_128() { rgc -F -e "$p128" "$text"; }
ours_worst() { scan "$same" AAAB; }
grep_worst() { grepc -c -F -a -e AAAB "$same"; }
rg_worst() { rgc -F -e AAAB "$same"; }

[ "$(ours_5)" = "$(grep -c -F -a -e "$p5" "$text")" ] ||
    { echo "scan: counts differ from grep" >&2; exit 1; }

# scan_lines STATE: every line in the state the files are in now.
scan_lines() {
    local state=$1
    pyx_pages "$state" "$text"
    pyx_turns 5 ours_5 grep_5 rg_5 cat_text
    pyx_report "scan-exact-5B-1GiB-$state" "$best_ours_5" "grep-F" "$best_grep_5"
    pyx_report "scan-exact-5B-1GiB-$state" "$best_ours_5" "rg-F" "$best_rg_5"
    pyx_report "scan-exact-5B-1GiB-$state" "$best_ours_5" "cat" "$best_cat_text"
    pyx_load_start
    pyx_turns 5 ours_5 grep_5 cat_text
    pyx_load_stop
    pyx_report "scan-exact-5B-1GiB-$state-loaded" "$best_ours_5" "grep-F" "$best_grep_5"
    pyx_report "scan-exact-5B-1GiB-$state-loaded" "$best_ours_5" "cat" "$best_cat_text"
    pyx_turns 3 ours_5i grep_5i rg_5i
    pyx_report "scan-ignore-case-5B-1GiB-$state" "$best_ours_5i" "grep-F-i" "$best_grep_5i"
    pyx_report "scan-ignore-case-5B-1GiB-$state" "$best_ours_5i" "rg-F-i" "$best_rg_5i"
    pyx_turns 3 ours_16 grep_16 rg_16
    pyx_report "scan-exact-16B-1GiB-$state" "$best_ours_16" "grep-F" "$best_grep_16"
    pyx_report "scan-exact-16B-1GiB-$state" "$best_ours_16" "rg-F" "$best_rg_16"
    pyx_turns 3 ours_128 grep_128 rg_128
    pyx_report "scan-exact-128B-1GiB-$state" "$best_ours_128" "grep-F" "$best_grep_128"
    pyx_report "scan-exact-128B-1GiB-$state" "$best_ours_128" "rg-F" "$best_rg_128"
    pyx_turns 2 ours_worst grep_worst rg_worst
    pyx_report "scan-worst-AAAB-in-A-128MiB-$state" "$best_ours_worst" "grep-F" "$best_grep_worst"
    pyx_report "scan-worst-AAAB-in-A-128MiB-$state" "$best_ours_worst" "rg-F" "$best_rg_worst"
}

scan_lines fresh
pyx_readin "$text" "$same"
scan_lines readin
