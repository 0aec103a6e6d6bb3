#!/usr/bin/env bash
# Comparing two files as "Vergleichen mit ..." does it, against cmp doing the whole job.
# compare-equal-1GiB: two equal files of 1 GiB, which cmp reads to their ends, both in the page
# cache as they were written (small pages), then the same after they were dropped from the cache
# and read in afresh by cat (large pages). compare-sparse-20GiB: two sparse
# files of 20 GiB with five planted differences, against cmp -l writing every differing byte to
# a file; then the peak memory of the program comparing them, and of cmp. The sides take turns,
# five times (three for the sparse files), and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/compare_bench"
dir=$(mktemp -d /tmp/pyxbench-compare.XXXXXX)
trap 'rm -rf "$dir"' EXIT

head -c $((1 << 30)) /dev/urandom >"$dir/a"
cp "$dir/a" "$dir/b"
sync "$dir/a" "$dir/b"
ours_equal() { "$prog" compare "$dir/a" "$dir/b"; }
cmp_equal() { cmp "$dir/a" "$dir/b"; }
[ "$(ours_equal | cut -d' ' -f1,2)" = "0 0" ] || { echo "compare: equal files differ" >&2; exit 1; }
pyx_turns 5 ours_equal cmp_equal
pyx_report "compare-equal-1GiB (just written, small pages)" "$best_ours_equal" "cmp" "$best_cmp_equal"
pyx_readin "$dir/a" "$dir/b"
pyx_turns 5 ours_equal cmp_equal
pyx_report "compare-equal-1GiB (read in by cat, large pages)" "$best_ours_equal" "cmp" "$best_cmp_equal"
rm -f "$dir/a" "$dir/b"

# Five bytes that differ, one of them the last, and 1 MiB of equal data in both.
truncate -s 20G "$dir/sa" "$dir/sb"
for pos in $((1 << 30)) $((5 * (1 << 30) + 3)) $((9 * (1 << 30))) $((14 * (1 << 30) + 4095)) \
    $((20 * (1 << 30) - 1)); do
    printf 'X' | dd of="$dir/sa" bs=1 seek="$pos" conv=notrunc status=none
    printf 'Y' | dd of="$dir/sb" bs=1 seek="$pos" conv=notrunc status=none
done
head -c $((1 << 20)) /dev/urandom >"$dir/block"
dd if="$dir/block" of="$dir/sa" bs=1M seek=2048 conv=notrunc status=none
dd if="$dir/block" of="$dir/sb" bs=1M seek=2048 conv=notrunc status=none
sync "$dir/sa" "$dir/sb"
ours_sparse() { "$prog" compare "$dir/sa" "$dir/sb"; }
cmp_sparse() { cmp -l "$dir/sa" "$dir/sb" >"$dir/cmp.out" || true; }
[ "$(ours_sparse | cut -d' ' -f1,2)" = "5 5" ] || { echo "compare: not five differences" >&2; exit 1; }
pyx_turns 3 ours_sparse cmp_sparse
pyx_report "compare-sparse-20GiB" "$best_ours_sparse" "cmp -l" "$best_cmp_sparse"
[ "$(wc -l <"$dir/cmp.out")" = 5 ] || { echo "compare: cmp found other differences" >&2; exit 1; }
# The program itself, on the offscreen platform, with and without comparing; it waits with the
# end message until the timeout ends it.
peak() {
    /usr/bin/time -o "$dir/time.out" -f %M timeout 10 "$@" >/dev/null 2>&1 || true
    tail -n 1 "$dir/time.out"
}
export U3_APP_DATA_PATH=$dir
with_kib=$(peak "$PYX_BUILD/pyxwell" "$dir/sa" --vergleich "$dir/sb")
without_kib=$(peak "$PYX_BUILD/pyxwell" "$dir/sa")
engine_kib=$(ours_sparse | cut -d' ' -f3)
cmp_kib=$(peak cmp -l "$dir/sa" "$dir/sb")
awk -v w="$with_kib" -v n="$without_kib" -v e="$engine_kib" -v c="$cmp_kib" 'BEGIN {
    printf "compare-sparse-20GiB peak memory: ours %.1f MiB (the program; %.1f MiB without comparing; the comparison alone %.1f MiB), cmp -l %.1f MiB\n", w / 1024, n / 1024, e / 1024, c / 1024 }'
