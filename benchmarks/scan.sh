#!/usr/bin/env bash
# The content scan on 1 GiB of text in the page cache with a few planted occurrences: exact
# against grep -F and against cat (reading alone, the limit), case ignored against grep -i,
# 16- and 128-byte patterns, and a worst case: a file of "A" bytes scanned for "AAAB".
# Each time is the best of five runs (two for grep's worst case, which takes seconds).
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

best() {
    local n=$1 b="" t
    shift
    for _ in $(seq "$n"); do
        t=$(pyx_time "$@")
        b=$(awk -v a="$t" -v b="$b" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$b"
}

# grep stops at the first match when its output is /dev/null, as pyx_time's is: it writes
# to a file here so that it reads the whole file as it would for a count that is used.
grepc() { grep "$@" >"$dir/grep.out"; }

export LC_ALL=C
ours=$(best 5 "$prog" scan "$text" "$p5")
pyx_report "scan-exact-5B-1GiB" "$ours" "grep-F" "$(best 5 grepc -c -F -a -e "$p5" "$text")"
pyx_report "scan-exact-5B-1GiB" "$ours" "cat" "$(best 5 cat "$text")"
pyx_report "scan-ignore-case-5B-1GiB" "$(best 5 "$prog" scan "$text" "$p5" ignore)" "grep-F-i" \
    "$(best 5 grepc -c -F -a -i -e "$p5" "$text")"
pyx_report "scan-exact-16B-1GiB" "$(best 5 "$prog" scan "$text" "$p16")" "grep-F" \
    "$(best 5 grepc -c -F -a -e "$p16" "$text")"
pyx_report "scan-exact-128B-1GiB" "$(best 5 "$prog" scan "$text" "$p128")" "grep-F" \
    "$(best 5 grepc -c -F -a -e "$p128" "$text")"
pyx_report "scan-worst-AAAB-in-A-128MiB" "$(best 5 "$prog" scan "$same" AAAB)" "grep-F" \
    "$(best 2 grepc -c -F -a -e AAAB "$same")"
