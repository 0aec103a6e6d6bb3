#pragma once

#include <string>
#include <vector>

class CCopyProgress;
class CRangeReader;

// CRC-32, MD5, SHA-1 and SHA-256 of a range as the view shows it, in one pass: the calling
// thread reads the blocks into a ring of buffers, and each algorithm runs on a thread of its
// own over the same blocks, so that with more than one core the pass takes about as long as
// its slowest algorithm rather than the sum of them. The reading overlaps the hashing even for
// one algorithm. CRC-32 comes from zlib, the digests from libcrypto's EVP; holes are hashed as
// zeros that were never read.
class CChecksums {
public:
    enum EAlgorithm : unsigned { CRC32 = 1, MD5 = 2, SHA1 = 4, SHA256 = 8, ALL = 15 };
    enum class EResult { Done, Cancelled, EndedEarly };

    struct SValue {
        std::string name; // "CRC-32", "MD5", "SHA-1", "SHA-256"
        std::string hex;  // lower-case hexadecimal digits
        bool operator==(const SValue&) const = default;
    };

    // The values of the algorithms asked for, in the order above. `progress` learns the
    // range's length and how many bytes every algorithm has taken, and may ask to stop.
    // Throws CFileError when reading fails; the threads are joined before anything returns.
    [[nodiscard]] static EResult Compute(CRangeReader& reader, unsigned algorithms,
                                         CCopyProgress& progress, std::vector<SValue>& values);
    // One line per value, "SHA-256  <hex>".
    [[nodiscard]] static std::string Lines(const std::vector<SValue>& values);
};
