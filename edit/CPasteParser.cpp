/*
 * Turns clipboard text, as UTF-32, into bytes. ParseHex picks a form by the first character that
 * is not white space: a C array, Python bytes, or plain hex pairs. ParseText maps each character
 * to its Windows-1252 byte, and ParseBase64 checks the text before OpenSSL's EVP_DecodeBlock
 * decodes it. Every path writes through CReader, which keeps a cursor into the text and adds bytes
 * up to the limit. Any fault sets the error and empties the bytes, so a refusal never leaves part
 * of the text behind, and Done turns an empty result into a refusal too.
 */
#include "edit/CPasteParser.h"

#include "text/CCharset1252.h"
#include "text/GroupedNumber.h"
#include "text/HexToByte.h"

#include <openssl/evp.h>

#include <cstdio>

namespace {

const char* const TEXT_NOTHING = "Die Zwischenablage enthält nichts zum Einfügen.";
// Every %1 and %2 in these texts is filled by Replace, which fills only the first mark.
const char* const TEXT_TOO_MANY = "Die Zwischenablage hält mehr, als auf einmal eingefügt wird: "
                                  "höchstens %1 Byte; eingefügt wurde nichts.";
const char* const TEXT_NOT_HEX =
    "Eingefügt werden Hex-Bytes: Paare der Ziffern 0-9 und A-F, getrennt durch Leerzeichen oder "
    "Kommas, auch mit 0x davor, oder ein C-Array oder Python bytes, wie „Kopieren als“ sie "
    "schreibt.\n„%1“ ist kein solches Byte; eingefügt wurde nichts.";
const char* const TEXT_NOT_C_ARRAY =
    "Eingefügt wird ein C-Array, wie „Kopieren als C-Array“ es schreibt: { 0x4D, 0x5A }.\n"
    "„%1“ passt nicht hinein; eingefügt wurde nichts.";
const char* const TEXT_NOT_PYTHON =
    "Eingefügt werden Python bytes, wie „Kopieren als Python bytes“ sie schreibt: "
    "b'\\x4d\\x5a'.\n„%1“ passt nicht hinein; eingefügt wurde nichts.";
const char* const TEXT_UNCLOSED = "Es fehlt das schließende „%1“; eingefügt wurde nichts.";
const char* const TEXT_NO_1252 =
    "Das Zeichen „%1“ (U+%2) gibt es in Windows-1252 nicht; eingefügt wurde nichts.";
const char* const TEXT_NOT_BASE64 =
    "„%1“ gehört nicht zu Base64 (A-Z, a-z, 0-9, + und /, am Ende auch =); eingefügt wurde "
    "nichts.";
const char* const TEXT_BASE64_CUT =
    "Der Base64-Text ist unvollständig: seine Länge ohne Leerraum ist kein Vielfaches von 4; "
    "eingefügt wurde nichts.";
// The longest piece of refused text a message quotes.
constexpr size_t QUOTE_LIMIT = 20;
// An octal escape takes at most three digits, as in Python.
constexpr int PYTHON_OCTAL_DIGITS = 3;

using Bytes = std::vector<unsigned char>;

bool IsSpace(char32_t c) {
    // Only these six ASCII characters separate; any other Unicode space counts as content and is
    // refused as such.
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v';
}

std::string Replace(std::string text, const std::string& mark, const std::string& value) {
    // Without the mark the text comes back unchanged.
    const auto at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

std::string Quoted(std::u32string piece) {
    // A quote is cut to its first 20 characters plus an ellipsis, so a long refused token does not
    // swamp the message.
    if (piece.size() > QUOTE_LIMIT)
        piece = piece.substr(0, QUOTE_LIMIT) + U"…";
    return CCharset1252::ToUtf8(piece);
}

// Reads one form of text into bytes, refusing it whole at its first fault.
class CReader {
public:
    // Only references are kept, so the text, bytes and error must outlive the reader; the output
    // starts empty in every case.
    CReader(const std::u32string& text, size_t limit, Bytes& bytes, std::string& error)
        : m_text(text), m_nLimit(limit), m_bytes(bytes), m_error(error) {
        m_bytes.clear();
    }

    [[nodiscard]] bool AtEnd() const { return m_nAt >= m_text.size(); }
    [[nodiscard]] char32_t Peek(size_t ahead = 0) const {
        // Past the end Peek gives NUL, so look-ahead such as Peek(2) needs no bounds check of its
        // own.
        return m_nAt + ahead < m_text.size() ? m_text[m_nAt + ahead] : U'\0';
    }
    void Skip(size_t n = 1) { m_nAt += n; }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek()))
            ++m_nAt;
    }
    // The characters up to the next white space or one of `stops`.
    std::u32string Token(const std::u32string& stops) {
        // The result is empty when the reader already stands on white space or a stop.
        const size_t start = m_nAt;
        while (!AtEnd() && !IsSpace(Peek()) && stops.find(Peek()) == std::u32string::npos)
            ++m_nAt;
        return m_text.substr(start, m_nAt - start);
    }
    [[nodiscard]] std::u32string Rest() const { return m_text.substr(m_nAt); }

    bool Add(unsigned int b) {
        // The check comes before the push, so with a limit of 2 the third byte is refused.
        if (m_bytes.size() >= m_nLimit)
            return Fail(CPasteParser::TooMuchText(m_nLimit));
        m_bytes.push_back(static_cast<unsigned char>(b));
        return true;
    }
    bool Fail(const std::string& message) {
        m_error = message;
        // Clearing here keeps every refusal from leaving partial bytes.
        m_bytes.clear();
        return false;
    }
    bool Fail(const char* message, const std::u32string& piece) {
        return Fail(Replace(message, "%1", Quoted(piece)));
    }
    bool Done() {
        // Text with no bytes in it, only space or commas, is refused as holding nothing.
        if (m_bytes.empty())
            return Fail(TEXT_NOTHING);
        return true;
    }

