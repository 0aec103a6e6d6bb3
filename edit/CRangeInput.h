#pragma once

#include "edit/CSelection.h"

#include <cstdint>
#include <string>

// What "Bereich auswählen ..." takes: a start, and an end or a length, each as a decimal
// number or a hexadecimal one after 0x.
class CRangeInput {
public:
    // A number as typed, blanks around it ignored; false when it is none or does not fit in
    // 63 bits.
    [[nodiscard]] static bool ParseNumber(const std::string& text, int64_t& value);
    // The other field's number when the dialog switches between end and length: the length
    // from `start` to the end `second` with `bToLength`, else the end of `second` bytes from
    // `start`; written in the base `second` was typed in. False, with nothing converted, when
    // either is no number or the two make no range.
    [[nodiscard]] static bool Convert(const std::string& start, const std::string& second,
                                      bool bToLength, std::string& converted);
    // The bytes from `start` to `endOrLength`, that is the last byte chosen, or `endOrLength`
    // bytes from `start` on, in a file of `fileLength` bytes. False, with the message in
    // `error`, unless it is at least one byte that lies wholly within the file.
    [[nodiscard]] static bool Resolve(const std::string& start, const std::string& endOrLength,
                                      bool bLength, int64_t fileLength, CSelection& range,
                                      std::string& error);
};
