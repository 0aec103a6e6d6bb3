/*
 * Keeps byte changes in three parallel arrays, which BeginStep cuts back to the done count before
 * Add appends, and flags the first change of each step in its stored state. Undo walks back from
 * m_nDone to that flag and Redo walks forward to the next one; both pass states through the
 * callback and answer the lowest position.
 */
#include "doc/CUndoHistory.h"

#include <algorithm>

namespace {

// The state before as stored: UNCHANGED fits beside the byte values in 9 bits.
constexpr int16_t STORED_UNCHANGED = 0x100;
constexpr int16_t STATE_BITS = 0x1FF;

} // namespace

void CUndoHistory::BeginStep() {
    m_positions.resize(m_nDone);
    m_before.resize(m_nDone);
    m_after.resize(m_nDone);
    // A saved point among the dropped changes can never come back, so IsAtSaved stays false until
    // MarkSaved.
    if (m_nSaved != NEVER && m_nSaved > m_nDone)
        m_nSaved = NEVER;
    m_bStepOpen = true;
}

void CUndoHistory::Add(int64_t pos, int before, unsigned char after) {
    // A byte keeps 8 bits and UNCHANGED becomes 0x100, so STEP_START stays clear of both;
    // UNCHANGED at a step's start is stored as 0x4100.
    auto stored = static_cast<int16_t>(before == UNCHANGED ? STORED_UNCHANGED : before & 0xFF);
    if (m_bStepOpen)
        stored = static_cast<int16_t>(stored | STEP_START);
    m_bStepOpen = false;
    m_positions.push_back(pos);
    m_before.push_back(stored);
    m_after.push_back(after);
    m_nDone = m_positions.size();
}

bool CUndoHistory::Amend(int64_t pos, unsigned char after) {
    const size_t n = m_positions.size();
    // A step start that is also the last entry means that step holds only this change.
    if (n == 0 || m_nDone != n || !IsStepStart(n - 1) || m_positions[n - 1] != pos)
        return false;
    // The copy was made between the two digits: it holds the step's first value.
    if (m_nSaved == n)
        m_nSaved = NEVER;
    m_after[n - 1] = after;
    return true;
}

int CUndoHistory::StateBefore(size_t i) const {
    const int stored = m_before[i] & STATE_BITS;
    return stored == STORED_UNCHANGED ? UNCHANGED : stored;
}

int64_t CUndoHistory::Undo(const Apply& apply) {
    if (!CanUndo())
        return -1;
    int64_t lowest = INT64_MAX;
    size_t i = m_nDone;
    do {
        // Steps are stored one after another, so stopping at the flagged entry takes back exactly
        // one step.
        --i;
        apply(m_positions[i], StateBefore(i));
        lowest = std::min(lowest, m_positions[i]);
    } while (!IsStepStart(i));
    m_nDone = i;
    return lowest;
}

int64_t CUndoHistory::Redo(const Apply& apply) {
    if (!CanRedo())
        return -1;
    int64_t lowest = INT64_MAX;
    size_t i = m_nDone;
    do {
        apply(m_positions[i], m_after[i]);
        lowest = std::min(lowest, m_positions[i]);
        ++i;
    } while (i < m_positions.size() && !IsStepStart(i));
    m_nDone = i;
    return lowest;
}

void CUndoHistory::Clear() {
    m_positions = {};
    m_before = {};
    m_after = {};
    m_nDone = 0;
    // An empty history counts as matching the file.
    m_nSaved = 0;
    m_bStepOpen = false;
}

size_t CUndoHistory::MemoryBytes() const {
    return m_positions.capacity() * sizeof(int64_t) + m_before.capacity() * sizeof(int16_t) +
           m_after.capacity() * sizeof(uint8_t);
}
