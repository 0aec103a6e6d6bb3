/*
 * Searches a buffer for a byte pattern of up to 128 bytes, either exactly or ignoring ASCII letter
 * case. Each data byte is ORed with a fold mask for its pattern position and then compared to a
 * wanted byte. The constructor ranks pattern bytes with Commonness to pick two probe positions,
 * and chooses a pair of vector group finders for the requested level. Scan, shared by Count and
 * Find, asks a finder for the next 64-start group whose starts pass the probes, checks each
 * surviving start with MatchesAt unless the probes alone decide, and tests the starts after the
 * last whole group one at a time. Supports keeps the processor checks made by CpuHas from its
 * first call.
 */
#include "search/CByteFinder.h"

#include "text/AsciiCase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first probe alone is given up when more than one start in this many bytes passes it and
// then fails, beyond a few allowed at the beginning.
constexpr size_t FAILED_PROBE_SPACING = 1024;
// As used in Scan: after 4096 bytes of groups, switching needs nFailed * 1024 > 4096 + 16384, that
// is 21 failed starts. After 64 KiB it needs 81.
constexpr size_t FAILED_PROBE_SLACK = 16 * FAILED_PROBE_SPACING;
// The group loops ask for the bytes this far ahead. Bytes of a mapped file come straight from
// memory, and the processor's own prefetching starts afresh at every 4 KiB page; a hint past
// the end of the data is harmless (it never faults).
constexpr size_t PREFETCH_AHEAD = 2048;

// A rough guess of how often a byte turns up in files people search: text letters by their
// English frequency, spaces, line ends, zeros and 0xFF padding high; the rest low. A wrong
// guess costs speed only, never a result.
int Commonness(unsigned char c, bool bFolded) {
    static constexpr char LETTERS_BY_FREQUENCY[] = "etaoinsrhldcumfpgwybvkxjqz";
    if (IsAsciiLetter(c)) {
        const unsigned char lower = FoldAscii(c);
        const char* at = std::strchr(LETTERS_BY_FREQUENCY, lower);
        // Rank falls by 4 per place in the list: 'e' gets 240, 'h' (ninth) 208 and 'z' (last) 140.
        // A lower value counts as rarer.
        const int rank = 240 - 4 * static_cast<int>(at - LETTERS_BY_FREQUENCY);
        // In exact mode an upper-case letter scores 100 below its letter's rank, so 'E' gets 140
        // and is taken as rarer than 'e'.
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
    // Digits rank above other printable ASCII (90). Control codes, 0x7F and the bytes above it
    // other than 0xFF get the lowest rank, 60.
    if (c >= '0' && c <= '9')
        return 150;
    if (c >= 0x20 && c < 0x7F)
        return 90;
    return 60;
}

// The group finders (CByteFinder::GroupFinders), one pair per vector width.
#if defined(__SSE2__)
size_t NextGroupSse2(const CByteFinder::ProbeBytes& probes, const unsigned char* p1,
                     const unsigned char* p2, size_t i, size_t end, uint64_t& bits) {
    // Every lane gets the same probe bytes, so each lane tests a different candidate start against
    // the same probe.
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(probes.fold1));
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(probes.want1));
    const __m128i fold2 = _mm_set1_epi8(static_cast<char>(probes.fold2));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(probes.want2));
// Lane k is 0xFF when start at + k passes both probes. p1 and p2 are the data shifted by each
// probe's position in the pattern, so p1[s] and p2[s] are the bytes a match starting at s would
// have there.
#define PYX_PROBE16(at)                                                                            \
    _mm_and_si128(                                                                                 \
        _mm_cmpeq_epi8(                                                                            \
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + (at))), fold1),     \
            want1),                                                                                \
        _mm_cmpeq_epi8(                                                                            \
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + (at))), fold2),     \
            want2))
    // Only whole groups of 64 starts are scanned, and Scan handles the rest. With i + 64 <= end,
    // the loads through p2 stay within the to + Length() - 1 bytes that Count and Find require to
    // be readable.
    for (; i + 64 <= end; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        const __m128i m0 = PYX_PROBE16(i);
        const __m128i m1 = PYX_PROBE16(i + 16);
        const __m128i m2 = PYX_PROBE16(i + 32);
        const __m128i m3 = PYX_PROBE16(i + 48);
        // One movemask over the OR of the four results skips a group with no candidate without
        // building the 64-bit mask.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0)
            continue;
        // Each 16-lane movemask fills bits 0 to 15. The casts keep it unsigned through the shifts,
        // so bit b of the mask stands for start i + b.
        bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m0))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m1))) << 16 |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m2))) << 32 |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m3))) << 48;
        return i;
    }
