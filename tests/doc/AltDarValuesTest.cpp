/*
 * Tests CAltDarValues, which turns the bytes at a position into ten texts: position, hexadecimal
 * byte, unsigned and signed byte, word, int, dword, long, float and double. FromBytes works on a
 * given buffer, with options for hexadecimal positions and big-endian order. ForPosition takes the
 * bytes from the document's loaded page and look-ahead bytes, edits included. A field for which
 * too few bytes remain is left empty.
 */
#include "doc/CAltDarValues.h"
#include "doc/CPyxwellDoc.h"
#include "doc/IDocView.h"
#include "tests/support/CFakeDocView.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Expected = std::map<int, std::string>;

// Every field not named in `expected` must be empty.
void ExpectFields(const CAltDarValues::Texts& texts, const Expected& expected) {
    // The field ids are taken to be consecutive from the position to the double.
    for (int id = CAltDarValues::IDC_DATEI_POS; id <= CAltDarValues::IDC_DOUBLE; ++id) {
        const auto it = expected.find(id);
        EXPECT_EQ(CAltDarValues::Field(texts, id), it == expected.end() ? "" : it->second)
            << "field " << id;
    }
}

// Gives the value's bytes in little-endian order on any host, reversing the native bytes on a
// big-endian one.
template <typename T> std::vector<unsigned char> LittleEndianBytes(T value) {
    std::vector<unsigned char> bytes(sizeof(T));
    auto raw = std::bit_cast<std::array<unsigned char, sizeof(T)>>(value);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(raw.begin(), raw.end());
    std::memcpy(bytes.data(), raw.data(), sizeof(T));
    return bytes;
}

struct SBytesCase {
    const char* name;
    std::vector<unsigned char> bytes;
    Expected expected;
};

// Fields need as many bytes as their type has. Eight bytes fill all ten fields, four leave the
// double empty, two leave everything from the dword on empty, and one fills only the position and
// the byte fields. 0x8000FEFF as a float is a tiny negative number and shows as "-0.000000".
TEST(AltDarValues, BytesGiveTheirTexts) {
    const SBytesCase cases[] = {
        {"mixed signs",
         {0xFF, 0xFE, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "FF"},
          {CAltDarValues::IDC_BYTE, "255"},
          {CAltDarValues::IDC_CHAR, "-1"},
          {CAltDarValues::IDC_WORD, "65279"},
          {CAltDarValues::IDC_INT, "-257"},
          {CAltDarValues::IDC_DWORD, "2147548927"},
          {CAltDarValues::IDC_LONG, "-2147418369"},
          {CAltDarValues::IDC_FLOAT, "-0.000000"},
          {CAltDarValues::IDC_DOUBLE, "0.000000"}}},
        {"one as float",
         {0x00, 0x00, 0x80, 0x3F},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "00"},
          {CAltDarValues::IDC_BYTE, "0"},
          {CAltDarValues::IDC_CHAR, "0"},
          {CAltDarValues::IDC_WORD, "0"},
          {CAltDarValues::IDC_INT, "0"},
          {CAltDarValues::IDC_DWORD, "1065353216"},
          {CAltDarValues::IDC_LONG, "1065353216"},
          {CAltDarValues::IDC_FLOAT, "1.000000"}}},
        {"small byte values",
         {0x7F, 0x80},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "7F"},
          {CAltDarValues::IDC_BYTE, "127"},
          {CAltDarValues::IDC_CHAR, "127"},
          {CAltDarValues::IDC_WORD, "32895"},
          {CAltDarValues::IDC_INT, "-32641"}}},
        {"one byte",
         {0x80},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "80"},
          {CAltDarValues::IDC_BYTE, "128"},
          {CAltDarValues::IDC_CHAR, "-128"}}},
    };
    for (const SBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFields(CAltDarValues::FromBytes(7, c.bytes.data(),
                                              static_cast<int64_t>(c.bytes.size()), false),
                     c.expected);
    }
}

