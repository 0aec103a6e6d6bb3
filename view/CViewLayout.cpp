/*
 * Turns character metrics, the file length and the client size into the geometry of a page with an
 * address field, hex cells and one character field per line. CalcLayout reads the widths
 * SetMetrics sets and the digits CalcDigits sets, so both must run before it. The rectangle and
 * hit-test methods then read only what CalcLayout stored. Lines and cells step by a fixed pitch
 * (size plus gap), so index to position and position to index are the same division run both ways.
 */
#include "view/CViewLayout.h"

#include "doc/CPyxwellDoc.h"

#include <algorithm>

void CViewLayout::SetMetrics(int charWidth, int charHeight) {
    m_nCharWidth = charWidth;
    m_nCharHeight = charHeight;
    // A cell holds two hex digits: with 8-pixel characters, 2*8+9 = 25 pixels wide.
    m_nCellWidth = 2 * charWidth + FIELD_EXTRA_WIDTH;
    m_nLineHeight = charHeight + FIELD_EXTRA_HEIGHT;
}

void CViewLayout::CalcDigits(int64_t fileLength) {
    // At least 3 digits, and one more for each power of ten (or sixteen) the length reaches:
    // 123456 reaches 1000, 10000 and 100000, so 6 decimal digits, and 0x1000 and 0x10000, so 5 hex
    // ones.
    int digits = 3;
    // The limits stop before they overflow: 10^18 and 16^15 are the last powers that fit.
    for (int64_t p = 1000; fileLength >= p; p *= 10) {
        ++digits;
        if (p > INT64_MAX / 10)
            break;
    }
    m_nAdrDigitsDec = digits;
    digits = 3;
    for (int64_t p = 0x1000; fileLength >= p; p *= 16) {
        ++digits;
        if (p > INT64_MAX / 16)
            break;
    }
    m_nAdrDigitsHex = digits;
}

void CViewLayout::CalcLayout(int width, int height, bool adrHex) {
    m_nAdrWidth = GetAdrDigits(adrHex) * m_nCharWidth + FIELD_EXTRA_WIDTH;
    // Width left for the hex cells and the character field. With 8-pixel characters and 6 address
    // digits adrWidth is 57, so a width of 800 leaves 800-20-57-10-10 = 703.
    const int avail = width - 2 * MARGIN_LEFT - m_nAdrWidth - GAP_HEX_ASC - GAP_ADR_HEX;
    // Each byte costs a cell, a gap and one character: (703-1)/34 = 20 characters, a character
    // field of 169 pixels. The cells then get (703-169+1)/26 = 20, since n cells need n*26-1
    // pixels.
    m_nAscChars = (avail - GAP_CELL) / (m_nCellWidth + GAP_CELL + m_nCharWidth);
    m_nAscWidth = m_nAscChars * m_nCharWidth + FIELD_EXTRA_WIDTH;
    m_nBytesPerLine = (avail - m_nAscWidth + GAP_CELL) / (m_nCellWidth + GAP_CELL);
    // The last line has no gap after it: a height of 600 with 24-pixel lines gives (600-20+2)/26 =
    // 22.
    m_nLines = (height - 2 * MARGIN_TOP + GAP_LINE) / (m_nLineHeight + GAP_LINE);
    if (m_nBytesPerLine <= 0 || m_nLines <= 0) {
        m_nBytesPerLine = 0;
        m_nLines = 0;
        return;
    }
    // Integer division rounds down, so lines times bytes per line stays within MAX_PAGE_BYTES.
    const int maxLines = static_cast<int>(MAX_PAGE_BYTES) / m_nBytesPerLine;
    if (m_nLines > maxLines)
        m_nLines = maxLines;
}

int CViewLayout::LineTop(int line) const {
    return MARGIN_TOP + line * (m_nLineHeight + GAP_LINE);
}

int CViewLayout::HexLeft() const {
    return MARGIN_LEFT + m_nAdrWidth + GAP_ADR_HEX;
}

int CViewLayout::AscLeft() const {
    return HexLeft() + m_nBytesPerLine * (m_nCellWidth + GAP_CELL) - GAP_CELL + GAP_HEX_ASC;
}

