/*
 * Generates official Kyymmdd.TXT results files from seeds. generateResultsDay draws the day's
 * stadiums, then appendBlock writes each stadium's block. A block holds a heading, then a payout
 * table with one line per race plus a line for a dead heat's second tickets, then appendDetails'
 * per-race sections. The sections are collected apart and appended after the table. All randomness
 * for a day goes through one Rng in a fixed order, so reordering any draw changes every later
 * value for the same seed. Besides the bytes, each block records its stadium, whether it has data,
 * and one payout entry per table line. generateSeason chains days, giving each its own seed from a
 * seed stream.
 */
#include "samples/results_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

#include "common/cp932.h"
#include "common/numbers.h"

namespace kyotei::samples {
namespace {

// Gives every draw one form. uniform() divides a 32-bit output by 2^32, giving a value in [0, 1).
// below(n) takes the output modulo n. chance(p) is true with probability p, so chance(0) is never
// true.
class Rng {
  public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    double uniform() { return engine_() / 4294967296.0; }
    unsigned below(unsigned n) { return static_cast<unsigned>(engine_() % n); }
    bool chance(double p) { return uniform() < p; }
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

  private:
    std::mt19937 engine_;
};

std::string sj(std::string_view utf8) {
    auto bytes = utf8ToCp932Strict(utf8);
    if (!bytes) {
        throw std::invalid_argument("no CP932 form: " + std::string(utf8));
    }
    return *bytes;
}

// Only lengthens: text already at or past width is returned unchanged.
std::string padTo(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

std::string number(std::int64_t value, std::size_t width) {
    return rightAlign(integerText(value), width);
}

std::string twoDigits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

// The stadium's name as the files write it, three double-byte characters: "福　岡", "　津　".
std::string nameInFile(const Stadium& stadium, bool hiraganaBiwako) {
    const std::string_view name = stadium.name;
    const std::string space = "\x81\x40";
    if (name.size() == 2) {
        return space + std::string(name) + space;
    }
    if (name.size() == 4) {
        return std::string(name.substr(0, 2)) + space + std::string(name.substr(2));
    }
    // Position 11 gets the kanji form when hiraganaBiwako is false. Otherwise it, like any other
    // 6-byte name, is written as stored.
    if (stadium.displayPosition == 11 && !hiraganaBiwako) {
        return sj("琵琶湖");
    }
    return std::string(name);
}

// How strongly each boat tends to finish ahead: boat 1 wins about half the races.
constexpr std::array<double, 6> kStrength = {5.5, 1.6, 1.4, 1.1, 0.7, 0.4};

// Draws a finishing order by weighted sampling without replacement: each place picks among the
// unplaced boats in proportion to kStrength. The strengths sum to 10.7, so boat 1 finishes first
// with chance 5.5 / 10.7 ≈ 0.51.
std::array<int, 6> drawOrder(Rng& rng) {
    std::array<int, 6> order{};
    std::array<bool, 6> placed{};
    for (std::size_t place = 0; place < 6; ++place) {
        double left = 0;
        for (std::size_t b = 0; b < 6; ++b) {
            left += placed[b] ? 0 : kStrength[b];
        }
        double pick = rng.uniform() * left;
        std::size_t chosen = 0;
        for (std::size_t b = 0; b < 6; ++b) {
            if (placed[b]) {
                continue;
            }
            // chosen is set before the test. If rounding leaves pick at or above the remaining
            // total, the last unplaced boat is taken rather than one already placed.
            chosen = b;
            if (pick < kStrength[b]) {
                break;
            }
            pick -= kStrength[b];
        }
        placed[chosen] = true;
        order[place] = static_cast<int>(chosen) + 1;
    }
    return order;
}

// The chance that the boats finish first, second (and third) in this order.
double orderedChance(const std::vector<int>& boats) {
    // Follows the same sampling, dividing each boat's strength by the strength still left. For
    // boat 1 then boat 2 this gives 5.5 / 10.7 × 1.6 / 5.2 ≈ 0.158.
    double chance = 1;
    double left = 0;
    for (const double s : kStrength) {
        left += s;
    }
    for (const int b : boats) {
        const double s = kStrength[static_cast<std::size_t>(b - 1)];
        chance *= s / left;
        left -= s;
    }
    return chance;
}

// The chance that these boats take the first places in any order.
double setChance(std::vector<int> boats) {
    // Sorting first lets next_permutation visit each ordering once. For {2, 1} it adds 1-2 (≈
    // 0.158) and 2-1 (1.6 / 10.7 × 5.5 / 9.1 ≈ 0.090), about 0.248 in all.
    std::sort(boats.begin(), boats.end());
    double chance = 0;
    do {
        chance += orderedChance(boats);
    } while (std::next_permutation(boats.begin(), boats.end()));
    return chance;
}

std::int32_t payoutFor(double chance, Rng& rng) {
    // 75 divided by the chance, times a random factor of 0.8 to 1.25, rounded down to tens and
    // kept between 100 and 99,999,990. A chance of 0.158 gives about 475 before the factor, so 370
    // to 590.
    const double yen = 75.0 / chance * (0.8 + 0.45 * rng.uniform());
    const double tens = std::floor(yen / 10.0) * 10.0;
    return static_cast<std::int32_t>(std::clamp(tens, 100.0, 99999990.0));
}

std::string joined(const std::vector<int>& boats) {
    std::string text;
    for (const int b : boats) {
        if (!text.empty()) {
            text += '-';
        }
        // Boats are 1 to 6, one digit each, so {3, 1, 2} gives "3-1-2".
        text += static_cast<char>('0' + b);
    }
    return text;
}

std::string sortedJoined(std::vector<int> boats) {
    std::sort(boats.begin(), boats.end());
    return joined(boats);
}

// One column group of a payout line: the outcome padded to its width, the payout in 8
// places, then the gap; a group without payout is its text padded to the group's width.
std::string group(const std::string& text, std::int32_t payout, std::size_t textWidth,
                  std::size_t gap) {
    if (payout == 0) {
        return padTo(text, textWidth + 8 + gap);
    }
    return padTo(text, textWidth) + number(payout, 8) + std::string(gap, ' ');
}

struct PayoutColumns {
    std::string trifecta, trio, exacta, quinella;
    std::int32_t trifectaPayout = 0, trioPayout = 0, exactaPayout = 0, quinellaPayout = 0;
};

// The widths add up to 75: 13 + 2 for the label, 5 + 8 + 4 each for trifecta and trio, 3 + 8 + 4
// for exacta and 3 + 8 for quinella. padTo only matters when a group text runs short of its width.
std::string payoutLine(const std::string& label, const PayoutColumns& c) {
    std::string line = rightAlign(label, 13) + "  ";
    line += group(c.trifecta, c.trifectaPayout, 5, 4);
    line += group(c.trio, c.trioPayout, 5, 4);
    line += group(c.exacta, c.exactaPayout, 3, 4);
    line += group(c.quinella, c.quinellaPayout, 3, 0);
    return padTo(line, 75);
}

const char* const kFamily[] = {"青　波", "白　浜", "黒　潮", "赤　瀬", "緑　川", "水　城",
                               "舟　木", "波　多", "浦　野", "汐　見", "沖　田", "磯　部"};
const char* const kGiven[] = {"一　郎", "　　翔", "大　輔", "健　太", "美　咲",
                              "　　亮", "海　斗", "拓　也", "直　人", "　　航"};
const char* const kTitles[] = {"しぶき杯争奪戦　　　", "みなと賞競走　　　　",
                               "はやせカップ　　　　", "しおさい記念　　　　",
                               "初夏の水神祭　　　　", "波乗り王座決定戦　　"};
const char* const kTechniques[] = {"逃げ　　　", "差し　　　", "まくり　　", "まくり差し",
                                   "抜き　　　"};

struct Race {
    std::array<int, 6> order{};
    int tieAt = 0;  // 0, or the place (1 to 3) shared by order[tieAt-1] and order[tieAt]
};

void appendDetails(std::vector<std::string>& lines, int raceNumber, const Race& race,
                   const PayoutColumns& main, Rng& rng) {
    lines.push_back(sj(rightAlign(std::to_string(raceNumber) + "R", 5) +
                       "       予　選　　　                 H1800m  晴　  風  北　　 " +
                       std::to_string(1 + rng.below(6)) + "m  波　  " +
                       std::to_string(1 + rng.below(5)) + "cm"));
    lines.push_back(sj("  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ " +
                       std::string(kTechniques[rng.below(5)])));
    lines.push_back(std::string(79, '-'));
    for (std::size_t place = 0; place < 6; ++place) {
        // In a dead heat the row at index tieAt repeats the previous place number, so tieAt 2
        // shows 01, 02, 02, 04, 05, 06.
        const int shown = race.tieAt != 0 && static_cast<int>(place) == race.tieAt
                              ? race.tieAt
                              : static_cast<int>(place) + 1;
        const int boat = race.order[place];
        std::string line = "  " + twoDigits(shown) + "  " + std::to_string(boat) + " " +
                           std::to_string(3000 + rng.below(2400)) + " " + kFamily[rng.below(12)] +
                           "　　" + kGiven[rng.below(10)] + " " + number(10 + rng.below(60), 2) +
                           "  " + number(10 + rng.below(160), 3) + "  6." +
                           twoDigits(60 + static_cast<int>(rng.below(40))) + "   " +
                           std::to_string(boat) + "    0." +
                           twoDigits(5 + static_cast<int>(rng.below(25)));
        // Only the first four rows get a race time; the other two get the empty time field.
        line += place < 4 ? "     1.5" + std::to_string(rng.below(10)) + "." +
                                std::to_string(rng.below(10))
                          : std::string("      .  . ");
        lines.push_back(sj(line));
    }
    lines.emplace_back();
    lines.push_back(sj("        単勝     " + std::to_string(race.order[0]) + "          " +
                       number(100 + 10 * rng.below(50), 3) + "  "));
    lines.push_back(sj("        複勝     " + std::to_string(race.order[0]) + "          " +
                       number(100 + 10 * rng.below(20), 3) + "  " + std::to_string(race.order[1]) +
                       "          " + number(100 + 10 * rng.below(30), 3) + "  "));
    // The popularity text is drawn once and appended to all five ticket lines of the race.
    const std::string popular = sj("  人気    ") + number(1 + rng.below(60), 2) + " ";
    // Outcome columns hold CP932 data ("不成立" where a ticket had no result).
    auto ticket = [&](const char* kind, const std::string& outcome, std::int32_t payout,
                      std::size_t width, std::size_t payoutWidth) {
        lines.push_back(sj(kind) + padTo(outcome, width) +
                        (payout != 0 ? number(payout, payoutWidth) : std::string()) + popular);
    };
    ticket("        ２連単   ", main.exacta, main.exactaPayout, 3, 11);
    ticket("        ２連複   ", main.quinella, main.quinellaPayout, 3, 11);
    // The extended quinella reuses the quinella outcome with half its payout, rounded down to
    // tens: 370 gives 370 / 20 × 10 = 180. A zero payout stays zero, so no figure is printed.
    ticket("        拡連複   ", main.quinella, main.quinellaPayout / 20 * 10, 3, 11);
    ticket("        ３連単   ", main.trifecta, main.trifectaPayout, 5, 9);
    ticket("        ３連複   ", main.trio, main.trioPayout, 5, 9);
    lines.emplace_back();
    lines.emplace_back();
}

void appendBlock(std::vector<std::string>& lines, GeneratedBlock& block, const ResultsDayOptions& o,
                 bool hiraganaBiwako, int meetingDay, Rng& rng) {
    const Stadium& stadium = *block.stadium;
    const std::string code = twoDigits(stadium.displayPosition);
    const std::string name = nameInFile(stadium, hiraganaBiwako);
    lines.push_back(code + "KBGN");
    // A block without data holds only the stadium name and a notice, and adds no payout entries.
    if (!block.hasData) {
        lines.emplace_back();
        lines.emplace_back();
        lines.push_back(sj("ボートレース") + name);
        lines.push_back(sj("データは、この場の全レース終了後に登録されます。"));
        lines.emplace_back();
        lines.emplace_back();
        lines.push_back(code + "KEND");
        return;
    }
    const std::string title = sj(kTitles[rng.below(std::size(kTitles))]);
    const std::string date =
        std::to_string(o.year) + "/" + number(o.month, 2) + "/" + number(o.day, 2);
    const std::string dayText = sj("第") + number(meetingDay, 2) + sj("日");
    lines.push_back(name + sj("［成績］") + "     " + number(o.month, 2) + "/" + number(o.day, 2) +
                    "      " + title + "  " + dayText);
    lines.emplace_back();
    lines.push_back(sj("                            ＊＊＊　競走成績　＊＊＊"));
    lines.emplace_back();
    lines.push_back("          " + title);
    lines.emplace_back();
    lines.push_back("   " + dayText + "          " + date + "                             " +
                    sj("ボートレース") + name);
    lines.emplace_back();
    lines.push_back(sj("               －内容については主催者発行のものと照合して下さい－"));
    lines.emplace_back();
    lines.push_back(
        sj("   [払戻金]       ３連単           ３連複           ２連単         ２連複"));

    // If the day is cancelled, every race is cancelled. Each cancelled race still pushes an empty
    // payout entry, so the entries stay one per table line.
    const bool dayCancelled = rng.chance(o.cancelledDay);
    const std::string cancelled = sj("中　止");
    const std::string noResult = sj("不成立");
    std::vector<std::string> details;
    for (int r = 1; r <= 12; ++r) {
        const std::string label = std::to_string(r) + "R";
        // When the day is cancelled, the || skips the per-race draw, so a cancelled day consumes
        // fewer draws.
        if (dayCancelled || rng.chance(o.cancelledRace)) {
            lines.push_back(rightAlign(label, 13) + "  " + cancelled);
            block.payouts.push_back({});
            continue;
        }
        Race race;
        race.order = drawOrder(rng);
        if (rng.chance(o.deadHeat)) {
            race.tieAt = 1 + static_cast<int>(rng.below(3));
        }
        const auto& b = race.order;
        const std::vector<int> first3 = {b[0], b[1], b[2]};
        const std::vector<int> first2 = {b[0], b[1]};
        PayoutColumns main;
        main.trifecta = joined(first3);
        main.trifectaPayout = payoutFor(orderedChance(first3), rng);
        main.trio = sortedJoined(first3);
        main.trioPayout = payoutFor(setChance(first3), rng);
        main.exacta = joined(first2);
        main.exactaPayout = payoutFor(orderedChance(first2), rng);
        main.quinella = sortedJoined(first2);
        main.quinellaPayout = payoutFor(setChance(first2), rng);
        // With no valid trifecta, the exacta is kept but trifecta, trio and quinella are blanked.
        // The recorded entry then has an empty trifecta text, and the dead-heat line below is
        // skipped.
        if (rng.chance(o.noValidTrifecta)) {
            main.trifecta = main.trio = main.quinella = noResult;
            main.trifectaPayout = main.trioPayout = main.quinellaPayout = 0;
        }
        lines.push_back(payoutLine(label, main));
        block.payouts.push_back({main.trifectaPayout != 0 ? main.trifecta : std::string(),
                                 main.trifectaPayout, main.exacta, main.exactaPayout, false});
        if (race.tieAt != 0 && main.trifectaPayout != 0) {
            // The tied boats swap places for the second ticket of each kind that differs.
            std::vector<int> other3 = first3;
            // tieAt 3 shares third place between b[2] and b[3], so the second trifecta and trio
            // take b[3] in third, while exacta and quinella stay blank. For tieAt 1 or 2 the tied
            // pair swaps places. The exacta always changes. The quinella changes only for tieAt 2,
            // where the set of the first two changes. The trio never changes.
            if (race.tieAt == 3) {
                other3[2] = b[3];
            } else {
                std::swap(other3[static_cast<std::size_t>(race.tieAt - 1)],
                          other3[static_cast<std::size_t>(race.tieAt)]);
            }
            PayoutColumns extra;
            extra.trifecta = joined(other3);
            extra.trifectaPayout = payoutFor(orderedChance(other3), rng);
            if (race.tieAt == 3) {
                extra.trio = sortedJoined(other3);
                extra.trioPayout = payoutFor(setChance(other3), rng);
            } else {
                const std::vector<int> other2 = {other3[0], other3[1]};
                extra.exacta = joined(other2);
                extra.exactaPayout = payoutFor(orderedChance(other2), rng);
                if (race.tieAt == 2) {
                    extra.quinella = sortedJoined(other2);
                    extra.quinellaPayout = payoutFor(setChance(other2), rng);
                }
            }
            lines.push_back(payoutLine("", extra));
            // The dead-heat entry follows the race's main entry and is the only kind pushed with
            // true.
            block.payouts.push_back(
                {extra.trifecta, extra.trifectaPayout, extra.exacta, extra.exactaPayout, true});
        }
        appendDetails(details, r, race, main, rng);
    }
    lines.emplace_back();
    lines.emplace_back();
    lines.emplace_back();
    // The race sections follow three blank lines after the whole payout table, rather than
    // following each race's payout line.
    lines.insert(lines.end(), details.begin(), details.end());
    lines.push_back(code + "KEND");
}

// Uses the Gregorian leap rule: 2024 and 2000 have 29 days in February, 1900 has 28. month must be
// 1 to 12 because it indexes kDays[month − 1].
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

GeneratedResults generateResultsDay(const ResultsDayOptions& o) {
    // daysInMonth is reached only after month has passed its checks, because || stops at the first
    // failing test.
    if (o.stadiums < 1 || o.stadiums > 24 || o.month < 1 || o.month > 12 || o.day < 1 ||
        o.day > daysInMonth(o.year, o.month)) {
        throw std::invalid_argument("generateResultsDay: bad options");
    }
    Rng rng(o.seed);
    GeneratedResults result;
    result.fileName =
        "K" + twoDigits(o.year % 100) + twoDigits(o.month) + twoDigits(o.day) + ".TXT";
    // The date is compared as one yyyymmdd integer, which follows calendar order.
    const bool hiraganaBiwako =
        o.year * 10000 + o.month * 100 + o.day >= 20201121;  // as the official files since then

    // The day's stadiums, in descending stadium code.
    std::array<const Stadium*, kStadiumCount> all{};
    for (std::size_t i = 0; i < kStadiumCount; ++i) {
        all[i] = &stadiumsInDisplayOrder()[i];
    }
    // Fisher–Yates from the top: slot i swaps with one of slots 0 to i. The first o.stadiums
    // entries are therefore a random set of distinct stadiums, and the sort below puts them in
    // descending displayPosition.
    for (std::size_t i = kStadiumCount - 1; i > 0; --i) {
        std::swap(all[i], all[rng.below(static_cast<unsigned>(i + 1))]);
    }
    std::vector<const Stadium*> today(all.begin(), all.begin() + o.stadiums);
    std::sort(today.begin(), today.end(), [](const Stadium* a, const Stadium* b) {
        return a->displayPosition > b->displayPosition;
    });

    std::vector<std::string> lines = {"STARTK"};
    for (const Stadium* stadium : today) {
        GeneratedBlock block;
        block.stadium = stadium;
        // For each stadium, hasData is drawn before meetingDay, and both before the block's own
        // draws. The block is moved into result after appendBlock has filled its payouts.
        block.hasData = !rng.chance(o.noData);
        const int meetingDay = 1 + static_cast<int>(rng.below(6));
        appendBlock(lines, block, o, hiraganaBiwako, meetingDay, rng);
        result.blocks.push_back(std::move(block));
    }
    lines.push_back("FINALK");
    for (const auto& line : lines) {
        result.bytes += line;
        result.bytes += "\r\n";
    }
    return result;
}

// Steps o to the next calendar day in place. The 28th of February becomes the 29th in a leap year
// and the 1st of March otherwise. The 31st of December becomes the 1st of January of the next
// year.
void advanceDay(ResultsDayOptions& o) {
    if (++o.day > daysInMonth(o.year, o.month)) {
        o.day = 1;
        if (++o.month > 12) {
            o.month = 1;
            ++o.year;
        }
    }
}

std::vector<GeneratedResults> generateSeason(std::uint32_t seed, int year, int month, int day,
                                             int days) {
    // One stream supplies the day seeds, so each day's content depends only on its drawn seed and
    // its date. An invalid start date makes the first generateResultsDay call throw.
    Rng seeds(seed);
    std::vector<GeneratedResults> season;
    for (int i = 0; i < days; ++i) {
        ResultsDayOptions o;
        o.seed = seeds.next();
        o.year = year;
        o.month = month;
        o.day = day;
        season.push_back(generateResultsDay(o));
        // Rolls the local year, month and day over exactly as advanceDay does.
        if (++day > daysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    return season;
}

}  // namespace kyotei::samples
