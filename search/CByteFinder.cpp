#include "search/CByteFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A rough guess of how often a byte turns up in files people search: text letters by their
// English frequency, spaces, line ends, zeros and 0xFF padding high; the rest low. A wrong
// guess costs speed only, never a result.
int Commonness(unsigned char c, bool bFolded) {
    static constexpr char LETTERS_BY_FREQUENCY[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (IsAsciiLetter(c)) {
        const unsigned char lower = c | 0x20;
        const char* at = std::strchr(LETTERS_BY_FREQUENCY, lower);
        const int rank = 240 - 4 * static_cast<int>(at - LETTERS_BY_FREQUENCY);
        if (bFolded || c == lower)
            return rank;
        return rank - 100;
    }
    switch (c) {
    case ' ':
        return 255;
    case 0x00:
        return 250;
    case '\n':
    case 0xFF:
        return 200;
    case ',':
    case '.':
    case '-':
    case '_':
    case '/':
    case ':':
    case '=':
    case '\t':
    case '\r':
        return 130;
    default:
        break;
    }
    if (c >= '0' && c <= '9')
        return 150;
    if (c >= 0x20 && c < 0x7F)
        return 90;
    return 60;
}

} // namespace

CByteFinder::CByteFinder(const unsigned char* pPattern, size_t nLength, bool bExact)
    : m_nLength(std::min(nLength, MAX_LENGTH)) {
    for (size_t i = 0; i < m_nLength; ++i) {
        const unsigned char c = pPattern[i];
        const bool bFold = !bExact && IsAsciiLetter(c);
        m_abFold[i] = bFold ? 0x20 : 0x00;
        m_abWant[i] = bFold ? static_cast<unsigned char>(c | 0x20) : c;
    }
    if (m_nLength == 0)
        return;
    auto rarer = [&](size_t a, size_t b) {
        return Commonness(m_abWant[a], m_abFold[a] != 0) <
               Commonness(m_abWant[b], m_abFold[b] != 0);
    };
    m_nProbe1 = 0;
    for (size_t i = 1; i < m_nLength; ++i)
        if (rarer(i, m_nProbe1))
            m_nProbe1 = i;
    // The second probe should tell apart what the first cannot: a different byte if there is
    // one, otherwise the far end of the pattern.
    bool bFound = false;
    for (size_t i = 0; i < m_nLength; ++i) {
        if (m_abWant[i] == m_abWant[m_nProbe1] && m_abFold[i] == m_abFold[m_nProbe1])
            continue;
        if (!bFound || rarer(i, m_nProbe2))
            m_nProbe2 = i;
        bFound = true;
    }
    if (!bFound)
        m_nProbe2 = m_nProbe1 == m_nLength - 1 ? 0 : m_nLength - 1;
    m_bProbesDecide = m_nLength == 1 || (m_nLength == 2 && m_nProbe1 != m_nProbe2);
}

bool CByteFinder::MatchesAt(const unsigned char* p) const {
    size_t j = 0;
#if defined(__SSE2__)
    for (; j + 16 <= m_nLength; j += 16) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const __m128i fold = _mm_load_si128(reinterpret_cast<const __m128i*>(m_abFold + j));
        const __m128i want = _mm_load_si128(reinterpret_cast<const __m128i*>(m_abWant + j));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(data, fold), want)) != 0xFFFF)
            return false;
    }
#endif
    for (; j < m_nLength; ++j)
        if ((p[j] | m_abFold[j]) != m_abWant[j])
            return false;
    return true;
}

template <bool kCount>
size_t CByteFinder::Scan(const unsigned char* pData, size_t& from, size_t to, int64_t base,
                         int64_t* pOut, size_t nRoom, uint64_t& nCount) const {
    size_t n = 0;
    size_t i = from;
#if defined(__SSE2__)
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(m_abFold[m_nProbe1]));
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(m_abWant[m_nProbe1]));
    const __m128i fold2 = _mm_set1_epi8(static_cast<char>(m_abFold[m_nProbe2]));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(m_abWant[m_nProbe2]));
    const unsigned char* p1 = pData + m_nProbe1;
    const unsigned char* p2 = pData + m_nProbe2;
    auto probe = [&](size_t i) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fold1), want1),
                             _mm_cmpeq_epi8(_mm_or_si128(b, fold2), want2));
    };

    for (; i + 64 <= to; i += 64) {
        const __m128i m0 = probe(i);
        const __m128i m1 = probe(i + 16);
        const __m128i m2 = probe(i + 32);
        const __m128i m3 = probe(i + 48);
        const __m128i any = _mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m0))) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m1))) << 16 |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m2))) << 32 |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m3))) << 48;
        if constexpr (kCount) {
            if (m_bProbesDecide) {
                nCount += static_cast<uint64_t>(std::popcount(bits));
                continue;
            }
        } else {
            if (nRoom - n < 64) {
                from = i;
                return n;
            }
        }
        do {
            const size_t at = i + static_cast<size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (m_bProbesDecide || MatchesAt(pData + at)) {
                if constexpr (kCount)
                    ++nCount;
                else
                    pOut[n++] = base + static_cast<int64_t>(at);
            }
        } while (bits != 0);
    }
#endif
    for (; i < to; ++i) {
        if (!MatchesAt(pData + i))
            continue;
        if constexpr (kCount) {
            ++nCount;
        } else {
            if (n == nRoom) {
                from = i;
                return n;
            }
            pOut[n++] = base + static_cast<int64_t>(i);
        }
    }
    from = to;
    return n;
}

uint64_t CByteFinder::Count(const unsigned char* pData, size_t from, size_t to) const {
    uint64_t nCount = 0;
    Scan<true>(pData, from, to, 0, nullptr, 0, nCount);
    return nCount;
}

size_t CByteFinder::Find(const unsigned char* pData, size_t& from, size_t to, int64_t base,
                         int64_t* pOut, size_t nRoom) const {
    uint64_t nUnused = 0;
    return Scan<false>(pData, from, to, base, pOut, nRoom, nUnused);
}
