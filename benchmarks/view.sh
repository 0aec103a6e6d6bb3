#!/usr/bin/env bash
# The hex view at 1920 × 1080: a page flip (next page, fill, full repaint into an image)
# against the same page as a grid of QLineEdit widgets and as plain text lines drawn with one
# painter; and a size change that rebuilds the fields, against one plain-text page.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/view_bench"
dir=$(mktemp -d /tmp/pyxbench-view.XXXXXX)
trap 'rm -rf "$dir"' EXIT

head -c 4194304 /dev/urandom >"$dir/data.bin"
eval "$(QT_QPA_PLATFORM=offscreen "$prog" measure "$dir/data.bin")"

pyx_report "view-page-flip-1920x1080" "$flip" "qlineedit-grid" "$lineedits"
pyx_report "view-page-flip-1920x1080" "$flip" "plain-text" "$plain"
pyx_report "view-rebuild-1920x1080" "$rebuild" "plain-text-page" "$plain"
