/*
 * Checks that CByteHistogram counts each byte value exactly, including zeros added without bytes.
 * It also checks that CByteSummary, built from such a histogram, the length of data it stands for
 * and a count of holes, gives a class, an entropy in bits per byte and whether the result is
 * exact. Holes count as zero bytes, and a histogram smaller than its data length is taken as a
 * sample that is not exact.
 */
#include "overview/CByteHistogram.h"
#include "overview/CByteSummary.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Feeds the whole buffer in one Add call.
CByteHistogram Histogram(const std::vector<unsigned char>& bytes) {
    CByteHistogram histogram;
    histogram.Add(bytes.data(), bytes.size());
    return histogram;
}

TEST(ByteSummaryTest, HistogramCountsEveryByte) {
    // Lengths around the switch to the four tables and tails of every length below eight.
    for (const size_t n : {size_t{0}, size_t{7}, size_t{4095}, size_t{4096}, size_t{100003}}) {
        // Seeded with the length so each case is repeatable.
        std::vector<unsigned char> bytes = RandomBytes(n, static_cast<unsigned>(n));
        // A run of equal bytes, the case the tables are there for.
        for (size_t i = 0; i < n / 3; ++i)
            bytes[i] = 0xAB;
        std::array<uint64_t, 256> expected{};
        for (const unsigned char b : bytes)
            ++expected[b];
        CByteHistogram histogram = Histogram(bytes);
        // AddZeros raises only the count of value 0 and the total, without any bytes to read.
        histogram.AddZeros(5);
        expected[0] += 5;
        // ASSERT stops at the first wrong value, naming the length and the value.
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(histogram.Count(static_cast<unsigned char>(b)), expected[b])
                << n << " bytes, value " << b;
        EXPECT_EQ(histogram.Total(), n + 5);
    }
}

TEST(ByteSummaryTest, ClassesAndEntropyOfMadeUpData) {
    std::vector<unsigned char> everyValue(256 * 16);
    for (size_t i = 0; i < everyValue.size(); ++i)
        everyValue[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> code(64 * 1024); // 64 values alike: 6 bits
    // (i*7)%64 cycles through all 64 values because 7 and 64 share no factor, so each value
    // appears 1024 times and the entropy is exactly log2 64 = 6.
    for (size_t i = 0; i < code.size(); ++i)
        code[i] = static_cast<unsigned char>(0x80 + i * 7 % 64);
    std::vector<unsigned char> twoValues(1000);
    for (size_t i = 0; i < twoValues.size(); ++i)
        twoValues[i] = i % 2 == 0 ? 0x00 : 0xFF;
    std::vector<unsigned char> mostlyZero(1000, 0);
    // 50 of 1000 bytes are 0x41, so -0.05*log2(0.05) - 0.95*log2(0.95) is about 0.216 + 0.070 =
    // 0.286 bits, within the case's 0.28 to 0.29.
    for (size_t i = 0; i < 50; ++i)
        mostlyZero[i * 20] = 0x41;
    const std::vector<unsigned char> random = RandomBytes(1 << 20);
    const std::vector<unsigned char> sample(random.begin(), random.begin() + 4096);
    const std::vector<unsigned char> textSample = TextBytes(4096);

    // exact is true only where the histogram covers all nData bytes and there is anything at all;
    // the case with no data and no holes is Unknown and not exact.
    const struct {
        const char* name;
        std::vector<unsigned char> seen;
        uint64_t nData;
        uint64_t nHoles;
        EByteClass cls;
        double entropyFrom;
        double entropyTo;
        bool exact;
    } cases[] = {
        {"zeros", std::vector<unsigned char>(5000, 0), 5000, 0, EByteClass::Zero, 0, 0, true},
        {"holes alone", {}, 0, 1 << 30, EByteClass::Zero, 0, 0, true},
        {"mostly zeros", mostlyZero, 1000, 0, EByteClass::Zero, 0.28, 0.29, true},
        {"text", TextBytes(10000), 10000, 0, EByteClass::Text, 3.5, 5.0, true},
        {"random", random, random.size(), 0, EByteClass::HighEntropy, 7.999, 8.0, true},
        {"every value as often", everyValue, everyValue.size(), 0, EByteClass::HighEntropy, 8, 8,
         true},
        {"two values", twoValues, 1000, 0, EByteClass::Binary, 1, 1, true},
        {"64 values", code, code.size(), 0, EByteClass::Binary, 6, 6, true},
        // Samples stand for the stretch they were taken from.
        {"random, sampled", sample, 1 << 20, 0, EByteClass::HighEntropy, 7.9, 8.0, false},
        {"text, sampled", textSample, 1 << 20, 0, EByteClass::Text, 3.5, 5.0, false},
        // Half holes, half random data: 1 bit for zero or not, 8 for the random half.
        {"random beside holes", random, random.size(), random.size(), EByteClass::Binary, 4.97, 5.0,
         true},
        {"random sample beside holes", sample, 1 << 20, 1 << 20, EByteClass::Binary, 4.9, 5.0,
         false},
        {"holes with a little text", TextBytes(100), 100, 100000, EByteClass::Zero, 0, 0.1, true},
        // Nothing read of the data: nothing known.
        {"data not read", {}, 1000, 0, EByteClass::Unknown, 0, 0, false},
        {"data not read beside holes", {}, 1000, 1000, EByteClass::Unknown, 0, 0, false},
        {"nothing", {}, 0, 0, EByteClass::Unknown, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CByteSummary summary = CByteSummary::Of(Histogram(c.seen), c.nData, c.nHoles);
        EXPECT_EQ(summary.Class(), c.cls);
        // The 1e-6 slack lets bounds of exactly 8 or 6 pass despite rounding.
        EXPECT_GE(summary.Entropy(), c.entropyFrom - 1e-6);
        EXPECT_LE(summary.Entropy(), c.entropyTo + 1e-6);
        EXPECT_EQ(summary.IsExact(), c.exact);
    }
}

} // namespace
