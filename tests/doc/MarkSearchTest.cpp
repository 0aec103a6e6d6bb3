#include "doc/MarkSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

// The guessing search must answer exactly what std::lower_bound answers, however the marks
// are spread: evenly, in clusters, with long runs of one value, or across the whole range.
std::vector<int64_t> Marks(int kind, size_t count, std::mt19937_64& random) {
    std::vector<int64_t> marks(count);
    for (size_t i = 0; i < count; ++i) {
        switch (kind) {
        case 0: // evenly spread over a 1 GiB file
            marks[i] = static_cast<int64_t>(random() % (1ULL << 30));
            break;
        case 1: // two tight clusters far apart
            marks[i] = (i % 2 == 0 ? 1000 : (1LL << 40)) + static_cast<int64_t>(random() % 500);
            break;
        case 2: // few distinct values, many duplicates
            marks[i] = static_cast<int64_t>(random() % 7) * 100;
            break;
        case 3: // the whole signed range, ends included
            marks[i] = static_cast<int64_t>(random());
            break;
        default: // grows exponentially: one end dense, the other sparse
            marks[i] = static_cast<int64_t>(1) << (random() % 62);
            break;
        }
    }
    if (kind == 3 && count >= 2) {
        marks[0] = INT64_MIN;
        marks[1] = INT64_MAX;
    }
    std::sort(marks.begin(), marks.end());
    return marks;
}

} // namespace

TEST(MarkSearch, AnswersLikeLowerBoundForEverySpread) {
    std::mt19937_64 random(7);
    for (int kind = 0; kind < 5; ++kind) {
        for (const size_t count :
             {size_t{0}, size_t{1}, size_t{65}, size_t{1000}, size_t{100000}}) {
            const std::vector<int64_t> marks = Marks(kind, count, random);
            std::vector<int64_t> probes = {INT64_MIN, INT64_MAX, 0, -1, 1000, 1LL << 40};
            for (int i = 0; i < 2000; ++i) {
                probes.push_back(static_cast<int64_t>(random()));
                if (!marks.empty()) {
                    const int64_t m = marks[random() % marks.size()];
                    probes.push_back(m);
                    if (m != INT64_MIN)
                        probes.push_back(m - 1);
                    if (m != INT64_MAX)
                        probes.push_back(m + 1);
                }
            }
            for (const int64_t value : probes) {
                const auto expected = std::lower_bound(marks.begin(), marks.end(), value);
                ASSERT_EQ(MarksLowerBound(marks, value) - marks.cbegin(), expected - marks.begin())
                    << "kind " << kind << ", count " << count << ", value " << value;
            }
        }
    }
}
