#include "doc/CCopyProgress.h"
#include "doc/CRangeCopy.h"
#include "platform/CAtomicFile.h"
#include "platform/CPosixFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int64_t MiB = int64_t{1} << 20;

// Every way of moving the bytes, also those the file system here would not choose, copies the
// same: the range's data at its place and its holes as holes.
TEST(RangeCopy, EveryWayCopiesTheRangeWithItsHoles) {
    TempDir dir;
    // 3 MiB of holes with 512 KiB of data at 1 MiB.
    const std::string sparse = dir.Sparse("sparse.bin", 3 * MiB, MiB, RandomBytes(MiB / 2));
    const std::vector<unsigned char> source = ReadAll(sparse);
    struct Case {
        const char* name;
        int64_t start;
        int64_t length;
    };
    const Case cases[] = {
        {"the whole file", 0, 3 * MiB},
        {"inside the data", MiB + 100, 1000},
        {"from a hole across the data into a hole", MiB / 2, 2 * MiB},
    };
    using EWay = CRangeCopy::EWay;
    for (const EWay way : {EWay::CopyFileRange, EWay::Splice, EWay::Buffer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", way " << static_cast<int>(way));
            CPosixFile in;
            in.OpenRead(sparse);
            const std::string target = dir.File("copy.bin");
            CAtomicFile out(target);
            CCopyProgress progress;
            ASSERT_EQ(CRangeCopy(in, out, way).Copy(c.start, c.length, progress), c.length);
            out.Commit();
            EXPECT_EQ(ReadAll(target),
                      std::vector<unsigned char>(source.begin() + c.start,
                                                 source.begin() + c.start + c.length));
            // The holes stay holes: no more is stored than the data copied.
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_LE(st.st_blocks * 512, MiB);
        }
    }
}

} // namespace
