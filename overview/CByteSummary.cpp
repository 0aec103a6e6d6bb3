/*
 * Turns a histogram of the bytes read into a stretch's class and Shannon entropy: sampled counts
 * are scaled up to the stretch's data bytes, and its holes are added as zero bytes, so every share
 * is of the whole stretch.
 */
#include "overview/CByteSummary.h"

#include "overview/CByteHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsPrintable(int b) {
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
}

} // namespace

CByteSummary CByteSummary::Of(const CByteHistogram& seen, uint64_t nDataBytes,
                              uint64_t nHoleBytes) {
    CByteSummary summary;
    const uint64_t nSeen = seen.Total();
    // Data present but none of it read, or an empty stretch, leaves the summary Unknown.
    if ((nDataBytes > 0 && nSeen == 0) || nDataBytes + nHoleBytes == 0)
        return summary;
    // Each byte seen stands for this many of the stretch's data bytes.
    const double weight = nSeen == 0 ? 0.0 : static_cast<double>(nDataBytes) / nSeen;
    const double total = static_cast<double>(nDataBytes) + static_cast<double>(nHoleBytes);
    double entropy = 0;
    double printable = 0;
    double zeros = 0;
    for (int b = 0; b < 256; ++b) {
        // With 4,096 bytes seen of 1,048,576 data bytes, weight is 256, so each counted byte
        // stands for 256.
        double count = static_cast<double>(seen.Count(static_cast<unsigned char>(b))) * weight;
        if (b == 0)
            count += static_cast<double>(nHoleBytes);
        if (count == 0)
            continue;
        const double p = count / total;
        entropy -= p * std::log2(p);
        if (b == 0)
            zeros = p;
        if (IsPrintable(b))
            printable += p;
    }
    // A share rounded a hair above 1 gives a slightly negative sum, which is clamped to 0.
    summary.m_fEntropy = static_cast<float>(std::max(entropy, 0.0));
    summary.m_bExact = nSeen == nDataBytes;
    if (zeros >= ZERO_SHARE)
        summary.m_eClass = EByteClass::Zero;
    else if (printable >= TEXT_SHARE)
        summary.m_eClass = EByteClass::Text;
    else if (entropy >= HIGH_ENTROPY)
        summary.m_eClass = EByteClass::HighEntropy;
    else
        summary.m_eClass = EByteClass::Binary;
    return summary;
}
