#pragma once

#include "view/CEditField.h"

class CPyxwellDoc;

// The hex cell of one byte: its two digits are overwritten by typing, Space toggles the mark
// of its position. Changed (red) wins over differing from a compared file (amber), which wins
// over marked (green).
class CEditHex : public CEditField {
public:
    static constexpr size_t HEX_LIMIT = 2;

    explicit CEditHex(int index) : CEditField(index) { LimitText(HEX_LIMIT); }

    void SetFlags(bool bChanged, bool bMarked, bool bDifferent = false) {
        m_bChanged = bChanged;
        m_bMarked = bMarked;
        m_bDifferent = bDifferent;
    }
    void SetChanged(bool b) { m_bChanged = b; }
    void SetMarked(bool b) { m_bMarked = b; }
    [[nodiscard]] bool IsChanged() const { return m_bChanged; }
    [[nodiscard]] bool IsMarked() const { return m_bMarked; }
    void SetDifferent(bool b) { m_bDifferent = b; }
    [[nodiscard]] bool IsDifferent() const { return m_bDifferent; }

    // A typed character, as its Windows-1252 code. A hexadecimal digit overwrites the digit at
    // the caret and sends HINT_HEX_TYPED, Space toggles the mark and sends HINT_TOGGLE_MARK,
    // both through the document. Answers false for anything else: the caller beeps.
    bool OnChar(unsigned int nChar, CPyxwellDoc& doc);

private:
    bool m_bMarked = false;
    bool m_bChanged = false;
    bool m_bDifferent = false;
};
