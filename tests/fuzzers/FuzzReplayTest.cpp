#include "fuzzers/FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* SOURCE_DIR = PYX_SOURCE_DIR;

// Every input that ever made a fuzz target fail (tests/data/fuzz/<target>/) and every seed
// (fuzzers/corpus/<target>/) goes through its target again; a new crash input only needs to be
// dropped into its folder.
TEST(FuzzReplayTest, EveryKnownInputPasses) {
    size_t replayed = 0;
    for (const FuzzTarget& target : FuzzTargets()) {
        for (const std::string folder : {"/tests/data/fuzz/", "/fuzzers/corpus/"}) {
            const std::filesystem::path dir = std::string(SOURCE_DIR) + folder + target.name;
            if (!std::filesystem::is_directory(dir))
                continue;
            std::vector<std::filesystem::path> inputs;
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
            }
            std::sort(inputs.begin(), inputs.end());
            for (const auto& input : inputs) {
                SCOPED_TRACE(input.string());
                std::ifstream in(input, std::ios::binary);
                const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
                try {
                    EXPECT_EQ(
                        target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                        0);
                } catch (const CFuzzFailure& failure) {
                    ADD_FAILURE() << failure.what();
                }
                ++replayed;
            }
        }
    }
    EXPECT_GT(replayed, 0u);
}

} // namespace
