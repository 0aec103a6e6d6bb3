#!/usr/bin/env bash
# The directory walk over /usr with the name pattern *.h against find -name '*.h', both with
# the directories in the cache. Each time is the best of five runs.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/search_bench"

best() {
    local b="" t
    for _ in 1 2 3 4 5; do
        t=$(pyx_time "$@")
        b=$(awk -v a="$t" -v b="$b" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$b"
}

find /usr -name '*.h' >/dev/null 2>&1 || true
pyx_report "walk-usr-*.h" "$(best "$prog" walk /usr '*.h')" "find" "$(best find /usr -name '*.h')"
