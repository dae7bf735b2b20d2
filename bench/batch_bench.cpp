// The import at the scale of real use, into a new workspace (24 empty stadium files, no
// kyotei.db): five years of daily results files with their race details (1,735 days, 12 to 16
// stadium blocks a day as the official files have) and race cards (1,573 days, 12 to 16
// stadiums of 12 races), generated once per run into a temporary folder, as plain files and as
// stored (-lh0-) archives of one day each; and one official day's archives (-lh5-).
//
// Every iteration imports into a fresh workspace: the stadium files written and flushed with
// the journal, every race and card written into kyotei.db in one transaction, committed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "common/lzh_archive.h"
#include "common/text_file.h"
#include "races/race_database.h"
#include "races/race_import.h"
#include "samples/lzh_writer.h"
#include "samples/race_card_file.h"
#include "samples/results_file.h"
#include "samples/scratch_folder.h"
#include "stadiums/results_source.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace {

using kyotei::samples::ScratchFolder;

using namespace kyotei;
namespace fs = std::filesystem;

constexpr int kFiveYearsOfDays = 1735;
constexpr int kFiveYearsOfCards = 1573;

// Five years of days from 2019-10-01: the results "make_results DIR 1735 1000 20191001 12-16"
// writes and, for the first 1,573 of those days, the cards "make_cards DIR 1573 1000 20191001
// 12-16" writes; beside them the same days as stored archives, kyymmdd.lzh and byymmdd.lzh.
struct FiveYears {
    ScratchFolder folder;
    ScratchFolder archives;
    ScratchFolder resultsOnly;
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
            put(day.fileName, day.bytes);
            std::ofstream(resultsOnly.path() / day.fileName, std::ios::binary) << day.bytes;
            if (i < kFiveYearsOfCards) {
                const auto card = samples::generateRaceCardDay({.seed = o.seed,
                                                                .year = o.year,
                                                                .month = o.month,
                                                                .day = o.day,
                                                                .stadiums = o.stadiums});
                put(card.fileName, card.bytes);
            }
            samples::advanceDay(o);
        }
    }

  private:
    void put(const std::string& name, const std::string& text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
        bytes += text.size();
        const std::string archive = samples::storedLzhArchive({{name, text}});
        std::string archiveName = name.substr(0, 7) + ".lzh";
        archiveName[0] = static_cast<char>(archiveName[0] - 'A' + 'a');
        std::ofstream(archives.path() / archiveName, std::ios::binary) << archive;
        archiveBytes += archive.size();
    }
};

const FiveYears& fiveYears() {
    static const FiveYears days;
    return days;
}

// A new workspace: its 24 empty stadium files and no kyotei.db.
void renew(const fs::path& workspace) {
    for (const auto& entry : fs::directory_iterator(workspace)) {
        fs::remove_all(entry.path());
    }
    const std::string zeros = statsFileBytes(StadiumStats{});
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        std::ofstream(stadiumFilePath(workspace, s), std::ios::binary) << zeros;
    }
}

void importFiveYears(benchmark::State& state, const fs::path& source, std::uint64_t bytesEach,
                     std::size_t cardDays) {
    ScratchFolder workspace;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        renew(workspace.path());
        state.ResumeTiming();
        const BatchSummary summary = importBatch({source}, workspace.path());
        if (summary.days.size() != kFiveYearsOfDays || summary.cardDays.size() != cardDays) {
            state.SkipWithError("not every day was imported");
        }
        state.counters["races"] = summary.racesStored;
        state.counters["cards"] = summary.cardsStored;
        bytes += static_cast<std::int64_t>(bytesEach);
    }
    state.SetBytesProcessed(bytes);
    state.counters["MB"] = static_cast<double>(bytesEach) / 1e6;
    state.counters["db_MB"] =
        static_cast<double>(fs::file_size(RaceDatabase::fileOf(workspace.path()))) / 1e6;
}

// The whole import of the five years as plain files: list the folder, read, walk and store every
// day, commit the 24 stadium files and the database.
void BM_ImportFiveYears(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    importFiveYears(state, days.folder.path(), days.bytes, kFiveYearsOfCards);
}
BENCHMARK(BM_ImportFiveYears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same days as archives of one day each: what the archive path adds but for decompression
// (see BM_UnpackOneDayArchive for that).
void BM_ImportFiveYearsOfStoredArchives(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    importFiveYears(state, days.archives.path(), days.archiveBytes, kFiveYearsOfCards);
}
BENCHMARK(BM_ImportFiveYearsOfStoredArchives)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The results alone, without the cards.
void BM_ImportFiveYearsOfResults(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(days.resultsOnly.path())) {
        bytes += entry.file_size();
    }
    importFiveYears(state, days.resultsOnly.path(), bytes, 0);
}
BENCHMARK(BM_ImportFiveYearsOfResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The reference: reading the same files whole, as the import does, and nothing else.
void BM_ReadFiveYearsOfFiles(benchmark::State& state) {
    const FiveYears& days = fiveYears();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const auto& source : listDaySources({days.folder.path()})) {
            total += readRawFileBytes(source).size();
        }
        benchmark::DoNotOptimize(total);
        bytes += static_cast<std::int64_t>(days.bytes);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadFiveYearsOfFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

const fs::path kOfficialResults =
    fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / "k201121.lzh";  // 15 blocks, 211 KB unpacked
const fs::path kOfficialCard =
    fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / "b201121.lzh";  // 15 stadiums, 165 KB unpacked

// Unpacking one day's archive (-lh5-) with its CRC check.
void BM_UnpackOneDayArchive(benchmark::State& state) {
    const fs::path archive = state.range(0) == 0 ? kOfficialResults : kOfficialCard;
    const std::string bytes = readRawFileBytes(archive);
    std::int64_t unpacked = 0;
    for (auto _ : state) {
        const auto texts = importDayTexts(bytes, archive.filename().string());
        unpacked += static_cast<std::int64_t>(texts.front().bytes.size());
        benchmark::DoNotOptimize(texts);
    }
    state.SetBytesProcessed(unpacked);
}
BENCHMARK(BM_UnpackOneDayArchive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One official day's results and card through the import into a new workspace, commit included
// (15 stadium files flushed, the database created and committed).
void BM_ImportOneOfficialDay(benchmark::State& state) {
    ScratchFolder workspace;
    for (auto _ : state) {
        state.PauseTiming();
        renew(workspace.path());
        state.ResumeTiming();
        benchmark::DoNotOptimize(importBatch({kOfficialResults, kOfficialCard}, workspace.path()));
    }
}
BENCHMARK(BM_ImportOneOfficialDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The screen's one-file import of a day the database holds, imported again: the day replaced
// in kyotei.db, the stadium files counted again.
void BM_ImportOneDayAgain(benchmark::State& state) {
    ScratchFolder workspace;
    renew(workspace.path());
    BatchOptions options;
    options.heldResultsDay = [](const RaceDate&) { return HeldResultsDay::ImportAgain; };
    StadiumStats stats;
    importRaceResults(kOfficialResults, workspace.path(), stats, options);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            importRaceResults(kOfficialResults, workspace.path(), stats, options));
    }
}
BENCHMARK(BM_ImportOneDayAgain)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
