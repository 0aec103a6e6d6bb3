#include "edit/CCopyFormats.h"

#include "text/CCharset1252.h"
#include "text/DisplayChar.h"

namespace {

constexpr char UPPER[] = "0123456789ABCDEF";
constexpr char LOWER[] = "0123456789abcdef";

void AppendByte(std::string& text, unsigned char b, const char* digits) {
    text += digits[b >> 4];
    text += digits[b & 0xF];
}

} // namespace

std::string CCopyFormats::Format(EFormat format, const std::vector<unsigned char>& bytes) {
    std::string text;
    switch (format) {
    case EFormat::Hex:
        text.reserve(3 * bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                text += ' ';
            AppendByte(text, bytes[i], UPPER);
        }
        break;
    case EFormat::Text: {
        std::u32string shown;
        shown.reserve(bytes.size());
        for (const unsigned char b : bytes)
            shown += CCharset1252::ToGlyph(GetDisplayChar(b));
        text = CCharset1252::ToUtf8(shown);
        break;
    }
    case EFormat::CArray:
        text.reserve(6 * bytes.size() + 4);
        text += '{';
        for (size_t i = 0; i < bytes.size(); ++i) {
            text += i > 0 ? ", 0x" : " 0x";
            AppendByte(text, bytes[i], UPPER);
        }
        text += " }";
        break;
    case EFormat::Python:
        text.reserve(4 * bytes.size() + 3);
        text += "b'";
        for (const unsigned char b : bytes) {
            text += "\\x";
            AppendByte(text, b, LOWER);
        }
        text += '\'';
        break;
    }
    return text;
}
