/*
 * Checks the text helpers. They cover ASCII-only case folding in comparisons, the one-to-one
 * Windows-1252 mapping with its glyphs for control codes and its UTF-8 output, hexadecimal digits,
 * and numbers grouped in thousands by points.
 */
#include "text/AsciiCase.h"
#include "text/CCharset1252.h"
#include "text/GroupedNumber.h"
#include "text/HexToByte.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <string_view>

namespace {

// Only A-Z and a-z have a case: umlauts in UTF-8 or Windows-1252, and the characters between
// the two ranges of letters, compare by their bytes.
TEST(AsciiCase, FoldsOnlyTheAsciiLetters) {
    struct Case {
        std::string_view a;
        std::string_view b;
        int expected; // sign of CompareNoCase
    };
    const Case cases[] = {
        {"README.TXT", "readme.txt", 0},
        {"Az", "aZ", 0},
        {"", "", 0},
        {"ab", "abc", -1},
        {"abd", "ABC", 1},
        {"[", "a", -1}, // '[' lies between 'Z' and 'a': it is not folded to a letter
        {"_", "A", -1}, // letters fold to lower case: "_" lies before them
        {"\xc3\xa4", "\xc3\x84", 1},
        {"\xe4", "\xc4", 1},
        {"\xe4", "z", 1},
        {"@", "`", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        const int result = CompareNoCase(c.a, c.b);
        // Only the sign of CompareNoCase counts: (r > 0) - (r < 0) turns any result into -1, 0 or
        // 1.
        EXPECT_EQ((result > 0) - (result < 0), c.expected);
        // EqualNoCase must agree with a zero comparison in every case.
        EXPECT_EQ(EqualNoCase(c.a, c.b), c.expected == 0);
    }
}

TEST(Charset1252, EveryByteHasOneCharacterAndBack) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // Each of the 256 bytes maps to a character whose way back is the same byte, so no two
        // bytes share a character.
        EXPECT_EQ(CCharset1252::FromUnicode(CCharset1252::ToUnicode(static_cast<unsigned char>(b))),
                  b);
    }
}

TEST(Charset1252, CharactersOutsideTheSetHaveNoByte) {
    // U+0080 to U+009F have no byte because Windows-1252 puts other characters on 0x80 to 0x9F, as
    // the euro and U+017E below show. Above U+00FF only such characters have a byte.
    for (const char32_t c : {U'\u0080', U'\u009F', U'\u0100', U'\u20AD', U'\u4E00', U'\U0001F600'})
        EXPECT_EQ(CCharset1252::FromUnicode(c), CCharset1252::NO_BYTE) << static_cast<int>(c);
    EXPECT_EQ(CCharset1252::FromUnicode(U'\u20AC'), 0x80);
    EXPECT_EQ(CCharset1252::FromUnicode(U'\u017E'), 0x9E);
}

TEST(Charset1252, ControlCodesAreDrawnAsABoxAndTheSoftHyphenVisibly) {
    for (const char32_t c : {U'\x01', U'\x1F', U'\x7F', U'\u0081', U'\u009D', U'\0'})
        EXPECT_EQ(CCharset1252::ToGlyph(c), U'\u25AF') << static_cast<int>(c);
    EXPECT_EQ(CCharset1252::ToGlyph(U'\u00AD'), U'\u2010');
    // Printable characters, the no-break space included, are drawn as themselves.
    for (const char32_t c : {U' ', U'.', U'A', U'\u20AC', U'\u00A0', U'\u00FF', U'\u0178'})
        EXPECT_EQ(CCharset1252::ToGlyph(c), c) << static_cast<int>(c);
    // The input has one character of each UTF-8 length: one, two, three and four bytes.
    EXPECT_EQ(CCharset1252::ToUtf8(U"A\u00E4\u20AC\U0001F600"),
              "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(HexToByte, TwoDigitsOfEitherCaseGiveTheByte) {
    struct HexCase {
        const char* text;
        int value;
    };
    // The last two rows show that any letter counts from A as 10. 'G' gives 16, so "G0" is 16 × 16
    // + 0 = 256, and "0g" is 0 × 16 + 16 = 16.
    const HexCase cases[] = {
        {"7f", 127},
        {"7F", 127},
        {"A0", 160},
        {"a0", 160},
        {"00", 0},
        {"ff", 255},
        {"fF", 255},
        {"09", 9},
        {"90", 144},
        {"Cd", 205},
        // Not digits: the arithmetic runs on regardless; callers keep the low 8 bits.
        {"G0", 256},
        {"0g", 16},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexToByte(c.text), c.value);
    }
    // The UTF-32 overload reads the same two digits. HexDigit below refuses '/', ':', '@' and '`',
    // the neighbours of the digit and letter ranges, and the fullwidth zero U+FF10.
    EXPECT_EQ(HexToByte(std::u32string(U"e9")), 0xE9);
    // One digit, checked: anything else is -1.
    for (const auto& [c, value] : std::initializer_list<std::pair<char32_t, int>>{{U'0', 0},
                                                                                  {U'9', 9},
                                                                                  {U'a', 10},
                                                                                  {U'F', 15},
                                                                                  {U'g', -1},
                                                                                  {U'/', -1},
                                                                                  {U':', -1},
                                                                                  {U'@', -1},
                                                                                  {U'`', -1},
                                                                                  {U'\uFF10', -1}})
        EXPECT_EQ(HexDigit(c), value) << static_cast<int>(c);
}

// Points between the thousands, also at the ends of the 64-bit range.
TEST(GroupedNumber, ThousandsSetApartByPoints) {
    const std::pair<int64_t, std::string_view> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {-1000, "-1.000"},
        {1048576, "1.048.576"},
        {INT64_MAX, "9.223.372.036.854.775.807"},
        {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    // The magnitude of INT64_MIN is one more than INT64_MAX, so its digits end in 8 rather than 7.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(GroupedNumber(value), text);
}

} // namespace