private:
    const std::u32string& m_text;
    size_t m_nAt = 0;
    size_t m_nLimit;
    Bytes& m_bytes;
    std::string& m_error;
};

// Each token runs to white space or a comma and may hold several pairs: "0x4D5A" gives 4D and 5A.
bool ReadPairs(CReader& in) {
    while (true) {
        while (!in.AtEnd() && (IsSpace(in.Peek()) || in.Peek() == U','))
            in.Skip();
        if (in.AtEnd())
            return in.Done();
        const std::u32string token = in.Token(U",");
        const size_t first =
            token.size() > 2 && token[0] == U'0' && (token[1] == U'x' || token[1] == U'X') ? 2 : 0;
        // An odd digit count such as "4D5" is refused whole before any of its bytes are added.
        bool ok = (token.size() - first) % 2 == 0;
        for (size_t k = first; ok && k < token.size(); ++k)
            ok = HexDigit(token[k]) >= 0;
        if (!ok)
            return in.Fail(TEXT_NOT_HEX, token);
        for (size_t k = first; k < token.size(); k += 2) {
            if (!in.Add(
                    static_cast<unsigned int>(HexDigit(token[k]) * 16 + HexDigit(token[k + 1]))))
                return false;
        }
    }
}

// An escape of Python bytes as written: the backslash and what follows it.
std::u32string Escape(const std::u32string& rest) {
    // The message quotes the escape with its backslash, as it was written.
    std::u32string piece(1, U'\\');
    piece += rest;
    return piece;
}

// One element of a C array: 0x with one or two digits, or a decimal number up to 255.
int CArrayValue(const std::u32string& token) {
    // Hex takes one or two digits, so the token has 3 or 4 characters; "0x" alone falls through to
    // the decimal path and fails on the x.
    if (token.size() > 2 && token[0] == U'0' && (token[1] == U'x' || token[1] == U'X')) {
        if (token.size() > 4)
            return -1;
        int value = 0;
        for (size_t k = 2; k < token.size(); ++k) {
            if (HexDigit(token[k]) < 0)
                return -1;
            value = value * 16 + HexDigit(token[k]);
        }
        return value;
    }
    // Up to three decimal digits, leading zeros allowed: "007" is 7, "256" passes the digit check
    // but is above 0xFF and refused.
    if (token.empty() || token.size() > 3)
        return -1;
    int value = 0;
    for (const char32_t c : token) {
        if (c < U'0' || c > U'9')
            return -1;
        value = value * 10 + static_cast<int>(c - U'0');
    }
    return value <= 0xFF ? value : -1;
}

