#include "doc/CRangeCopy.h"

#include "doc/CCopyProgress.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileError.h"
#include "platform/CFileExtents.h"
#include "platform/CPosixFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Copies of large stretches go in steps of this size, so that a cancel is heard and the
// progress moves.
constexpr int64_t COPY_STEP = int64_t{64} << 20;
constexpr size_t COPY_BUFFER = size_t{1} << 20;
// The pipe a splice goes through: copy_file_range's own holds 64 KiB, and each of its steps
// costs a round through the kernel; 1 MiB is what any user may ask for.
constexpr int SPLICE_PIPE = 1 << 20;
// File systems where copy_file_range only copies, page by page through its small pipe.
constexpr long EXT_MAGIC = 0xEF53; // ext2, ext3 and ext4
constexpr long TMPFS_MAGIC = 0x01021994;

bool KernelOnlyCopies(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && (fs.f_type == EXT_MAGIC || fs.f_type == TMPFS_MAGIC);
}

bool IsFull(int err) {
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

} // namespace

CRangeCopy::CRangeCopy(const CPosixFile& in, CAtomicFile& out)
    : CRangeCopy(in, out, KernelOnlyCopies(out.Fd()) ? EWay::Splice : EWay::CopyFileRange) {}

CRangeCopy::CRangeCopy(const CPosixFile& in, CAtomicFile& out, EWay way)
    : m_in(in), m_out(out), m_way(way) {}

CRangeCopy::~CRangeCopy() {
    for (const int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

int64_t CRangeCopy::CopyFileRangeStep(int64_t pos, int64_t n, int64_t base) {
    for (;;) {
        loff_t from = pos;
        loff_t to = pos - base;
        const ssize_t got =
            ::copy_file_range(m_in.Fd(), &from, m_out.Fd(), &to, static_cast<size_t>(n), 0);
        if (got > 0)
            return got;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && IsFull(errno))
            CFileError::Throw(errno, m_out.Target());
        // Unsupported here, or 0 where a file system cannot tell the end from "not
        // supported": the next way finds out which.
        return -1;
    }
}

int64_t CRangeCopy::SpliceStep(int64_t pos, int64_t n, int64_t base) {
    if (m_pipe[0] < 0) {
        if (::pipe2(m_pipe, O_CLOEXEC) != 0)
            return -1;
        // A smaller pipe still works, in more steps.
        ::fcntl(m_pipe[1], F_SETPIPE_SZ, SPLICE_PIPE);
    }
    loff_t from = pos;
    ssize_t got = 0;
    do {
        got = ::splice(m_in.Fd(), &from, m_pipe[1], nullptr,
                       static_cast<size_t>(std::min<int64_t>(n, SPLICE_PIPE)), SPLICE_F_MOVE);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return got < 0 ? -1 : 0;
    loff_t to = pos - base;
    for (ssize_t left = got; left > 0;) {
        const ssize_t put =
            ::splice(m_pipe[0], nullptr, m_out.Fd(), &to, static_cast<size_t>(left), SPLICE_F_MOVE);
        if (put < 0 && errno == EINTR)
            continue;
        // What is in the pipe cannot go another way: a write that fails is the copy's end.
        if (put <= 0)
            CFileError::Throw(put < 0 ? errno : EIO, m_out.Target());
        left -= put;
    }
    return got;
}

int64_t CRangeCopy::CopyStretch(int64_t pos, int64_t n, int64_t base) {
    int64_t done = 0;
    while (done < n) {
        int64_t got = -1;
        if (m_way == EWay::CopyFileRange) {
            got = CopyFileRangeStep(pos + done, n - done, base);
            if (got < 0)
                m_way = EWay::Splice;
        }
        if (m_way == EWay::Splice && got < 0) {
            got = SpliceStep(pos + done, n - done, base);
            if (got < 0)
                m_way = EWay::Buffer;
        }
        if (m_way == EWay::Buffer && got < 0) {
            m_buffer.resize(COPY_BUFFER);
            const auto chunk = static_cast<size_t>(std::min<int64_t>(n - done, COPY_BUFFER));
            got = static_cast<int64_t>(m_in.ReadAt(m_buffer.data(), chunk, pos + done));
            if (got > 0)
                m_out.WriteAt(m_buffer.data(), static_cast<size_t>(got), pos + done - base);
        }
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

int64_t CRangeCopy::Copy(int64_t start, int64_t length, CCopyProgress& progress) {
    progress.SetTotal(length);
    const int64_t end = start + length;
    int64_t pos = start;
    CFileExtents extents(m_in.Fd(), start, end);
    while (pos < end) {
        if (progress.IsCancelled())
            return pos - start;
        CFileExtents::SExtent data;
        // Nothing but a hole up to the end. A file that shrank below `pos` also ends here; the
        // caller finds that from its length.
        if (!extents.DataFrom(pos, data)) {
            pos = end;
            break;
        }
        const int64_t n = std::min(data.nEnd - data.nStart, COPY_STEP);
        const int64_t got = CopyStretch(data.nStart, n, start);
        pos = data.nStart + got;
        progress.SetDone(pos - start);
        if (got < n)
            return pos - start;
    }
    // A hole at the end is made by the length alone.
    if (::ftruncate(m_out.Fd(), length) != 0)
        CFileError::Throw(errno, m_out.Target());
    progress.SetDone(length);
    return length;
}
