#!/usr/bin/env bash
# "Bereich speichern unter" of 1 GiB from the middle of a file of 1 GiB + 2 MiB, with 10,000
# changes spread over the range, against dd copying the same range (bs=1M, skip and count).
# Two states of the page cache: the file just written (in small pages), and read in by cat
# after it was dropped from the cache (in the large pages of readahead). Ours moves the bytes in
# the kernel (on ext4 spliced through a pipe of 1 MiB); dd copies through a buffer, which large
# pages make cheaper. The copies are removed after each round, so no round waits for the disk.
# The sides take turns, five times, and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
dir=$(mktemp -d /tmp/pyxbench-saverange.XXXXXX)
trap 'rm -rf "$dir"' EXIT
head -c $(((1024 + 2) << 20)) /dev/urandom > "$dir/data"
start=$((1 << 20))
length=$((1 << 30))

ours() {
    "$PYX_BUILD/benchmarks/bench_saveas" "$dir/data" "$dir/copy" 10000 "$start" "$length"
    rm -f "$dir/copy"
}
dd_range() {
    dd if="$dir/data" of="$dir/copy" bs=1M skip=1 count=1024 status=none
    rm -f "$dir/copy"
}
# Once with the copy's changed bytes and length checked; the timed rounds do not check.
"$PYX_BUILD/benchmarks/bench_saveas" --check "$dir/data" "$dir/copy" 10000 "$start" "$length" >/dev/null
rm -f "$dir/copy"
cat "$dir/data" > /dev/null
pyx_turns 5 ours dd_range
pyx_report "save-range-1GiB (just written, small pages)" "$best_ours" "dd bs=1M" "$best_dd_range"
pyx_readin "$dir/data"
pyx_turns 5 ours dd_range
pyx_report "save-range-1GiB (read in by cat)" "$best_ours" "dd bs=1M" "$best_dd_range"
