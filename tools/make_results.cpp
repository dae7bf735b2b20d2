// Writes generated official race results files: make_results DIR [DAYS [SEED [YYYYMMDD
// [FEWEST-MOST]]]] writes DAYS consecutive daily files (default 30) from the first day (default
// 20241001) into DIR, named as the official files are (Kyymmdd.TXT). With FEWEST-MOST (such as
// 12-16) day i holds FEWEST + i % (MOST - FEWEST + 1) stadium blocks and has the seed SEED + i;
// without it every day holds 12 blocks and its seed is drawn from SEED.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/text_file.h"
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
        std::fprintf(stderr, "usage: make_results DIR [DAYS [SEED [YYYYMMDD [FEWEST-MOST]]]]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        const int days = argOr(argc, argv, 2, 30);
        const auto seed = static_cast<std::uint32_t>(argOr(argc, argv, 3, 1));
        const int first = argOr(argc, argv, 4, 20241001);
        std::filesystem::create_directories(dir);
        if (argc == 6) {
            int fewest = 0, most = 0;
            if (std::sscanf(argv[5], "%d-%d", &fewest, &most) != 2 || fewest < 1 || most < fewest ||
                most > 24) {
                throw std::invalid_argument(std::string("not a range of blocks: ") + argv[5]);
            }
            kyotei::samples::ResultsDayOptions o;
            o.year = first / 10000;
            o.month = first / 100 % 100;
            o.day = first % 100;
            for (int i = 0; i < days; ++i) {
                o.seed = seed + static_cast<std::uint32_t>(i);
                o.stadiums = fewest + i % (most - fewest + 1);
                const auto day = kyotei::samples::generateResultsDay(o);
                kyotei::writeFileAtomic(dir / day.fileName, day.bytes);
                kyotei::samples::advanceDay(o);
            }
            return 0;
        }
        for (const auto& day : kyotei::samples::generateSeason(
                 seed, first / 10000, first / 100 % 100, first % 100, days)) {
            kyotei::writeFileAtomic(dir / day.fileName, day.bytes);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_results: %s\n", e.what());
        return 1;
    }
    return 0;
}
