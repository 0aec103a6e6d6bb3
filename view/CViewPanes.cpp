/*
 * Keeps three parallel arrays of edit fields: one address field and one character field per line,
 * and one hex cell per byte, stored line by line. CreatePanes builds them from a layout computed
 * for the client size, and FillPage then loads them from the document's current page, so a fill
 * must follow each rebuild. Typing in one pane is copied into the other and written to the
 * document by file position; GetFilePos adds the page start to a column and line. The focus is
 * stored as a kind plus index (CFieldRef), not a pointer, and Field resolves it against whatever
 * vectors exist now. The const caret and place methods only compute an SCaretMove (page start,
 * field, caret) for the caller to apply.
 */
#include "view/CViewPanes.h"

#include "doc/CPyxwellDoc.h"
#include "view/AscHint.h"
#include "text/CCharset1252.h"
#include "text/DisplayChar.h"
#include "text/HexToByte.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// The number of rounds FlashPosition runs; each round selects the character and then the hex cell,
// so pause is called twice per round.
constexpr int FLASH_TIMES = 10;
constexpr char32_t HEX_DIGITS[] = U"0123456789ABCDEF";

// Two uppercase digits, high nibble first: 0xA7 gives "A7". The masks drop any bits above the low
// byte.
std::u32string HexText(unsigned int b) {
    return {HEX_DIGITS[(b >> 4) & 0xF], HEX_DIGITS[b & 0xF]};
}

// `pos` moved on by `distance`, at most to the largest position: in a file that reaches it, a
// step past the end must stay past the end rather than wrap round to a negative position.
int64_t Advance(int64_t pos, int64_t distance) {
    // Only the upward sum is clamped: with a negative distance the result may drop below zero, and
    // callers read that as before the file. Example: pos INT64_MAX - 3 with distance 10 gives
    // INT64_MAX.
    return distance > 0 && pos > INT64_MAX - distance ? INT64_MAX : pos + distance;
}

} // namespace

bool CViewPanes::CreatePanes(bool bForce, int width, int height, bool adrHex, bool flat) {
    // The layout is computed on a copy, so the current fields and m_layout stay untouched when
    // nothing needs rebuilding.
    CViewLayout layout = m_layout;
    layout.CalcDigits(m_doc.m_nFileLength);
    layout.CalcLayout(width, height, adrHex);
    // When not forced, a new address width or flat flag is not stored unless bytes per line or
    // lines change as well: m_layout and m_bFlat keep their old values.
    if (!bForce && layout.GetBytesPerLine() == m_layout.GetBytesPerLine() &&
        layout.GetLines() == m_layout.GetLines())
        return false;
    // Clearing the vectors also resets the focus to none, because the old indices no longer name
    // anything.
    DestroyPanes();
    m_layout = layout;
    m_bFlat = flat;
    const int bytesPerLine = m_layout.GetBytesPerLine();
    const int lines = m_layout.GetLines();
    // With the full counts reserved, the loop can emplace every field without reallocating.
    m_arAdr.reserve(static_cast<size_t>(lines));
    m_arAsc.reserve(static_cast<size_t>(lines));
    m_arHex.reserve(static_cast<size_t>(lines) * static_cast<size_t>(bytesPerLine));
    // Until the first fill a field holds no byte, so nothing may be typed into it.
    for (int k = 0; k < lines; ++k) {
        m_arAdr.emplace_back(k);
        for (int j = 0; j < bytesPerLine; ++j)
            m_arHex.emplace_back(k * bytesPerLine + j).EnableWindow(false);
        CEditAsc& asc = m_arAsc.emplace_back(k);
        asc.LimitText(static_cast<size_t>(bytesPerLine));
        asc.EnableWindow(false);
    }
    return true;
}

void CViewPanes::DestroyPanes() {
    m_arHex.clear();
    m_arAdr.clear();
    m_arAsc.clear();
    m_focus = {};
}

