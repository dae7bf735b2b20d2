// The batch import at the scale of real use: five years of daily results files (about 1,735
// days, 309 MB, 14 stadium blocks a day as the official files have), generated once per run into
// a temporary folder; and one day's official archive.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include "samples/scratch_folder.h"

#include <filesystem>
#include <fstream>

#include "common/lzh_archive.h"
#include "common/text_file.h"
#include "samples/lzh_writer.h"
#include "samples/results_file.h"
#include "stadiums/batch_import.h"
#include "stadiums/results_source.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace {

using kyotei::samples::ScratchFolder;

using namespace kyotei;
namespace fs = std::filesystem;

constexpr int kFiveYearsOfDays = 1735;

// Five years of days from 2019-10-01, 12 to 16 blocks a day, written once per run: the days
// "make_results DIR 1735 1000 20191001 12-16" writes; beside them the same days as archives of
// one day each, stored (-lh0-), as kyymmdd.lzh.
struct FiveYears {
    ScratchFolder folder;
    ScratchFolder archives;
    std::uint64_t bytes = 0;
    std::uint64_t archiveBytes = 0;
    FiveYears() {
        samples::ResultsDayOptions o;
        o.year = 2019;
        o.month = 10;
        o.day = 1;
        for (int i = 0; i < kFiveYearsOfDays; ++i) {
            o.seed = static_cast<std::uint32_t>(1000 + i);
            o.stadiums = 12 + i % 5;
            const auto day = samples::generateResultsDay(o);
            std::ofstream(folder.path() / day.fileName, std::ios::binary) << day.bytes;
            bytes += day.bytes.size();
            const std::string archive = samples::storedLzhArchive({{day.fileName, day.bytes}});
            std::string archiveName = day.fileName.substr(0, 7) + ".lzh";
            archiveName[0] = 'k';
            std::ofstream(archives.path() / archiveName, std::ios::binary) << archive;
            archiveBytes += archive.size();
            samples::advanceDay(o);
        }
    }
};

const FiveYears& fiveYears() {
    static const FiveYears days;
    return days;
}

void writeEmptyStadiumFiles(const fs::path& workspace) {
    const std::string zeros = statsFileBytes(StadiumStats{});
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        std::ofstream(stadiumFilePath(workspace, s), std::ios::binary) << zeros;
    }
}

// The whole batch: list the folder, read every file, apply every day, commit 24 files (each
// flushed to disk, with the journal).
void BM_BatchImportFiveYears(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    ScratchFolder workspace;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeEmptyStadiumFiles(workspace.path());
        state.ResumeTiming();
        const BatchSummary summary = importResultsBatch({days.folder.path()}, workspace.path());
        if (summary.days.size() != kFiveYearsOfDays) {
            state.SkipWithError("not every day was imported");
        }
        bytes += static_cast<std::int64_t>(days.bytes);
    }
    state.SetBytesProcessed(bytes);
    state.counters["days"] = kFiveYearsOfDays;
    state.counters["MB"] = static_cast<double>(days.bytes) / 1e6;
}
BENCHMARK(BM_BatchImportFiveYears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same days as archives: what the archive path adds but for decompression (see
// BM_UnpackOneDayArchive for that).
void BM_BatchImportFiveYearsOfStoredArchives(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    ScratchFolder workspace;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeEmptyStadiumFiles(workspace.path());
        state.ResumeTiming();
        const BatchSummary summary = importResultsBatch({days.archives.path()}, workspace.path());
        if (summary.days.size() != kFiveYearsOfDays) {
            state.SkipWithError("not every day was imported");
        }
        bytes += static_cast<std::int64_t>(days.archiveBytes);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BatchImportFiveYearsOfStoredArchives)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The reference: reading the same files whole, as the import does, and nothing else.
void BM_ReadFiveYearsOfFiles(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& source : listResultsSources({days.folder.path()})) {
            total += readRawFileBytes(source).size();
        }
        benchmark::DoNotOptimize(total);
        bytes += static_cast<std::int64_t>(days.bytes);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadFiveYearsOfFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

const fs::path kOfficialArchive =
    fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / "k201121.lzh";  // 15 blocks, 211 KB unpacked

// Unpacking one day's archive (-lh5-) with its CRC check.
void BM_UnpackOneDayArchive(benchmark::State& state) {
    const std::string archive = readRawFileBytes(kOfficialArchive);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto texts = resultsTexts(archive, "k201121.lzh");
        bytes += static_cast<std::int64_t>(texts.front().bytes.size());
        benchmark::DoNotOptimize(texts);
    }
    state.SetBytesProcessed(bytes);  // unpacked bytes
}
BENCHMARK(BM_UnpackOneDayArchive)->Unit(benchmark::kMicrosecond);

// One day's archive through the import, commit included (15 stadium files flushed).
void BM_ImportOneDayArchive(benchmark::State& state) {
    ScratchFolder workspace;
    for (auto _ : state) {
        state.PauseTiming();
        writeEmptyStadiumFiles(workspace.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(importResultsBatch({kOfficialArchive}, workspace.path()));
    }
}
BENCHMARK(BM_ImportOneDayArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