// The final argument reads the bytes big-endian. BF F0 followed by six zeros is the double -1.0,
// and its first four bytes as a float are -1.875.
TEST(AltDarValues, BigEndianReadsTheSameBytesTheOtherWayRound) {
    const SBytesCase cases[] = {
        {"negative",
         {0xBF, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "BF"},
          {CAltDarValues::IDC_BYTE, "191"},
          {CAltDarValues::IDC_CHAR, "-65"},
          {CAltDarValues::IDC_WORD, "49136"},
          {CAltDarValues::IDC_INT, "-16400"},
          {CAltDarValues::IDC_DWORD, "3220176896"},
          {CAltDarValues::IDC_LONG, "-1074790400"},
          {CAltDarValues::IDC_FLOAT, "-1.875000"},
          {CAltDarValues::IDC_DOUBLE, "-1.000000"}}},
        {"ones",
         {0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{CAltDarValues::IDC_DATEI_POS, "7"},
          {CAltDarValues::IDC_HEX, "3F"},
          {CAltDarValues::IDC_BYTE, "63"},
          {CAltDarValues::IDC_CHAR, "63"},
          {CAltDarValues::IDC_WORD, "16368"},
          {CAltDarValues::IDC_INT, "16368"},
          {CAltDarValues::IDC_DWORD, "1072693248"},
          {CAltDarValues::IDC_LONG, "1072693248"},
          {CAltDarValues::IDC_FLOAT, "1.875000"},
          {CAltDarValues::IDC_DOUBLE, "1.000000"}}},
    };
    for (const SBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFields(CAltDarValues::FromBytes(7, c.bytes.data(),
                                              static_cast<int64_t>(c.bytes.size()), false, true),
                     c.expected);
    }
}

// Reals are printed with six decimals unless that takes more than 25 characters. 1e17 has 18
// digits, a point and six decimals, which is exactly 25 and stays fixed. 1e18 and -1e17 each take
// 26 and switch to the short form. A tiny value stays short in fixed form and shows as 0.000000.
TEST(AltDarValues, RealsSwitchToShortFormAbove25Characters) {
    struct SRealCase {
        const char* name;
        std::vector<unsigned char> bytes;
        int id;
        std::string text;
    };
    const SRealCase cases[] = {
        {"double one", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, CAltDarValues::IDC_DOUBLE, "1.000000"},
        {"1e17 still fixed", LittleEndianBytes(1e17), CAltDarValues::IDC_DOUBLE,
         "100000000000000000.000000"},
        {"1e18 short", LittleEndianBytes(1e18), CAltDarValues::IDC_DOUBLE, "1e+18"},
        {"-1e17 short", LittleEndianBytes(-1e17), CAltDarValues::IDC_DOUBLE, "-1e+17"},
        {"float 1e20 short", LittleEndianBytes(1e20f), CAltDarValues::IDC_FLOAT, "1e+20"},
        {"float 1e16 fixed", LittleEndianBytes(1e16f), CAltDarValues::IDC_FLOAT,
         "10000000272564224.000000"},
        {"tiny", LittleEndianBytes(1e-10), CAltDarValues::IDC_DOUBLE, "0.000000"},
    };
    for (const SRealCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto texts = CAltDarValues::FromBytes(0, c.bytes.data(),
                                                    static_cast<int64_t>(c.bytes.size()), false);
        EXPECT_EQ(CAltDarValues::Field(texts, c.id), c.text);
    }
    EXPECT_EQ(CAltDarValues::FormatReal(1e17).size(), 25U);
}

// Hexadecimal positions are upper case, with no prefix and no padding, up to the largest int64.
TEST(AltDarValues, PositionInDecimalOrHexadecimal) {
    const unsigned char byte = 0x41;
    const struct {
        int64_t pos;
        bool bAdrHex;
        const char* text;
    } cases[] = {
        {4096, false, "4096"},
        {4096, true, "1000"},
        {0x7FFFFFFFFFFFFFFF, true, "7FFFFFFFFFFFFFFF"},
        {0x123456789A, false, "78187493530"},
        {0xABCDEF, true, "ABCDEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CAltDarValues::Field(CAltDarValues::FromBytes(c.pos, &byte, 1, c.bAdrHex),
                                       CAltDarValues::IDC_DATEI_POS),
                  c.text);
    }
}

