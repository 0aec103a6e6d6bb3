#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The program file carries its version as an ELF note in a section of its own: the note's
// owner name is VERSION_NOTE_NAME, its type VERSION_NOTE_TYPE, and its descriptor holds the
// four 16-bit parts of the file version, the four of the product version (both in the file's
// byte order) and the NUL-terminated file description.
constexpr const char* VERSION_NOTE_SECTION = ".note.pyxwell.version";
constexpr const char* VERSION_NOTE_NAME = "Pyxwell";
constexpr uint32_t VERSION_NOTE_TYPE = 1;

// The version record of a program file.
class CVersionInfo {
public:
    // Major, minor, build, revision.
    std::array<uint16_t, 4> m_anFileVersion{};
    std::array<uint16_t, 4> m_anProductVersion{};
    std::string m_strDescription;

    // The record of the ELF file at `path`; nothing when the file is not a readable ELF file
    // (regular files only, so that a FIFO cannot block) or carries no version note.
    [[nodiscard]] static std::optional<CVersionInfo> Read(const char* path);

    // The file version as "major,minor,build,revision" in decimal.
    [[nodiscard]] std::string FileVersionText() const;
};

// The file version of the program file `path`, or of the running program when `path` is
// nullptr, as "major,minor,build,revision"; empty when the file has none.
[[nodiscard]] std::string GetFileVersionText(const char* path);
