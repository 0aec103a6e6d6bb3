#pragma once

#include <cstddef>
#include <string>

// A single-line edit field of the view, without a window: text, text limit, enabled and
// read-only state, selection and caret. The view paints it and routes keys and clicks to it.
// Positions are character indexes; the selection runs from the anchor to the caret.
class CEditField {
public:
    // What a field holds when no limit was set.
    static constexpr size_t NO_LIMIT = 0x7FFFFFFE;

    CEditField() = default;
    explicit CEditField(int index) : m_nIndex(index) {}

    // The line of an address or character field, the page index of a hex cell.
    [[nodiscard]] int GetIndex() const { return m_nIndex; }

    [[nodiscard]] const std::u32string& GetWindowText() const { return m_strText; }
    // Replaces the whole text; the caret goes to the start with nothing selected.
    void SetWindowText(std::u32string text);
    [[nodiscard]] size_t GetLimitText() const { return m_nLimit; }
    void LimitText(size_t limit) { m_nLimit = limit; }
    [[nodiscard]] bool IsWindowEnabled() const { return m_bEnabled; }
    void EnableWindow(bool enable) { m_bEnabled = enable; }
    [[nodiscard]] bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }

    // The selection as start ≤ end; an empty selection is the caret.
    void GetSel(int& start, int& end) const;
    // Anchor at start, caret at end, both clamped to the text. An end of -1 means the end of
    // the text (0, -1 selects all); a start of -1 removes the selection and keeps the caret.
    void SetSel(int start, int end);
    [[nodiscard]] int GetCaret() const { return m_nCaret; }
    [[nodiscard]] bool HasSelection() const { return m_nAnchor != m_nCaret; }
    // Replaces the selection by text, taking only as much as the limit allows; the caret
    // stands behind what was inserted.
    void ReplaceSel(const std::u32string& text);
    // The arrow keys: one character left or right, extending the selection when asked; a
    // selection collapses to its left or right end.
    void MoveCaret(int delta, bool extend);
    // The caret to a position (clamped to the text), extending the selection when asked.
    void MoveCaretTo(int pos, bool extend);
    // Ctrl with the arrow keys: to the start of the next word, or back to the start of this
    // or the previous word; words are separated by spaces.
    void MoveWord(int delta, bool extend);
    // Receiving the focus: the caret at the start, nothing selected.
    void OnSetFocus() { SetSel(0, 0); }

private:
    int m_nIndex = 0;
    std::u32string m_strText;
    size_t m_nLimit = NO_LIMIT;
    bool m_bEnabled = true;
    bool m_bReadOnly = false;
    int m_nAnchor = 0;
    int m_nCaret = 0;
};
