// Writes generated official race cards: make_cards DIR [DAYS [SEED [YYYYMMDD [FEWEST-MOST]]]]
// writes DAYS consecutive daily cards (default 30) from the first day (default 20241001) into
// DIR, named as the official files are (Byymmdd.TXT). Day i holds FEWEST + i % (MOST - FEWEST +
// 1) stadiums of 12 races (12 unless given) and has the seed SEED + i, as make_results draws its
// days, so that the two write the cards and results of the same days.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/text_file.h"
#include "samples/race_card_file.h"
#include "samples/results_file.h"

namespace {

int argOr(int argc, char** argv, int index, long fallback) {
    if (argc <= index) {
        return static_cast<int>(fallback);
    }
    char* end = nullptr;
    const long v = std::strtol(argv[index], &end, 10);
    if (*end != '\0' || v < 0 || v > 99991231) {
        throw std::invalid_argument(std::string("not a number: ") + argv[index]);
    }
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 6) {
        std::fprintf(stderr, "usage: make_cards DIR [DAYS [SEED [YYYYMMDD [FEWEST-MOST]]]]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        const int days = argOr(argc, argv, 2, 30);
        const auto seed = static_cast<std::uint32_t>(argOr(argc, argv, 3, 1));
        const int first = argOr(argc, argv, 4, 20241001);
        int fewest = 12, most = 12;
        if (argc == 6 && (std::sscanf(argv[5], "%d-%d", &fewest, &most) != 2 || fewest < 1 ||
                          most < fewest || most > 24)) {
            throw std::invalid_argument(std::string("not a range of stadiums: ") + argv[5]);
        }
        std::filesystem::create_directories(dir);
        kyotei::samples::ResultsDayOptions date;  // only its calendar is used
        date.year = first / 10000;
        date.month = first / 100 % 100;
        date.day = first % 100;
        for (int i = 0; i < days; ++i) {
            const auto card = kyotei::samples::generateRaceCardDay(
                {.seed = seed + static_cast<std::uint32_t>(i),
                 .year = date.year,
                 .month = date.month,
                 .day = date.day,
                 .stadiums = fewest + i % (most - fewest + 1)});
            kyotei::writeFileAtomic(dir / card.fileName, card.bytes);
            kyotei::samples::advanceDay(date);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_cards: %s\n", e.what());
        return 1;
    }
    return 0;
}