CFieldRect CViewLayout::AdrRect(int line) const {
    const int top = LineTop(line);
    return {MARGIN_LEFT, top, MARGIN_LEFT + m_nAdrWidth, top + m_nLineHeight};
}

CFieldRect CViewLayout::HexRect(int index) const {
    int col = 0;
    int line = 0;
    GetCellPos(index, col, line);
    const int left = HexLeft() + col * (m_nCellWidth + GAP_CELL);
    const int top = LineTop(line);
    return {left, top, left + m_nCellWidth, top + m_nLineHeight};
}

CFieldRect CViewLayout::AscRect(int line) const {
    const int left = AscLeft();
    const int top = LineTop(line);
    return {left, top, left + m_nAscWidth, top + m_nLineHeight};
}

CFieldRect CViewLayout::FieldRect(CFieldRef field) const {
    switch (field.kind) {
    case CFieldRef::Kind::Adr:
        return AdrRect(field.index);
    case CFieldRef::Kind::Hex:
        return HexRect(field.index);
    case CFieldRef::Kind::Asc:
        return AscRect(field.index);
    case CFieldRef::Kind::None:
        break;
    }
    return {};
}

CFieldRect CViewLayout::LineRect(int line) const {
    const CFieldRect adr = AdrRect(line);
    return {adr.left, adr.top, AscRect(line).right, adr.bottom};
}

CFieldRef CViewLayout::FieldAt(int x, int y) const {
    if (m_nLines <= 0 || y < MARGIN_TOP)
        return {};
    // Dividing by the pitch finds the line; the test below rejects a y in the gap under it.
    const int line = (y - MARGIN_TOP) / (m_nLineHeight + GAP_LINE);
    if (line >= m_nLines || y >= LineTop(line) + m_nLineHeight)
        return {};
    if (AdrRect(line).Contains(x, y))
        return {CFieldRef::Kind::Adr, line};
    if (AscRect(line).Contains(x, y))
        return {CFieldRef::Kind::Asc, line};
    const int hexLeft = HexLeft();
    if (x < hexLeft)
        return {};
    // The same for the column: an x in the one-pixel gap after a cell, or past the last cell, hits
    // nothing.
    const int col = (x - hexLeft) / (m_nCellWidth + GAP_CELL);
    if (col >= m_nBytesPerLine || x >= hexLeft + col * (m_nCellWidth + GAP_CELL) + m_nCellWidth)
        return {};
    return {CFieldRef::Kind::Hex, line * m_nBytesPerLine + col};
}

int CViewLayout::BeyondLines(int y) const {
    if (m_nLines <= 0)
        return 0;
    if (y < LineTop(0))
        return -1;
    return y >= LineTop(m_nLines - 1) + m_nLineHeight ? 1 : 0;
}

CFieldRef CViewLayout::NearestFieldOnLine(int x, int line) const {
    if (m_nLines <= 0 || m_nBytesPerLine <= 0)
        return {};
    line = std::clamp(line, 0, m_nLines - 1);
    // The character pane from the middle of the gap before it on.
    if (x >= AscLeft() - GAP_HEX_ASC / 2)
        return {CFieldRef::Kind::Asc, line};
    // Anything left of the hex pane, the address field included, clamps to column 0; anything
    // right of the last cell clamps to the last one.
    const int col = std::clamp((x - HexLeft()) / (m_nCellWidth + GAP_CELL), 0, m_nBytesPerLine - 1);
    return {CFieldRef::Kind::Hex, line * m_nBytesPerLine + col};
}

void CViewLayout::GetCellPos(int index, int& nCol, int& nLine) const {
    if (m_nBytesPerLine <= 0) {
        nCol = 0;
        nLine = 0;
        return;
    }
    nLine = index / m_nBytesPerLine;
    nCol = index % m_nBytesPerLine;
}

int64_t CViewLayout::GetFilePos(int64_t pageStart, int nCol, int nLine) const {
    // Widened before multiplying, so the product cannot overflow int.
    return pageStart + static_cast<int64_t>(nLine) * m_nBytesPerLine + nCol;
}
