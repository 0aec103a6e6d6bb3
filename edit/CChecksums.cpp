#include "edit/CChecksums.h"

#include "doc/CCopyProgress.h"
#include "edit/CRangeReader.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Blocks in the ring: enough that a thread running ahead of the slowest one does not wait at
// every block.
constexpr size_t RING = 16;
// Zeros of a hole are fed to a digest in pieces of this size, a cancel heard between them.
constexpr size_t ZERO_PIECE = size_t{1} << 20;
// How often the reader, waiting for a free block, looks whether the user cancelled.
constexpr std::chrono::milliseconds CANCEL_POLL{20};

std::string Hex(const unsigned char* bytes, size_t n) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        hex += DIGITS[bytes[i] >> 4];
        hex += DIGITS[bytes[i] & 0xF];
    }
    return hex;
}

const unsigned char* Zeros() {
    static const std::vector<unsigned char> zeros(ZERO_PIECE, 0);
    return zeros.data();
}

// One algorithm over the blocks of the pass.
class CHasher {
public:
    virtual ~CHasher() = default;
    virtual void Update(const unsigned char* data, size_t n) = 0;
    // `n` zero bytes; false when a cancel came between the pieces.
    virtual bool Zeros(int64_t n, const CCopyProgress& progress) = 0;
    [[nodiscard]] virtual std::string Final() = 0;
};

class CCrcHasher : public CHasher {
public:
    void Update(const unsigned char* data, size_t n) override { m_crc = crc32_z(m_crc, data, n); }
    bool Zeros(int64_t n, const CCopyProgress& /*progress*/) override {
        // The CRC of n zeros from those of powers of two, joined on without touching a byte.
        uLong zeros = 0;
        uLong power = crc32_z(0, ::Zeros(), 1);
        for (int64_t bit = 1; bit <= n; bit <<= 1) {
            if ((n & bit) != 0)
                zeros = crc32_combine(zeros, power, static_cast<z_off_t>(bit));
            power = crc32_combine(power, power, static_cast<z_off_t>(bit));
        }
        m_crc = crc32_combine(m_crc, zeros, static_cast<z_off_t>(n));
        return true;
    }
    std::string Final() override {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(m_crc >> 24), static_cast<unsigned char>(m_crc >> 16),
            static_cast<unsigned char>(m_crc >> 8), static_cast<unsigned char>(m_crc)};
        return Hex(bytes, sizeof bytes);
    }

private:
    uLong m_crc = crc32_z(0, nullptr, 0);
};

class CDigestHasher : public CHasher {
public:
    explicit CDigestHasher(const EVP_MD* md) : m_ctx(EVP_MD_CTX_new()) {
        if (m_ctx == nullptr || EVP_DigestInit_ex(m_ctx.get(), md, nullptr) != 1)
            throw std::runtime_error("EVP_DigestInit_ex");
    }
    void Update(const unsigned char* data, size_t n) override {
        EVP_DigestUpdate(m_ctx.get(), data, n);
    }
    bool Zeros(int64_t n, const CCopyProgress& progress) override {
        while (n > 0) {
            if (progress.IsCancelled())
                return false;
            const auto piece = static_cast<size_t>(std::min<int64_t>(n, ZERO_PIECE));
            EVP_DigestUpdate(m_ctx.get(), ::Zeros(), piece);
            n -= static_cast<int64_t>(piece);
        }
        return true;
    }
    std::string Final() override {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int n = 0;
        EVP_DigestFinal_ex(m_ctx.get(), digest, &n);
        return Hex(digest, n);
    }

private:
    struct SFree {
        void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
    };
    std::unique_ptr<EVP_MD_CTX, SFree> m_ctx;
};

struct SAlgorithm {
    unsigned id;
    const char* name;
};

constexpr std::array<SAlgorithm, 4> ALGORITHMS = {{{CChecksums::CRC32, "CRC-32"},
                                                   {CChecksums::MD5, "MD5"},
                                                   {CChecksums::SHA1, "SHA-1"},
                                                   {CChecksums::SHA256, "SHA-256"}}};

std::unique_ptr<CHasher> MakeHasher(unsigned id) {
    switch (id) {
    case CChecksums::CRC32:
        return std::make_unique<CCrcHasher>();
    case CChecksums::MD5:
        return std::make_unique<CDigestHasher>(EVP_md5());
    case CChecksums::SHA1:
        return std::make_unique<CDigestHasher>(EVP_sha1());
    default:
        return std::make_unique<CDigestHasher>(EVP_sha256());
    }
}

