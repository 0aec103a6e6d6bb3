#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The parsers that read what others wrote, each as one function of a fuzz input. A function
// returns normally for every input: a crash, a sanitizer report or a thrown CFuzzFailure is
// a finding. The fuzz programs call one each; the replay test calls them on every input that
// ever failed.
int FuzzProfile(const uint8_t* data, size_t size);
int FuzzMarks(const uint8_t* data, size_t size);
int FuzzVersion(const uint8_t* data, size_t size);
int FuzzCommandLine(const uint8_t* data, size_t size);
int FuzzTextPattern(const uint8_t* data, size_t size);
int FuzzHexFields(const uint8_t* data, size_t size);
int FuzzNamePattern(const uint8_t* data, size_t size);
int FuzzPaste(const uint8_t* data, size_t size);
int FuzzRangeInput(const uint8_t* data, size_t size);

struct FuzzTarget {
    const char* name; // also the folder of its seeds and of its crash inputs
    int (*run)(const uint8_t* data, size_t size);
};

[[nodiscard]] const std::vector<FuzzTarget>& FuzzTargets();

// A result that contradicts what the parser promises.
class CFuzzFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void FuzzCheck(bool condition, const char* what) {
    if (!condition)
        throw CFuzzFailure(what);
}

// A file of the fuzz run's own scratch folder with `data` as its contents; the folder goes
// when the process ends.
[[nodiscard]] std::string FuzzScratchFile(const std::string& name, const uint8_t* data,
                                          size_t size);

// UTF-8 as a text field would hold it; a byte that starts no valid sequence stands for the
// character of the same number.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

// The input cut at its NUL bytes.
[[nodiscard]] std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size);
