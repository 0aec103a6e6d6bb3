/*
 * Reads until n bytes have arrived or the file ends, retrying reads cut short by EINTR. With a
 * position it uses pread at pos plus the bytes already read, so the descriptor's offset stays put.
 */
#include "platform/ReadFully.h"

#include <cerrno>
#include <unistd.h>

ssize_t ReadFully(int fd, void* buffer, size_t n, int64_t pos) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t got = pos == READ_AT_OFFSET
                                ? ::read(fd, out + done, n - done)
                                : ::pread(fd, out + done, n - done,
                                          static_cast<off_t>(pos + static_cast<int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}
