/*
 * Shared helpers of the fuzz targets: the table of targets by name, scratch files written from
 * fuzz data, splitting at NUL bytes and a forgiving UTF-8 decoder. The scratch folder is made on
 * the first FuzzScratchFile call and removed when the process ends, through a static's destructor.
 * Each call with the same name rewrites the same file.
 */
#include "fuzzers/FuzzTargets.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

class CScratchDir {
public:
    CScratchDir() {
        const char* base = std::getenv("TMPDIR");
        // TMPDIR is used when it is set and not empty; otherwise the folder goes under /tmp.
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pyxfuzz.XXXXXX";
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated
        // buffer.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = buf.data();
    }
    ~CScratchDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing at exit.
        std::filesystem::remove_all(m_path, ec);
    }
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

const std::vector<FuzzTarget>& FuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"profile", FuzzProfile},         {"marks", FuzzMarks},
        {"version", FuzzVersion},         {"commandline", FuzzCommandLine},
        {"textpattern", FuzzTextPattern}, {"hexfields", FuzzHexFields},
        {"namepattern", FuzzNamePattern}, {"paste", FuzzPaste},
        {"rangeinput", FuzzRangeInput},
    };
    return targets;
}

std::string FuzzScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    // A function-local static: made on first use and kept until the process ends.
    static const CScratchDir dir;
    const std::string path = dir.Path() + "/" + name;
    // O_TRUNC makes a reused name replace the old contents instead of keeping a longer tail.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    size_t done = 0;
    // A single write may put fewer bytes than asked, so it repeats until all are written.
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + path);
        }
        done += static_cast<size_t>(put);
    }
    ::close(fd);
    return path;
}

std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size) {
    // The list starts with one empty part, so empty input gives one empty string and n NUL bytes
    // give n + 1 parts: "a\0\0b" gives "a", "" and "b". Callers rely on parts[0] existing.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back().push_back(static_cast<char>(data[i]));
    }
    return parts;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Bytes below 0xC2 (ASCII, continuation bytes, and the leads 0xC0 and 0xC1) and bytes from
        // 0xF5 up start no sequence and count as one byte.
        const size_t length = lead < 0xC2   ? 1
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF5 ? 4
                                            : 1;
        // The mask keeps the lead's payload bits. For "\xC3\xA9", 0xC3 & 0x1F gives 0x03, and with
        // 0xA9's low six bits 0x29 this yields (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = length > 1 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Values above 0x10FFFF and surrogates are refused. A refused or cut-short sequence yields
        // its lead byte as a character and advances by one byte only.
        if (valid && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(c);
            i += length;
        } else {
            out.push_back(lead);
            ++i;
        }
    }
    return out;
}
