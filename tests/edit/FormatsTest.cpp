/*
 * Tests the conversions between bytes and clipboard text. CCopyFormats::Format renders bytes as
 * hex pairs, a C array, a Python bytes literal or character-pane text. CPasteParser turns hex-pane
 * text (hex pairs, C arrays, Python literals), plain text or Base64 back into bytes under a byte
 * limit, refusing the whole paste on any fault. CRangeInput resolves a typed start and an end or
 * length against a file length, and converts between end and length. Each test runs a table of
 * cases, with SCOPED_TRACE naming the failing row.
 */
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
    // Seventeen bytes, one past the 16 a line holds, so the multi-line layouts start: 0xF0 through
    // 0xFF, then b = 16 wraps through b % 16 to 0xF0 again.
    Bytes seventeen;
    for (int b = 0; b < 17; ++b)
        seventeen.push_back(static_cast<unsigned char>(0xF0 + b % 16));
    const Case cases[] = {
        {F::Hex, {0x4D, 0x5A, 0x90, 0x00}, "4D 5A 90 00"},
        {F::Hex, {0xFF}, "FF"},
        {F::CArray, {0x4D, 0x5A}, "{ 0x4D, 0x5A }"},
        {F::CArray, {0x0A}, "{ 0x0A }"},
        // Beyond 16 bytes a line of its own for each 16.
        {F::CArray, seventeen,
         "{\n    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, "
         "0xFD, 0xFE, 0xFF,\n    0xF0\n}"},
        {F::Python, {0x4D, 0x5A, 0xFF}, "b'\\x4d\\x5a\\xff'"},
        {F::Python, seventeen,
         "(b'\\xf0\\xf1\\xf2\\xf3\\xf4\\xf5\\xf6\\xf7\\xf8\\xf9\\xfa\\xfb\\xfc\\xfd\\xfe\\xff'\n"
         " b'\\xf0')"},
        // As the character pane shows them: '.' for 00 and the white-space bytes, the box for
        // other control codes and the undefined 81, the Windows-1252 character for the rest.
        {F::Text, {'M', 'Z', 0x00, 0x09, 0x20, 0x0A}, "MZ...."},
        {F::Text, {0x01, 0x7F, 0x81, 0x80, 0xE4, 0xAD}, "\u25AF\u25AF\u25AF\u20AC\u00E4\u2010"},
    };
    // Each case must give exactly the expected text, with no trailing separator or line break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CCopyFormats::Format(c.format, c.bytes), c.text);
    }
}

