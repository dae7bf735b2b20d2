// Reading a day's race card: the official 2020-11-21 card (15 stadiums, 180 races, 165 KB
// unpacked) from its .TXT and from its .lzh, and the walk of the text alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/text_file.h"
#include "races/race_card.h"
#include "samples/scratch_folder.h"
#include "stadiums/results_source.h"

namespace {

namespace fs = std::filesystem;
using namespace kyotei;

const fs::path kArchive = fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / "b201121.lzh";

// The unpacked card, written once as B201121.TXT in a scratch folder.
struct UnpackedCard {
    samples::ScratchFolder folder;
    fs::path file;
    std::string bytes;

    UnpackedCard() : file(folder.path() / "B201121.TXT") {
        bytes = dayTexts(readRawFileBytes(kArchive), "b201121.lzh", kRaceCardFiles).front().bytes;
        writeFileAtomic(file, bytes);
    }
};

const UnpackedCard& unpacked() {
    static const UnpackedCard card;
    return card;
}

void checkCard(benchmark::State& state, const RaceCard& card) {
    if (card.stadiums.size() != 15) {
        state.SkipWithError("the card did not read whole");
    }
}

// The walk over the text held in memory.
void BM_ParseCardText(benchmark::State& state) {
    const std::string& bytes = unpacked().bytes;
    for (auto _ : state) {
        const RaceCard card = parseRaceCard(bytes);
        benchmark::DoNotOptimize(card);
        checkCard(state, card);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseCardText)->Unit(benchmark::kMicrosecond);

// A day's .TXT as the screen and the command line read it: the file, then the walk.
void BM_ReadCardTxt(benchmark::State& state) {
    const fs::path& file = unpacked().file;
    for (auto _ : state) {
        const RaceCard card = readRaceCard(file);
        benchmark::DoNotOptimize(card);
        checkCard(state, card);
    }
}
BENCHMARK(BM_ReadCardTxt)->Unit(benchmark::kMicrosecond);

// A day's .lzh: the file, unpacking (-lh5-, CRC checked), then the walk.
void BM_ReadCardLzh(benchmark::State& state) {
    for (auto _ : state) {
        const RaceCard card = readRaceCard(kArchive);
        benchmark::DoNotOptimize(card);
        checkCard(state, card);
    }
}
BENCHMARK(BM_ReadCardLzh)->Unit(benchmark::kMicrosecond);

}  // namespace