#undef PYX_PROBE16
    // A zero mask tells Scan that no whole group had a candidate, and i is where its byte-by-byte
    // loop must begin.
    bits = 0;
    return i;
}

// Like NextGroupSse2 but tests the first probe only, with one load and compare per 16 starts
// instead of two.
size_t FirstGroupSse2(const CByteFinder::ProbeBytes& probes, const unsigned char* p1, size_t i,
                      size_t end, uint64_t& bits) {
    const __m128i fold1 = _mm_set1_epi8(static_cast<char>(probes.fold1));
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(probes.want1));
#define PYX_PROBE16(at)                                                                            \
    _mm_cmpeq_epi8(                                                                                \
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + (at))), fold1), want1)
    for (; i + 64 <= end; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        const __m128i m0 = PYX_PROBE16(i);
        const __m128i m1 = PYX_PROBE16(i + 16);
        const __m128i m2 = PYX_PROBE16(i + 32);
        const __m128i m3 = PYX_PROBE16(i + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m0, m1), _mm_or_si128(m2, m3))) == 0)
            continue;
        bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m0))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m1))) << 16 |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m2))) << 32 |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(m3))) << 48;
        return i;
    }
#undef PYX_PROBE16
    bits = 0;
    return i;
}
#endif

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t NextGroupAvx2(const CByteFinder::ProbeBytes& probes,
                                                     const unsigned char* p1,
                                                     const unsigned char* p2, size_t i, size_t end,
                                                     uint64_t& bits) {
    const __m256i fold1 = _mm256_set1_epi8(static_cast<char>(probes.fold1));
    const __m256i want1 = _mm256_set1_epi8(static_cast<char>(probes.want1));
    const __m256i fold2 = _mm256_set1_epi8(static_cast<char>(probes.fold2));
    const __m256i want2 = _mm256_set1_epi8(static_cast<char>(probes.want2));
#define PYX_PROBE32(at)                                                                            \
    _mm256_and_si256(                                                                              \
        _mm256_cmpeq_epi8(                                                                         \
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + (at))),       \
                            fold1),                                                                \
            want1),                                                                                \
        _mm256_cmpeq_epi8(                                                                         \
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2 + (at))),       \
                            fold2),                                                                \
            want2))
    for (; i + 64 <= end; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        const __m256i m0 = PYX_PROBE32(i);
        const __m256i m1 = PYX_PROBE32(i + 32);
        // testz of a value with itself is true only when every lane is zero, meaning no start in
        // the 64 passed.
        if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1)))
            continue;
        // movemask here fills all 32 bits of an int, so bit 31 is its sign. Casting through
        // uint32_t stops that bit from spreading into the upper half when the value is widened.
        bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m0))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32;
        return i;
    }
#undef PYX_PROBE32
    bits = 0;
    return i;
}

