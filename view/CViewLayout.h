#pragma once

#include "view/CFieldRect.h"
#include "view/CFieldRef.h"

#include <cstdint>

// Where the fields of the view lie and how many there are, from the character metrics, the
// client size, the file length and the address option. A plain value: the view recomputes it
// when the panes are created.
class CViewLayout {
public:
    // Margins and gaps in pixels. The right and bottom margins equal the left and top ones.
    static constexpr int MARGIN_LEFT = 10;
    static constexpr int MARGIN_TOP = 10;
    static constexpr int GAP_HEX_ASC = 10;
    static constexpr int GAP_ADR_HEX = 10;
    static constexpr int GAP_CELL = 1;
    static constexpr int GAP_LINE = 2;
    // What a field adds to its text: the border on both sides and the edit's inner margins.
    static constexpr int FIELD_EXTRA_WIDTH = 9;
    static constexpr int FIELD_EXTRA_HEIGHT = 8;

    void SetMetrics(int charWidth, int charHeight);
    // Digits of an address: those of the file length itself, at least 3.
    void CalcDigits(int64_t fileLength);
    // Bytes per line and lines for a client area of width × height. A window too small for
    // one line or for one byte per line gets no fields at all (both counts 0). The lines are
    // capped so that a page never exceeds what the document can hold.
    void CalcLayout(int width, int height, bool adrHex);

    [[nodiscard]] int GetCharWidth() const { return m_nCharWidth; }
    [[nodiscard]] int GetCharHeight() const { return m_nCharHeight; }
    [[nodiscard]] int GetAdrDigitsDec() const { return m_nAdrDigitsDec; }
    [[nodiscard]] int GetAdrDigitsHex() const { return m_nAdrDigitsHex; }
    [[nodiscard]] int GetAdrDigits(bool adrHex) const {
        return adrHex ? m_nAdrDigitsHex : m_nAdrDigitsDec;
    }
    [[nodiscard]] int GetAdrWidth() const { return m_nAdrWidth; }
    [[nodiscard]] int GetAscChars() const { return m_nAscChars; }
    [[nodiscard]] int GetAscWidth() const { return m_nAscWidth; }
    [[nodiscard]] int GetCellWidth() const { return m_nCellWidth; }
    [[nodiscard]] int GetLineHeight() const { return m_nLineHeight; }
    [[nodiscard]] int GetBytesPerLine() const { return m_nBytesPerLine; }
    [[nodiscard]] int GetLines() const { return m_nLines; }
    [[nodiscard]] uint32_t GetPageBytes() const {
        return static_cast<uint32_t>(m_nLines) * static_cast<uint32_t>(m_nBytesPerLine);
    }

    [[nodiscard]] CFieldRect AdrRect(int line) const;
    [[nodiscard]] CFieldRect HexRect(int index) const;
    [[nodiscard]] CFieldRect AscRect(int line) const;
    [[nodiscard]] CFieldRect FieldRect(CFieldRef field) const;
    // The whole line from the address field to the character field.
    [[nodiscard]] CFieldRect LineRect(int line) const;
    // The field under a point, or none (margins, gaps).
    [[nodiscard]] CFieldRef FieldAt(int x, int y) const;
    // Where y lies from the lines: -1 above the first, 1 below the last, 0 beside them.
    [[nodiscard]] int BeyondLines(int y) const;
    // The hex cell or character field of a line nearest to x: what a drag outside the page
    // reaches on its first or last line. None without fields.
    [[nodiscard]] CFieldRef NearestFieldOnLine(int x, int line) const;

    void GetCellPos(int index, int& nCol, int& nLine) const;
    [[nodiscard]] int64_t GetFilePos(int64_t pageStart, int nCol, int nLine) const;

private:
    [[nodiscard]] int LineTop(int line) const;
    [[nodiscard]] int HexLeft() const;
    [[nodiscard]] int AscLeft() const;

    int m_nAdrDigitsDec = 6;
    int m_nAdrDigitsHex = 6;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    int m_nAscChars = 0;
    int m_nAscWidth = 0;
    int m_nAdrWidth = 0;
    int m_nCellWidth = FIELD_EXTRA_WIDTH;
    int m_nLineHeight = FIELD_EXTRA_HEIGHT;
    int m_nBytesPerLine = 0;
    int m_nLines = 0;
};
