/*
 * Checks the checksum pass over a file range against references computed in memory with zlib and
 * OpenSSL. Compute runs a CChecksums pass on a CTaskOf and returns its values only after checking
 * that the task ended Done and that its progress reached the range length. Reference builds the
 * same four named values from a byte vector. The tests cover known values, a sparse file with
 * changes read in odd block sizes, CRangeReader stepping over holes without reading them, and a
 * stop or a change to the file during the pass leaving no values.
 */
#include "edit/CChecksums.h"
#include "edit/CRangeReader.h"
#include "platform/CPosixFile.h"
#include "task/CTaskOf.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Values = std::vector<CChecksums::SValue>;

// The blockSize parameter lets a case force block boundaries that fall at awkward places, such as
// between adjacent changes or inside a data stretch.
Values Compute(const std::string& path, int64_t start, int64_t length,
               std::vector<SByteChange> changes = {}, size_t blockSize = CRangeReader::BLOCK_SIZE) {
    CTaskOf<CChecksums::SResult> task;
    CChecksums::Start(task, {path, start, length, std::move(changes), blockSize}, CChecksums::ALL);
    CChecksums::SResult result = task.Take();
    EXPECT_EQ(result.outcome, ETaskOutcome::Done);
    EXPECT_EQ(task.Outcome(), ETaskOutcome::Done);
    // Total and Done must both equal the range length, so a pass that skipped any bytes fails here
    // even if its values happen to match.
    EXPECT_EQ(task.Total(), length);
    EXPECT_EQ(task.Done(), length);
    return result.values;
}

// The reference: each algorithm over the whole range held in memory at once.
Values Reference(const std::vector<unsigned char>& bytes) {
    // Nine chars hold eight hex digits and the terminator. %08lx keeps leading zeros, so the empty
    // range gives 00000000. crc32_z(0, nullptr, 0) yields zlib's starting value, which the whole
    // buffer is then folded into.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size()));
    Values values = {{"CRC-32", crc}};
    // CRC-32 comes first, then these three in this order, so the vector compares element by
    // element with what Compute returns.
    for (const auto& [name, md] : {std::pair{"MD5", EVP_md5()}, std::pair{"SHA-1", EVP_sha1()},
                                   std::pair{"SHA-256", EVP_sha256()}}) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        // EVP_Digest stores the real digest length in n: 16, 20 or 32 bytes for these three.
        unsigned int n = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &n, md, nullptr);
        std::string hex;
        for (unsigned int i = 0; i < n; ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", digest[i]);
            hex += two;
        }
        values.push_back({name, hex});
    }
    return values;
}