bool ReadCArray(CReader& in) {
    // ParseHex has already seen the opening brace.
    in.Skip(); // {
    while (true) {
        in.SkipSpace();
        if (in.AtEnd())
            return in.Fail(Replace(TEXT_UNCLOSED, "%1", "}"));
        if (in.Peek() == U'}')
            break;
        std::u32string token = in.Token(U",}");
        const int value = CArrayValue(token);
        // An empty token means the reader stands on a comma, as in "{,}", so that character is
        // quoted instead.
        if (value < 0)
            return in.Fail(TEXT_NOT_C_ARRAY, token.empty() ? std::u32string(1, in.Peek()) : token);
        if (!in.Add(static_cast<unsigned int>(value)))
            return false;
        in.SkipSpace();
        // A comma before } is allowed because the next round sees } and stops; two values without
        // a comma, as in "{1 2}", are refused at "2".
        if (in.Peek() == U',')
            in.Skip();
        else if (!in.AtEnd() && in.Peek() != U'}')
            return in.Fail(TEXT_NOT_C_ARRAY, in.Token(U",}"));
    }
    in.Skip(); // }
    in.SkipSpace();
    // One semicolon may follow; anything else after the array is refused.
    if (in.Peek() == U';')
        in.Skip();
    in.SkipSpace();
    if (!in.AtEnd())
        return in.Fail(TEXT_NOT_C_ARRAY, in.Rest());
    return in.Done();
}

// The escape after a backslash inside Python bytes; the reader stands on the character after
// the backslash.
bool ReadPythonEscape(CReader& in) {
    const char32_t e = in.Peek();
    switch (e) {
    case U'x': {
        // Both digits are looked at before anything is skipped, so a refused \x leaves the cursor
        // on the x for the quote.
        const int high = HexDigit(in.Peek(1));
        const int low = HexDigit(in.Peek(2));
        if (high < 0 || low < 0)
            return in.Fail(TEXT_NOT_PYTHON, Escape(in.Token(U"\\'\"")));
        in.Skip(3);
        return in.Add(static_cast<unsigned int>(high * 16 + low));
    }
    // A backslash before a line break is a continued line and gives no byte.
    case U'\n':
        // A line continued: no byte.
        in.Skip();
        return true;
    case U'\\':
    case U'\'':
    case U'"':
        in.Skip();
        return in.Add(static_cast<unsigned int>(e));
    case U'a':
    case U'b':
    case U'f':
    case U'n':
    case U'r':
    case U't':
    case U'v': {
        const std::u32string letters = U"abfnrtv";
        // Codes follow the letters' order: a 7, b 8, f 12, n 10, r 13, t 9, v 11.
        const unsigned char codes[] = {7, 8, 12, 10, 13, 9, 11};
        in.Skip();
        return in.Add(codes[letters.find(e)]);
    }
    default:
        break;
    }
    // The first digit is e itself; "\101" gives 65, while "\777" is 511 and refused.
    if (e >= U'0' && e <= U'7') {
        unsigned int value = 0;
        for (int n = 0; n < PYTHON_OCTAL_DIGITS && in.Peek() >= U'0' && in.Peek() <= U'7'; ++n) {
            value = value * 8 + static_cast<unsigned int>(in.Peek() - U'0');
            in.Skip();
        }
        if (value > 0xFF)
            return in.Fail(TEXT_NOT_PYTHON, Escape(std::u32string(1, e)));
        return in.Add(value);
    }
    // Any other backslash stands for itself, as in Python; the character after it is read on
    // its own.
    return in.Add('\\');
}

bool ReadPythonLiteral(CReader& in) {
    // The reader stands on the b, so the quote character is one ahead; both are skipped.
    const char32_t quote = in.Peek(1);
    in.Skip(2);
    while (true) {
        if (in.AtEnd())
            return in.Fail(Replace(TEXT_UNCLOSED, "%1", quote == U'"' ? "\"" : "'"));
        const char32_t c = in.Peek();
        if (c == quote) {
            in.Skip();
            return true;
        }
        if (c == U'\\') {
            in.Skip();
            // A backslash at the very end loops back to the end check and is refused as an
            // unclosed literal.
            if (in.AtEnd())
                continue;
            if (!ReadPythonEscape(in))
                return false;
            continue;
        }
        // Only printable ASCII stands for itself; a line break needs its backslash.
        if (c < U' ' || c > U'~')
            return in.Fail(TEXT_NOT_PYTHON, std::u32string(1, c));
        in.Skip();
        if (!in.Add(static_cast<unsigned int>(c)))
            return false;
    }
}

