#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Where ReadFully reads from the descriptor's own offset, moving it, instead of a position.
constexpr int64_t READ_AT_OFFSET = -1;

// Reads until `n` bytes have come or the file ends, from `pos` without moving the descriptor's
// offset (pread), or with READ_AT_OFFSET from the offset (read). A read interrupted by a signal
// is tried again. Answers the bytes read, fewer than `n` only at the end of the file; -1 with
// errno set when a read fails (the bytes read before it are in `buffer`).
[[nodiscard]] ssize_t ReadFully(int fd, void* buffer, size_t n, int64_t pos);
