#pragma once

#include <cstddef>
#include <cstdint>

// Finds every start of a byte pattern (1 to 128 bytes) inside a buffer, exactly or with the
// case of ASCII letters ignored. Candidate starts are first tested on one or two probe bytes of
// the pattern, the rarest ones by a rough frequency guess, as many at a time as the
// processor's vectors hold; only the survivors are compared in full.
class CByteFinder {
public:
    static constexpr size_t MAX_LENGTH = 128;

    // The vector instructions used; Best() is the widest this processor has.
    enum class Vectors { None, Sse2, Avx2, Avx512 };

    // The two probe bytes of a pattern: a data byte passes a probe when (byte | fold) == want.
    struct ProbeBytes {
        unsigned char fold1;
        unsigned char want1;
        unsigned char fold2;
        unsigned char want2;
    };

    // The vector loops over groups of 64 starts: the first group from `i` on (before `end`) in
    // which some start passes both probes, or the first probe only; they answer the group's first
    // start and its mask (bit b for start + b), or the start of the unfinished rest and mask 0.
    struct GroupFinders {
        size_t (*both)(const ProbeBytes& probes, const unsigned char* p1, const unsigned char* p2,
                       size_t i, size_t end, uint64_t& bits) = nullptr;
        size_t (*first)(const ProbeBytes& probes, const unsigned char* p1, size_t i, size_t end,
                        uint64_t& bits) = nullptr;
    };

    [[nodiscard]] static bool Supports(Vectors level);
    [[nodiscard]] static Vectors Best();

    // A level that the processor lacks is taken as None.
    CByteFinder(const unsigned char* pPattern, size_t nLength, bool bExact, Vectors level = Best());

    [[nodiscard]] size_t Length() const { return m_nLength; }

    // Number of occurrences starting in [from, to); `pData` must be readable up to
    // to + Length() - 1.
    [[nodiscard]] uint64_t Count(const unsigned char* pData, size_t from, size_t to) const;
    // Stores base + start of the occurrences starting in [from, to) into pOut, in increasing
    // order, at most nRoom of them (nRoom must be at least 64), and answers how many. `from`
    // moves past what was examined, so a call with a full output resumes where it stopped.
    size_t Find(const unsigned char* pData, size_t& from, size_t to, int64_t base, int64_t* pOut,
                size_t nRoom) const;

    // Whether the pattern starts at p (readable for Length() bytes).
    [[nodiscard]] bool MatchesAt(const unsigned char* p) const;

private:
    template <bool kCount>
    size_t Scan(const unsigned char* pData, size_t& from, size_t to, int64_t base, int64_t* pOut,
                size_t nRoom, uint64_t& nCount) const;

    // Per pattern byte: the bits ORed into a data byte before comparing (0x20 on an ASCII
    // letter when case is ignored, else 0), and the byte it must then equal.
    alignas(16) unsigned char m_abFold[MAX_LENGTH] = {};
    alignas(16) unsigned char m_abWant[MAX_LENGTH] = {};
    size_t m_nLength = 0;
    size_t m_nProbe1 = 0;
    size_t m_nProbe2 = 0;
    ProbeBytes m_probes{};
    GroupFinders m_finders;
    // The two probes cover the whole pattern (length 1 or 2): no full comparison needed.
    bool m_bProbesDecide = false;
};
