#!/usr/bin/env bash
# "Prüfsummen ..." over 1 GiB of random bytes: SHA-256 alone against openssl dgst -sha256, and
# all four values in one pass (CRC-32, MD5, SHA-1 and SHA-256, each on a thread of its own)
# against md5sum, sha1sum and sha256sum run one after the other. Every side writes its output
# to a file, and the values are checked against each other.
# Two states of the page cache: the file just written (in small pages), and read in by cat
# after it was dropped from the cache (in the large pages of readahead). Both sides read with
# read(2)/pread(2) into buffers, so the page size weighs less here than for a mapping.
# The sides take turns, three times, and each keeps its best time.
set -euo pipefail
source "$PYX_BENCH_DIR/common.inc"
prog="$PYX_BUILD/benchmarks/bench_hash"
dir=$(mktemp -d /tmp/pyxbench-hash.XXXXXX)
trap 'rm -rf "$dir"' EXIT
data="$dir/data"
head -c 1073741824 /dev/urandom > "$data"

ours_sha256() { "$prog" sha256 "$data" >"$dir/ours-sha256.out"; }
openssl_sha256() { openssl dgst -sha256 "$data" >"$dir/openssl.out"; }
ours_all() { "$prog" all "$data" >"$dir/ours-all.out"; }
coreutils_all() {
    md5sum "$data" >"$dir/md5sum.out"
    sha1sum "$data" >"$dir/sha1sum.out"
    sha256sum "$data" >"$dir/sha256sum.out"
}

check() {
    local want got
    for pair in "SHA-256:sha256sum" "SHA-1:sha1sum" "MD5:md5sum"; do
        want=$(cut -d' ' -f1 "$dir/${pair#*:}.out")
        got=$(awk -v n="${pair%%:*}" '$1 == n { print $2 }' "$dir/ours-all.out")
        [ "$want" = "$got" ] || { echo "hash: ${pair%%:*} differs: $got, ${pair#*:} $want" >&2; exit 1; }
    done
    [ "$(awk '{ print $2 }' "$dir/ours-sha256.out")" = "$(awk '{ print $NF }' "$dir/openssl.out")" ] ||
        { echo "hash: SHA-256 differs from openssl's" >&2; exit 1; }
}

run() {
    local state=$1
    pyx_turns 3 ours_sha256 openssl_sha256
    pyx_report "hash-sha256-1GiB ($state)" "$best_ours_sha256" "openssl dgst -sha256" "$best_openssl_sha256"
    pyx_turns 3 ours_all coreutils_all
    pyx_report "hash-all-1GiB ($state)" "$best_ours_all" "md5sum+sha1sum+sha256sum" "$best_coreutils_all"
    check
}

cat "$data" >/dev/null
run "just written, small pages"
pyx_readin "$data"
run "read in by cat"
