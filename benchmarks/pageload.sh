# Page loads with 1,000,000 marks and 10,000 changes against the same loads with none.
source "$PYX_BENCH_DIR/common.inc"
set -euo pipefail
work=$(mktemp -d /tmp/pyxbench-pageload.XXXXXX)
trap 'rm -rf "$work"' EXIT
truncate -s 1G "$work/bare" "$work/full"
read -r full bare < <("$PYX_BUILD/benchmarks/bench_pageload" "$work/bare" "$work/full" 1000000 10000)
pyx_report pageload "$full" "no-marks" "$bare"
