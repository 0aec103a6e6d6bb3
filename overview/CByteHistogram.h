#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// How often each byte value occurs in the bytes added so far.
class CByteHistogram {
public:
    void Add(const unsigned char* data, size_t n);
    // Bytes known to be zero without reading them: the holes of a sparse file.
    void AddZeros(uint64_t n);

    [[nodiscard]] uint64_t Count(unsigned char b) const { return m_an[b]; }
    [[nodiscard]] uint64_t Total() const { return m_nTotal; }

private:
    std::array<uint64_t, 256> m_an{};
    uint64_t m_nTotal = 0;
};
