#!/usr/bin/env bash
# The directory walk over /usr with the name pattern *.h against find -name '*.h' and
# fdfind -uu -g '*.h', all with the directories in the cache. The sides take turns, five
# times, and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/search_bench"

find /usr -name '*.h' >/dev/null 2>&1 || true
ours_walk() { "$prog" walk /usr '*.h'; }
find_walk() { find /usr -name '*.h'; }
fd_walk() { fdfind -uu -g '*.h' /usr; }
pyx_turns 5 ours_walk find_walk fd_walk
pyx_report "walk-usr-*.h" "$best_ours_walk" "find" "$best_find_walk"
pyx_report "walk-usr-*.h" "$best_ours_walk" "fdfind -uu" "$best_fd_walk"
