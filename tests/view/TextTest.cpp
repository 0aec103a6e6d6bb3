#include "view/CCharset1252.h"
#include "view/CEditHex.h"
#include "view/CViewPanes.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayChar, WhiteSpaceAndZeroAreDotsEverythingElseIsItsCharacter) {
    struct CharCase {
        unsigned char b;
        char32_t shown;
    };
    const CharCase cases[] = {
        {0x00, U'.'},      {0x09, U'.'},      {0x0A, U'.'},      {0x0B, U'.'},
        {0x0C, U'.'},      {0x0D, U'.'},      {0x20, U'.'},      {0x2E, U'.'},
        {0x01, U'\x01'},   {0x1B, U'\x1B'},   {0x7F, U'\x7F'},   {0x41, U'A'},
        {0x80, U'\u20AC'}, {0x81, U'\u0081'}, {0x8D, U'\u008D'}, {0x8F, U'\u008F'},
        {0x90, U'\u0090'}, {0x9D, U'\u009D'}, {0x9F, U'\u0178'}, {0x99, U'\u2122'},
        {0xA0, U'\u00A0'}, {0xE4, U'\u00E4'}, {0xFF, U'\u00FF'},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.b));
        EXPECT_EQ(CViewPanes::GetDisplayChar(c.b), c.shown);
    }
}

TEST(Charset1252, EveryByteHasOneCharacterAndBack) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(CCharset1252::FromUnicode(CCharset1252::ToUnicode(static_cast<unsigned char>(b))),
                  b);
    }
}

TEST(Charset1252, CharactersOutsideTheSetHaveNoByte) {
    for (const char32_t c : {U'\u0080', U'\u009F', U'\u0100', U'\u20AD', U'\u4E00', U'\U0001F600'})
        EXPECT_EQ(CCharset1252::FromUnicode(c), CCharset1252::NO_BYTE) << static_cast<int>(c);
    EXPECT_EQ(CCharset1252::FromUnicode(U'\u20AC'), 0x80);
    EXPECT_EQ(CCharset1252::FromUnicode(U'\u017E'), 0x9E);
}

TEST(Charset1252, ControlCodesAreDrawnAsABoxAndTheSoftHyphenVisibly) {
    for (const char32_t c : {U'\x01', U'\x1F', U'\x7F', U'\u0081', U'\u009D', U'\0'})
        EXPECT_EQ(CCharset1252::ToGlyph(c), U'\u25AF') << static_cast<int>(c);
    EXPECT_EQ(CCharset1252::ToGlyph(U'\u00AD'), U'\u2010');
    for (const char32_t c : {U' ', U'.', U'A', U'\u20AC', U'\u00A0', U'\u00FF', U'\u0178'})
        EXPECT_EQ(CCharset1252::ToGlyph(c), c) << static_cast<int>(c);
    EXPECT_EQ(CCharset1252::ToUtf8(U"A\u00E4\u20AC\U0001F600"),
              "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(HexToByte, TwoDigitsOfEitherCaseGiveTheByte) {
    struct HexCase {
        const char* text;
        int value;
    };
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
        EXPECT_EQ(CEditHex::HexToByte(c.text), c.value);
    }
    EXPECT_EQ(CEditHex::HexToByte(std::u32string(U"e9")), 0xE9);
}

TEST(AddressText, ZeroPaddedToTheDigitsAndWrittenInFullBeyond) {
    EXPECT_EQ(CViewPanes::AddressText(0x1F54, true, 4), U"1F54");
    EXPECT_EQ(CViewPanes::AddressText(0x1F54, true, 6), U"001F54");
    EXPECT_EQ(CViewPanes::AddressText(20, false, 3), U"020");
    EXPECT_EQ(CViewPanes::AddressText(0, false, 6), U"000000");
    EXPECT_EQ(CViewPanes::AddressText(123456, false, 3), U"123456");
    EXPECT_EQ(CViewPanes::AddressText(INT64_MAX, true, 3), U"7FFFFFFFFFFFFFFF");
    EXPECT_EQ(CViewPanes::AddressText(INT64_MAX, false, 19), U"9223372036854775807");
}

} // namespace
