// The race database at the scale of real use: five years of generated days (1,735, 12 to 16
// stadium blocks a day, the days batch_bench imports) read for their race details and written
// into a new kyotei.db in one transaction; backtests of six months and of all five years over
// it; and one official day's details read.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "common/text_file.h"
#include "races/backtest.h"
#include "races/race_database.h"
#include "races/race_details.h"
#include "samples/racer_lines.h"
#include "samples/results_file.h"
#include "samples/scratch_folder.h"
#include "stadiums/results_source.h"

namespace {

using namespace kyotei;
using kyotei::samples::ScratchFolder;
namespace fs = std::filesystem;

constexpr int kFiveYearsOfDays = 1735;

// The generated days, as texts.
const std::vector<std::string>& fiveYearsOfTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> days;
        samples::ResultsDayOptions o;
        o.year = 2019;
        o.month = 10;
        o.day = 1;
        for (int i = 0; i < kFiveYearsOfDays; ++i) {
            o.seed = static_cast<std::uint32_t>(1000 + i);
            o.stadiums = 12 + i % 5;
            days.push_back(samples::generateResultsDay(o).bytes);
            samples::advanceDay(o);
        }
        return days;
    }();
    return texts;
}

std::uint64_t bytesOf(const std::vector<std::string>& texts) {
    std::uint64_t n = 0;
    for (const auto& t : texts) {
        n += t.size();
    }
    return n;
}

void writeDays(const fs::path& workspace) {
    RaceDatabase db(workspace);
    RaceDatabase::Writer writer = db.begin();
    for (const std::string& text : fiveYearsOfTexts()) {
        writer.writeResultsDay(readRaceDetails(text), "generated");
    }
    writer.commit();
}

// kdata.txt with every registration number the generated days use (3000 to 5399).
void writeRacers(const fs::path& workspace) {
    std::mt19937 rng(5);
    std::vector<std::string> lines;
    for (int number = 3000; number < 5400; ++number) {
        samples::RacerFields f;
        f.number = std::to_string(number);
        f.name = "選手";
        for (std::string& rate : f.placeRates) {
            const std::string digits = std::to_string(100 + rng() % 700);
            rate = "0" + digits;
        }
        lines.push_back(samples::racerLine(f));
    }
    writeLinesAtomic(workspace / "kdata.txt", lines);
}

// Reading the race details of one official day (k201121: 15 blocks, 211 KB).
void BM_ReadRaceDetailsOfficialDay(benchmark::State& state) {
    const std::string text =
        readResultsSource(fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / "k201121.lzh")
            .front()
            .bytes;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readRaceDetails(text));
        bytes += static_cast<std::int64_t>(text.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadRaceDetailsOfficialDay)->Unit(benchmark::kMicrosecond);

// Reading the details of five years, in memory.
void BM_ReadRaceDetailsFiveYears(benchmark::State& state) {
    const auto& texts = fiveYearsOfTexts();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::size_t races = 0;
        for (const std::string& text : texts) {
            for (const MeetingResults& m : readRaceDetails(text).meetings) {
                races += m.races.size();
            }
        }
        benchmark::DoNotOptimize(races);
        bytes += static_cast<std::int64_t>(bytesOf(texts));
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadRaceDetailsFiveYears)->Unit(benchmark::kMillisecond)->Iterations(2);

// Five years read and written into a new database in one transaction, committed to disk.
void BM_WriteFiveYearsToDatabase(benchmark::State& state) {
    fiveYearsOfTexts();
    ScratchFolder workspace;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(RaceDatabase::fileOf(workspace.path()));
        state.ResumeTiming();
        writeDays(workspace.path());
    }
    state.counters["MB"] =
        static_cast<double>(fs::file_size(RaceDatabase::fileOf(workspace.path()))) / 1e6;
    state.counters["days"] = kFiveYearsOfDays;
}
BENCHMARK(BM_WriteFiveYearsToDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The workspace of the backtests: the five years and the racers.
const fs::path& backtestWorkspace() {
    static ScratchFolder folder;
    static const bool ready = [] {
        writeDays(folder.path());
        writeRacers(folder.path());
        return true;
    }();
    (void)ready;
    return folder.path();
}

void runSpan(benchmark::State& state, RaceDate from, RaceDate to) {
    const fs::path& workspace = backtestWorkspace();
    BacktestOptions options;
    options.from = from;
    options.to = to;
    std::int64_t races = 0;
    for (auto _ : state) {
        const BacktestResult result = runBacktest(workspace, options);
        races = result.races;
        benchmark::DoNotOptimize(result);
    }
    state.counters["races"] = static_cast<double>(races);
}

// Six months after two and a half years of days: the whole command's work but for printing.
void BM_BacktestSixMonths(benchmark::State& state) {
    runSpan(state, {2022, 4, 1}, {2022, 9, 30});
}
BENCHMARK(BM_BacktestSixMonths)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BacktestFiveYears(benchmark::State& state) {
    runSpan(state, {2019, 10, 1}, {2024, 6, 30});
}
BENCHMARK(BM_BacktestFiveYears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