void CViewPanes::FillPage(bool adrHex) {
    const int bytesPerLine = m_layout.GetBytesPerLine();
    const int lines = m_layout.GetLines();
    const int64_t valid = m_doc.m_nPageBytes;
    const int digits = m_layout.GetAdrDigits(adrHex);
    std::u32string chars;
    for (int k = 0; k < lines; ++k) {
        chars.clear();
        const int first = k * bytesPerLine;
        for (int i = first; i < first + bytesPerLine; ++i) {
            CEditHex& cell = m_arHex[static_cast<size_t>(i)];
            // The flags are cleared on every cell first, so a blanked cell keeps none from its
            // earlier byte.
            cell.SetFlags(false, false);
            if (i < valid) {
                const unsigned char b = m_doc.m_abPage[static_cast<size_t>(i)];
                cell.SetWindowText(HexText(b));
                cell.EnableWindow(true);
                cell.SetMarked(m_doc.IsByteMarked(i));
                cell.SetChanged(m_doc.IsByteChanged(i));
                cell.SetDifferent(m_doc.IsByteDifferent(i));
                // Only valid bytes add a character, so the field's length and its LimitText equal
                // the number of bytes on the line.
                chars += GetDisplayChar(b);
            } else {
                cell.SetWindowText({});
                cell.EnableWindow(false);
            }
        }
        CEditAsc& asc = m_arAsc[static_cast<size_t>(k)];
        CEditAdr& adr = m_arAdr[static_cast<size_t>(k)];
        if (!chars.empty()) {
            asc.EnableWindow(true);
            asc.LimitText(chars.size());
            asc.SetWindowText(chars);
            // A line's address is the file position of its column 0.
            adr.SetWindowText(AddressText(GetFilePos(0, k), adrHex, digits));
        } else {
            asc.EnableWindow(false);
            asc.SetWindowText({});
            adr.SetWindowText({});
        }
    }
    // The focus goes to cell 0 whenever cells exist, even when that cell is disabled on an empty
    // page.
    SetFocus(m_arHex.empty() ? CFieldRef{} : CFieldRef{CFieldRef::Kind::Hex, 0});
}

void CViewPanes::RefillKeepFocus(bool adrHex) {
    // The focus is copied first because FillPage moves it to cell 0. An index that is out of range
    // after the fill makes SetFocus give none.
    const CFieldRef focus = m_focus;
    FillPage(adrHex);
    if (!focus.IsNone())
        SetFocus(focus);
}

void CViewPanes::HexCellTyped(CEditHex* pCell) {
    // A pointer that is not one of the current hex cells is ignored.
    if (RefOf(pCell).kind != CFieldRef::Kind::Hex)
        return;
    int col = 0;
    int line = 0;
    m_layout.GetCellPos(pCell->GetIndex(), col, line);
    CEditAsc& asc = m_arAsc[static_cast<size_t>(line)];
    // Only the one character in the byte's column is replaced, which keeps the character field in
    // step with the cell.
    asc.SetSel(col, col + 1);
    const int b = HexToByte(pCell->GetWindowText()) & 0xFF;
    asc.ReplaceSel(std::u32string(1, GetDisplayChar(static_cast<unsigned char>(b))));
    // Behind the second digit the byte is finished: one step with its first digit.
    const bool second = pCell->GetCaret() >= static_cast<int>(CEditHex::HEX_LIMIT);
    // The third argument is true once the caret stands behind the second digit, as the comment
    // above describes.
    m_doc.SetByte(GetFilePos(col, line), b, second);
    // The different flag is read again only after the write, since the byte has just changed.
    pCell->SetDifferent(m_doc.IsByteDifferent(pCell->GetIndex()));
}

void CViewPanes::AscCharTyped(const AscHint* pHint) {
    if (pHint == nullptr || RefOf(pHint->pEdit).kind != CFieldRef::Kind::Asc)
        return;
    const int line = pHint->pEdit->GetIndex();
    const int col = pHint->nCol;
    // A column outside the line's bytes has no cell, so the hint is dropped.
    if (col < 0 || col >= m_layout.GetBytesPerLine())
        return;
    CEditHex& cell = m_arHex[static_cast<size_t>(line * m_layout.GetBytesPerLine() + col)];
    cell.SetWindowText(HexText(pHint->nChar));
    cell.SetChanged(true);
    // Only the low byte of the character code is stored, and HexText shows that same byte.
    m_doc.SetByte(GetFilePos(col, line), static_cast<int>(pHint->nChar & 0xFF));
    cell.SetDifferent(m_doc.IsByteDifferent(cell.GetIndex()));
}

