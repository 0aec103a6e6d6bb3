#include "fuzzers/FuzzTargets.h"

#include "doc/CPyxwellDoc.h"

#include <algorithm>
#include <fstream>
#include <iterator>

// Any file is a marks file: every whole record is a mark, the rest is ignored. Reading it
// twice and writing the marks gives every record twice, in ascending order.
int FuzzMarks(const uint8_t* data, size_t size) {
    const std::string in = FuzzScratchFile("in.mrk", data, size);
    CPyxwellDoc doc;
    FuzzCheck(doc.ReadMarks(in), "marks file refused");
    FuzzCheck(doc.ReadMarks(in), "marks file refused the second time");

    std::vector<int64_t> expected;
    for (size_t r = 0; r + 8 <= size; r += 8) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | data[r + static_cast<size_t>(i)];
        expected.push_back(static_cast<int64_t>(v));
        expected.push_back(static_cast<int64_t>(v));
    }
    std::sort(expected.begin(), expected.end());
    FuzzCheck(doc.GetMarks() == expected, "marks differ from the records");

    const std::string out = FuzzScratchFile("out.mrk", nullptr, 0);
    FuzzCheck(doc.WriteMarks(out), "marks not written");
    std::ifstream written(out, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(written), {}};
    FuzzCheck(bytes.size() == expected.size() * 8, "marks file of the wrong length");
    for (size_t m = 0; m < expected.size(); ++m) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[m * 8 + static_cast<size_t>(i)]);
        FuzzCheck(static_cast<int64_t>(v) == expected[m], "written mark differs");
    }
    return 0;
}