__attribute__((target("avx512f,avx512bw"))) size_t
NextGroupAvx512(const CByteFinder::ProbeBytes& probes, const unsigned char* p1,
                const unsigned char* p2, size_t i, size_t end, uint64_t& bits) {
    const __m512i fold1 = _mm512_set1_epi8(static_cast<char>(probes.fold1));
    const __m512i want1 = _mm512_set1_epi8(static_cast<char>(probes.want1));
    const __m512i fold2 = _mm512_set1_epi8(static_cast<char>(probes.fold2));
    const __m512i want2 = _mm512_set1_epi8(static_cast<char>(probes.want2));
    for (; i + 64 <= end; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        const __m512i a = _mm512_or_si512(_mm512_loadu_si512(p1 + i), fold1);
        const __m512i b = _mm512_or_si512(_mm512_loadu_si512(p2 + i), fold2);
        // The second compare runs only in lanes where the first probe already matched, so m holds
        // one bit per start that passes both probes.
        const __mmask64 m = _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(a, want1), b, want2);
        if (m == 0)
            continue;
        bits = m;
        return i;
    }
    bits = 0;
    return i;
}
// Tests the first probe only, with two 32-lane compares per group of 64 starts.
__attribute__((target("avx2"))) size_t FirstGroupAvx2(const CByteFinder::ProbeBytes& probes,
                                                      const unsigned char* p1, size_t i, size_t end,
                                                      uint64_t& bits) {
    const __m256i fold1 = _mm256_set1_epi8(static_cast<char>(probes.fold1));
    const __m256i want1 = _mm256_set1_epi8(static_cast<char>(probes.want1));
    for (; i + 64 <= end; i += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        const __m256i m0 = _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + i)), fold1),
            want1);
        const __m256i m1 = _mm256_cmpeq_epi8(
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1 + i + 32)),
                            fold1),
            want1);
        if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1)))
            continue;
        bits = static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m0))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32;
        return i;
    }
    bits = 0;
    return i;
}

__attribute__((target("avx512f,avx512bw"))) size_t
FirstGroupAvx512(const CByteFinder::ProbeBytes& probes, const unsigned char* p1, size_t i,
                 size_t end, uint64_t& bits) {
    const __m512i fold1 = _mm512_set1_epi8(static_cast<char>(probes.fold1));
    const __m512i want1 = _mm512_set1_epi8(static_cast<char>(probes.want1));
    // Examines two 64-byte vectors per step but reports only the first half that has a hit. When
    // m0 has bits, the second half is examined again once Scan resumes at i + 64.
    for (; i + 128 <= end; i += 128) {
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(p1 + i + PREFETCH_AHEAD + 64), _MM_HINT_T0);
        const __mmask64 m0 =
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(_mm512_loadu_si512(p1 + i), fold1), want1);
        const __mmask64 m1 =
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(_mm512_loadu_si512(p1 + i + 64), fold1), want1);
        if ((m0 | m1) == 0)
            continue;
        if (m0 != 0) {
            bits = m0;
            return i;
        }
        bits = m1;
        return i + 64;
    }
    // Handles a single leftover group when fewer than 128 but at least 64 starts remain.
    for (; i + 64 <= end; i += 64) {
        const __mmask64 m =
            _mm512_cmpeq_epi8_mask(_mm512_or_si512(_mm512_loadu_si512(p1 + i), fold1), want1);
        if (m != 0) {
            bits = m;
            return i;
        }
    }
    bits = 0;
    return i;
}
#endif

// SSE2 is decided when compiling. AVX2 and AVX-512 are asked of the running processor, because
// their finders are compiled for those targets whatever the build's baseline is.
bool CpuHas(CByteFinder::Vectors level) {
    switch (level) {
    case CByteFinder::Vectors::None:
        return true;
    case CByteFinder::Vectors::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case CByteFinder::Vectors::Avx2:
    case CByteFinder::Vectors::Avx512:
#if defined(__x86_64__)
        // Lets __builtin_cpu_supports give valid answers even when reached during static
        // initialization, before the compiler runtime has filled in its processor data.
        __builtin_cpu_init();
        return level == CByteFinder::Vectors::Avx2 ? __builtin_cpu_supports("avx2")
                                                   : __builtin_cpu_supports("avx512bw");
#else
        return false;
#endif
    }
    return false;
}

} // namespace