void CViewPanes::ToggleCellMark(CEditHex* pCell) {
    if (RefOf(pCell).kind != CFieldRef::Kind::Hex)
        return;
    // The cell's current IsMarked state is written to the document at the cell's file position.
    m_doc.SetMark(CellFilePos(*pCell), pCell->IsMarked());
}

void CViewPanes::FlashPosition(const std::function<void()>& pause) {
    // A copy is kept because each SetFocus in the loop overwrites m_focus, and the original is
    // restored at the end.
    const CFieldRef focus = m_focus;
    CEditField* field = Field(focus);
    if (field == nullptr || !field->IsWindowEnabled())
        return;
    int start = 0;
    int end = 0;
    field->GetSel(start, end);
    CFieldRef asc;
    CFieldRef hex;
    int col = 0;
    if (focus.kind == CFieldRef::Kind::Hex) {
        int line = 0;
        m_layout.GetCellPos(focus.index, col, line);
        asc = {CFieldRef::Kind::Asc, line};
        hex = focus;
    } else if (focus.kind == CFieldRef::Kind::Asc) {
        // A caret at or past LimitText stands behind the last character, so there is no byte to
        // flash.
        if (static_cast<size_t>(start) >= field->GetLimitText())
            return;
        col = start;
        asc = focus;
        // The matching cell is at line * bytesPerLine + column, the same order CreatePanes used.
        hex = {CFieldRef::Kind::Hex, focus.index * m_layout.GetBytesPerLine() + col};
        if (col >= m_layout.GetBytesPerLine() || Field(hex) == nullptr)
            return;
    } else {
        return;
    }
    for (int n = 0; n < FLASH_TIMES; ++n) {
        SetFocus(asc);
        Field(asc)->SetSel(col, col + 1);
        pause();
        // The selection is cleared before the focus moves on, so only one pane shows a highlight
        // at a time.
        Field(asc)->SetSel(-1, -1);
        SetFocus(hex);
        // Selecting 0 to -1 highlights both digits of the cell.
        Field(hex)->SetSel(0, -1);
        pause();
        Field(hex)->SetSel(-1, -1);
    }
    SetFocus(focus);
    field->SetSel(start, end);
}

CEditField* CViewPanes::Field(CFieldRef ref) {
    // This delegates to the const overload; the const_cast is sound because this object is
    // non-const here.
    return const_cast<CEditField*>(static_cast<const CViewPanes*>(this)->Field(ref));
}

const CEditField* CViewPanes::Field(CFieldRef ref) const {
    // A negative or out-of-range index gives nullptr, and so does None, so callers test for null
    // instead of checking bounds.
    const auto in = [&](const auto& fields) -> const CEditField* {
        if (ref.index < 0 || static_cast<size_t>(ref.index) >= fields.size())
            return nullptr;
        return &fields[static_cast<size_t>(ref.index)];
    };
    switch (ref.kind) {
    case CFieldRef::Kind::Adr:
        return in(m_arAdr);
    case CFieldRef::Kind::Hex:
        return in(m_arHex);
    case CFieldRef::Kind::Asc:
        return in(m_arAsc);
    case CFieldRef::Kind::None:
        break;
    }
    return nullptr;
}

CFieldRef CViewPanes::RefOf(const CEditField* pField) const {
    if (pField == nullptr)
        return {};
    // Each vector stores a field at its own index, so the pointer is matched by asking each kind
    // for that index and comparing addresses.
    for (const auto kind : {CFieldRef::Kind::Hex, CFieldRef::Kind::Asc, CFieldRef::Kind::Adr}) {
        const CFieldRef ref{kind, pField->GetIndex()};
        if (Field(ref) == pField)
            return ref;
    }
    return {};
}

void CViewPanes::SetFocus(CFieldRef ref) {
    CEditField* field = Field(ref);
    // An unknown ref sets the focus to none and no field is told.
    m_focus = field != nullptr ? ref : CFieldRef{};
    if (field != nullptr)
        field->OnSetFocus();
}

