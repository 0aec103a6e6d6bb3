#pragma once

#include "edit/CSelection.h"
#include "view/CEditAdr.h"
#include "view/CEditAsc.h"
#include "view/CEditHex.h"
#include "view/CFieldRef.h"
#include "view/CViewKeys.h"
#include "view/CViewLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPyxwellDoc;
struct AscHint;

// The fields of the hex view and the rules that fill them from the document's page, carry an
// edit from one pane into the other and into the document, and move the focus among them.
// The widget paints what is here and routes keys and the mouse to it.
class CViewPanes {
public:
    explicit CViewPanes(CPyxwellDoc& doc) : m_doc(doc) {}

    [[nodiscard]] const CViewLayout& Layout() const { return m_layout; }
    void SetMetrics(int charWidth, int charHeight) { m_layout.SetMetrics(charWidth, charHeight); }

    // Lays the fields out for the client size; rebuilds them (all disabled and empty until
    // the next fill, the focus on none) when forced or when the bytes per line or the lines
    // changed. Answers whether it rebuilt.
    bool CreatePanes(bool bForce, int width, int height, bool adrHex, bool flat);
    void DestroyPanes();
    // Fills every field from the document's page, then focuses the first hex cell.
    void FillPage(bool adrHex);
    // Fills again and gives the focus back to the field that had it.
    void RefillKeepFocus(bool adrHex);

    // The carried-over edits of the update hints.
    void HexCellTyped(CEditHex* pCell);
    void AscCharTyped(const AscHint* pHint);
    void ToggleCellMark(CEditHex* pCell);

    // The position flash: the focused byte's character and its hex cell are selected in
    // turn, ten times each, starting with the character; pause is called after each step.
    // The focus and selection are as before afterwards. Nothing happens unless an enabled hex
    // cell or a character field with the caret before one of its characters has the focus.
    void FlashPosition(const std::function<void()>& pause);

    [[nodiscard]] bool IsFlat() const { return m_bFlat; }
    [[nodiscard]] const std::vector<CEditAdr>& Adr() const { return m_arAdr; }
    [[nodiscard]] const std::vector<CEditHex>& Hex() const { return m_arHex; }
    [[nodiscard]] const std::vector<CEditAsc>& Asc() const { return m_arAsc; }
    [[nodiscard]] CEditField* Field(CFieldRef ref);
    [[nodiscard]] const CEditField* Field(CFieldRef ref) const;
    // The field that a hint's pointer names, when it is one of ours.
    [[nodiscard]] CFieldRef RefOf(const CEditField* pField) const;

    [[nodiscard]] CFieldRef GetFocus() const { return m_focus; }
    // Gives a field the focus; it puts its caret at its start.
    void SetFocus(CFieldRef ref);
    [[nodiscard]] CEditField* FocusedField() { return Field(m_focus); }
    [[nodiscard]] bool IsHexCellFocused() const;
    // The focused field takes typing: it is enabled and not read-only.
    [[nodiscard]] bool IsFocusEditable() const;
    // A character code typed into the focused field, one that takes typing: the hex cell's or
    // the character field's rule, which writes to the document. False when it is refused.
    bool TypeIntoFocus(unsigned int nChar);
    // The next or previous enabled hex cell or character field in creation order (line by
    // line: the cells, then the character field), wrapping around; none when there is none.
    [[nodiscard]] CFieldRef NextTabStop(bool forward) const;