// Patterns longer than MAX_LENGTH are cut to their first 128 bytes, and every later scan works on
// that prefix.
CByteFinder::CByteFinder(const unsigned char* pPattern, size_t nLength, bool bExact, Vectors level)
    : m_nLength(std::min(nLength, MAX_LENGTH)) {
    // An unsupported level, or one without finders in this build, leaves both finders null. Scan
    // then tests every start with MatchesAt.
    switch (Supports(level) ? level : Vectors::None) {
#if defined(__x86_64__)
    case Vectors::Avx512:
        m_finders = {&NextGroupAvx512, &FirstGroupAvx512};
        break;
    case Vectors::Avx2:
        m_finders = {&NextGroupAvx2, &FirstGroupAvx2};
        break;
#endif
#if defined(__SSE2__)
    case Vectors::Sse2:
        m_finders = {&NextGroupSse2, &FirstGroupSse2};
        break;
#endif
    default:
        break;
    }
    // Case is ignored by setting bit 0x20 before comparing. For a folded letter whose want is
    // 0x61, only data bytes 0x41 and 0x61 give 0x61 once ORed with 0x20. Non-letters and exact
    // patterns get fold 0, so the byte must equal want.
    for (size_t i = 0; i < m_nLength; ++i) {
        const unsigned char c = pPattern[i];
        const bool bFold = !bExact && IsAsciiLetter(c);
        m_abFold[i] = bFold ? 0x20 : 0x00;
        m_abWant[i] = bFold ? FoldAscii(c) : c;
    }
    if (m_nLength == 0)
        return;
    // True when position a's byte is rarer than position b's. The strict comparison keeps the
    // earlier position on ties.
    auto rarer = [&](size_t a, size_t b) {
        return Commonness(m_abWant[a], m_abFold[a] != 0) <
               Commonness(m_abWant[b], m_abFold[b] != 0);
    };
    // Example: for "the" with case ignored, 't' ranks 236, 'h' 208 and 'e' 240, so probe 1 is the
    // 'h' at position 1.
    m_nProbe1 = 0;
    for (size_t i = 1; i < m_nLength; ++i)
        if (rarer(i, m_nProbe1))
            m_nProbe1 = i;
    // The second probe should tell apart what the first cannot: a different byte if there is
    // one, otherwise the far end of the pattern.
    bool bFound = false;
    // Probe 2 is the rarest position whose byte or fold differs from probe 1's. For "the" that is
    // the 't' at position 0 (236 against 240).
    for (size_t i = 0; i < m_nLength; ++i) {
        if (m_abWant[i] == m_abWant[m_nProbe1] && m_abFold[i] == m_abFold[m_nProbe1])
            continue;
        if (!bFound || rarer(i, m_nProbe2))
            m_nProbe2 = i;
        bFound = true;
    }
    // All bytes are alike, as in "aaaa": probe 2 is the last position, or position 0 when probe 1
    // already is the last. A one-byte pattern thus has both probes at position 0.
    if (!bFound)
        m_nProbe2 = m_nProbe1 == m_nLength - 1 ? 0 : m_nLength - 1;
    // A two-byte pattern always gets two different probes here. Ties keep position 0 for probe 1,
    // which pushes probe 2 to position 1, so together the probes compare every byte.
    m_bProbesDecide = m_nLength == 1 || (m_nLength == 2 && m_nProbe1 != m_nProbe2);
    m_probes = {m_abFold[m_nProbe1], m_abWant[m_nProbe1], m_abFold[m_nProbe2], m_abWant[m_nProbe2]};
}

