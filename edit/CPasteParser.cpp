#include "edit/CPasteParser.h"

#include "text/CCharset1252.h"
#include "text/HexToByte.h"

#include <cstdio>

namespace {

const char* const TEXT_NOTHING = "Die Zwischenablage enthält nichts zum Einfügen.";
const char* const TEXT_NOT_HEX =
    "Im Hex-Bereich werden nur Hex-Bytes eingefügt: Paare der Ziffern 0-9 und A-F, getrennt "
    "durch Leerzeichen oder Kommas, auch mit 0x davor.\n„%1“ ist kein solches Byte; eingefügt "
    "wurde nichts.";
const char* const TEXT_NO_1252 =
    "Das Zeichen „%1“ (U+%2) gibt es in Windows-1252 nicht; eingefügt wurde nichts.";
// The longest piece of refused text a message quotes.
constexpr size_t QUOTE_LIMIT = 20;

bool IsSeparator(char32_t c) {
    return c == U' ' || c == U',' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' ||
           c == U'\v';
}

std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    const auto at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

} // namespace

bool CPasteParser::ParseHex(const std::u32string& text, std::vector<unsigned char>& bytes,
                            std::string& error) {
    bytes.clear();
    size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        const size_t tokenStart = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        std::u32string token = text.substr(tokenStart, i - tokenStart);
        size_t first =
            token.size() > 2 && token[0] == U'0' && (token[1] == U'x' || token[1] == U'X') ? 2 : 0;
        bool ok = (token.size() - first) % 2 == 0;
        for (size_t k = first; ok && k < token.size(); ++k)
            ok = HexDigit(token[k]) >= 0;
        if (!ok) {
            if (token.size() > QUOTE_LIMIT)
                token = token.substr(0, QUOTE_LIMIT) + U"…";
            error = Replace(TEXT_NOT_HEX, "%1", CCharset1252::ToUtf8(token));
            bytes.clear();
            return false;
        }
        for (size_t k = first; k < token.size(); k += 2)
            bytes.push_back(
                static_cast<unsigned char>(HexDigit(token[k]) * 16 + HexDigit(token[k + 1])));
    }
    if (bytes.empty()) {
        error = TEXT_NOTHING;
        return false;
    }
    return true;
}

bool CPasteParser::ParseText(const std::u32string& text, std::vector<unsigned char>& bytes,
                             std::string& error) {
    bytes.clear();
    bytes.reserve(text.size());
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        if (b == CCharset1252::NO_BYTE) {
            char code[16];
            std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
            error = Replace(Replace(TEXT_NO_1252, "%1", CCharset1252::ToUtf8(std::u32string(1, c))),
                            "%2", code);
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<unsigned char>(b));
    }
    if (bytes.empty()) {
        error = TEXT_NOTHING;
        return false;
    }
    return true;
}