// A 100-byte file of the pattern 0, 1, 2, ... shown in pages of 16 bytes.
class AltDarDocument : public ::testing::Test {
protected:
    static constexpr int64_t FILE_LENGTH = 100;
    static constexpr uint32_t PAGE = 16;

    // The file's bytes count up from 0, so a byte's value equals its position.
    void SetUp() override {
        m_view.m_nPageBytes = PAGE;
        m_doc.AddView(&m_view);
        ASSERT_TRUE(m_doc.OpenFile(m_dir.Write("data.bin", Pattern(FILE_LENGTH))));
    }

    void LoadPage(int64_t start) { ASSERT_TRUE(m_doc.MoveTo(start, false)); }

    // Which fields show something.
    [[nodiscard]] std::string Filled(int64_t pos) const {
        const auto texts = CAltDarValues::ForPosition(m_doc, pos, false);
        std::string filled;
        for (const std::string& text : texts)
            filled += text.empty() ? '-' : 'x';
        return filled;
    }

    TempDir m_dir;
    CFakeDocView m_view;
    CPyxwellDoc m_doc;
};

TEST_F(AltDarDocument, FieldsFollowTheBytesTheBufferHolds) {
    // The page starting at 90 ends at the file's end. Position 99 has one byte left and fills four
    // fields, 98 has two and fills six. From 96 to 93 at least four but fewer than eight bytes
    // remain, so only the double stays empty. 92 has eight bytes and fills all ten.
    const struct {
        int64_t pageStart;
        int64_t pos;
        const char* filled;
    } cases[] = {
        // The page's last byte reads on into the look-ahead bytes.
        {0, PAGE - 1, "xxxxxxxxxx"},
        {0, 0, "xxxxxxxxxx"},
        // Outside the page, and the "nothing" value.
        {0, PAGE, "----------"},
        {16, 15, "----------"},
        {0, -1, "----------"},
        // Near the end of the file.
        {90, FILE_LENGTH - 1, "xxxx------"},
        {90, FILE_LENGTH - 2, "xxxxxx----"},
        {90, FILE_LENGTH - 4, "xxxxxxxxx-"},
        {90, FILE_LENGTH - 7, "xxxxxxxxx-"},
        {90, FILE_LENGTH - 8, "xxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.pageStart << ", pos " << c.pos);
        LoadPage(c.pageStart);
        EXPECT_EQ(Filled(c.pos), c.filled);
    }
}

// The page ends at 15, yet the dword is still filled from bytes past the page.
TEST_F(AltDarDocument, LookAheadBytesGiveTheWideValuesAtThePageEnd) {
    LoadPage(0);
    const auto texts = CAltDarValues::ForPosition(m_doc, PAGE - 1, false);
    EXPECT_EQ(CAltDarValues::Field(texts, CAltDarValues::IDC_DATEI_POS), "15");
    EXPECT_EQ(CAltDarValues::Field(texts, CAltDarValues::IDC_HEX), "0F");
    // Bytes 0F 10 11 12, little-endian.
    EXPECT_EQ(CAltDarValues::Field(texts, CAltDarValues::IDC_DWORD), "303108111");
}

// The edit is shown before it is saved. Word at 3 is FF, then the unchanged 04: 0x04FF is 1279.
TEST_F(AltDarDocument, ChangedBytesShowTheirNewValues) {
    LoadPage(0);
    m_doc.SetByte(3, 0xFF);
    const auto texts = CAltDarValues::ForPosition(m_doc, 3, false);
    EXPECT_EQ(CAltDarValues::Field(texts, CAltDarValues::IDC_HEX), "FF");
    EXPECT_EQ(CAltDarValues::Field(texts, CAltDarValues::IDC_WORD), "1279");
}

// With no file open, every field stays empty, whatever the position and even with hexadecimal
// positions on.
TEST(AltDarValuesNoFile, EmptyDocumentShowsNothing) {
    const CPyxwellDoc doc;
    for (const int64_t pos : {int64_t{-1}, int64_t{0}, int64_t{5}})
        ExpectFields(CAltDarValues::ForPosition(doc, pos, true), {});
}

} // namespace