    // Where an arrow key takes the caret when it leaves its field or changes the line: dx -1
    // or 1 from the start or the end of the field, or dy -1 or 1 for the line above or below.
    // The hex cell keeps the caret's place among its digits; the character field keeps its
    // column and crosses to the neighbouring line at its ends. A target off the page moves
    // the page by a line (by a byte for the hex pane's left and right), up to the file's start.
    // False when nothing moves: at the start or the end of the file, or without an enabled
    // focused field.
    struct SCaretMove {
        int64_t nPageStart = 0;
        CFieldRef focus;
        int nCaret = 0;
    };
    // With bLineStep the page follows by a line also for the hex pane's left and right, as
    // typing that runs on over the page's end wants.
    [[nodiscard]] bool CaretMoveTarget(int dx, int dy, SCaretMove& move,
                                       bool bLineStep = false) const;
    // The caret of the focused hex cell or character field stands behind its byte: behind the
    // cell's second digit, or behind the character field's last character. Typing goes on
    // from there with the next byte.
    [[nodiscard]] bool CaretBehindByte() const;
    // A caret key that moves within the focused field: MoveCaret, MoveWord, MoveHome or
    // MoveEnd, nothing extended. Across, with nothing moved, is a MoveCaret from the field's
    // edge in its direction with nothing selected: it goes on as CaretMoveTarget(nDelta, 0).
    // None without an enabled focused field, and for the other keys.
    enum class EFieldMove { None, Moved, Across };
    [[nodiscard]] EFieldMove MoveInField(const CViewKeys::SKeyAction& action);
    // Where the caret's byte stands on the page that starts at nPageStart: the hex cell with the
    // caret at the same place among its digits, or the character field with the caret at the
    // same place by the byte. False when the byte is not on that page, or no enabled hex cell
    // or character field has the focus.
    [[nodiscard]] bool CaretOnPage(int64_t nPageStart, SCaretMove& move) const;
    // The page start `lines` lines further on (back when negative), never before the file's
    // start and never past the page that "Dateiende" shows.
    [[nodiscard]] int64_t ScrolledPageStart(int64_t lines) const;

    // The file position of the byte at the caret: the focused hex cell's, or the character
    // field's at the caret (its last one when the caret stands behind it); -1 without an
    // enabled hex cell or character field in focus.
    [[nodiscard]] int64_t CaretFilePos() const;

    [[nodiscard]] int64_t GetFilePos(int nCol, int nLine) const;
    [[nodiscard]] int64_t CellFilePos(const CEditHex& cell) const;

    // The chosen bytes, by file position: they stay chosen while the page moves.
    [[nodiscard]] const CSelection& Selection() const { return m_selection; }
    void SetSelection(const CSelection& selection) { m_selection = selection; }
    [[nodiscard]] bool IsSelected(int index) const;
    // The columns [from, to) of a line's character field that are chosen; from == to for none.
    void SelectedColumns(int line, int& from, int& to) const;

    // Where the caret stands between the bytes: before the focused hex cell's byte (behind it
    // once the caret stands behind both digits), or before the character at the caret; -1
    // without an enabled hex cell or character field in focus.
    [[nodiscard]] int64_t CaretPlace() const;
    // How a selection grows: by bytes, lines or pages, or to the start or the end of the
    // caret's line.
    enum class EStep { Byte, Line, Page, LineStart, LineEnd };
    // The place the caret goes to from `from` (the selection's moving end), kept within the
    // file.
    [[nodiscard]] int64_t PlaceAfter(int64_t from, EStep step, int delta) const;
    // Which byte the caret stands at for a place between two bytes. Between: before the byte
    // behind the place, but behind the last byte at the end of the page or of the file;
    // BeforeByte: before the byte behind the place, the page following; BehindByte: behind the
    // byte before the place (the end of a line stays on its line).
    enum class EPlace { Between, BeforeByte, BehindByte };
    // Where a place shows in the focused pane (the hex pane when none has the focus): the page
    // moves by whole lines until the caret's byte is on it. False for an empty file or no
    // fields.
    [[nodiscard]] bool PlaceTarget(int64_t place, SCaretMove& move,
                                   EPlace at = EPlace::Between) const;

    // The address of a line, zero-padded to the digits; longer values are written in full.
    [[nodiscard]] static std::u32string AddressText(int64_t value, bool hex, int digits);

private:
    [[nodiscard]] int CreationIndex(CFieldRef ref) const;
    [[nodiscard]] CFieldRef FromCreationIndex(int n) const;

    CPyxwellDoc& m_doc;
    CViewLayout m_layout;
    bool m_bFlat = false;
    std::vector<CEditAdr> m_arAdr;
    std::vector<CEditHex> m_arHex;
    std::vector<CEditAsc> m_arAsc;
    CFieldRef m_focus;
    CSelection m_selection;
};