bool CViewPanes::IsHexCellFocused() const {
    const CEditField* field = Field(m_focus);
    return m_focus.kind == CFieldRef::Kind::Hex && field != nullptr && field->IsWindowEnabled();
}

bool CViewPanes::IsFocusEditable() const {
    const CEditField* field = Field(m_focus);
    return field != nullptr && field->IsWindowEnabled() && !field->IsReadOnly();
}

bool CViewPanes::TypeIntoFocus(unsigned int nChar) {
    CEditField* field = Field(m_focus);
    // The kind fixes the cast: for Hex, Field returns an element of m_arHex, and for Asc an
    // element of m_arAsc.
    if (m_focus.kind == CFieldRef::Kind::Hex)
        return static_cast<CEditHex*>(field)->OnChar(nChar, m_doc);
    if (m_focus.kind == CFieldRef::Kind::Asc)
        return static_cast<CEditAsc*>(field)->OnChar(nChar, m_doc);
    return false;
}

CViewPanes::EFieldMove CViewPanes::MoveInField(const CViewKeys::SKeyAction& action) {
    CEditField* field = Field(m_focus);
    if (field == nullptr || !field->IsWindowEnabled())
        return EFieldMove::None;
    const int end = static_cast<int>(field->GetWindowText().size());
    using A = CViewKeys::EAction;
    switch (action.action) {
    case A::MoveCaret:
        // Across only when nothing is selected and the caret already stands at the edge it moves
        // toward. Example: caret 2 in "A7" moving right goes Across.
        if (!field->HasSelection() && field->GetCaret() == (action.nDelta < 0 ? 0 : end))
            return EFieldMove::Across;
        field->MoveCaret(action.nDelta, false);
        return EFieldMove::Moved;
    case A::MoveWord:
        field->MoveWord(action.nDelta, false);
        return EFieldMove::Moved;
    case A::MoveHome:
    case A::MoveEnd:
        field->MoveCaretTo(action.action == A::MoveHome ? 0 : end, false);
        return EFieldMove::Moved;
    default:
        return EFieldMove::None;
    }
}

int CViewPanes::CreationIndex(CFieldRef ref) const {
    const int perLine = m_layout.GetBytesPerLine() + 2;
    int col = 0;
    int line = 0;
    switch (ref.kind) {
    case CFieldRef::Kind::Adr:
        return ref.index * perLine;
    case CFieldRef::Kind::Hex:
        m_layout.GetCellPos(ref.index, col, line);
        return line * perLine + 1 + col;
    case CFieldRef::Kind::Asc:
        return ref.index * perLine + perLine - 1;
    case CFieldRef::Kind::None:
        break;
    }
    return -1;
}

CFieldRef CViewPanes::FromCreationIndex(int n) const {
    const int bytesPerLine = m_layout.GetBytesPerLine();
    const int perLine = bytesPerLine + 2;
    const int line = n / perLine;
    const int slot = n % perLine;
    if (slot == 0)
        return {CFieldRef::Kind::Adr, line};
    if (slot == perLine - 1)
        return {CFieldRef::Kind::Asc, line};
    return {CFieldRef::Kind::Hex, line * bytesPerLine + slot - 1};
}

CFieldRef CViewPanes::NextTabStop(bool forward) const {
    const int total = m_layout.GetLines() * (m_layout.GetBytesPerLine() + 2);
    if (total <= 0)
        return {};
    int n = CreationIndex(m_focus);
    if (n < 0)
        n = forward ? -1 : total;
    // At most `total` steps visit each slot once, so the result is none when every field is
    // disabled.
    for (int step = 0; step < total; ++step) {
        n = forward ? (n + 1) % total : (n - 1 + total) % total;
        const CFieldRef ref = FromCreationIndex(n);
        if (ref.kind == CFieldRef::Kind::Adr)
            continue;
        // Every slot below `total` names an existing field, so Field is not null here.
        if (Field(ref)->IsWindowEnabled())
            return ref;
    }
    return {};
}

