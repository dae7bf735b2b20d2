// Writes generated official race results files: make_results DIR [DAYS [SEED [YYYYMMDD]]]
// writes DAYS consecutive daily files (default 30) from the first day (default 20241001) into
// DIR, named as the official files are (Kyymmdd.TXT).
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
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "usage: make_results DIR [DAYS [SEED [YYYYMMDD]]]\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        const int days = argOr(argc, argv, 2, 30);
        const auto seed = static_cast<std::uint32_t>(argOr(argc, argv, 3, 1));
        const int first = argOr(argc, argv, 4, 20241001);
        std::filesystem::create_directories(dir);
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
