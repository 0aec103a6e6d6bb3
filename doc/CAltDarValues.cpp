/*
 * Turns the bytes at a file position into the inspector's ten texts. ForPosition checks that the
 * position lies in the document's page and bounds the bytes available by the page end, its
 * look-ahead bytes and the buffer. FromBytes then fills each field whose width fits, decoding
 * through Value and printing through Format.
 */
#include "doc/CAltDarValues.h"

#include "doc/CPyxwellDoc.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

namespace {

// Longer "%f" texts (large magnitudes) switch to "%g".
constexpr size_t MAX_FIXED_LENGTH = 25;

template <typename... Args> std::string Format(const char* format, Args... args) {
    // A first call with no buffer measures the text; the second writes it with room for the
    // terminator, which resize drops. A failing or empty format gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0)
        return {};
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(n));
    return text;
}

uint64_t Value(const unsigned char* bytes, int count, bool bBigEndian) {
    uint64_t value = 0;
    for (int n = 0; n < count; ++n)
        value = (value << 8) | bytes[bBigEndian ? n : count - 1 - n];
    return value;
}

std::string& At(CAltDarValues::Texts& texts, int id) {
    return texts[static_cast<size_t>(id - CAltDarValues::IDC_DATEI_POS)];
}

} // namespace

std::string CAltDarValues::FormatReal(double value) {
    std::string text = Format("%f", value);
    if (text.size() > MAX_FIXED_LENGTH)
        text = Format("%g", value);
    return text;
}

CAltDarValues::Texts CAltDarValues::FromBytes(int64_t pos, const unsigned char* bytes,
                                              int64_t avail, bool bAdrHex, bool bBigEndian) {
    Texts texts;
    // A negative position or no bytes leave every field empty.
    if (pos < 0 || avail < 1)
        return texts;
    At(texts, IDC_DATEI_POS) = bAdrHex ? Format("%" PRIX64, pos) : Format("%" PRId64, pos);
    const unsigned b = bytes[0];
    At(texts, IDC_HEX) = Format("%02X", b);
    At(texts, IDC_BYTE) = Format("%u", b);
    // The same byte read as signed: 0xFF shows -1.
    At(texts, IDC_CHAR) = Format("%d", static_cast<int>(static_cast<int8_t>(b)));
    if (avail >= 2) {
        const auto w = static_cast<uint16_t>(Value(bytes, 2, bBigEndian));
        At(texts, IDC_WORD) = Format("%u", static_cast<unsigned>(w));
        At(texts, IDC_INT) = Format("%d", static_cast<int>(static_cast<int16_t>(w)));
    }
    if (avail >= 4) {
        const auto d = static_cast<uint32_t>(Value(bytes, 4, bBigEndian));
        At(texts, IDC_DWORD) = Format("%" PRIu32, d);
        At(texts, IDC_LONG) = Format("%" PRId32, static_cast<int32_t>(d));
        // The four bytes' bits are reinterpreted as a float, then widened to double for printing.
        At(texts, IDC_FLOAT) = FormatReal(static_cast<double>(std::bit_cast<float>(d)));
    }
    if (avail >= 8)
        At(texts, IDC_DOUBLE) = FormatReal(std::bit_cast<double>(Value(bytes, 8, bBigEndian)));
    return texts;
}

bool CAltDarValues::InPage(const CPyxwellDoc& doc, int64_t pos) {
    return pos != -1 && pos >= doc.m_nPageStart &&
           pos < doc.m_nPageStart + static_cast<int64_t>(doc.m_nPageBytes);
}

CAltDarValues::Texts CAltDarValues::ForPosition(const CPyxwellDoc& doc, int64_t pos, bool bAdrHex,
                                                bool bBigEndian) {
    if (!InPage(doc, pos))
        return {};
    const int64_t pageEnd = doc.m_nPageStart + static_cast<int64_t>(doc.m_nPageBytes);
    const int64_t index = pos - doc.m_nPageStart;
    // This counts the look-ahead bytes past the page end: a page at 1000 with 4096 bytes and 7
    // extra gives position 5095 an avail of 8, enough for the double.
    const int64_t avail = pageEnd + static_cast<int64_t>(doc.m_nExtraBytes) - pos;
    // The buffer bounds the run even if the counts ever claimed more than it holds.
    const int64_t held = static_cast<int64_t>(doc.m_abPage.size()) - index;
    return FromBytes(pos, doc.m_abPage.data() + index, avail < held ? avail : held, bAdrHex,
                     bBigEndian);
}
