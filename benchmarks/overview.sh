#!/usr/bin/env bash
# The overview strip:
# - its first picture of a 100 GiB sparse file with 1 GiB of random data 40 % into it: the
#   document opened and every row sampled, against the document opened alone;
# - refining 1 GiB of random data (every byte counted, at normal priority) against cat reading
#   it, once with the file just written (small pages in the page cache: cat-small-pages) and
#   once evicted and read in again by cat (large pages: cat-large-pages);
# - a page flip of the view at 1920 x 1080 with the strip beside it, refining that 1 GiB in the
#   background at idle priority as the program does, against the view with the strip hidden;
# - the strip starting over (a new height, another file) while it refines that 1 GiB at idle
#   priority: how long the window waits, with a busy process on every core beside it, against the
#   same on the idle machine;
# - the marks a search leaves, 30 million in that 1 GiB: the program's peak memory and one Space
#   with the strip beside the view, against the view alone.
# Where both sides are ours, the times are measured inside the program (from before the open to
# the end); against cat both sides are timed as whole commands. The sides take turns and keep
# their best.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/overview_bench"
dir=$(mktemp -d /tmp/pyxbench-overview.XXXXXX)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$dir"' EXIT

sparse="$dir/sparse.bin"
truncate -s 100G "$sparse"
head -c 1073741824 /dev/urandom | dd of="$sparse" bs=1M seek=40960 conv=notrunc status=none
random="$dir/random.bin"
head -c 1073741824 /dev/urandom >"$random"

# keep SECONDS [BEST]: the lesser of the two; an empty BEST counts as none.
keep() { awk -v a="$1" -v b="${2:-}" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

first= open=
for round in 1 2 3 4 5; do
    first=$(keep "$("$prog" first "$sparse")" "$first")
    open=$(keep "$("$prog" open "$sparse")" "$open")
done
pyx_report "overview-first-100GiB-sparse" "$first" "open-without-strip" "$open"

cat_random() { cat "$random"; }
refine_turns() {
    local ours= ref=
    for round in 1 2 3; do
        ours=$(keep "$(pyx_time "$prog" refine "$random")" "$ours")
        ref=$(keep "$(pyx_time cat_random)" "$ref")
    done
    echo "$ours $ref"
}
read -r ours ref < <(refine_turns)
pyx_report "overview-refine-1GiB" "$ours" "cat-small-pages" "$ref"
pyx_readin "$random"
read -r ours ref < <(refine_turns)
pyx_report "overview-refine-1GiB" "$ours" "cat-large-pages" "$ref"

on= off=
for round in 1 2 3; do
    on=$(keep "$("$prog" flip "$random" on)" "$on")
    off=$(keep "$("$prog" flip "$random" off)" "$off")
done
pyx_report "view-page-flip-1920x1080-overview-refining" "$on" "overview-off" "$off"

restart_loaded= restart_idle=
for round in 1 2 3; do
    restart_idle=$(keep "$("$prog" restart "$random")" "$restart_idle")
done
for ((core = 0; core < $(nproc); core++)); do
    bash -c 'while :; do :; done' &
    busy+=($!)
done
for round in 1 2 3; do
    restart_loaded=$(keep "$("$prog" restart "$random")" "$restart_loaded")
done
kill "${busy[@]}"
wait "${busy[@]}" 2>/dev/null || true
busy=()
pyx_report "overview-restart-refining-loaded" "$restart_loaded" "idle-machine" "$restart_idle"

# One run each: the memory does not vary, and a Space is timed over several.
read -r mem_strip space_strip < <("$prog" marks "$random" strip)
read -r mem_alone space_alone < <("$prog" marks "$random" none)
awk -v o="$mem_strip" -v r="$mem_alone" 'BEGIN {
    printf "overview-marks-memory-30M: ours %d MiB, view-alone %d MiB, ratio %.2f\n", o, r, o / r }'
pyx_report "overview-mark-space-30M" "$space_strip" "view-alone" "$space_alone"
