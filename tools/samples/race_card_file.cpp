/*
 * Builds a whole Byymmdd.TXT race card from one seed. generateRaceCardDay first picks the day's
 * stadiums, then writes each stadium's heading lines and per-race tables. The random draws are
 * taken in the order the lines are built, so equal options give equal bytes. Text goes through sj
 * into CP932, and numbers go through fullWidth and rateText. Every line is joined with CR LF at
 * the end.
 */
#include "samples/race_card_file.h"

#include <algorithm>
#include <array>
#include <random>
#include <stdexcept>
#include <vector>

#include "common/cp932.h"
#include "common/numbers.h"
#include "stadiums/stadium_table.h"

namespace kyotei::samples {
namespace {

// Converts UTF-8 to CP932 and throws invalid_argument when a character has no CP932 form, so no
// partial text is ever returned.
std::string sj(std::string_view utf8) {
    auto bytes = utf8ToCp932Strict(utf8);
    if (!bytes) {
        throw std::invalid_argument("no CP932 form: " + std::string(utf8));
    }
    return *bytes;
}

std::string twoDigits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// A number in full-width digits, right-aligned with full-width blanks to `width` characters.
std::string fullWidth(int value, std::size_t width) {
    static const char* const kDigits[] = {"０", "１", "２", "３", "４",
                                          "５", "６", "７", "８", "９"};
    std::string digits;
    for (const char c : std::to_string(value)) {
        digits += kDigits[c - '0'];
    }
    // fullWidth(5, 2) gives one full-width blank and then "５". A value with more digits than width
    // gets no blanks and is not cut.
    std::string text;
    for (std::size_t i = std::to_string(value).size(); i < width; ++i) {
        text += "　";
    }
    return sj(text + digits);
}

// The stadium's name in three double-byte characters, as the card's stadium line writes it.
std::string nameInFile(const Stadium& stadium) {
    // The name is held as CP932 bytes. A 2-byte name gets space on both sides, a 4-byte name gets
    // space between its two characters, and any other length is returned unchanged.
    const std::string_view name = stadium.name;
    const std::string space = "\x81\x40";
    if (name.size() == 2) {
        return space + std::string(name) + space;
    }
    if (name.size() == 4) {
        return std::string(name.substr(0, 2)) + space + std::string(name.substr(2));
    }
    return std::string(name);
}

// Writes hundredths as a decimal with two places, right-aligned to width: 537 gives "5.37" and 5
// gives "0.05".
std::string rateText(int hundredths, std::size_t width) {
    return rightAlign(std::to_string(hundredths / 100) + "." + twoDigits(hundredths % 100), width);
}

const char* const kNames[] = {"青波一郎", "白浜　翔", "黒潮大輔", "赤瀬健太", "緑川美咲",
                              "水城　亮", "舟木海斗", "波多拓也", "浦野直人", "汐見　航"};
const char* const kBranches[] = {"福岡", "大阪", "東京", "群馬", "静岡", "広島", "山口", "長崎"};
const char* const kClasses[] = {"A1", "A2", "B1", "B2"};
const char* const kKinds[] = {"予選　　　　", "一般　　　　", "特選　　　　", "準優勝戦　　",
                              "優勝戦　　　"};

}  // namespace

GeneratedCard generateRaceCardDay(const RaceCardDayOptions& o) {
    // Any out-of-range option throws before the engine is seeded, so no partial card is produced.
    if (o.stadiums < 1 || o.stadiums > 24 || o.races < 1 || o.races > 12 || o.month < 1 ||
        o.month > 12 || o.day < 1 || o.day > 31) {
        throw std::invalid_argument("generateRaceCardDay: bad options");
    }
    std::mt19937 rng(o.seed);
    auto below = [&](unsigned n) { return static_cast<int>(rng() % n); };
    GeneratedCard card;
    card.fileName = "B" + twoDigits(o.year % 100) + twoDigits(o.month) + twoDigits(o.day) + ".TXT";

    // Shuffling pointers to all stadiums and keeping the first o.stadiums gives a random set with
    // no repeats. The sort then puts them in descending displayPosition, which is the block order
    // of the file.
    std::array<const Stadium*, kStadiumCount> all{};
    for (std::size_t i = 0; i < kStadiumCount; ++i) {
        all[i] = &stadiumsInDisplayOrder()[i];
    }
    std::shuffle(all.begin(), all.end(), rng);
    std::vector<const Stadium*> today(all.begin(), all.begin() + o.stadiums);
    std::sort(today.begin(), today.end(), [](const Stadium* a, const Stadium* b) {
        return a->displayPosition > b->displayPosition;
    });

    const std::string date = fullWidth(o.year, 4) + sj("年") + fullWidth(o.month, 2) + sj("月") +
                             fullWidth(o.day, 2) + sj("日");
    std::vector<std::string> lines = {"STARTB"};
    for (const Stadium* stadium : today) {
        // The two-digit displayPosition is the block code, so position 4 gives "04BBGN" and
        // "04BEND".
        const std::string code = twoDigits(stadium->displayPosition);
        // The meeting day is drawn once per stadium and reused in the title line and in the
        // heading, so both show the same day.
        const std::string meetingDay = sj("第") + fullWidth(1 + below(6), 2) + sj("日");
        lines.push_back(code + "BBGN");
        lines.push_back(sj("ボートレース") + nameInFile(*stadium) + "   " + fullWidth(o.month, 2) +
                        sj("月") + fullWidth(o.day, 2) + sj("日") + "  " +
                        sj("しぶき杯　　　　　　") + "  " + meetingDay);
        lines.emplace_back();
        lines.push_back(sj("                            ＊＊＊　番組表　＊＊＊"));
        lines.emplace_back();
        lines.push_back("          " + sj("しぶき杯争奪戦") + std::string(36, ' '));
        lines.emplace_back();
        lines.push_back("   " + meetingDay + "          " + date + "                  " +
                        sj("ボートレース") + nameInFile(*stadium));
        lines.emplace_back();
        lines.push_back(sj("               －内容については主催者発行のものと照合して下さい－"));
        lines.emplace_back();
        lines.emplace_back();
        for (int r = 1; r <= o.races; ++r) {
            // Closing times start at 10:30 and move 30 minutes per race: race 1 gives 630 minutes
            // (10:30) and race 12 gives 960 (16:00).
            const int minutes = 10 * 60 + 30 * r;
            lines.push_back(fullWidth(r, 2) + sj("Ｒ") + "  " + sj(kKinds[below(5)]) +
                            std::string(10, ' ') + sj("Ｈ") + fullWidth(1800, 4) + sj("ｍ") + "  " +
                            sj("電話投票締切予定") + fullWidth(minutes / 60, 2) + sj("：") +
                            fullWidth(minutes % 60, 2) + " ");
            lines.push_back(std::string(79, '-'));
            lines.push_back(
                sj("艇 選手 選手  年 支 体級    全国      当地     モーター   ボート   "
                   "今節成績  早"));
            lines.push_back(
                sj("番 登番  名   齢 部 重別 勝率  2率  勝率  2率  NO  2率  NO  2率  "
                   "１２３４５６見"));
            lines.push_back(std::string(79, '-'));
            // Each boat's figures are drawn independently of the other boats. The final two-column
            // field is left blank when below(3) is 0, about one boat in three.
            for (int boat = 1; boat <= 6; ++boat) {
                std::string line =
                    std::to_string(boat) + " " + std::to_string(3000 + below(2400)) +
                    sj(kNames[below(10)]) + std::to_string(20 + below(35)) +
                    sj(kBranches[below(8)]) + std::to_string(47 + below(10)) + kClasses[below(4)] +
                    rateText(100 + below(700), 5) + rateText(500 + below(5000), 6) +
                    rateText(below(800), 5) + rateText(below(6000), 6) +
                    rightAlign(std::to_string(10 + below(80)), 3) +
                    rateText(2000 + below(3000), 6) +
                    rightAlign(std::to_string(10 + below(80)), 3) +
                    rateText(2000 + below(3000), 6) + " " + std::to_string(1 + below(6)) +
                    std::string(11, ' ') +
                    rightAlign(below(3) == 0 ? std::string() : std::to_string(1 + below(12)), 2);
                lines.push_back(line);
            }
            lines.emplace_back();
        }
        lines.push_back(code + "BEND");
    }
    lines.push_back("FINALB");
    // The strings are already CP932, so each line, blank lines included, only gains CR LF here.
    for (const auto& line : lines) {
        card.bytes += line;
        card.bytes += "\r\n";
    }
    return card;
}

}  // namespace kyotei::samples
