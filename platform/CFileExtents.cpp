#include "platform/CFileExtents.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

CFileExtents::CFileExtents(int fd, int64_t from, int64_t to) : m_fd(fd), m_nTo(to), m_nNext(from) {}

bool CFileExtents::Next(SExtent& extent) {
    return DataFrom(m_nNext, extent);
}

bool CFileExtents::AllData(int64_t pos, SExtent& extent) {
    m_bTellsHoles = false;
    extent = {pos, m_nTo};
    m_nNext = m_nTo;
    return true;
}

bool CFileExtents::NoMoreData() {
    m_nNext = m_nTo;
    return false;
}

bool CFileExtents::DataFrom(int64_t pos, SExtent& extent) {
    pos = std::max<int64_t>(pos, 0);
    if (pos >= m_nTo)
        return NoMoreData();
    if (!m_bTellsHoles)
        return AllData(pos, extent);
    const off_t data = ::lseek(m_fd, pos, SEEK_DATA);
    if (data < 0) {
        // ENXIO: nothing but holes from `pos` to the end of the file, or the file ends before
        // `pos`. Any other answer: the file system cannot tell.
        return errno == ENXIO ? NoMoreData() : AllData(pos, extent);
    }
    // A file that answers with a position before the one asked tells nothing.
    if (data < pos)
        return AllData(pos, extent);
    if (data >= m_nTo)
        return NoMoreData();
    const off_t hole = ::lseek(m_fd, data, SEEK_HOLE);
    if (hole < 0 && errno == ENXIO) {
        // The file was cut below `data` between the two questions.
        return NoMoreData();
    }
    extent.nStart = data;
    extent.nEnd = hole <= data ? m_nTo : std::min<int64_t>(hole, m_nTo);
    m_nNext = extent.nEnd;
    return true;
}
