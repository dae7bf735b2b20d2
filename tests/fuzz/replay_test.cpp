// Replays the fuzz seeds and every crashing input ever found (fuzz/regressions/<target>/)
// through the fuzz targets, so a fault fixed once stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "targets.h"

namespace kyotei::fuzz {
namespace {

// Reads the whole file in binary mode, so the target gets its bytes exactly, with no newline
// translation, gathered through the stream buffer into one string.
std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One instance per entry of kTargets; each instance replays that target's inputs.
class Replay : public ::testing::TestWithParam<NamedTarget> {};

// Feeds every regular file under KYOTEI_FUZZ_DIR/corpus/<name> and
// KYOTEI_FUZZ_DIR/regressions/<name> to the target. The target must return 0 for each file. A
// missing directory is skipped, but at least one input must run across both directories, so a
// target with no seeds at all fails instead of passing with nothing checked.
TEST_P(Replay, SeedsAndRegressionsRunClean) {
    const NamedTarget target = GetParam();
    int inputs = 0;
    for (const char* corpus : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(KYOTEI_FUZZ_DIR) / corpus / std::string(target.name);
        if (!std::filesystem::is_directory(dir)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::string bytes = bytesOf(entry.path());
            SCOPED_TRACE(entry.path().string());
            EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      0);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 0) << "no seed for " << target.name;
}

// Each instance is named after its target, so a failure shows which target failed.
INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kyotei::fuzz
