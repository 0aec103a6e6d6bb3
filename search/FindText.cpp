/*
 * Turns what the user typed in the find box into a ContentPattern, picks the hit the view goes to,
 * and words the status bar's count. ParseFindText gets the bytes from HexBytes or from the
 * Windows-1252 conversion, then checks them for emptiness and length before it fills the pattern.
 * FindFoundPlace and FoundText work on the ascending list of hit positions.
 */
#include "search/FindText.h"

#include "search/SearchPatternBytes.h"
#include "text/GroupedNumber.h"
#include "text/HexToByte.h"

#include <algorithm>
#include <vector>

namespace {

const char* const TEXT_EMPTY = "Bitte einen Text oder Hex-Bytes eingeben.";
const char* const TEXT_NO_1252 =
    "Der Text enthält Zeichen, die es im Zeichensatz Windows-1252 nicht gibt.";
const char* const TEXT_BAD_HEX =
    "Hex-Bytes bestehen aus je zwei Hex-Ziffern, zum Beispiel 4D 5A oder 4D5A.";
const char* const TEXT_TOO_LONG = "Es können höchstens 128 Byte gesucht werden.";
const char* const TEXT_NOT_FOUND = "nicht gefunden";
const char* const TEXT_FOUND_ONE = "1 Fundstelle";
const char* const TEXT_FOUND = " Fundstellen";
const char* const TEXT_WRAPPED = ", Suche am Dateianfang fortgesetzt";

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Splits at blanks and tabs into groups. A group of one digit is one byte; a group with an even
// count of digits is read two at a time. So "4D5A 7" gives 0x4D, 0x5A, 0x07, while a group of
// three digits fails.
bool HexBytes(const std::u32string& text, std::vector<unsigned char>& bytes) {
    size_t i = 0;
    while (i < text.size()) {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSpace(text[end]))
            ++end;
        const size_t digits = end - i;
        if (digits != 1 && digits % 2 != 0)
            return false;
        for (size_t at = i; at < end; at += digits == 1 ? 1 : 2) {
            // For a lone digit, high stays 0 and low reads the same character at `at`.
            const int high = digits == 1 ? 0 : HexDigit(text[at]);
            const int low = HexDigit(text[digits == 1 ? at : at + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        }
        i = end;
    }
    return true;
}

} // namespace

bool ParseFindText(const std::u32string& text, bool bHex, bool bCase, ContentPattern& pattern,
                   std::string& message) {
    std::vector<unsigned char> bytes;
    if (bHex) {
        if (!HexBytes(text, bytes)) {
            message = TEXT_BAD_HEX;
            return false;
        }
    } else {
        std::string converted;
        if (!TextTo1252(text, converted)) {
            message = TEXT_NO_1252;
            return false;
        }
        bytes.assign(converted.begin(), converted.end());
    }
    // Checked after the conversion, so hex input of blanks alone also counts as empty.
    if (bytes.empty()) {
        message = TEXT_EMPTY;
        return false;
    }
    if (bytes.size() > static_cast<size_t>(CONTENT_PATTERN_MAX)) {
        message = TEXT_TOO_LONG;
        return false;
    }
    // Reset first, so the bytes past `length` are zero and nothing of an earlier pattern remains.
    pattern = ContentPattern{};
    std::copy(bytes.begin(), bytes.end(), pattern.bytes.begin());
    pattern.length = static_cast<int32_t>(bytes.size());
    // Hex input always compares exactly, whatever bCase says.
    pattern.exact = bHex || bCase;
    return true;
}

SFoundPlace FindFoundPlace(const std::vector<int64_t>& positions, int64_t nPageStart) {
    if (positions.empty())
        return {};
    // lower_bound needs ascending positions, and a hit exactly at the page start is taken. With
    // hits at 10 and 50 and a page start of 60, none follows, so the view wraps to 10.
    const auto first = std::lower_bound(positions.begin(), positions.end(), nPageStart);
    if (first == positions.end())
        return {positions.front(), true};
    return {*first, false};
}

std::string FoundText(size_t nCount, bool bWrapped) {
    if (nCount == 0)
        return TEXT_NOT_FOUND;
    // A single hit has its own wording; larger counts get the grouped number and then the plural
    // suffix.
    std::string text =
        nCount == 1 ? TEXT_FOUND_ONE : GroupedNumber(static_cast<int64_t>(nCount)) + TEXT_FOUND;
    if (bWrapped)
        text += TEXT_WRAPPED;
    return text;
}