bool ReadPython(CReader& in) {
    // One pair of parentheses may wrap all the literals; between literals only white space is
    // allowed, so "(b'\x4d' b'Z')" gives 4D 5A.
    const bool bParen = in.Peek() == U'(';
    if (bParen)
        in.Skip();
    while (true) {
        in.SkipSpace();
        if (in.AtEnd())
            break;
        if (bParen && in.Peek() == U')') {
            in.Skip();
            in.SkipSpace();
            if (!in.AtEnd())
                return in.Fail(TEXT_NOT_PYTHON, in.Rest());
            return in.Done();
        }
        const char32_t b = in.Peek();
        const char32_t quote = in.Peek(1);
        // Anything that is not b or B before a quote is refused, quoted up to a parenthesis.
        if ((b != U'b' && b != U'B') || (quote != U'\'' && quote != U'"'))
            return in.Fail(TEXT_NOT_PYTHON, in.Token(U"()"));
        if (!ReadPythonLiteral(in))
            return false;
    }
    // The end was reached before the closing parenthesis.
    if (bParen)
        return in.Fail(Replace(TEXT_UNCLOSED, "%1", ")"));
    return in.Done();
}

bool IsBase64Letter(char32_t c) {
    // Only the standard alphabet: the URL form's - and _ are refused.
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
           c == U'+' || c == U'/';
}

} // namespace

std::string CPasteParser::TooMuchText(size_t limit) {
    return Replace(TEXT_TOO_MANY, "%1", GroupedNumber(static_cast<int64_t>(limit)));
}

bool CPasteParser::ParseHex(const std::u32string& text, size_t limit, Bytes& bytes,
                            std::string& error) {
    CReader in(text, limit, bytes, error);
    in.SkipSpace();
    const char32_t first = in.Peek();
    // A b starts Python bytes only with a quote after it: "ba" is the hex pair BA, while "b'a'" is
    // the byte 61.
    if (first == U'{')
        return ReadCArray(in);
    if (first == U'(' ||
        ((first == U'b' || first == U'B') && (in.Peek(1) == U'\'' || in.Peek(1) == U'"')))
        return ReadPython(in);
    return ReadPairs(in);
}

bool CPasteParser::ParseText(const std::u32string& text, size_t limit, Bytes& bytes,
                             std::string& error) {
    CReader in(text, limit, bytes, error);
    // White space and line breaks are characters here too and become bytes.
    for (const char32_t c : text) {
        const int b = CCharset1252::FromUnicode(c);
        if (b == CCharset1252::NO_BYTE) {
            char code[16];
            // The code point is printed with at least four hex digits, as in U+03B1.
            std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(c));
            return in.Fail(
                Replace(Replace(TEXT_NO_1252, "%1", CCharset1252::ToUtf8(std::u32string(1, c))),
                        "%2", code));
        }
        if (!in.Add(static_cast<unsigned int>(b)))
            return false;
    }
    return in.Done();
}

bool CPasteParser::ParseBase64(const std::u32string& text, size_t limit, Bytes& bytes,
                               std::string& error) {
    CReader in(text, limit, bytes, error);
    std::string letters;
    size_t pads = 0;
    // White space is dropped anywhere; the padding is counted and kept among the letters, since
    // the length check and the decoder include it.
    for (const char32_t c : text) {
        if (IsSpace(c))
            continue;
        // The padding closes the text: after it only more of it.
        const bool ok = c == U'=' ? pads < 2 : IsBase64Letter(c) && pads == 0;
        if (!ok)
            return in.Fail(TEXT_NOT_BASE64, std::u32string(1, c));
        pads += c == U'=' ? 1 : 0;
        letters += static_cast<char>(c);
    }
    if (letters.empty())
        return in.Done();
    if (letters.size() % 4 != 0)
        return in.Fail(TEXT_BASE64_CUT);
    // Each group of 4 gives 3 bytes, less the padding: "TWE=" is 4 letters with 1 pad, so 2 bytes.
    const size_t size = letters.size() / 4 * 3 - pads;
    // The limit is checked before the buffer grows, so an oversized text is never decoded.
    if (size > limit)
        return in.Fail(TooMuchText(limit));
    // The buffer holds full groups because the decoder writes 3 bytes for every group, padding
    // included.
    bytes.resize(letters.size() / 4 * 3);
    // The decoder counts the padding as zero bytes.
    const int decoded =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(letters.data()),
                        static_cast<int>(letters.size()));
    if (decoded < 0)
        return in.Fail(TEXT_BASE64_CUT);
    // Dropping the padding's zero bytes leaves the size computed above.
    bytes.resize(size);
    return in.Done();
}