// The ring of blocks between the reader and the hashing threads. Every thread takes the
// blocks in order, so they are done with in order too, and the slot of the block RING places
// back is free once that many blocks are done.
class CRing {
public:
    CRing(size_t blockSize, int consumers) : m_nConsumers(consumers) {
        for (auto& buffer : m_buffers)
            buffer.resize(blockSize);
    }

    // The buffer for the next block, once its slot is free; nullptr when the user cancelled.
    unsigned char* NextBuffer(const CCopyProgress& progress) {
        std::unique_lock lock(m_mutex);
        // The cancel comes from the window's thread, which knows nothing of this ring.
        while (m_nProduced - m_nDone >= RING) {
            if (progress.IsCancelled())
                return nullptr;
            m_cvFreed.wait_for(lock, CANCEL_POLL);
        }
        return m_buffers[m_nProduced % RING].data();
    }
    void Produce(const CRangeReader::SBlock& block) {
        std::lock_guard lock(m_mutex);
        SSlot& slot = m_slots[m_nProduced % RING];
        slot.block = block;
        slot.pending = m_nConsumers;
        ++m_nProduced;
        m_cvProduced.notify_all();
    }
    void Finish() {
        std::lock_guard lock(m_mutex);
        m_bFinished = true;
        m_cvProduced.notify_all();
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_cvProduced.notify_all();
    }
    // Block number `index` for a hashing thread; false when there are no more.
    bool Take(uint64_t index, CRangeReader::SBlock& block) {
        std::unique_lock lock(m_mutex);
        m_cvProduced.wait(lock, [&] { return m_bStop || index < m_nProduced || m_bFinished; });
        if (m_bStop || index >= m_nProduced)
            return false;
        block = m_slots[index % RING].block;
        return true;
    }
    // A thread is done with block `index`; answers the bytes of the range done by all.
    void Release(uint64_t index, CCopyProgress& progress, int64_t start) {
        std::lock_guard lock(m_mutex);
        SSlot& slot = m_slots[index % RING];
        if (--slot.pending > 0)
            return;
        ++m_nDone;
        progress.SetDone(slot.block.pos + slot.block.size - start);
        m_cvFreed.notify_all();
    }

private:
    struct SSlot {
        CRangeReader::SBlock block;
        int pending = 0;
    };
    const int m_nConsumers;
    std::array<std::vector<unsigned char>, RING> m_buffers;
    std::array<SSlot, RING> m_slots{};
    std::mutex m_mutex;
    std::condition_variable m_cvProduced;
    std::condition_variable m_cvFreed;
    uint64_t m_nProduced = 0;
    uint64_t m_nDone = 0;
    bool m_bFinished = false;
    bool m_bStop = false;
};

} // namespace

CChecksums::EResult CChecksums::Compute(CRangeReader& reader, unsigned algorithms,
                                        CCopyProgress& progress, std::vector<SValue>& values) {
    values.clear();
    std::vector<const SAlgorithm*> chosen;
    std::vector<std::unique_ptr<CHasher>> hashers;
    for (const SAlgorithm& algorithm : ALGORITHMS) {
        if ((algorithms & algorithm.id) != 0) {
            chosen.push_back(&algorithm);
            hashers.push_back(MakeHasher(algorithm.id));
        }
    }
    progress.SetTotal(reader.Length());
    progress.SetDone(0);
    CRing ring(reader.BlockSize(), static_cast<int>(hashers.size()));
    const int64_t start = reader.Start();
    std::vector<std::thread> threads;
    threads.reserve(hashers.size());
    for (auto& hasher : hashers) {
        threads.emplace_back([&ring, &progress, start, h = hasher.get()] {
            CRangeReader::SBlock block;
            for (uint64_t index = 0; ring.Take(index, block); ++index) {
                if (block.data != nullptr)
                    h->Update(block.data, static_cast<size_t>(block.size));
                else if (!h->Zeros(block.size, progress))
                    return;
                ring.Release(index, progress, start);
            }
        });
    }
    std::exception_ptr failure;
    try {
        while (!progress.IsCancelled()) {
            unsigned char* buffer = ring.NextBuffer(progress);
            CRangeReader::SBlock block;
            if (buffer == nullptr || !reader.Next(block, buffer))
                break;
            ring.Produce(block);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure || progress.IsCancelled())
        ring.Stop();
    else
        ring.Finish();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
    if (progress.IsCancelled())
        return EResult::Cancelled;
    if (reader.EndedEarly())
        return EResult::EndedEarly;
    for (size_t i = 0; i < hashers.size(); ++i)
        values.push_back({chosen[i]->name, hashers[i]->Final()});
    return EResult::Done;
}

std::string CChecksums::Lines(const std::vector<SValue>& values) {
    std::string text;
    for (const SValue& value : values)
        text += value.name + "  " + value.hex + "\n";
    return text;
}