bool CViewPanes::CaretBehindByte() const {
    const CEditField* field = Field(m_focus);
    if (field == nullptr || !field->IsWindowEnabled())
        return false;
    if (m_focus.kind == CFieldRef::Kind::Hex)
        return field->GetCaret() >= static_cast<int>(CEditHex::HEX_LIMIT);
    return m_focus.kind == CFieldRef::Kind::Asc && !field->GetWindowText().empty() &&
           field->GetCaret() >= static_cast<int>(field->GetWindowText().size());
}

bool CViewPanes::CaretMoveTarget(int dx, int dy, SCaretMove& move, bool bLineStep) const {
    const CEditField* field = Field(m_focus);
    const int bpl = m_layout.GetBytesPerLine();
    if (field == nullptr || !field->IsWindowEnabled() || bpl <= 0 ||
        (m_focus.kind != CFieldRef::Kind::Hex && m_focus.kind != CFieldRef::Kind::Asc))
        return false;
    const int64_t start = m_doc.m_nPageStart;
    const int64_t length = m_doc.m_nFileLength;
    const int caret = field->GetCaret();
    const bool hex = m_focus.kind == CFieldRef::Kind::Hex;
    // The byte the caret goes to, and for a character field whether it stands behind it.
    int64_t target = 0;
    int after = 0;
    if (hex) {
        const int64_t byte = start + m_focus.index;
        // Example: 16 per line, page start 0x100, cell 5, dy 1 gives 0x100 + 5 + 16 = 0x115.
        target = Advance(byte, dx + static_cast<int64_t>(dy) * bpl);
    } else {
        const int64_t lineStart = start + static_cast<int64_t>(m_focus.index) * bpl;
        const int chars = static_cast<int>(field->GetWindowText().size());
        if (dx > 0) {
            // Right from the field's end goes to the byte after its last character, the start of
            // the next line.
            target = lineStart + chars;
        } else if (dx < 0) {
            // Left from the field's start goes behind the last byte of the line above.
            target = lineStart - 1;
            after = 1;
        } else {
            // A caret behind the last character counts as behind the byte before it. With 16
            // characters and caret 16, the byte is lineStart + 15 and `after` is 1.
            after = caret >= chars ? 1 : 0;
            target = Advance(lineStart + caret - after, static_cast<int64_t>(dy) * bpl);
            // Down onto a shorter last line: its end.
            if (target >= length && dy > 0 && length - lineStart > bpl) {
                target = length - 1;
                after = 1;
            }
        }
    }
    // A page that does not start at a multiple of the line length has bytes above its first
    // line where the line above has none: Up from there goes to the file's first byte.
    if (target < 0 && dy < 0 && start > 0) {
        target = 0;
        after = 0;
    }
    // Any target outside the file, past its end or before byte 0, moves nothing.
    if (target < 0 || target >= length)
        return false;
    const int64_t pageBytes = m_layout.GetPageBytes();
    // Example: page start 32, hex left from cell 0 gives target 31, and the page start becomes 31
    // instead of 16.
    const int64_t shift = hex && dy == 0 && !bLineStep ? 1 : bpl;
    int64_t newStart = start;
    if (target < start)
        newStart = std::max<int64_t>(0, start - shift);
    else if (target - start >= pageBytes)
        newStart = start + shift;
    const auto index = static_cast<int>(target - newStart);
    move.nPageStart = newStart;
    if (hex) {
        move.focus = {CFieldRef::Kind::Hex, index};
        // Moving right lands before the first digit, moving left behind the second digit, and a
        // vertical move keeps the digit place.
        move.nCaret = dx > 0 ? 0 : dx < 0 ? static_cast<int>(CEditHex::HEX_LIMIT) : caret;
    } else {
        move.focus = {CFieldRef::Kind::Asc, index / bpl};
        // The column on the new line plus `after` puts the caret behind the character when the
        // move came from behind one.
        move.nCaret = index % bpl + after;
    }
    return true;
}

