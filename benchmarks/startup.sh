#!/usr/bin/env bash
# Start-up: from the process start to the first painted page of a 1 GiB sparse file, against a
# bare Qt window with one label that quits after its first paint. Both run offscreen; the
# program quits after its first paint because PYXWELL_QUIT_AFTER_PAINT is set. Each side is
# run seven times and its median is reported.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
dir=$(mktemp -d /tmp/pyxbench-startup.XXXXXX)
trap 'rm -rf "$dir"' EXIT
truncate -s 1G "$dir/data.bin"
export QT_QPA_PLATFORM=offscreen U3_APP_DATA_PATH="$dir" PYXWELL_QUIT_AFTER_PAINT=1

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs() {
    local i
    "$@" >/dev/null 2>&1 # warm the caches once
    for i in 1 2 3 4 5 6 7; do pyx_time "$@" 2>/dev/null; echo; done | median
}

ours=$(runs "$PYX_BUILD/pyxwell" "$dir/data.bin")
bare=$(runs "$PYX_BUILD/benchmarks/bench_bare_label")
pyx_report "startup-1GiB-first-page" "$ours" "bare-qt-label" "$bare"
