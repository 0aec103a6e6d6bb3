#include "edit/CCopyFormats.h"
#include "edit/CPasteParser.h"
#include "edit/CRangeInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using F = CCopyFormats::EFormat;

TEST(FormatsTest, CopyFormats) {
    struct Case {
        F format;
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {F::Hex, {0x4D, 0x5A, 0x90, 0x00}, "4D 5A 90 00"},
        {F::Hex, {0xFF}, "FF"},
        {F::CArray, {0x4D, 0x5A}, "{ 0x4D, 0x5A }"},
        {F::CArray, {0x0A}, "{ 0x0A }"},
        {F::Python, {0x4D, 0x5A, 0xFF}, "b'\\x4d\\x5a\\xff'"},
        // As the character pane shows them: '.' for 00 and the white-space bytes, the box for
        // other control codes and the undefined 81, the Windows-1252 character for the rest.
        {F::Text, {'M', 'Z', 0x00, 0x09, 0x20, 0x0A}, "MZ...."},
        {F::Text, {0x01, 0x7F, 0x81, 0x80, 0xE4, 0xAD}, "\u25AF\u25AF\u25AF\u20AC\u00E4\u2010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CCopyFormats::Format(c.format, c.bytes), c.text);
    }
}

TEST(FormatsTest, PasteHex) {
    struct Case {
        std::u32string text;
        bool ok;
        Bytes bytes;
        std::string error; // a piece of the message
    };
    const Case cases[] = {
        {U"4D 5A 90 00", true, {0x4D, 0x5A, 0x90, 0x00}, ""},
        {U"4d5a\n9000", true, {0x4D, 0x5A, 0x90, 0x00}, ""},
        {U"0x4D, 0x5A,0XFF", true, {0x4D, 0x5A, 0xFF}, ""},
        {U"  ,\t0x0102  ", true, {0x01, 0x02}, ""},
        {U"4D 5", false, {}, "„5“ ist kein solches Byte"},
        {U"4D 0x", false, {}, "„0x“"},
        {U"4G", false, {}, "„4G“"},
        {U"{ 0x4D }", false, {}, "„{“"},
        {U"4D;5A", false, {}, "„4D;5A“"},
        {U"ÄÖ", false, {}, "„ÄÖ“"},
        {U"12345678901234567890123", false, {}, "„12345678901234567890…“"},
        {U" , ", false, {}, "enthält nichts zum Einfügen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " " << c.error);
        Bytes bytes = {7};
        std::string error;
        EXPECT_EQ(CPasteParser::ParseHex(c.text, bytes, error), c.ok);
        EXPECT_EQ(bytes, c.bytes);
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(FormatsTest, PasteText) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(CPasteParser::ParseText(U"Aä€\n.", bytes, error));
    EXPECT_EQ(bytes, (Bytes{'A', 0xE4, 0x80, 0x0A, '.'}));

    EXPECT_FALSE(CPasteParser::ParseText(U"ab\u25AFc", bytes, error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, "Das Zeichen „\u25AF“ (U+25AF) gibt es in Windows-1252 nicht; eingefügt "
                     "wurde nichts.");
    EXPECT_FALSE(CPasteParser::ParseText(U"", bytes, error));
}

TEST(FormatsTest, RangeInput) {
    struct Case {
        const char* start;
        const char* second;
        bool bLength;
        bool ok;
        int64_t from;
        int64_t length;
        std::string error;
    };
    const int64_t fileLength = 0x20000;
    const Case cases[] = {
        {"16", "31", false, true, 16, 16, ""},
        {" 0x10 ", "0X1f", false, true, 16, 16, ""},
        {"0x10", "16", true, true, 16, 16, ""},
        {"0", "0x1FFFF", false, true, 0, fileLength, ""},
        {"0x1FFFF", "1", true, true, 0x1FFFF, 1, ""},
        {"abc", "1", true, false, 0, 0, "„abc“ ist keine Zahl"},
        {"1", "0x", true, false, 0, 0, "„0x“ ist keine Zahl"},
        {"-1", "1", true, false, 0, 0, "„-1“ ist keine Zahl"},
        {"99999999999999999999", "1", true, false, 0, 0, "keine Zahl"},
        {"131072", "1", true, false, 0, 0, "Der Anfang 131072 liegt nicht in der Datei"},
        {"10", "9", false, false, 0, 0, "Das Ende 9 liegt vor dem Anfang 10."},
        {"10", "131072", false, false, 0, 0, "letztes Byte hat die Position 131071"},
        {"10", "0", true, false, 0, 0, "mindestens 1"},
        {"131070", "3", true, false, 0, 0, "Ab 131070 sind nur noch 2 Byte in der Datei, nicht 3."},
        {"1", "0x7FFFFFFFFFFFFFFF", true, false, 0, 0, "nur noch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " / " << c.second);
        CSelection range(5, 6);
        std::string error;
        EXPECT_EQ(CRangeInput::Resolve(c.start, c.second, c.bLength, fileLength, range, error),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(range, CSelection::Range(c.from, c.length));
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

} // namespace