TEST(ChecksumsTest, KnownValues) {
    TempDir dir;
    // The range 1..3 of "xabcx" is exactly abc, with the x at both ends left out, so the first
    // values prove that start and length are honoured.
    const std::string abc = dir.Write("abc", "xabcx");
    EXPECT_EQ(
        Compute(abc, 1, 3),
        (Values{{"CRC-32", "352441c2"},
                {"MD5", "900150983cd24fb0d6963f7d28e17f72"},
                {"SHA-1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                {"SHA-256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}));
    // An empty range at 0 must still give the values of no bytes, not an empty result.
    EXPECT_EQ(
        Compute(abc, 0, 0),
        (Values{{"CRC-32", "00000000"},
                {"MD5", "d41d8cd98f00b204e9800998ecf8427e"},
                {"SHA-1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                {"SHA-256", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}}));
    // Each name and its value are joined by two spaces, and every line ends with a newline,
    // including the last.
    EXPECT_EQ(CChecksums::Lines({{"MD5", "ab"}, {"SHA-256", "cd"}}), "MD5  ab\nSHA-256  cd\n");
}

// A sparse file with holes longer than one hole step, data stretches, and changes in both:
// the values over the whole file and over a part of it are those of the bytes as shown,
// whatever the block size.
TEST(ChecksumsTest, SparseFileWithChangesAsShown) {
    TempDir dir;
    // 75 MiB plus 333, so the length is a multiple of none of the block sizes used below.
    const int64_t length = (int64_t{75} << 20) + 333;
    // Three 5000-byte stretches: at the start, at 70 MiB, and one ending exactly at the file's
    // end.
    const int64_t data[] = {0, int64_t{70} << 20, length - 5000};
    const std::string path = dir.Sparse("data", length);
    // shown mirrors the file as it is displayed. Holes are zeros, then the written stretches are
    // copied in, and the changes go over them last.
    std::vector<unsigned char> shown(static_cast<size_t>(length), 0);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const auto block = Pattern(5000);
        for (const int64_t at : data) {
            ASSERT_EQ(::pwrite(fd, block.data(), block.size(), at), 5000);
            std::copy(block.begin(), block.end(), shown.begin() + at);
        }
        ::close(fd);
    }
    // In data, in a hole, adjacent ones, and the last byte.
    const std::vector<SByteChange> changes = {{3, 0xEE},
                                              {4, 0xEF},
                                              {int64_t{40} << 20, 0x11},
                                              {(int64_t{70} << 20) + 4999, 0x22},
                                              {length - 1, 0x33}};
    for (const SByteChange& change : changes)
        shown[static_cast<size_t>(change.pos)] = change.value;

    struct Case {
        int64_t start;
        int64_t length;
        size_t blockSize;
    };
    // Two cases cover the whole file, in the default block size and in 4093. The third starts on
    // the change at 4, leaves out the one at 3, crosses the hole change at 40 MiB and ends at 70
    // MiB + 14, inside the second stretch. The last case is the final byte alone, in blocks of 7.
    const Case cases[] = {
        {0, length, CRangeReader::BLOCK_SIZE},
        {0, length, 4093},
        {4, (int64_t{70} << 20) + 10, 65536},
        {length - 1, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << "+" << c.length << " in blocks of " << c.blockSize);
        EXPECT_EQ(Compute(path, c.start, c.length, changes, c.blockSize),
                  Reference({shown.begin() + c.start, shown.begin() + c.start + c.length}));
    }
}

// 200 MiB of holes with 4096 pattern bytes at 8192. The reader must hand out blocks that follow
// each other without gaps, none longer than HOLE_STEP.
TEST(ChecksumsTest, HolesComeUnread) {
    TempDir dir;
    const std::string path = dir.Sparse("data", int64_t{200} << 20, 8192, Pattern(4096));
    CPosixFile file;
    file.OpenRead(path);
    CRangeReader reader(file, 0, int64_t{200} << 20, {});
    std::vector<unsigned char> buffer(reader.BlockSize());
    CRangeReader::SBlock block;
    int64_t read = 0;
    int64_t pos = 0;
    while (reader.Next(block, buffer.data())) {
        EXPECT_EQ(block.pos, pos);
        EXPECT_LE(block.size, CRangeReader::HOLE_STEP);
        pos += block.size;
        // A block with null data stands for a stretch of hole that was reported but not read.
        if (block.data != nullptr)
            read += block.size;
    }
    // All the blocks together cover the whole range.
    EXPECT_EQ(pos, int64_t{200} << 20);
    // The file system keeps data in pages or larger blocks: the one written page, perhaps
    // rounded to its block, is all that was read.
    EXPECT_GE(read, 4096);
    EXPECT_LE(read, int64_t{1} << 20);
}

// A stop ends every worker, also inside a long hole; a file that ends before the range, or that
// is written during the pass with its length kept, gives no values.
TEST(ChecksumsTest, StoppedOrSourceChanged) {
    TempDir dir;
    // 8 GiB of holes keeps the pass running long enough to stop it, or to write into the file,
    // while it runs.
    constexpr int64_t LENGTH = int64_t{8} << 30;
    const std::string path = dir.Sparse("data", LENGTH);
    CTaskOf<CChecksums::SResult> task;
    CChecksums::Start(task, {path, 0, LENGTH, {}}, CChecksums::ALL);
    // The loop waits for progress, or for the end, so the stop lands while the workers are busy.
    while (task.Done() == 0 && !task.Finished())
        std::this_thread::yield();
    task.Stop();
    CChecksums::SResult result = task.Take();
    EXPECT_EQ(result.outcome, ETaskOutcome::Stopped);
    EXPECT_EQ(task.Outcome(), ETaskOutcome::Stopped);
    EXPECT_TRUE(result.values.empty());

    // The file holds 100 bytes, but the range asks for 100 bytes from 50. The file therefore ends
    // 50 bytes into the range, which gives SourceChanged with bEndedEarly set, here with SHA-256
    // alone.
    CChecksums::Start(task, {dir.Write("small", Pattern(100)), 50, 100, {}}, CChecksums::SHA256);
    result = task.Take();
    EXPECT_EQ(result.outcome, ETaskOutcome::SourceChanged);
    EXPECT_TRUE(result.bEndedEarly);
    EXPECT_TRUE(result.values.empty());

    CChecksums::Start(task, {path, 0, LENGTH, {}}, CChecksums::ALL);
    while (task.Done() == 0 && !task.Finished())
        std::this_thread::yield();
    WaitForALaterChangeTime(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // One byte in the middle, with the length kept, so only the content differs.
    ASSERT_EQ(::pwrite(fd, "x", 1, LENGTH / 2), 1);
    ::close(fd);
    ASSERT_FALSE(task.Finished()) << "the pass ended before the write: the test shows nothing";
    result = task.Take();
    EXPECT_EQ(result.outcome, ETaskOutcome::SourceChanged);
    EXPECT_EQ(task.Outcome(), ETaskOutcome::SourceChanged);
    // Unlike the short file above, the file still holds the whole range, so bEndedEarly stays
    // false.
    EXPECT_FALSE(result.bEndedEarly);
    EXPECT_TRUE(result.values.empty());
}

} // namespace
