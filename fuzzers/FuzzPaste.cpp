#include "fuzzers/FuzzTargets.h"

#include "edit/CCopyFormats.h"
#include "edit/CPasteParser.h"

#include <openssl/evp.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Few enough that the limit is reached by some inputs.
constexpr size_t LIMIT = 512;

std::u32string Utf32(const std::string& utf8) {
    return DecodeUtf8(utf8);
}

std::string Base64(const Bytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<size_t>(n));
    return text;
}

// A parse either gives the bytes, at least one and at most the limit, or names what is wrong
// and gives none.
void CheckOutcome(bool ok, const Bytes& bytes, const std::string& error) {
    if (ok)
        FuzzCheck(!bytes.empty() && bytes.size() <= LIMIT, "a paste outside its limits");
    else
        FuzzCheck(bytes.empty() && !error.empty(), "a refused paste without its message");
}

// What every form of "Kopieren als" writes reads back to the same bytes.
void CheckRoundTrips(const Bytes& bytes) {
    if (bytes.empty() || bytes.size() > LIMIT)
        return;
    Bytes back;
    std::string error;
    for (const auto format : {CCopyFormats::EFormat::Hex, CCopyFormats::EFormat::CArray,
                              CCopyFormats::EFormat::Python}) {
        const std::string text = CCopyFormats::Format(format, bytes);
        FuzzCheck(CPasteParser::ParseHex(Utf32(text), LIMIT, back, error) && back == bytes,
                  "a copied form that does not paste back");
    }
    FuzzCheck(CPasteParser::ParseBase64(Utf32(Base64(bytes)), LIMIT, back, error) && back == bytes,
              "Base64 that does not paste back");
}

} // namespace

// The input's first byte chooses the parser (hex bytes, text, Base64), the rest is the
// clipboard's text in UTF-8. The input itself, taken as bytes, goes through every copied form
// and back.
int FuzzPaste(const uint8_t* data, size_t size) {
    const Bytes raw(data, data + size);
    CheckRoundTrips(raw);
    if (size == 0)
        return 0;
    const std::u32string text =
        Utf32(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    Bytes bytes = {7};
    std::string error;
    bool ok = false;
    switch (data[0] % 3) {
    case 0:
        ok = CPasteParser::ParseHex(text, LIMIT, bytes, error);
        break;
    case 1:
        ok = CPasteParser::ParseText(text, LIMIT, bytes, error);
        FuzzCheck(!ok || bytes.size() == text.size(), "text that is not one byte a character");
        break;
    default:
        ok = CPasteParser::ParseBase64(text, LIMIT, bytes, error);
        break;
    }
    CheckOutcome(ok, bytes, error);
    if (ok)
        CheckRoundTrips(bytes);
    return 0;
}
