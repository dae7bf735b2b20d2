// The walk of generated official results files in memory, and loading and saving a stadium
// tendency file (the whole import is batch_bench's).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "samples/scratch_folder.h"

#include <array>
#include <filesystem>

#include "common/text_file.h"
#include "samples/results_file.h"
#include "stadiums/results_import.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace {

using kyotei::samples::ScratchFolder;

using kyotei::samples::ScratchFolder;

using namespace kyotei;

const std::vector<samples::GeneratedResults>& season() {
    static const auto days = samples::generateSeason(7, 2024, 4, 1, 30);
    return days;
}

class InMemory final : public ResultsBlockHandler {
  public:
    std::array<StadiumStats, kStadiumCount> records{};
    StadiumStats& beginBlock(const Stadium& s) override {
        return records[static_cast<std::size_t>(s.displayPosition - 1)];
    }
    void endBlock(const Stadium&, StadiumStats&) override {}
};

// Parsing and recording only: the walk over the bytes of 30 daily files into records in memory.
void BM_ApplyResultsInMemory(benchmark::State& state) {
    const auto& days = season();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        InMemory memory;
        for (const auto& day : days) {
            benchmark::DoNotOptimize(applyRaceResults(day.bytes, memory, {}));
            bytes += static_cast<std::int64_t>(day.bytes.size());
        }
        benchmark::DoNotOptimize(memory.records);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ApplyResultsInMemory);

// The same with a status callback that does nothing, as the screen's label would be fed.
void BM_ApplyResultsWithStatus(benchmark::State& state) {
    const auto& days = season();
    std::int64_t bytes = 0;
    std::size_t statusBytes = 0;
    const ImportStatus status = [&](std::string_view s) { statusBytes += s.size(); };
    for (auto _ : state) {
        InMemory memory;
        for (const auto& day : days) {
            benchmark::DoNotOptimize(applyRaceResults(day.bytes, memory, status));
            bytes += static_cast<std::int64_t>(day.bytes.size());
        }
    }
    benchmark::DoNotOptimize(statusBytes);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ApplyResultsWithStatus);

StadiumStats busyStats() {
    StadiumStats stats;
    for (std::size_t n = 0; n < kStatsValueCount; ++n) {
        stats.values[n] = static_cast<std::int32_t>(n * 7919 % 100000);
    }
    return stats;
}

void BM_LoadStadiumFile(benchmark::State& state) {
    ScratchFolder folder;
    const auto file = folder.path() / "s.txt";
    saveAll(busyStats(), file);
    StadiumStats stats;
    for (auto _ : state) {
        loadAll(stats, file);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_LoadStadiumFile);

void BM_SaveStadiumFile(benchmark::State& state) {
    ScratchFolder folder;
    const auto file = folder.path() / "s.txt";
    const StadiumStats stats = busyStats();
    for (auto _ : state) {
        saveAll(stats, file);
    }
}
BENCHMARK(BM_SaveStadiumFile)->Unit(benchmark::kMicrosecond);

// The text of a stadium file without the file system.
void BM_StadiumFileBytesRoundTrip(benchmark::State& state) {
    const StadiumStats stats = busyStats();
    StadiumStats back;
    for (auto _ : state) {
        const std::string bytes = statsFileBytes(stats);
        loadAllFromBytes(back, bytes);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_StadiumFileBytesRoundTrip);

}  // namespace
