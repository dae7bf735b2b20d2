// Arbitrary bytes imported as a results file into a workspace of 24 valid stadium files, kept in
// memory: whatever the bytes, every stadium file stays loadable with 370 values, and when the
// import succeeds the file keeps its sums consistent (box sections equal the ordered ones).
#include <array>
#include <numeric>
#include <string>

#include "common/error.h"
#include "stadiums/results_import.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "targets.h"

namespace kyotei::fuzz {
namespace {

std::int64_t total(const StadiumStats& s, Section section) {
    const auto values = s.section(section);
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

bool consistent(const StadiumStats& s) {
    return total(s, Section::TrifectaCount) == total(s, Section::TrifectaBoxCount) &&
           total(s, Section::ExactaCount) == total(s, Section::ExactaBoxCount) &&
           total(s, Section::TrifectaPayoutSum) == total(s, Section::TrifectaBoxPayoutSum) &&
           total(s, Section::ExactaPayoutSum) == total(s, Section::ExactaBoxPayoutSum);
}

// The stadium files of the workspace as bytes; one stadium starts near the 32-bit limit so
// that the overflow check is reached.
class MemoryWorkspace : public ResultsBlockHandler {
  public:
    MemoryWorkspace() {
        for (std::size_t i = 0; i < kStadiumCount; ++i) {
            StadiumStats stats;
            if (i == 0) {
                recordTrifecta(stats, "1-2-3", "2147480000");
                recordExacta(stats, "1-2", "2147480000");
            }
            files_[i] = statsFileBytes(stats);
        }
    }

    StadiumStats& beginBlock(const Stadium& stadium) override {
        loadAllFromBytes(current_, files_[index(stadium)]);
        return current_;
    }

    void endBlock(const Stadium& stadium, StadiumStats& stats) override {
        files_[index(stadium)] = statsFileBytes(stats);
    }

    void check() const {
        for (const std::string& bytes : files_) {
            StadiumStats stats;
            loadAllFromBytes(stats, bytes);  // throws, and so crashes, if a file broke
            if (!consistent(stats)) {
                propertyFailed("a stadium file's box sums differ from its ordered sums");
            }
        }
    }

  private:
    static std::size_t index(const Stadium& s) {
        return static_cast<std::size_t>(s.filePosition - 1);
    }

    std::array<std::string, kStadiumCount> files_;
    StadiumStats current_;
};

}  // namespace

int resultsImportTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MemoryWorkspace workspace;
    std::size_t statusBytes = 0;
    try {
        applyRaceResults(bytes, workspace,
                         [&](std::string_view status) { statusBytes += status.size(); });
    } catch (const Error&) {
    }
    workspace.check();
    return 0;
}

}  // namespace kyotei::fuzz