// Hex pairs, C arrays and Python bytes in the hex pane; what is not clean is refused whole
// with a message that quotes it.
TEST(FormatsTest, PasteHex) {
    // One paste attempt: its text, whether it parses, the bytes it must yield (empty when refused)
    // and a fragment of the refusal message.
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
        {U"4D;5A", false, {}, "„4D;5A“"},
        {U"ÄÖ", false, {}, "„ÄÖ“"},
        {U"12345678901234567890123", false, {}, "„12345678901234567890…“"},
        {U" , ", false, {}, "enthält nichts zum Einfügen"},
        // C arrays: one or two hex digits after 0x or decimal bytes, a trailing comma, a
        // closing semicolon.
        {U"{ 0x4D, 0x5A }", true, {0x4D, 0x5A}, ""},
        {U" {\n    0xA, 77,\n    255,\n};\n", true, {0x0A, 77, 0xFF}, ""},
        {U"{ 0x4D 0x5A }", false, {}, "„0x5A“ passt nicht hinein"},
        {U"{ 0x100 }", false, {}, "„0x100“"},
        {U"{ 256 }", false, {}, "„256“"},
        {U"{ , 1 }", false, {}, "„,“"},
        {U"{ 0x4D", false, {}, "Es fehlt das schließende „}“"},
        {U"{ 1 } 2", false, {}, "„2“"},
        {U"{ }", false, {}, "enthält nichts zum Einfügen"},
        // Python bytes: escapes, printable ASCII, several literals, in parentheses.
        {U"b'\\x4d\\x5a'", true, {0x4D, 0x5A}, ""},
        {U"(b'MZ\\n'\n b\"\\0\\377\\\\\\'\")", true, {'M', 'Z', 0x0A, 0x00, 0xFF, '\\', '\''}, ""},
        {U"b'\\q'", true, {'\\', 'q'}, ""},
        {U"b'\\x4'", false, {}, "„\\x4“"},
        {U"b'\\400'", false, {}, "„\\4“"},
        {U"b'ä'", false, {}, "„ä“"},
        {U"b'4D", false, {}, "Es fehlt das schließende „'“"},
        {U"(b'4D'", false, {}, "Es fehlt das schließende „)“"},
        {U"(b'4D') x", false, {}, "„x“"},
        {U"b'4D' 5A", false, {}, "„5A“"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " " << c.error);
        // Pre-filled with a stray byte, so a success must replace the output rather than append to
        // it, and a refusal must leave it empty.
        Bytes bytes = {7};
        std::string error;
        // The limit of 100 is above every case's byte count, so no case here is refused for its
        // size.
        EXPECT_EQ(CPasteParser::ParseHex(c.text, 100, bytes, error), c.ok);
        EXPECT_EQ(bytes, c.bytes);
        if (!c.ok) {
            // Only a fragment is checked, so the quoted piece or reason can be matched without the
            // message's full wording.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// The limit counts bytes, whichever form and however much room the text takes.
TEST(FormatsTest, PasteLimitCountsTheBytes) {
    // Four bytes, produced below in each hex-pane format and parsed back, so the limit is tested
    // on text the copy side writes.
    const Bytes full(4, 0xAB);
    for (const auto format : {F::Hex, F::CArray, F::Python}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string text = CCopyFormats::Format(format, full);
        // A thousand leading spaces make the text far longer than the limit in characters, while
        // it still holds only four bytes.
        const std::u32string spaced =
            std::u32string(1000, U' ') + std::u32string(text.begin(), text.end());
        Bytes bytes;
        std::string error;
        // A limit equal to the byte count is accepted; one byte less must be refused with the
        // byte-count message.
        EXPECT_TRUE(CPasteParser::ParseHex(spaced, 4, bytes, error)) << error;
        EXPECT_EQ(bytes, full);
        EXPECT_FALSE(CPasteParser::ParseHex(spaced, 3, bytes, error));
        EXPECT_EQ(error, "Die Zwischenablage hält mehr, als auf einmal eingefügt wird: höchstens 3 "
                         "Byte; eingefügt wurde nichts.");
    }
    Bytes bytes;
    std::string error;
    // Plain text and Base64 obey the same limit: four characters, or this Base64 of four bytes,
    // exceed 3; the Base64 fits at exactly 4.
    EXPECT_FALSE(CPasteParser::ParseText(U"abcd", 3, bytes, error));
    EXPECT_FALSE(CPasteParser::ParseBase64(U"q6urqw==", 3, bytes, error));
    EXPECT_TRUE(CPasteParser::ParseBase64(U"q6urqw==", 4, bytes, error));
    // The limit in the message is written with '.' as the thousands separator.
    EXPECT_NE(CPasteParser::TooMuchText(1048576).find("höchstens 1.048.576 Byte"),
              std::string::npos);
}

TEST(FormatsTest, PasteText) {
    Bytes bytes;
    std::string error;
    // Each character maps to its Windows-1252 byte: 'ä' to 0xE4, '€' to 0x80, the line feed to
    // 0x0A.
    ASSERT_TRUE(CPasteParser::ParseText(U"Aä€\n.", 100, bytes, error));
    EXPECT_EQ(bytes, (Bytes{'A', 0xE4, 0x80, 0x0A, '.'}));

    // A character without a Windows-1252 byte refuses the whole text, leaves no bytes and names
    // the character with its code point.
    EXPECT_FALSE(CPasteParser::ParseText(U"ab\u25AFc", 100, bytes, error));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(error, "Das Zeichen „\u25AF“ (U+25AF) gibt es in Windows-1252 nicht; eingefügt "
                     "wurde nichts.");
    // Empty text is refused like text with nothing to paste.
    EXPECT_FALSE(CPasteParser::ParseText(U"", 100, bytes, error));
}

TEST(FormatsTest, PasteBase64) {
    struct Case {
        std::u32string text;
        bool ok;
        Bytes bytes;
        std::string error;
    };
    // White space, CR LF included, may stand between and inside groups; '=' only pads the end of
    // the last group, and a group of fewer than four characters is refused.
    const Case cases[] = {
        {U"TVqQAA==", true, {0x4D, 0x5A, 0x90, 0x00}, ""},
        {U" TVqQ\r\nAAEC\n Aw== ", true, {0x4D, 0x5A, 0x90, 0x00, 0x01, 0x02, 0x03}, ""},
        {U"TVo=", true, {0x4D, 0x5A}, ""},
        {U"TVqQ-A==", false, {}, "„-“ gehört nicht zu Base64"},
        {U"TV=o", false, {}, "„o“"},
        {U"T===", false, {}, "„=“"},
        {U"TVqQA", false, {}, "unvollständig"},
        {U"\n", false, {}, "enthält nichts zum Einfügen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // As in the hex cases, the stray byte checks that the output is replaced on success and
        // emptied on refusal.
        Bytes bytes = {7};
        std::string error;
        EXPECT_EQ(CPasteParser::ParseBase64(c.text, 100, bytes, error), c.ok);
        EXPECT_EQ(bytes, c.bytes);
        if (!c.ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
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
    // 0x20000 = 131072 bytes, so the last valid position is 131071 (0x1FFFF).
    const int64_t fileLength = 0x20000;
    // With bLength false the second field is the inclusive end: "16" to "31" gives 16 bytes from
    // 16. Numbers are decimal or hex after 0x or 0X, with surrounding spaces allowed.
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
        {"131072", "1", true, false, 0, 0,
         "Der Anfang 131.072 liegt nicht in der Datei (Länge 131.072 Byte)."},
        {"10", "9", false, false, 0, 0, "Das Ende 9 liegt vor dem Anfang 10."},
        {"10", "131072", false, false, 0, 0, "letztes Byte hat die Position 131.071"},
        {"10", "0", true, false, 0, 0, "mindestens 1"},
        {"131070", "3", true, false, 0, 0,
         "Ab 131.070 sind nur noch 2 Byte in der Datei, nicht 3."},
        {"1", "0x7FFFFFFFFFFFFFFF", true, false, 0, 0, "nur noch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " / " << c.second);
        // A preset range that only a successful resolve may replace; on refusal only the message
        // is checked.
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

// Switching between end and length keeps the range and the base the number was typed in.
TEST(FormatsTest, RangeInputConvertsBetweenEndAndLength) {
    // bToLength turns an inclusive end into a length, otherwise a length into an end; the result
    // keeps the base of the second field, as "0x1f" to "0x10" or "0X10" to "0x1F" shows.
    struct Case {
        const char* start;
        const char* second;
        bool bToLength;
        const char* converted; // nullptr: nothing to convert
    };
    const Case cases[] = {
        {"16", "31", true, "16"},
        {"16", "16", false, "31"},
        {"0x10", "0x1f", true, "0x10"},
        {"16", "0X10", false, "0x1F"},
        {"5", "5", true, "1"},
        {"10", "9", true, nullptr},
        {"10", "0", false, nullptr},
        {"abc", "5", true, nullptr},
        {"1", "0x7FFFFFFFFFFFFFFF", false, "0x7FFFFFFFFFFFFFFF"},
        {"2", "0x7FFFFFFFFFFFFFFF", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " / " << c.second);
        // A sentinel that must survive any case where Convert returns false.
        std::string converted = "unchanged";
        EXPECT_EQ(CRangeInput::Convert(c.start, c.second, c.bToLength, converted),
                  c.converted != nullptr);
        EXPECT_EQ(converted, c.converted != nullptr ? c.converted : "unchanged");
    }
}

} // namespace