// Compares 16 pattern bytes per step and then the rest one at a time. The first byte that differs
// ends the test.
bool CByteFinder::MatchesAt(const unsigned char* p) const {
    size_t j = 0;
#if defined(__SSE2__)
    for (; j + 16 <= m_nLength; j += 16) {
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        // Aligned loads are allowed for the pattern arrays because both are alignas(16) and j
        // steps by 16. The data side uses unaligned loads since p can start anywhere.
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

// The processor is asked once, on the first call, and the answers are kept. The array is indexed
// by the enum's value, so its order must follow Vectors.
bool CByteFinder::Supports(Vectors level) {
    static const bool SUPPORTED[] = {CpuHas(Vectors::None), CpuHas(Vectors::Sse2),
                                     CpuHas(Vectors::Avx2), CpuHas(Vectors::Avx512)};
    return SUPPORTED[static_cast<int>(level)];
}

CByteFinder::Vectors CByteFinder::Best() {
    // Levels are tried from the widest down.
    for (const Vectors level : {Vectors::Avx512, Vectors::Avx2, Vectors::Sse2})
        if (Supports(level))
            return level;
    return Vectors::None;
}

// Starts with the first probe alone, which costs half as much per byte; when it lets through
// too many starts that then fail (the probe byte is common in this data), both probes are used
// for the rest of the call.
template <bool kCount>
size_t CByteFinder::Scan(const unsigned char* pData, size_t& from, size_t to, int64_t base,
                         int64_t* pOut, size_t nRoom, uint64_t& nCount) const {
    size_t n = 0;
    size_t i = from;
    // Shifting the data by each probe's pattern position lets lane s of a group test start s
    // directly.
    const unsigned char* p1 = pData + m_nProbe1;
    const unsigned char* p2 = pData + m_nProbe2;
    // Both probes are used from the start only when there is no first-probe finder. With a finder
    // pair set, the call begins on the first probe.
    bool bBoth = m_nLength > 1 && m_nProbe1 != m_nProbe2 && m_finders.first == nullptr;
    size_t nFailed = 0;
    // Start of this call's range, used to measure how far the failure-rate check has come.
    const size_t start = i;
    while (m_finders.both != nullptr) {
        uint64_t bits = 0;
        // The finder answers the group start and its mask. A zero mask means no whole group is
        // left with a candidate, and i is then where the byte-by-byte loop begins.
        i = bBoth ? m_finders.both(m_probes, p1, p2, i, to, bits)
                  : m_finders.first(m_probes, p1, i, to, bits);
        if (bits == 0)
            break;
        // Every passing start is a match when the pattern is one byte, or when both probes were
        // tested and they cover a two-byte pattern.
        const bool bDecided = m_nLength == 1 || (bBoth && m_bProbesDecide);
        if constexpr (kCount) {
            if (bDecided) {
                // Counting needs no positions: the set bits of the mask are this group's matches.
                nCount += static_cast<uint64_t>(std::popcount(bits));
                i += 64;
                continue;
            }
        } else {
            // The output must have room for a whole group before any of the group is taken.
            // Stopping here with from at the group start lets the next call redo the group, which
            // is why nRoom must be at least 64.
            if (nRoom - n < 64) {
                from = i;
                return n;
            }
        }
        do {
            // The lowest set bit is handled first and then cleared, so starts come out in
            // increasing order: bits 0b1010 at group 128 give 129, then 131.
            const size_t at = i + static_cast<size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            if (bDecided || MatchesAt(pData + at)) {
                if constexpr (kCount)
                    ++nCount;
                else
                    pOut[n++] = base + static_cast<int64_t>(at);
            } else {
                // A start that passed the probe but not the full comparison. These failures decide
                // the switch to both probes.
                ++nFailed;
            }
        } while (bits != 0);
        i += 64;
        // Once switched, the call stays on both probes. With a one-byte pattern or identical
        // probes there is nothing to add, so it never switches.
        if (!bBoth && nFailed * FAILED_PROBE_SPACING > i - start + FAILED_PROBE_SLACK)
            bBoth = m_nLength > 1 && m_nProbe1 != m_nProbe2;
    }
    // Covers the starts after the last whole group, or every start when no finders are set.
    for (; i < to; ++i) {
        if (!MatchesAt(pData + i))
            continue;
        if constexpr (kCount) {
            ++nCount;
        } else {
            // When the output is full, from is left at this matching start so the next call
            // reports it first.
            if (n == nRoom) {
                from = i;
                return n;
            }
            pOut[n++] = base + static_cast<int64_t>(i);
        }
    }
    // Everything up to to has been examined.
    from = to;
    return n;
}

uint64_t CByteFinder::Count(const unsigned char* pData, size_t from, size_t to) const {
    uint64_t nCount = 0;
    // from is taken by value here, so Scan's update of it is discarded.
    Scan<true>(pData, from, to, 0, nullptr, 0, nCount);
    return nCount;
}

size_t CByteFinder::Find(const unsigned char* pData, size_t& from, size_t to, int64_t base,
                         int64_t* pOut, size_t nRoom) const {
    uint64_t nUnused = 0;
    return Scan<false>(pData, from, to, base, pOut, nRoom, nUnused);
}
