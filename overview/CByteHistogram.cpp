#include "overview/CByteHistogram.h"

#include <algorithm>
#include <cstring>

namespace {

// Below this many bytes the counters are incremented directly; above it four tables are
// filled in turn. Two neighbouring bytes of the same value would otherwise wait on each
// other's increment of one counter, which is what runs of equal bytes are made of.
constexpr size_t DIRECT_LIMIT = 4096;
// Bytes counted into 32-bit tables before they are added up: no counter can overflow.
constexpr size_t TABLE_BLOCK = size_t{1} << 30;

} // namespace

void CByteHistogram::Add(const unsigned char* data, size_t n) {
    m_nTotal += n;
    if (n < DIRECT_LIMIT) {
        for (size_t i = 0; i < n; ++i)
            ++m_an[data[i]];
        return;
    }
    while (n > 0) {
        const size_t block = std::min(n, TABLE_BLOCK);
        uint32_t table[4][256] = {};
        size_t i = 0;
        for (; i + 8 <= block; i += 8) {
            uint64_t v = 0;
            std::memcpy(&v, data + i, sizeof v);
            ++table[0][v & 0xFF];
            ++table[1][(v >> 8) & 0xFF];
            ++table[2][(v >> 16) & 0xFF];
            ++table[3][(v >> 24) & 0xFF];
            ++table[0][(v >> 32) & 0xFF];
            ++table[1][(v >> 40) & 0xFF];
            ++table[2][(v >> 48) & 0xFF];
            ++table[3][v >> 56];
        }
        for (; i < block; ++i)
            ++table[0][data[i]];
        for (size_t b = 0; b < 256; ++b)
            m_an[b] += uint64_t{table[0][b]} + table[1][b] + table[2][b] + table[3][b];
        data += block;
        n -= block;
    }
}

void CByteHistogram::AddZeros(uint64_t n) {
    m_an[0] += n;
    m_nTotal += n;
}
