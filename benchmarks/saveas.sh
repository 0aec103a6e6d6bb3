#!/usr/bin/env bash
# "Speichern unter" of a 1 GiB file with 10,000 changes spread over it, against cp of the same
# file; then of a 2 GiB sparse file with a few data blocks and 1,000 changes (most of them in
# holes), against cp --sparse=always, which keeps the holes too. Both sides are timed as whole
# commands. The 1 GiB copy in two states of the page cache: the file just written (in small
# pages), and read in by cat after it was dropped from the cache (in the large pages of
# readahead).
source "$PYX_BENCH_DIR/common.inc"
set -euo pipefail
work=$(mktemp -d /tmp/pyxbench-saveas.XXXXXX)
trap 'rm -rf "$work"' EXIT
head -c 1073741824 /dev/urandom > "$work/data"
cat "$work/data" > /dev/null
# A 2 GiB file of holes with 1 MiB of data at every 256 MiB.
truncate -s 2G "$work/sparse"
for i in 0 1 2 3 4 5 6 7; do
    head -c 1048576 /dev/urandom | dd of="$work/sparse" bs=1M seek=$((i * 256)) conv=notrunc status=none
done

# Best of three, taking turns; the copies are removed before they are written back, so no
# round waits for the disk. The copy is checked once, before the timed rounds. Prints ours and
# the reference's seconds.
race() {
    local data=$1 changes=$2
    shift 2
    "$PYX_BUILD/benchmarks/bench_saveas" --check "$data" "$work/copy" "$changes" >/dev/null
    # The sparse copy must stay sparse: its data and the changed blocks, not 2 GiB.
    if [ "$data" = "$work/sparse" ] && [ "$(du -k "$work/copy" | cut -f1)" -gt $((64 * 1024)) ]; then
        echo "saveas-sparse: the copy takes $(du -h "$work/copy" | cut -f1) on disk" >&2
    fi
    rm -f "$work/copy"
    local ours=999 ref=999 t
    for round in 1 2 3; do
        t=$(pyx_time "$@" "$data" "$work/copy")
        rm -f "$work/copy"
        ref=$(awk -v a="$ref" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
        t=$(pyx_time "$PYX_BUILD/benchmarks/bench_saveas" "$data" "$work/copy" "$changes")
        rm -f "$work/copy"
        ours=$(awk -v a="$ours" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    done
    echo "$ours $ref"
}

read -r ours ref < <(race "$work/data" 10000 cp)
pyx_report "saveas (just written, small pages)" "$ours" cp "$ref"
pyx_readin "$work/data"
read -r ours ref < <(race "$work/data" 10000 cp)
pyx_report "saveas (read in by cat)" "$ours" cp "$ref"
read -r ours ref < <(race "$work/sparse" 1000 cp --sparse=always)
pyx_report saveas-sparse "$ours" "cp --sparse=always" "$ref"
