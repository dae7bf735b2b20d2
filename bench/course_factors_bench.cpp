// ComputeCourseFactors per call: the prediction sheet runs it on every keystroke in the stadium
// list, reading all 24 stadium tendency files each time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "common/cp932.h"
#include "common/text_file.h"
#include "prediction/course_factors.h"
#include "samples/scratch_folder.h"

namespace {

using namespace kyotei;

// A workspace of 24 files as years of imports leave them: 370 lines of counts and payout sums.
class StadiumWorkspace : public samples::ScratchFolder {
  public:
    StadiumWorkspace() {
        std::mt19937 rng(24);
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            StadiumStats stats;
            for (int race = 0; race < 4000; ++race) {
                int boats[6] = {1, 2, 3, 4, 5, 6};
                std::shuffle(boats, boats + 6, rng);
                const std::string outcome = std::to_string(boats[0]) + "-" +
                                            std::to_string(boats[1]) + "-" +
                                            std::to_string(boats[2]);
                const std::string payout = std::to_string(1000 + static_cast<int>(rng() % 9000));
                recordTrifecta(stats, outcome, payout);
                recordExacta(stats, outcome.substr(0, 3), payout);
            }
            saveAll(stats, stadiumFilePath(path(), s));
        }
    }
};

void BM_ComputeCourseFactors(benchmark::State& state) {
    const StadiumWorkspace ws;
    const std::string name = utf8ToCp932(state.range(0) == 0 ? "児島" : "江戸");
    PredictionSheet sheet;
    StadiumStats shared;
    for (auto _ : state) {
        ComputeCourseFactors(sheet, shared, ws.path(), name);
        benchmark::DoNotOptimize(sheet.courseFactor);
    }
    state.SetLabel(state.range(0) == 0 ? "a stadium" : "a partly typed name");
}
BENCHMARK(BM_ComputeCourseFactors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
