#!/usr/bin/env bash
# Start-up: from the process start to the first painted page of a 1 GiB sparse file, against a
# bare Qt window with one label that quits after its first paint. Both run offscreen; the
# program quits after its first paint because PYXWELL_QUIT_AFTER_PAINT is set. The sides take
# turns, seven times, after one run each to warm the caches; each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
dir=$(mktemp -d /tmp/pyxbench-startup.XXXXXX)
trap 'rm -rf "$dir"' EXIT
truncate -s 1G "$dir/data.bin"
export QT_QPA_PLATFORM=offscreen U3_APP_DATA_PATH="$dir" PYXWELL_QUIT_AFTER_PAINT=1

warm() { "$@" >/dev/null 2>&1; }
ours() { "$PYX_BUILD/pyxwell" "$dir/data.bin" 2>/dev/null; }
bare() { "$PYX_BUILD/benchmarks/bench_bare_label" 2>/dev/null; }
warm ours
warm bare
pyx_turns 7 ours bare
pyx_report "startup-1GiB-first-page" "$best_ours" "bare-qt-label" "$best_bare"
