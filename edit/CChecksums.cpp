#include "edit/CChecksums.h"

#include "edit/CRangeReader.h"
#include "platform/CPosixFile.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>

namespace {

// Blocks in the ring: enough that a worker running ahead of the slowest one does not wait at
// every block.
constexpr size_t RING = 16;
// Zeros of a hole are fed to a digest in pieces of this size, a stop heard between them.
constexpr size_t ZERO_PIECE = size_t{1} << 20;
// The reader looks at the file's status again after this many bytes of the range: a pass over
// a file written meanwhile ends soon instead of hashing on for minutes.
constexpr int64_t STATUS_STEP = int64_t{64} << 20;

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
    // `n` zero bytes; false when a stop came between the pieces.
    virtual bool Zeros(int64_t n, const std::stop_token& stop) = 0;
    [[nodiscard]] virtual std::string Final() = 0;
};

class CCrcHasher : public CHasher {
public:
    void Update(const unsigned char* data, size_t n) override { m_crc = crc32_z(m_crc, data, n); }
    bool Zeros(int64_t n, const std::stop_token& /*stop*/) override {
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
    bool Zeros(int64_t n, const std::stop_token& stop) override {
        while (n > 0) {
            if (stop.stop_requested())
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

// The ring of blocks between the reader and the hashing workers. Every hasher takes the blocks
// in order, so they are done with in order too, and the slot of the block RING places back is
// free once that many blocks are done. Stop wakes whoever waits: each worker has it called when
// the task is asked to stop.
class CRing {
public:
    CRing(size_t blockSize, int consumers) : m_nConsumers(consumers) {
        for (auto& buffer : m_buffers)
            buffer.resize(blockSize);
    }

    // The buffer for the next block, once its slot is free; nullptr at a stop.
    unsigned char* NextBuffer() {
        std::unique_lock lock(m_mutex);
        m_cvFreed.wait(lock, [&] { return m_bStop || m_nProduced - m_nDone < RING; });
        return m_bStop ? nullptr : m_buffers[m_nProduced % RING].data();
    }
    void Produce(const CRangeReader::SBlock& block) {
        const std::lock_guard lock(m_mutex);
        SSlot& slot = m_slots[m_nProduced % RING];
        slot.block = block;
        slot.pending = m_nConsumers;
        ++m_nProduced;
        m_cvProduced.notify_all();
    }
    void Finish() {
        const std::lock_guard lock(m_mutex);
        m_bFinished = true;
        m_cvProduced.notify_all();
    }
    void Stop() {
        const std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_cvProduced.notify_all();
        m_cvFreed.notify_all();
    }
    // Block number `index` for a hasher; false when there are no more, or at a stop.
    bool Take(uint64_t index, CRangeReader::SBlock& block) {
        std::unique_lock lock(m_mutex);
        m_cvProduced.wait(lock, [&] { return m_bStop || index < m_nProduced || m_bFinished; });
        if (m_bStop || index >= m_nProduced)
            return false;
        block = m_slots[index % RING].block;
        return true;
    }
    // Whether a hasher that was refused block `index` has taken every block of the range.
    bool TookAll(uint64_t index) {
        const std::lock_guard lock(m_mutex);
        return m_bFinished && index >= m_nProduced;
    }
    // A hasher is done with block `index`; the progress counts the bytes done by all.
    void Release(uint64_t index, CTaskContext& context, int64_t start) {
        const std::lock_guard lock(m_mutex);
        SSlot& slot = m_slots[index % RING];
        if (--slot.pending > 0)
            return;
        ++m_nDone;
        context.SetDone(slot.block.pos + slot.block.size - start);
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

// What the workers of one pass share. The fields the reader or a hasher writes are read by the
// worker that ends last, after all of them have ended.
struct SPass {
    SPass(CChecksums::SRange r, unsigned algorithms) : range(std::move(r)) {
        for (const SAlgorithm& algorithm : ALGORITHMS) {
            if ((algorithms & algorithm.id) != 0) {
                chosen.push_back(&algorithm);
                hashers.push_back(MakeHasher(algorithm.id));
            }
        }
        ring = std::make_unique<CRing>(range.nBlockSize, static_cast<int>(hashers.size()));
    }

    void Read(CTaskContext& context);
    void Hash(CTaskContext& context, CHasher& hasher);
    [[nodiscard]] CChecksums::SResult Result() const;

    CChecksums::SRange range;
    std::vector<const SAlgorithm*> chosen;
    std::vector<std::unique_ptr<CHasher>> hashers;
    std::unique_ptr<CRing> ring;
    bool bRead = false;
    bool bChanged = false;
    bool bEndedEarly = false;
    std::atomic<size_t> nHashed{0};
};

void SPass::Read(CTaskContext& context) {
    context.SetTotal(range.nLength);
    CPosixFile file;
    file.OpenRead(range.path);
    const CPosixFile::SStatus before = file.CurrentStatus();
    CRangeReader reader(file, range.nStart, range.nLength, std::move(range.changes),
                        range.nBlockSize);
    const std::stop_token stop = context.StopToken();
    const std::stop_callback wake(stop, [this] { ring->Stop(); });
    // Near the largest position a position plus STATUS_STEP would not fit.
    const auto after = [](int64_t pos) { return pos + std::min(STATUS_STEP, INT64_MAX - pos); };
    int64_t nextLook = after(range.nStart);
    bool bChangedMeanwhile = false;
    while (!stop.stop_requested()) {
        unsigned char* buffer = ring->NextBuffer();
        CRangeReader::SBlock block;
        if (buffer == nullptr || !reader.Next(block, buffer))
            break;
        ring->Produce(block);
        if (block.pos + block.size >= nextLook) {
            nextLook = after(block.pos + block.size);
            if (!(file.CurrentStatus() == before)) {
                bChangedMeanwhile = true;
                break;
            }
        }
    }
    if (!bChangedMeanwhile && stop.stop_requested())
        return;
    if (bChangedMeanwhile || reader.EndedEarly() || !(file.CurrentStatus() == before)) {
        bChanged = true;
        bEndedEarly = reader.EndedEarly() || file.CurrentLength() < range.nStart + range.nLength;
        context.Report(ETaskOutcome::SourceChanged);
        context.RequestStop();
        return;
    }
    bRead = true;
    ring->Finish();
}

void SPass::Hash(CTaskContext& context, CHasher& hasher) {
    const std::stop_token stop = context.StopToken();
    const std::stop_callback wake(stop, [this] { ring->Stop(); });
    CRangeReader::SBlock block;
    uint64_t index = 0;
    for (; ring->Take(index, block); ++index) {
        if (block.data != nullptr)
            hasher.Update(block.data, static_cast<size_t>(block.size));
        else if (!hasher.Zeros(block.size, stop))
            return;
        ring->Release(index, context, range.nStart);
    }
    if (ring->TookAll(index))
        ++nHashed;
}

CChecksums::SResult SPass::Result() const {
    CChecksums::SResult result;
    if (bChanged) {
        result.outcome = ETaskOutcome::SourceChanged;
        result.bEndedEarly = bEndedEarly;
    } else if (bRead && nHashed.load() == hashers.size()) {
        result.outcome = ETaskOutcome::Done;
        for (size_t i = 0; i < hashers.size(); ++i)
            result.values.push_back({chosen[i]->name, hashers[i]->Final()});
    }
    return result;
}

} // namespace

void CChecksums::Start(CTaskOf<SResult>& task, SRange range, unsigned algorithms) {
    auto pass = std::make_shared<SPass>(std::move(range), algorithms);
    const auto nHashers = static_cast<unsigned>(pass->hashers.size());
    task.StartPool(
        {.name = "pyx-checksums", .nWorkers = 1 + nHashers},
        [pass](CTaskContext& context) {
            if (context.Worker() == 0)
                pass->Read(context);
            else
                pass->Hash(context, *pass->hashers[context.Worker() - 1]);
        },
        [pass] { return pass->Result(); });
}

std::string CChecksums::Lines(const std::vector<SValue>& values) {
    std::string text;
    for (const SValue& value : values)
        text += value.name + "  " + value.hex + "\n";
    return text;
}
