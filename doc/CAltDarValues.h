#pragma once

#include <array>
#include <cstdint>
#include <string>

class CPyxwellDoc;

// The texts of the value inspector's fields for one file position: the position, the byte in
// hexadecimal, and the bytes from there on as integers of 1, 2 and 4 bytes and as
// floating-point numbers of 4 and 8 bytes, little-endian unless bBigEndian. A field whose width
// goes beyond the bytes held stays empty.
class CAltDarValues {
public:
    // Control ids of the ten value fields; they follow each other, so a field's index in
    // Texts is its id less IDC_DATEI_POS.
    static constexpr int IDC_DATEI_POS = 1006;
    static constexpr int IDC_HEX = 1007;
    static constexpr int IDC_BYTE = 1008;
    static constexpr int IDC_CHAR = 1009;
    static constexpr int IDC_WORD = 1010;
    static constexpr int IDC_INT = 1011;
    static constexpr int IDC_DWORD = 1012;
    static constexpr int IDC_LONG = 1013;
    static constexpr int IDC_FLOAT = 1014;
    static constexpr int IDC_DOUBLE = 1015;
    static constexpr int FIELD_COUNT = IDC_DOUBLE - IDC_DATEI_POS + 1;

    using Texts = std::array<std::string, FIELD_COUNT>;

    // The texts for `pos` from the document's page buffer, whose look-ahead bytes serve the
    // wider values of the page's last bytes. All empty for -1 and for a position outside the
    // current page.
    [[nodiscard]] static Texts ForPosition(const CPyxwellDoc& doc, int64_t pos, bool bAdrHex,
                                           bool bBigEndian = false);

    // Whether `pos` lies in the document's current page, so that its fields show values.
    [[nodiscard]] static bool InPage(const CPyxwellDoc& doc, int64_t pos);

    // The texts for `pos` whose byte and the `avail` bytes after it (itself included) start
    // at `bytes`.
    [[nodiscard]] static Texts FromBytes(int64_t pos, const unsigned char* bytes, int64_t avail,
                                         bool bAdrHex, bool bBigEndian = false);

    // "%f", or "%g" when the "%f" text would be longer than 25 characters.
    [[nodiscard]] static std::string FormatReal(double value);

    [[nodiscard]] static const std::string& Field(const Texts& texts, int id) {
        return texts[static_cast<size_t>(id - IDC_DATEI_POS)];
    }
};
