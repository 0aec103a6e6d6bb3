#pragma once

#include <cstdint>
#include <vector>

// A range of bytes the user has chosen: from the anchor, where the choosing began, to the
// caret, where it stands now. Both are places between bytes (0 before the first byte, the file
// length behind the last), so the range holds the bytes [Start(), End()) whichever way it was
// chosen. Anchor and caret on the same place choose nothing.
class CSelection {
public:
    CSelection() = default;
    CSelection(int64_t anchor, int64_t caret) : m_nAnchor(anchor), m_nCaret(caret) {}
    // The bytes [start, start + length), the caret behind the last.
    [[nodiscard]] static CSelection Range(int64_t start, int64_t length) {
        return {start, start + length};
    }
    // From the mark at or before `pos` to the next mark above it, that mark itself left out:
    // the record that begins at a mark. False, and `out` untouched, when `pos` has no mark at
    // or before it or no mark follows. `marks` ascending, duplicates allowed.
    [[nodiscard]] static bool BetweenMarks(const std::vector<int64_t>& marks, int64_t pos,
                                           CSelection& out);

    [[nodiscard]] int64_t Anchor() const { return m_nAnchor; }
    [[nodiscard]] int64_t Caret() const { return m_nCaret; }
    [[nodiscard]] int64_t Start() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
    [[nodiscard]] int64_t End() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }
    [[nodiscard]] int64_t Length() const { return End() - Start(); }
    [[nodiscard]] bool IsEmpty() const { return m_nAnchor == m_nCaret; }
    [[nodiscard]] bool Contains(int64_t pos) const { return pos >= Start() && pos < End(); }

    // Moves the caret, the anchor staying.
    void ExtendTo(int64_t caret) { m_nCaret = caret; }
    // Nothing chosen, anchor and caret at `pos`.
    void CollapseTo(int64_t pos) { m_nAnchor = m_nCaret = pos; }

    bool operator==(const CSelection&) const = default;

private:
    int64_t m_nAnchor = 0;
    int64_t m_nCaret = 0;
};
