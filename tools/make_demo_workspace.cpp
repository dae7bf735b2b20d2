// Prepares a demo workspace: make_demo_workspace DIR writes DIR/kdata.txt with fictional racers
// (made-up names, plausible figures, the official line layout, CP932, CR LF), the 24 stadium
// tendency files, and a generated season of official results files in DIR/results, which it
// imports into the stadium files so that every stadium has data, and the tendency report's
// background picture 1_800.bmp. Running it again starts the stadium files afresh.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/text_file.h"
#include "races/race_import.h"
#include "samples/picture.h"
#include "samples/racer_lines.h"
#include "samples/results_file.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace {

using kyotei::samples::RacerFields;

// Writes value in decimal, padded on the left with zeros to width. When it has more digits than
// width, only the last width digits are kept: digits(7, 3) gives "007" and digits(12345, 4) gives
// "2345".
std::string digits(unsigned value, int width) {
    std::string s = std::to_string(value);
    while (static_cast<int>(s.size()) < width) {
        s.insert(s.begin(), '0');
    }
    return s.substr(s.size() - static_cast<std::size_t>(width));
}

// The engine has a fixed seed, so every run writes the same 256 lines. Index i gets registration
// number 3000 + 7i, which runs from 3000 to 4785 with no repeats. Its name is family[i / 16] plus
// given[i % 16], so each of the 16 × 16 pairs is used exactly once.
std::vector<std::string> demoRacers() {
    const char* family[] = {"青波", "白浜", "黒潮", "赤瀬", "緑川", "黄島", "水城", "舟木",
                            "波多", "浦野", "湊",   "汐見", "岬",   "渚",   "沖田", "磯部"};
    const char* given[] = {"一郎", "翔",   "大輔", "健太", "美咲", "さくら", "亮", "海斗",
                           "彩",   "拓也", "直人", "舞",   "蓮",   "結衣",   "航", "凛"};
    const char* places[] = {"東京", "埼玉", "静岡", "愛知", "三重", "福井", "滋賀", "大阪",
                            "兵庫", "徳島", "香川", "岡山", "広島", "山口", "福岡", "長崎"};
    const char* classes[] = {"A1", "A2", "B1", "B2"};
    const char* blood[] = {"A ", "B ", "O ", "AB"};
    std::mt19937 rng(20261212);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::vector<std::string> lines;
    for (unsigned i = 0; i < 256; ++i) {
        RacerFields f;
        f.number = digits(3000 + i * 7, 4);
        f.name = std::string(family[i / 16]) + "　" + given[i % 16];
        f.kana = "ﾃﾞﾓ";
        f.birthplace = places[pick(16)];
        // Indices 39, 79, 119, 159, 199 and 239 are the six rookies. Their class is not drawn, so
        // each takes one draw fewer than the other racers.
        const bool rookie = i % 40 == 39;  // new racers: blank class, all-zero figures
        f.racerClass = rookie ? "  " : classes[pick(4)];
        // The year runs from 1960 to 2004. For example, 1975 gives "S50" (1975 − 1925) and 1995
        // gives "H07" (1995 − 1988).
        const unsigned year = 1960 + pick(45);  // Showa until 1988, Heisei after
        // The day is drawn only from 1 to 28, so the date exists in every month.
        f.birthDate = (year < 1989 ? "S" + digits(year - 1925, 2) : "H" + digits(year - 1988, 2)) +
                      digits(1 + pick(12), 2) + digits(1 + pick(28), 2);
        f.gender = pick(5) == 0 ? "2" : "1";
        // A racer born in 1960 gets "65" and one born in 2004 gets "21".
        f.age = digits(2026 - year - 1, 2);
        f.weight = digits(47 + pick(10), 2);
        f.bloodType = blood[pick(4)];
        f.winRate = rookie ? "0000" : digits(300 + pick(500), 4);
        f.finals = rookie ? "00" : digits(pick(8), 2);
        f.wins = rookie ? "00" : digits(pick(3), 2);
        f.averageStart = rookie ? "000" : digits(12 + pick(10), 3);
        const unsigned base[6] = {650, 520, 450, 400, 350, 300};
        for (std::size_t c = 0; c < 6; ++c) {
            // Each rate is base[c] − 150 plus 0 to 299. Course 1 falls in 500 to 799 and course 6
            // in 150 to 449. Every base is at least 300, so the unsigned sum never wraps.
            f.placeRates[c] = rookie ? "0000" : digits(base[c] - 150 + pick(300), 4);
        }
        lines.push_back(kyotei::samples::racerLine(f));
    }
    return lines;
}

// Zeroes the 24 stadium files, then imports 60 generated days into them.
void makeStadiumFiles(const std::filesystem::path& dir) {
    // Writing an empty StadiumStats to each file first makes the import below start from zero,
    // even when DIR already held data.
    for (const auto& stadium : kyotei::stadiumsInDisplayOrder()) {
        kyotei::saveAll(kyotei::StadiumStats{}, kyotei::stadiumFilePath(dir, stadium));
    }
    const std::filesystem::path results = dir / "results";
    std::filesystem::create_directories(results);
    // Sixty consecutive days are generated, and generateSeason carries them across the month end.
    // Each day is written under the official file name it carries.
    for (const auto& day : kyotei::samples::generateSeason(20240801, 2024, 8, 1, 60)) {
        kyotei::writeFileAtomic(results / day.fileName, day.bytes);
    }
    kyotei::importBatch({results}, dir);
    kyotei::StadiumStats stats;
    // After the import, each stadium must show at least one non-zero trifecta count. If the season
    // never drew a stadium, the tool fails here instead of leaving that stadium's file empty.
    for (const auto& stadium : kyotei::stadiumsInDisplayOrder()) {
        kyotei::loadAll(stats, kyotei::stadiumFilePath(dir, stadium));
        const auto counts = stats.section(kyotei::Section::TrifectaCount);
        if (std::all_of(counts.begin(), counts.end(), [](std::int32_t c) { return c == 0; })) {
            throw std::runtime_error("no race generated for " + kyotei::cp932ToUtf8(stadium.name));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 means wrong usage, 1 means a failure reported by an exception, and 0 means
    // success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_workspace DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[1]);
        std::filesystem::create_directories(dir);
        // kdata.txt is written before the stadium files and the picture. If a later step throws,
        // the run ends with the earlier files already in place.
        kyotei::writeLinesAtomic(dir / "kdata.txt", demoRacers());
        makeStadiumFiles(dir);
        kyotei::writeFileAtomic(dir / "1_800.bmp", kyotei::samples::reportPictureBmp());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_workspace: %s\n", e.what());
        return 1;
    }
    return 0;
}
