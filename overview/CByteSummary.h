#pragma once

#include <cstdint>

class CByteHistogram;

// What the bytes of a stretch are, as the overview colours it.
enum class EByteClass : unsigned char {
    Unknown,     // not looked at yet, or nothing to look at
    Zero,        // holes and runs of zero bytes
    Text,        // printable ASCII with tabs and line ends
    HighEntropy, // compressed or encrypted
    Binary,      // anything else
};

// The class and the entropy of a stretch of the file, counted over every byte of it or
// estimated from samples.
class CByteSummary {
public:
    // A stretch is zeros when at least this share of its bytes is 0, text when at least this
    // share is printable.
    static constexpr double ZERO_SHARE = 0.9;
    static constexpr double TEXT_SHARE = 0.9;
    // Bits per byte from which a stretch counts as compressed or encrypted. Such data comes
    // close to 8; estimated from a sample of 1,000 to 4,000 bytes it reads 7.8 to 7.96,
    // machine code and tables stay below 7.
    static constexpr double HIGH_ENTROPY = 7.5;

    CByteSummary() = default;

    // A stretch of `nDataBytes` bytes that hold data and `nHoleBytes` bytes of holes: `seen`
    // counts the data bytes read, every one of them (the summary is exact) or samples spread
    // over them. Without any data byte read, only a stretch of holes alone is known.
    [[nodiscard]] static CByteSummary Of(const CByteHistogram& seen, uint64_t nDataBytes,
                                         uint64_t nHoleBytes);

    [[nodiscard]] EByteClass Class() const { return m_eClass; }
    // Shannon entropy of the byte values, 0 to 8 bits per byte.
    [[nodiscard]] double Entropy() const { return m_fEntropy; }
    [[nodiscard]] bool IsExact() const { return m_bExact; }

private:
    float m_fEntropy = 0;
    EByteClass m_eClass = EByteClass::Unknown;
    bool m_bExact = false;
};
