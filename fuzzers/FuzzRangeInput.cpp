#include "fuzzers/FuzzTargets.h"

#include "edit/CRangeInput.h"

namespace {

constexpr int64_t DEFAULT_LENGTH = int64_t{1} << 20;

} // namespace

// The fields of "Bereich auswählen", cut at NUL bytes: the start, the end or length, and the
// file length (a number; 1 MiB when there is none). A range taken is at least one byte inside
// the file; a refusal says why. Switching between end and length converts the number so that
// the same range is taken.
int FuzzRangeInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = SplitAtNul(data, size);
    const std::string& start = parts[0];
    const std::string second = parts.size() > 1 ? parts[1] : std::string();
    int64_t fileLength = DEFAULT_LENGTH;
    if (parts.size() > 2 && !CRangeInput::ParseNumber(parts[2], fileLength))
        fileLength = DEFAULT_LENGTH;

    for (const bool bLength : {false, true}) {
        CSelection range;
        std::string error;
        const bool ok = CRangeInput::Resolve(start, second, bLength, fileLength, range, error);
        if (!ok) {
            FuzzCheck(!error.empty(), "a refused range without its message");
            continue;
        }
        FuzzCheck(range.Start() >= 0 && range.Length() >= 1 && range.End() <= fileLength,
                  "a range outside the file");
        std::string converted;
        FuzzCheck(CRangeInput::Convert(start, second, !bLength, converted),
                  "a range whose other form cannot be written");
        CSelection same;
        FuzzCheck(CRangeInput::Resolve(start, converted, !bLength, fileLength, same, error) &&
                      same == range,
                  "end and length that name different ranges");
    }
    return 0;
}
