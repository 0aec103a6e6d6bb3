#!/usr/bin/env bash
# The memory of a million typed bytes, each its own undo step, at random places of a 1 GiB
# sparse file: the growth of the peak resident size with the undo history, against the same
# changes recorded without it. No page cache is involved: the bytes are never read.
set -euo pipefail
dir=$(mktemp -d /tmp/pyxbench-undo.XXXXXX)
trap 'rm -rf "$dir"' EXIT
truncate -s 1G "$dir/data"
prog="$PYX_BUILD/benchmarks/bench_undo"
ours=$("$prog" undo "$dir/data")
plain=$("$prog" plain "$dir/data")
awk -v o="$ours" -v p="$plain" 'BEGIN {
    printf "undo-1M-steps: ours %.1f MiB, changes without undo %.1f MiB, ratio %.2f (peak RSS growth; aim: about 100 MB in all)\n", o, p, o / p }'
