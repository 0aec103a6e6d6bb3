#pragma once

#include <cstddef>
#include <cstdint>

// Finds every start of a byte pattern (1 to 128 bytes) inside a buffer, exactly or with the
// case of ASCII letters ignored. Each candidate start is first tested on two probe bytes of
// the pattern, the rarest ones by a rough frequency guess, sixteen starts at a time; only the
// survivors are compared in full.
class CByteFinder {
public:
    static constexpr size_t MAX_LENGTH = 128;

    CByteFinder(const unsigned char* pPattern, size_t nLength, bool bExact);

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
    // The two probes cover the whole pattern (length 1 or 2): no full comparison needed.
    bool m_bProbesDecide = false;
};
