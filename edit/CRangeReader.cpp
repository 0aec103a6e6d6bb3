/*
 * Walks the range in order, asking CFileExtents where data and holes lie: data is read with ReadAt
 * into the caller's buffer, holes come as zero runs without bytes, and the ascending changes are
 * laid over every block that has bytes. m_nNextChange only moves forward, so blocks come strictly
 * in order; a file that shrank meanwhile ends the range early.
 */
#include "edit/CRangeReader.h"

#include "platform/CPosixFile.h"

#include <algorithm>
#include <cstring>

CRangeReader::CRangeReader(const CPosixFile& file, int64_t start, int64_t length,
                           std::vector<SByteChange> changes, size_t blockSize)
    : m_file(file), m_extents(file.Fd(), start, start + length), m_nStart(start),
      m_nEnd(start + length), m_nBlockSize(blockSize), m_changes(std::move(changes)), m_nPos(start),
      m_nStretchEnd(start) {
    // Changes before the start are skipped, so ApplyChanges never writes before a block.
    while (m_nNextChange < m_changes.size() && m_changes[m_nNextChange].pos < m_nStart)
        ++m_nNextChange;
}

void CRangeReader::Locate() {
    m_bHole = false;
    m_nStretchEnd = m_nEnd;
    CFileExtents::SExtent data;
    if (!m_extents.DataFrom(m_nPos, data)) {
        // A hole up to the file's end, or the file no longer reaches here.
        const int64_t length = m_file.CurrentLength();
        m_bHole = true;
        // Only a file now shorter than the range cuts it: the stretch stops at the current length,
        // never before m_nPos, and Next returns false there.
        if (length < m_nEnd) {
            m_bEndedEarly = true;
            m_nStretchEnd = std::max(m_nPos, length);
        }
        return;
    }
    if (data.nStart > m_nPos) {
        m_bHole = true;
        m_nStretchEnd = data.nStart;
        return;
    }
    m_nStretchEnd = data.nEnd;
}

bool CRangeReader::Next(SBlock& block, unsigned char* buffer) {
    if (m_nPos >= m_nEnd)
        return false;
    if (m_nPos >= m_nStretchEnd)
        Locate();
    if (m_nPos >= m_nStretchEnd)
        return false;
    const int64_t left = m_nStretchEnd - m_nPos;
    const auto blockSize = static_cast<int64_t>(m_nBlockSize);
    block.pos = m_nPos;
    block.data = nullptr;
    if (m_bHole) {
        // A zero run stops just before the next change; a change at m_nPos gets a real zeroed
        // block in the buffer to be written into.
        const int64_t change =
            m_nNextChange < m_changes.size() ? m_changes[m_nNextChange].pos : m_nEnd;
        if (change > m_nPos) {
            block.size = std::min({left, HOLE_STEP, change - m_nPos});
        } else {
            block.size = std::min(left, blockSize);
            std::memset(buffer, 0, static_cast<size_t>(block.size));
            block.data = buffer;
        }
    } else {
        const auto want = static_cast<size_t>(std::min(left, blockSize));
        const size_t got = m_file.ReadAt(buffer, want, m_nPos);
        // A short read means the file was cut: the end moves back to what was read, so the next
        // call ends the range.
        if (got < want) {
            m_bEndedEarly = true;
            m_nEnd = m_nPos + static_cast<int64_t>(got);
            if (got == 0)
                return false;
        }
        block.size = static_cast<int64_t>(got);
        block.data = buffer;
    }
    if (block.data != nullptr)
        ApplyChanges(buffer, block.pos, block.size);
    m_nPos += block.size;
    return true;
}

void CRangeReader::ApplyChanges(unsigned char* buffer, int64_t pos, int64_t size) {
    for (; m_nNextChange < m_changes.size(); ++m_nNextChange) {
        const SByteChange& change = m_changes[m_nNextChange];
        if (change.pos >= pos + size)
            break;
        buffer[change.pos - pos] = change.value;
    }
}
