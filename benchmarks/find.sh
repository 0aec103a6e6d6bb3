#!/usr/bin/env bash
# The search in the open file ("In Datei suchen") on 1 GiB of text in the page cache with a
# few planted occurrences, against grep -c -F -a writing its count to a file; exact and with
# case ignored. Each time is the best of five runs.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/find_bench"
dir=$(mktemp -d /tmp/pyxbench-find.XXXXXX)
trap 'rm -rf "$dir"' EXIT

p5='X7#kQ'
text="$dir/text.txt"
"$PYX_BUILD/benchmarks/search_bench" text "$text" $((1 << 30)) "$p5"
cat "$text" >/dev/null

best() {
    local n=$1 b="" t
    shift
    for _ in $(seq "$n"); do
        t=$(pyx_time "$@")
        b=$(awk -v a="$t" -v b="$b" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$b"
}

# grep stops at the first match when its output is /dev/null: to a file it reads it all.
grepc() { grep "$@" >"$dir/grep.out"; }

export LC_ALL=C
[ "$("$prog" "$text" "$p5")" = "$(grep -c -F -a -e "$p5" "$text")" ] ||
    { echo "find: counts differ from grep" >&2; exit 1; }
pyx_report "find-exact-5B-1GiB" "$(best 5 "$prog" "$text" "$p5")" "grep-F" \
    "$(best 5 grepc -c -F -a -e "$p5" "$text")"
pyx_report "find-ignore-case-5B-1GiB" "$(best 5 "$prog" "$text" "$p5" ignore)" "grep-F-i" \
    "$(best 5 grepc -c -F -a -i -e "$p5" "$text")"
