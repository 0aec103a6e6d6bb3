/*
 * Keeps a field's text with an anchor and a caret, both character indexes. Every editing and
 * moving method reads and writes these two and clamps them to the text length; GetSel orders them
 * into start and end.
 */
#include "view/CEditField.h"

#include <algorithm>

void CEditField::SetWindowText(std::u32string text) {
    m_strText = std::move(text);
    m_nAnchor = 0;
    m_nCaret = 0;
}

void CEditField::GetSel(int& start, int& end) const {
    start = std::min(m_nAnchor, m_nCaret);
    end = std::max(m_nAnchor, m_nCaret);
}

void CEditField::SetSel(int start, int end) {
    const int length = static_cast<int>(m_strText.size());
    // The anchor joins the caret, so the selection empties where the caret stands.
    if (start == -1) {
        m_nAnchor = m_nCaret;
        return;
    }
    // Only end is clamped here and start below; the caret may end up before the anchor, which
    // GetSel puts in order.
    if (end < 0 || end > length)
        end = length;
    m_nAnchor = std::clamp(start, 0, length);
    m_nCaret = end;
}

void CEditField::ReplaceSel(const std::u32string& text) {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Room is the limit minus the characters that stay. In a hex cell "4F" with F selected, kept
    // is 1 and room 1, so F is overwritten. With the caret at 2 and nothing selected, room is 0
    // and the text stays.
    const size_t kept = m_strText.size() - static_cast<size_t>(end - start);
    const size_t room = m_nLimit > kept ? m_nLimit - kept : 0;
    const std::u32string inserted = text.substr(0, room);
    m_strText.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
    m_nCaret = start + static_cast<int>(inserted.size());
    m_nAnchor = m_nCaret;
}

void CEditField::MoveCaret(int delta, bool extend) {
    const int length = static_cast<int>(m_strText.size());
    if (!extend && HasSelection()) {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // A delta of 0 collapses the selection to its end.
        m_nCaret = delta < 0 ? start : end;
    } else {
        m_nCaret = std::clamp(m_nCaret + delta, 0, length);
    }
    if (!extend)
        m_nAnchor = m_nCaret;
}

void CEditField::MoveCaretTo(int pos, bool extend) {
    m_nCaret = std::clamp(pos, 0, static_cast<int>(m_strText.size()));
    if (!extend)
        m_nAnchor = m_nCaret;
}

void CEditField::MoveWord(int delta, bool extend) {
    const int length = static_cast<int>(m_strText.size());
    const auto space = [this](int i) { return m_strText[static_cast<size_t>(i)] == U' '; };
    int pos = m_nCaret;
    if (delta > 0) {
        // Forward skips the rest of the word, then the spaces: in "ab cd" the caret goes from 0 to
        // 3. Backward from 4, it skips spaces, then the word, and lands on 3.
        while (pos < length && !space(pos))
            ++pos;
        while (pos < length && space(pos))
            ++pos;
    } else {
        while (pos > 0 && space(pos - 1))
            --pos;
        while (pos > 0 && !space(pos - 1))
            --pos;
    }
    MoveCaretTo(pos, extend);
}
