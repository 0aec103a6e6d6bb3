// The changed bytes of CPyxwellDoc and the steps that take them back and bring them again.
#include "doc/CPyxwellDoc.h"

#include "doc/IPageCompare.h"

#include <algorithm>

bool CPyxwellDoc::IsLoaded(int64_t pos) const {
    const int64_t i = pos - m_nPageStart;
    return i >= 0 && i < static_cast<int64_t>(m_nPageBytes) + m_nExtraBytes;
}

int CPyxwellDoc::StateOf(int64_t pos) const {
    const auto it = m_arChanges.find(pos);
    return it == m_arChanges.end() ? CUndoHistory::UNCHANGED : it->second & 0xFF;
}

void CPyxwellDoc::PutByte(int64_t pos, unsigned char value) {
    m_arChanges[pos] = value;
    // Only bytes that are loaded show the change; flags past them stay 0.
    if (IsLoaded(pos)) {
        const auto i = static_cast<size_t>(pos - m_nPageStart);
        m_abPage[i] = value;
        m_abFlags[i] |= FLAG_CHANGED;
    }
}

void CPyxwellDoc::SetByte(int64_t pos, int value, bool bAmend) {
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    const int before = StateOf(pos);
    if (before != byte && !(bAmend && m_history.Amend(pos, byte))) {
        m_history.BeginStep();
        m_history.Add(pos, before, byte);
    }
    PutByte(pos, byte);
    ++m_nChangeSerial;
    SetModifiedFlag(true);
    // The page may differ from the compared file now, or agree with it again.
    if (m_pCompare != nullptr && IsLoaded(pos))
        m_pCompare->FlagPage(*this);
}

bool CPyxwellDoc::SetBytes(int64_t pos, const std::vector<unsigned char>& bytes) {
    const auto n = static_cast<int64_t>(bytes.size());
    if (n == 0 || pos < 0 || pos > m_nFileLength - n)
        return false;
    bool begun = false;
    for (int64_t i = 0; i < n; ++i) {
        const unsigned char byte = bytes[static_cast<size_t>(i)];
        const int before = StateOf(pos + i);
        if (before == byte)
            continue;
        if (!begun)
            m_history.BeginStep();
        begun = true;
        m_history.Add(pos + i, before, byte);
        PutByte(pos + i, byte);
    }
    ++m_nChangeSerial;
    SetModifiedFlag(true);
    const int64_t loaded = static_cast<int64_t>(m_nPageBytes) + m_nExtraBytes;
    if (m_pCompare != nullptr && pos < m_nPageStart + loaded && pos + n > m_nPageStart)
        m_pCompare->FlagPage(*this);
    return true;
}

int64_t CPyxwellDoc::Undo() {
    return TakeStep(&CUndoHistory::Undo);
}

int64_t CPyxwellDoc::Redo() {
    return TakeStep(&CUndoHistory::Redo);
}

int64_t CPyxwellDoc::TakeStep(int64_t (CUndoHistory::*take)(const CUndoHistory::Apply&)) {
    bool bLoaded = false;
    const int64_t lowest = (m_history.*take)([this, &bLoaded](int64_t pos, int state) {
        if (state == CUndoHistory::UNCHANGED)
            m_arChanges.erase(pos);
        else
            m_arChanges[pos] = state;
        bLoaded = bLoaded || IsLoaded(pos);
    });
    if (lowest < 0)
        return -1;
    ++m_nChangeSerial;
    // Back at the last complete copy, or back at the file itself, nothing is lost by closing.
    SetModifiedFlag(HasChanges() && !m_history.IsAtSaved());
    // A byte that lost its change shows the file's value again.
    if (bLoaded)
        ReloadPage();
    return lowest;
}

void CPyxwellDoc::ReloadPage() {
    const size_t n = m_nPageBytes + m_nExtraBytes;
    size_t got = 0;
    try {
        got = m_file.ReadAt(m_abPage.data(), n, m_nPageStart);
    } catch (...) {
        // A device error: an empty page rather than one with stale bytes.
        m_nPageBytes = 0;
        m_nExtraBytes = 0;
        m_abFlags.fill(0);
        throw;
    }
    // A file that shrank shows what is left of the page.
    if (got < n) {
        m_nPageBytes = std::min<uint32_t>(m_nPageBytes, static_cast<uint32_t>(got));
        m_nExtraBytes = static_cast<uint32_t>(got) - m_nPageBytes;
    }
    PreparePage();
}

std::vector<SByteChange> CPyxwellDoc::ChangesIn(int64_t start, int64_t length) const {
    std::vector<SByteChange> changes;
    for (auto it = m_arChanges.lower_bound(start);
         it != m_arChanges.end() && it->first - start < length; ++it)
        changes.push_back({it->first, static_cast<unsigned char>(it->second & 0xFF)});
    return changes;
}

bool CPyxwellDoc::HasChangesIn(int64_t start, int64_t length) const {
    const auto it = m_arChanges.lower_bound(start);
    return it != m_arChanges.end() && it->first - start < length;
}