bool CViewPanes::CaretOnPage(int64_t nPageStart, SCaretMove& move) const {
    const CEditField* field = Field(m_focus);
    const int bpl = m_layout.GetBytesPerLine();
    if (field == nullptr || !field->IsWindowEnabled() || bpl <= 0)
        return false;
    const int caret = field->GetCaret();
    const int64_t start = m_doc.m_nPageStart;
    int64_t byte = 0;
    int after = 0;
    if (m_focus.kind == CFieldRef::Kind::Hex) {
        byte = start + m_focus.index;
    } else if (m_focus.kind == CFieldRef::Kind::Asc) {
        const int chars = static_cast<int>(field->GetWindowText().size());
        if (chars == 0)
            return false;
        // The same behind rule as in CaretMoveTarget: a caret after the last character stands
        // behind the byte before it.
        after = caret >= chars ? 1 : 0;
        byte = start + static_cast<int64_t>(m_focus.index) * bpl + caret - after;
    } else {
        return false;
    }
    // The byte must lie both on the new page and inside the file.
    if (byte < nPageStart || byte - nPageStart >= m_layout.GetPageBytes() ||
        byte >= m_doc.m_nFileLength)
        return false;
    const auto index = static_cast<int>(byte - nPageStart);
    move.nPageStart = nPageStart;
    if (m_focus.kind == CFieldRef::Kind::Hex) {
        move.focus = {CFieldRef::Kind::Hex, index};
        move.nCaret = caret;
    } else {
        move.focus = {CFieldRef::Kind::Asc, index / bpl};
        move.nCaret = index % bpl + after;
    }
    return true;
}

int64_t CViewPanes::ScrolledPageStart(int64_t lines) const {
    const int64_t start = m_doc.m_nPageStart;
    // Example: 3 lines of 16 bytes gives a distance of 48.
    const int64_t distance = lines * m_layout.GetBytesPerLine();
    if (distance < 0)
        return std::max<int64_t>(0, start + distance);
    // The largest page start; a page already at or past it does not move forward.
    const int64_t last = m_doc.ResolvePosition(POS_LAST);
    if (start >= last)
        return start;
    // The sum could pass the largest position.
    return distance >= last - start ? last : start + distance;
}

int64_t CViewPanes::CaretFilePos() const {
    const CEditField* field = Field(m_focus);
    if (field == nullptr || !field->IsWindowEnabled())
        return -1;
    if (m_focus.kind == CFieldRef::Kind::Hex)
        return CellFilePos(static_cast<const CEditHex&>(*field));
    if (m_focus.kind != CFieldRef::Kind::Asc || field->GetWindowText().empty())
        return -1;
    const int col =
        std::min(field->GetCaret(), static_cast<int>(field->GetWindowText().size()) - 1);
    return GetFilePos(col, m_focus.index);
}

int64_t CViewPanes::GetFilePos(int nCol, int nLine) const {
    return m_layout.GetFilePos(m_doc.m_nPageStart, nCol, nLine);
}

int64_t CViewPanes::CellFilePos(const CEditHex& cell) const {
    int col = 0;
    int line = 0;
    m_layout.GetCellPos(cell.GetIndex(), col, line);
    return GetFilePos(col, line);
}

std::u32string CViewPanes::AddressText(int64_t value, bool hex, int digits) {
    char buffer[32];
    // %0* pads with zeros to `digits`. Example: 255 in hex with 8 digits gives "000000FF". The hex
    // case formats the value as unsigned.
    const int n = hex ? std::snprintf(buffer, sizeof buffer, "%0*" PRIX64, digits,
                                      static_cast<uint64_t>(value))
                      : std::snprintf(buffer, sizeof buffer, "%0*" PRId64, digits, value);
    std::u32string text;
    // snprintf returns the length it wanted, so the buffer bound also holds for a cut-off result,
    // and a negative return copies nothing.
    for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
        text += static_cast<char32_t>(buffer[i]);
    return text;
}

bool CViewPanes::IsSelected(int index) const {
    // The index is relative to the page; the selection is held by file position.
    return m_selection.Contains(m_doc.m_nPageStart + index);
}

