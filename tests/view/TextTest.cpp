/*
 * Tests two text helpers the panes use: how a byte is drawn as a display character, and how an
 * address is written in hex or decimal, zero-padded to a digit count.
 */
#include "view/CViewPanes.h"
#include "text/DisplayChar.h"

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
        // Traces the byte as an int, so a failing case names its byte.
        SCOPED_TRACE(static_cast<int>(c.b));
        EXPECT_EQ(GetDisplayChar(c.b), c.shown);
    }
}

TEST(AddressText, ZeroPaddedToTheDigitsAndWrittenInFullBeyond) {
    EXPECT_EQ(CViewPanes::AddressText(0x1F54, true, 4), U"1F54");
    EXPECT_EQ(CViewPanes::AddressText(0x1F54, true, 6), U"001F54");
    EXPECT_EQ(CViewPanes::AddressText(20, false, 3), U"020");
    EXPECT_EQ(CViewPanes::AddressText(0, false, 6), U"000000");
    // The digit count is only a minimum: 123456 needs six digits and keeps all of them instead of
    // being cut to three.
    EXPECT_EQ(CViewPanes::AddressText(123456, false, 3), U"123456");
    // Hex digits are upper case, and INT64_MAX fills all 16 of them.
    EXPECT_EQ(CViewPanes::AddressText(INT64_MAX, true, 3), U"7FFFFFFFFFFFFFFF");
    EXPECT_EQ(CViewPanes::AddressText(INT64_MAX, false, 19), U"9223372036854775807");
}

} // namespace
