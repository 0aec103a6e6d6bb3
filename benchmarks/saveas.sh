# "Speichern unter" of a 1 GiB file with 10,000 changes spread over it, against cp of the same
# file in the same run.
source "$PYX_BENCH_DIR/common.inc"
set -euo pipefail
work=$(mktemp -d /tmp/pyxbench-saveas.XXXXXX)
trap 'rm -rf "$work"' EXIT
head -c 1073741824 /dev/urandom > "$work/data"
cat "$work/data" > /dev/null
ours=999
ref=999
# The copies are removed before they are written back, so no round waits for the disk.
for round in 1 2 3; do
    t=$(pyx_time cp "$work/data" "$work/copy")
    rm -f "$work/copy"
    ref=$(awk -v a="$ref" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    t=$("$PYX_BUILD/benchmarks/bench_saveas" "$work/data" "$work/copy" 10000)
    rm -f "$work/copy"
    ours=$(awk -v a="$ours" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
done
pyx_report saveas "$ours" cp "$ref"