void CViewPanes::SelectedColumns(int line, int& from, int& to) const {
    const int64_t bpl = m_layout.GetBytesPerLine();
    // Measured from the page's start: the lines below the end of a file that reaches the
    // largest position have no position of their own. A place and the page start both lie in
    // the file, so their distance cannot overflow.
    const int64_t lineOffset = line * bpl;
    const auto column = [&](int64_t place) {
        const int64_t fromPage =
            std::clamp<int64_t>(place - m_doc.m_nPageStart, -1, lineOffset + bpl);
        return std::clamp<int64_t>(fromPage - lineOffset, 0, bpl);
    };
    from = static_cast<int>(column(m_selection.Start()));
    // `to` is never below `from`, so a selection that misses the line gives from == to.
    to = static_cast<int>(std::max(column(m_selection.End()), static_cast<int64_t>(from)));
}

int64_t CViewPanes::CaretPlace() const {
    const CEditField* field = Field(m_focus);
    if (field == nullptr || !field->IsWindowEnabled())
        return -1;
    if (m_focus.kind == CFieldRef::Kind::Hex) {
        // Behind both digits the place is the byte after the cell's own byte.
        const int behind = field->GetCaret() >= static_cast<int>(CEditHex::HEX_LIMIT) ? 1 : 0;
        return CellFilePos(static_cast<const CEditHex&>(*field)) + behind;
    }
    if (m_focus.kind == CFieldRef::Kind::Asc)
        return GetFilePos(field->GetCaret(), m_focus.index);
    return -1;
}

int64_t CViewPanes::PlaceAfter(int64_t from, EStep step, int delta) const {
    const int64_t bpl = m_layout.GetBytesPerLine();
    // The line of the caret, which at the end of a line is the line it ends.
    int line = m_focus.index;
    if (m_focus.kind == CFieldRef::Kind::Hex && bpl > 0)
        line = static_cast<int>(m_focus.index / bpl);
    const int64_t lineStart = GetFilePos(0, line);
    int64_t to = from;
    switch (step) {
    case EStep::Byte:
        to = Advance(from, delta);
        break;
    case EStep::Line:
        to = Advance(from, delta * bpl);
        break;
    case EStep::Page:
        to = Advance(from, delta * static_cast<int64_t>(m_layout.GetPageBytes()));
        break;
    case EStep::LineStart:
        to = lineStart;
        break;
    case EStep::LineEnd:
        // The line end is the place after its last column, lineStart + bytes per line.
        to = Advance(lineStart, bpl);
        break;
    }
    // The result may equal the file length, which is the place after the last byte.
    return std::clamp<int64_t>(to, 0, m_doc.m_nFileLength);
}

bool CViewPanes::PlaceTarget(int64_t place, SCaretMove& move, EPlace at) const {
    const int64_t length = m_doc.m_nFileLength;
    const int64_t bpl = m_layout.GetBytesPerLine();
    const int64_t pageBytes = m_layout.GetPageBytes();
    if (length <= 0 || bpl <= 0 || pageBytes <= 0)
        return false;
    place = std::clamp<int64_t>(place, 0, length);
    int64_t start = m_doc.m_nPageStart;
    // The byte the caret stands before, or behind the last byte shown.
    int64_t byte = place;
    int after = 0;
    // Example: page start 0, 256 bytes per page, place 256 with Between gives byte 255 with the
    // caret behind it, and the page stays.
    if (place == length || (at == EPlace::BehindByte && place > 0) ||
        (place - start == pageBytes && at == EPlace::Between)) {
        byte = place - 1;
        after = 1;
    }
    if (byte < start)
        start = std::max<int64_t>(0, start - (start - byte + bpl - 1) / bpl * bpl);
    else if (byte - start >= pageBytes)
        start += (byte - start - pageBytes) / bpl * bpl + bpl;
    const auto index = static_cast<int>(byte - start);
    move.nPageStart = start;
    if (m_focus.kind == CFieldRef::Kind::Asc) {
        move.focus = {CFieldRef::Kind::Asc, index / static_cast<int>(bpl)};
        move.nCaret = index % static_cast<int>(bpl) + after;
    } else {
        move.focus = {CFieldRef::Kind::Hex, index};
        // For the hex pane, `after` places the caret behind both digits; otherwise it goes before
        // the first.
        move.nCaret = after != 0 ? static_cast<int>(CEditHex::HEX_LIMIT) : 0;
    }
    return true;
}
