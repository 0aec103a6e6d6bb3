#!/usr/bin/env bash
# The content scan on 1 GiB of text in the page cache with a few planted occurrences, against
# grep -F and ripgrep counting the same, and against cat (reading alone, the limit): exact,
# case ignored, 16- and 128-byte patterns, and a worst case: a file of "A" bytes scanned for
# "AAAB".
# The sides take turns, five times (twice for the worst case, where grep takes seconds), and
# each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/search_bench"
dir=$(mktemp -d /tmp/pyxbench-scan.XXXXXX)
trap 'rm -rf "$dir"' EXIT

p5='X7#kQ'
p16='Needle#16-bytes!'
p128=$(printf '#%03d:' $(seq 1 26) | head -c 128)
text="$dir/text.txt"
same="$dir/same.bin"
"$prog" text "$text" $((1 << 30)) "$p5" "$p16" "$p128"
"$prog" fill "$same" $((1 << 27)) A
cat "$text" "$same" >/dev/null

export LC_ALL=C
scan() { "$prog" scan "$@"; }
ours_5() { scan "$text" "$p5"; }
grep_5() { grepc -c -F -a -e "$p5" "$text"; }
cat_text() { cat "$text"; }
ours_5i() { scan "$text" "$p5" ignore; }
grep_5i() { grepc -c -F -a -i -e "$p5" "$text"; }
ours_16() { scan "$text" "$p16"; }
grep_16() { grepc -c -F -a -e "$p16" "$text"; }
ours_128() { scan "$text" "$p128"; }
grep_128() { grepc -c -F -a -e "$p128" "$text"; }
ours_worst() { scan "$same" AAAB; }
grep_worst() { grepc -c -F -a -e AAAB "$same"; }

rg_5() { rgc -F -e "$p5" "$text"; }
rg_5i() { rgc -F -i -e "$p5" "$text"; }
rg_16() { rgc -F -e "$p16" "$text"; }
rg_128() { rgc -F -e "$p128" "$text"; }
rg_worst() { rgc -F -e AAAB "$same"; }

pyx_turns 5 ours_5 grep_5 rg_5 cat_text
pyx_report "scan-exact-5B-1GiB" "$best_ours_5" "grep-F" "$best_grep_5"
pyx_report "scan-exact-5B-1GiB" "$best_ours_5" "rg-F" "$best_rg_5"
pyx_report "scan-exact-5B-1GiB" "$best_ours_5" "cat" "$best_cat_text"
pyx_turns 5 ours_5i grep_5i rg_5i
pyx_report "scan-ignore-case-5B-1GiB" "$best_ours_5i" "grep-F-i" "$best_grep_5i"
pyx_report "scan-ignore-case-5B-1GiB" "$best_ours_5i" "rg-F-i" "$best_rg_5i"
pyx_turns 5 ours_16 grep_16 rg_16
pyx_report "scan-exact-16B-1GiB" "$best_ours_16" "grep-F" "$best_grep_16"
pyx_report "scan-exact-16B-1GiB" "$best_ours_16" "rg-F" "$best_rg_16"
pyx_turns 5 ours_128 grep_128 rg_128
pyx_report "scan-exact-128B-1GiB" "$best_ours_128" "grep-F" "$best_grep_128"
pyx_report "scan-exact-128B-1GiB" "$best_ours_128" "rg-F" "$best_rg_128"
pyx_turns 2 ours_worst grep_worst rg_worst
pyx_report "scan-worst-AAAB-in-A-128MiB" "$best_ours_worst" "grep-F" "$best_grep_worst"
pyx_report "scan-worst-AAAB-in-A-128MiB" "$best_ours_worst" "rg-F" "$best_rg_worst"
