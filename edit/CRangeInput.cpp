/*
 * Checks and converts the range dialog's two number fields: Resolve makes a CSelection or a German
 * message from a start and an end or a length, and Convert rewrites the second field for the other
 * meaning when the dialog switches. Both parse through ParseNumber, so the same blanks, bases and
 * 63-bit limit hold for each field.
 */
#include "edit/CRangeInput.h"

#include "text/GroupedNumber.h"
#include "text/HexToByte.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

const char* const TEXT_NOT_A_NUMBER =
    "„%1“ ist keine Zahl. Erlaubt sind Dezimalzahlen und Hexadezimalzahlen mit 0x davor.";
const char* const TEXT_START_BEYOND = "Der Anfang %1 liegt nicht in der Datei (Länge %2 Byte).";
const char* const TEXT_END_BEFORE_START = "Das Ende %1 liegt vor dem Anfang %2.";
const char* const TEXT_END_BEYOND =
    "Das Ende %1 liegt nicht in der Datei; ihr letztes Byte hat die Position %2.";
const char* const TEXT_LENGTH_ZERO = "Die Länge muss mindestens 1 sein.";
const char* const TEXT_LENGTH_BEYOND = "Ab %1 sind nur noch %2 Byte in der Datei, nicht %3.";

// Puts a, b and c in place of the first %1, %2 and %3, in that order; an argument whose mark is
// missing from the text is left out.
std::string Format(std::string text, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
    const std::string args[] = {a, b, c};
    for (int n = 0; n < 3; ++n) {
        const std::string mark{'%', static_cast<char>('1' + n)};
        const auto at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, mark.size(), args[n]);
    }
    return text;
}

// Strips only spaces and tabs; a text of nothing but blanks gives an empty string, which
// ParseNumber then rejects.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

bool CRangeInput::ParseNumber(const std::string& raw, int64_t& value) {
    const std::string text = Trimmed(raw);
    // 0x counts as a prefix only with at least one character after it; a bare "0x" is parsed as
    // decimal.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    const uint64_t base = hex ? 16 : 10;
    if (text.size() == first)
        return false;
    uint64_t n = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const int digit = HexDigit(static_cast<unsigned char>(text[i]));
        if (digit < 0 || static_cast<uint64_t>(digit) >= base)
            return false;
        // Refuses the digit before n * base + digit could pass INT64_MAX: in decimal with digit 7
        // the bound is (9223372036854775807 - 7) / 10 = 922337203685477580, and that n gives
        // exactly INT64_MAX.
        if (n > (static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(digit)) / base)
            return false;
        n = n * base + static_cast<uint64_t>(digit);
    }
    value = static_cast<int64_t>(n);
    return true;
}

bool CRangeInput::Convert(const std::string& start, const std::string& second, bool bToLength,
                          std::string& converted) {
    int64_t first = 0;
    int64_t value = 0;
    if (!ParseNumber(start, first) || !ParseNumber(second, value))
        return false;
    int64_t result = 0;
    // Both numbers lie in 0 to the largest position; the other must too.
    if (bToLength) {
        // The + 1 below would overflow only for start 0 and end INT64_MAX. Example: start 0x10 and
        // end 0x1F give length 16.
        if (value < first || value - first == INT64_MAX)
            return false;
        result = value - first + 1;
    } else {
        // first + value - 1 must stay within int64_t; start 16 and length 16 give end 31.
        if (value == 0 || value - 1 > INT64_MAX - first)
            return false;
        result = first + (value - 1);
    }
    // The output takes the base the second field was typed in: hex gives uppercase digits after
    // 0x, so 31 becomes "0x1F".
    const std::string text = Trimmed(second);
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!hex) {
        converted = std::to_string(result);
        return true;
    }
    char digits[24];
    std::snprintf(digits, sizeof digits, "0x%" PRIX64, static_cast<uint64_t>(result));
    converted = digits;
    return true;
}

bool CRangeInput::Resolve(const std::string& start, const std::string& endOrLength, bool bLength,
                          int64_t fileLength, CSelection& range, std::string& error) {
    int64_t first = 0;
    int64_t second = 0;
    if (!ParseNumber(start, first)) {
        error = Format(TEXT_NOT_A_NUMBER, Trimmed(start));
        return false;
    }
    if (!ParseNumber(endOrLength, second)) {
        error = Format(TEXT_NOT_A_NUMBER, Trimmed(endOrLength));
        return false;
    }
    if (first >= fileLength) {
        error = Format(TEXT_START_BEYOND, GroupedNumber(first), GroupedNumber(fileLength));
        return false;
    }
    if (bLength) {
        if (second == 0) {
            error = TEXT_LENGTH_ZERO;
            return false;
        }
        // first < fileLength here, so the subtraction is at least 1; 100 bytes and start 90 leave
        // 10, and a length of 11 is refused.
        if (second > fileLength - first) {
            error = Format(TEXT_LENGTH_BEYOND, GroupedNumber(first),
                           GroupedNumber(fileLength - first), GroupedNumber(second));
            return false;
        }
        range = CSelection::Range(first, second);
        return true;
    }
    // The end is inclusive, the last byte chosen: start 10 and end 10 make one byte.
    if (second < first) {
        error = Format(TEXT_END_BEFORE_START, GroupedNumber(second), GroupedNumber(first));
        return false;
    }
    if (second >= fileLength) {
        error = Format(TEXT_END_BEYOND, GroupedNumber(second), GroupedNumber(fileLength - 1));
        return false;
    }
    range = CSelection::Range(first, second - first + 1);
    return true;
}
