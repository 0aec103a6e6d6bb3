/*
 * Turns a run of bytes into one of four clipboard texts: spaced hex pairs, the character pane's
 * glyphs encoded as UTF-8, a C brace list, or Python bytes literals. Each case appends to one
 * string that is reserved up front from the byte count. No bytes give an empty string for Hex and
 * Text, "{  }" for CArray and "b''" for Python.
 */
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
        // Two digits and a space for each byte; the last byte needs no space, so this is one more
        // than required.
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
    case EFormat::CArray: {
        // For example, 16 bytes stay on one line as "{ 0x.., ... }", while 17 bytes wrap, and the
        // 17th byte (i = 16) starts a second indented line.
        const bool wrapped = bytes.size() > BYTES_PER_LINE;
        text.reserve(7 * bytes.size() + 4);
        text += wrapped ? "{\n    " : "{ ";
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0)
                text += i % BYTES_PER_LINE == 0 ? ",\n    " : ", ";
            text += "0x";
            AppendByte(text, bytes[i], UPPER);
        }
        text += wrapped ? "\n}" : " }";
        break;
    }
    case EFormat::Python: {
        const bool wrapped = bytes.size() > BYTES_PER_LINE;
        // This is an estimate of four characters per "\xNN" plus the joins between literals; if it
        // falls short, the string just grows.
        text.reserve(4 * bytes.size() + 6 * (bytes.size() / BYTES_PER_LINE) + 5);
        text += wrapped ? "(b'" : "b'";
        for (size_t i = 0; i < bytes.size(); ++i) {
            // For example, 20 bytes give "(b'" followed by 16 escapes, then "'", a newline and "
            // b'", then 4 more escapes and "')".
            if (i > 0 && i % BYTES_PER_LINE == 0)
                text += "'\n b'";
            text += "\\x";
            AppendByte(text, bytes[i], LOWER);
        }
        text += wrapped ? "')" : "'";
        break;
    }
    }
    return text;
}
