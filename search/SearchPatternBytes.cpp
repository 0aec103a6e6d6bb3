#include "search/SearchPatternBytes.h"

#include <array>
#include <utility>

namespace {

// The characters of 0x80 to 0x9F that Windows-1252 gives other code points; the five it leaves
// undefined stand for themselves.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> CP1252_HIGH = {{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

int CharTo1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
        return static_cast<int>(c);
    for (const auto& [code, byte] : CP1252_HIGH)
        if (code == c)
            return byte;
    return -1;
}

// One hexadecimal digit character as the hex cells take it: upper-cased, then letters from
// 'A' on count as their code - 55 and everything else as its code - 48, in signed 8 bits.
int DigitValue(char32_t c) {
    if (c >= 'a' && c <= 'z')
        c = c - 'a' + 'A';
    const auto code = static_cast<signed char>(static_cast<unsigned char>(c & 0xFF));
    return static_cast<signed char>(code >= 'A' ? code - 55 : code - 48);
}

} // namespace

std::vector<unsigned char> HexFieldBytes(const std::vector<std::u32string>& fields) {
    std::vector<unsigned char> bytes;
    for (const std::u32string& field : fields) {
        if (field.empty())
            continue;
        const std::u32string digits = field.size() == 1 ? U"0" + field : field;
        const int value = 16 * DigitValue(digits[0]) + DigitValue(digits[1]);
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    }
    return bytes;
}

bool TextTo1252(const std::u32string& text, std::string& bytes) {
    bytes.clear();
    for (const char32_t c : text) {
        const int b = CharTo1252(c);
        if (b < 0)
            return false;
        bytes.push_back(static_cast<char>(b));
    }
    return true;
}
