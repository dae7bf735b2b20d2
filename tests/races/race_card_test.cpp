/*
 * Tests the race-card reader against real daily cards unpacked from the test archives, against
 * generated cards, and against hand-edited copies of one real block. cardText and racerLinesOf
 * give the raw card text and its racer lines. lineOf rejoins each parsed entry from its field
 * texts, so a whole day can be compared byte for byte with the file. smallCardLines cuts the first
 * stadium block into a card of its own. The error test edits one line of it at a time through its
 * with and without helpers and checks the exact message, which names the file, the archive member
 * and the 1-based line.
 */
#include "races/race_card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"
#include "samples/lzh_writer.h"
#include "samples/race_card_file.h"
#include "stadiums/results_source.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::errorOf;
using test::fixture;
using test::sj;
using test::TempWorkspace;

// The official card of a day as the archive under tests/data/archives holds it, unpacked.
std::string cardText(std::string_view archive) {
    // dayTexts unpacks the archive members matching kRaceCardFiles. Each fixture day holds one
    // card, so the size check fails loudly if a second member or none turns up.
    const auto texts =
        dayTexts(fixture("archives/" + std::string(archive)), archive, kRaceCardFiles);
    EXPECT_EQ(texts.size(), 1u);
    return texts.front().bytes;
}

// The racer lines of a text in file order: 79 bytes, a boat digit and a blank.
std::vector<std::string> racerLinesOf(std::string_view text) {
    std::vector<std::string> lines;
    LineReader reader(text);
    while (!reader.eof()) {
        const std::string_view line = reader.next();
        // A racer line is exactly kCardRacerLineBytes long and starts with a boat digit 1 to 6 and
        // a blank. Headings, race heads and the nnBBGN/nnBEND/STARTB/FINALB markers all fail this
        // test. For example, the first boat line of the small card, "1 3527...", passes.
        if (line.size() == kCardRacerLineBytes && line[0] >= '1' && line[0] <= '6' &&
            line[1] == ' ') {
            lines.emplace_back(line);
        }
    }
    return lines;
}

// A racer line put together again from the texts of its fields.
std::string lineOf(const CardEntry& e) {
    // The fields are joined in column order. The result equals the file's line only if every field
    // kept its exact text, leading blanks and padding included. name, branch, racerClass and
    // meetingResults are plain byte strings; the others carry a text beside their parsed value.
    return e.boat.text + " " + e.registration.text + e.name + e.age.text + e.branch +
           e.weight.text + e.racerClass + e.nationalWinRate.text + e.nationalTwoPlaceRate.text +
           e.localWinRate.text + e.localTwoPlaceRate.text + e.motorNumber.text +
           e.motorTwoPlaceRate.text + e.boatNumber.text + e.boatTwoPlaceRate.text +
           e.meetingResults + e.earlyRace.text;
}

// One real day from the fixtures, and what reading its card must give.
struct RealDay {
    const char* archive;
    const char* member;
    // These are the expected stadium codes in the order the blocks stand in the file. In every
    // fixture day they are descending.
    std::vector<int> codes;  // blocks in file order
    int year, month, day;
    // This block has no races and an empty name. The value 0 means every block of the day has
    // data.
    int stadiumWithoutData;  // code, or 0
};

// Built once on first call, then shared by reference.
const std::vector<RealDay>& realDays() {
    static const std::vector<RealDay> days = {
        {"b200803.lzh",
         "B200803.TXT",
         {23, 22, 19, 18, 17, 15, 14, 13, 12, 11, 8, 3, 2},
         2020,
         8,
         3,
         17},
        {"b201121.lzh",
         "B201121.TXT",
         {24, 22, 21, 20, 19, 16, 14, 13, 11, 10, 8, 4, 3, 2, 1},
         2020,
         11,
         21,
         0},
        {"b231118.lzh", "B231118.TXT", {21, 20, 17, 15, 14, 11, 7, 4, 3, 2, 1}, 2023, 11, 18, 0},
    };
    return days;
}

TEST(RaceCard, RealDaysReadWholeEveryRaceOfEveryStadium) {
    for (const RealDay& day : realDays()) {
        SCOPED_TRACE(day.archive);
        const std::string text = cardText(day.archive);
        // The card is read from the archive on disk, while cardText unpacks the same fixture
        // separately. The racer-line comparison below therefore checks the reader against an
        // independent copy of the text.
        const RaceCard card =
            readRaceCard(std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" / day.archive);
        EXPECT_EQ(card.date.year, day.year);
        EXPECT_EQ(card.date.month, day.month);
        EXPECT_EQ(card.date.day, day.day);

        std::vector<int> codes;
        std::vector<std::string> lines;
        for (const CardStadium& s : card.stadiums) {
            codes.push_back(s.code);
            SCOPED_TRACE(s.code);
            // The code names the stadium by the display order, and so does the block's own
            // heading (びわこ wrote itself 琵琶湖 in 2020-08).
            ASSERT_NE(s.stadium, nullptr);
            // The block code and the stadium's position in display order are the same number, for
            // example 22 for the 22nd stadium.
            EXPECT_EQ(s.stadium->displayPosition, s.code);
            // A block without data is the one case skipped: no races and an empty name, and no
            // heading or line checks.
            if (s.code == day.stadiumWithoutData) {
                EXPECT_TRUE(s.races.empty());
                EXPECT_EQ(s.name, "");
                continue;
            }
            std::string name;
            // The name is taken as double-byte CP932 characters, two bytes at a time. Each
            // full-width blank is dropped, so the padding of the heading does not take part in the
            // comparison.
            for (std::size_t i = 0; i < s.name.size(); i += 2) {
                if (s.name.substr(i, 2) != sj("　")) {
                    name += s.name.substr(i, 2);
                }
            }
            // Code 11 may also carry the alternative spelling in its heading; any other mismatch
            // prints the name in UTF-8.
            EXPECT_TRUE(name == s.stadium->name || (s.code == 11 && name == sj("琵琶湖")))
                << cp932ToUtf8(s.name);
            EXPECT_EQ(s.date, card.date);
            EXPECT_GE(s.day.value, 1);
            // Every block with data has a full programme of 12 races, numbered 1 to 12 in order.
            ASSERT_EQ(s.races.size(), 12u);
            for (std::size_t r = 0; r < s.races.size(); ++r) {
                const CardRace& race = s.races[r];
                EXPECT_EQ(race.number.value, static_cast<int>(r + 1));
                // Only the two course lengths the real cards use are accepted.
                EXPECT_TRUE(race.distance.value == 1800 || race.distance.value == 1200);
                for (std::size_t b = 0; b < race.entries.size(); ++b) {
                    EXPECT_EQ(race.entries[b].boat.value, static_cast<int>(b + 1));
                    // Racer lines are gathered across all blocks in file order, the same order
                    // racerLinesOf walks the text in.
                    lines.push_back(lineOf(race.entries[b]));
                }
            }
        }
        // The expected list is also in file order, so this checks both which stadiums appear and
        // that none is reordered.
        EXPECT_EQ(codes, day.codes);
        // Every racer line of the file, field by field, as it stands.
        EXPECT_EQ(lines, racerLinesOf(text));

        // The unpacked file reads the same as its archive.
        TempWorkspace ws;
        // The unpacked text, written as a plain member-named file, must give a card equal in every
        // field to the archive's.
        ws.write(day.member, text);
        EXPECT_EQ(readRaceCard(ws.file(day.member)), card);
    }
}

// One boat's expected values. Rates are integers in hundredths: the text " 6.08" is 608 and
// "100.00" is 10000, and a blank rate is 0. results is the meeting-results text as it stands, and
// earlyRace is 0 when its column is blank.
struct ExpectedEntry {
    int registration;
    const char* name;
    int age;
    const char* branch;
    int weight;
    const char* racerClass;
    int nationalWin, nationalTwo, localWin, localTwo;
    int motor, motorTwo, boat, boatTwo;
    const char* results;
    int earlyRace;
};

// One race's expected values. The string fields are UTF-8 literals, turned into CP932 with sj
// before comparison. day, race, hour and minute are the values parsed from those texts.
struct ExpectedRace {
    const char* archive;
    int code;
    const char* title;
    const char* dayText;
    int day;
    int race;
    const char* numberText;
    const char* kind;
    bool fixedEntry;
    int distance;
    const char* closeTime;
    int hour, minute;
    std::array<ExpectedEntry, 6> entries;
};

// One race of each day, copied from the card's text.
const ExpectedRace kRaces[] = {
    {"b200803.lzh",
     22,
     "東スタンドリニューアル記念レース　　　　　　　　　",
     "第　３日",
     3,
     8,
     "　８",
     "予　選　　　",
     true,
     1800,
     "１５：２５",
     15,
     25,
     {{
         {3717, "立間充宏", 45, "岡山", 55, "A2", 608, 4578, 615, 4808, 49, 0, 130, 0,
          " 146         ", 12},
         {4803, "飯田庄吾", 26, "福岡", 56, "B1", 345, 896, 481, 3021, 27, 0, 125, 0,
          " 354         ", 4},
         {4552, "杉山勝匡", 31, "佐賀", 50, "B1", 438, 2584, 413, 2037, 17, 0, 108, 0,
          " 536         ", 4},
         {4034, "西原明生", 41, "香川", 55, "B1", 469, 2667, 0, 0, 35, 0, 133, 0, " 461         ",
          2},
         {4727, "安部慎一", 32, "福岡", 52, "B1", 415, 2268, 498, 2881, 67, 0, 106, 0,
          " L41         ", 3},
         {5067, "山田真聖", 21, "山口", 56, "B1", 178, 364, 187, 0, 34, 0, 147, 0, " 6 56        ",
          0},
     }}},
    {"b201121.lzh",
     3,
     "スカパー！・ＪＬＣ杯ルーキーシリーズ第２２戦　　　",
     "第　４日",
     4,
     1,
     "　１",
     "予選　　　　",
     false,
     1200,
     "１０：５９",
     10,
     59,
     {{
         {4925, "森　悠稀", 27, "兵庫", 53, "B1", 533, 3148, 418, 2500, 11, 4286, 23, 3839,
          " 4 455       ", 5},
         {5049, "松井友汰", 25, "大阪", 54, "B1", 445, 2075, 393, 1852, 68, 2453, 45, 2778,
          " 6 444       ", 7},
         {4842, "山下昂大", 28, "岡山", 54, "B1", 520, 3023, 588, 3750, 21, 2895, 24, 3636,
          " 3 261       ", 8},
         {5112, "砂長知輝", 21, "埼玉", 54, "B2", 329, 345, 0, 0, 14, 2970, 21, 3423,
          " 3 654       ", 6},
         {5100, "栗原一馬", 24, "群馬", 55, "B2", 128, 0, 150, 0, 53, 3036, 17, 2286,
          " 666 66      ", 0},
         {4911, "片岡大地", 24, "東京", 51, "B1", 348, 758, 414, 1231, 43, 4474, 66, 2059,
          " 166 S2      ", 0},
     }}},
    {"b231118.lzh",
     15,
     "マンスリーＢＯＡＴ　ＲＡＣＥ杯　　　　　　　　　　",
     "第　６日",
     6,
     8,
     "　８",
     "ガチ勝゛ち８",
     true,
     1800,
     "１８：４３",
     18,
     43,
     {{
         {4852, "川原祐明", 28, "香川", 50, "A1", 672, 4928, 621, 4354, 61, 3103, 63, 2500,
          " 15244 3111  ", 11},
         {4090, "中村　尊", 43, "埼玉", 54, "A2", 632, 4909, 200, 0, 16, 4878, 4, 3269,
          " 4 153 4315  ", 12},
         {3517, "高橋　勲", 55, "東京", 57, "B1", 503, 3385, 0, 0, 3, 2250, 7, 1875,
          " 353 455 5   ", 1},
         {4953, "尾上雅也", 29, "埼玉", 53, "A1", 579, 3853, 710, 5000, 58, 1714, 40, 3488,
          " 6 23335335  ", 12},
         {3870, "寺嶋　雄", 48, "福井", 51, "B1", 473, 2558, 492, 3200, 54, 1667, 66, 4167,
          " 5 235 663   ", 0},
         {5236, "小宮涼雅", 24, "岡山", 54, "B2", 194, 194, 130, 0, 55, 4146, 60, 3214,
          " 656 S66 6   ", 0},
     }}},
};

// The generated cards of the tests and benchmarks read as cards, with the stadiums, races and
// date asked for, every racer line whole.
TEST(RaceCard, GeneratedCardsReadWhole) {
    // Generation options and the file name the generator must give the day.
    struct Case {
        samples::RaceCardDayOptions options;
        const char* fileName;
    };
    // Options left out fall back to the RaceCardDayOptions defaults. The third case takes its date
    // that way, and its expected file name pins what that date must be.
    const Case cases[] = {
        {{.seed = 1, .year = 2020, .month = 8, .day = 3, .stadiums = 1, .races = 1}, "B200803.TXT"},
        {{.seed = 2, .year = 2024, .month = 12, .day = 31, .stadiums = 24}, "B241231.TXT"},
        {{.seed = 3, .stadiums = 14, .races = 7}, "B241001.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const auto generated = samples::generateRaceCardDay(c.options);
        EXPECT_EQ(generated.fileName, c.fileName);
        // parseRaceCard reads bytes already in memory, so no archive or file is involved here.
        const RaceCard card = parseRaceCard(generated.bytes);
        EXPECT_EQ(card.date.year, c.options.year);
        EXPECT_EQ(card.date.month, c.options.month);
        EXPECT_EQ(card.date.day, c.options.day);
        ASSERT_EQ(card.stadiums.size(), static_cast<std::size_t>(c.options.stadiums));
        for (std::size_t i = 0; i < card.stadiums.size(); ++i) {
            const CardStadium& s = card.stadiums[i];
            if (i > 0) {
                // Blocks come in descending stadium code, as in the real files.
                EXPECT_LT(s.code, card.stadiums[i - 1].code);  // descending stadium codes
            }
            // Each block must hold exactly the requested number of races, the last being numbered
            // that count.
            ASSERT_EQ(s.races.size(), static_cast<std::size_t>(c.options.races));
            EXPECT_EQ(s.races.back().number.value, c.options.races);
            EXPECT_EQ(s.races.front().distance.value, 1800);
            for (const CardEntry& e : s.races.front().entries) {
                // These bounds hold for the values the generator writes: four-digit registrations
                // from 3000 and a non-zero motor two-place rate.
                EXPECT_GE(e.registration.value, 3000);
                EXPECT_GT(e.motorTwoPlaceRate.value, 0);
            }
        }
    }
}

TEST(RaceCard, OneRaceOfEachDayFieldByField) {
    for (const ExpectedRace& x : kRaces) {
        SCOPED_TRACE(std::string(x.archive) + " race " + std::to_string(x.race));
        // raceCardFromBytes takes whole file bytes plus a name used in messages; here the bytes
        // are a whole LZH archive.
        const RaceCard card =
            raceCardFromBytes(fixture(std::string("archives/") + x.archive), x.archive);
        const CardStadium* s =
            findCardStadium(card, stadiumsInDisplayOrder()[static_cast<std::size_t>(x.code - 1)]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->title, sj(x.title));
        EXPECT_EQ(s->day.text, sj(x.dayText));
        EXPECT_EQ(s->day.value, x.day);
        const CardRace* race = findCardRace(*s, x.race);
        ASSERT_NE(race, nullptr);
        EXPECT_EQ(race->number.text, sj(x.numberText));
        EXPECT_EQ(race->kind, sj(x.kind));
        EXPECT_EQ(race->fixedEntry(), x.fixedEntry);
        EXPECT_EQ(race->distance.value, x.distance);
        EXPECT_EQ(race->closeTime, sj(x.closeTime));
        EXPECT_EQ(race->closeHour, x.hour);
        EXPECT_EQ(race->closeMinute, x.minute);
        // Entries are indexed by boat minus one, and kCardBoats boats are checked in each race.
        for (int b = 1; b <= kCardBoats; ++b) {
            SCOPED_TRACE(b);
            const ExpectedEntry& want = x.entries[static_cast<std::size_t>(b - 1)];
            const CardEntry& got = race->entries[static_cast<std::size_t>(b - 1)];
            EXPECT_EQ(got.boat.value, b);
            EXPECT_EQ(got.registration.value, want.registration);
            // A four-digit registration keeps its text with no padding, so it equals the plain
            // decimal string.
            EXPECT_EQ(got.registration.text, std::to_string(want.registration));
            EXPECT_EQ(got.name, sj(want.name));
            EXPECT_EQ(got.age.value, want.age);
            EXPECT_EQ(got.branch, sj(want.branch));
            EXPECT_EQ(got.weight.value, want.weight);
            EXPECT_EQ(got.racerClass, want.racerClass);
            EXPECT_EQ(got.nationalWinRate.value, want.nationalWin);
            EXPECT_EQ(got.nationalTwoPlaceRate.value, want.nationalTwo);
            EXPECT_EQ(got.localWinRate.value, want.localWin);
            EXPECT_EQ(got.localTwoPlaceRate.value, want.localTwo);
            EXPECT_EQ(got.motorNumber.value, want.motor);
            EXPECT_EQ(got.motorTwoPlaceRate.value, want.motorTwo);
            EXPECT_EQ(got.boatNumber.value, want.boat);
            EXPECT_EQ(got.boatTwoPlaceRate.value, want.boatTwo);
            EXPECT_EQ(got.meetingResults, want.results);
            EXPECT_EQ(got.earlyRace.value, want.earlyRace);
        }
    }
}

// The first block of the 2020-08-03 card (唐津, 12 races) as a card of its own: lines 1 to 157,
// then FINALB.
std::vector<std::string> smallCardLines() {
    // The card of this day starts with block 23. Reading stops at its end marker, which is kept;
    // FINALB is then appended so the result is a complete card of one block.
    const std::string text = cardText("b200803.lzh");
    std::vector<std::string> lines;
    LineReader reader(text);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
        if (lines.back() == "23BEND") {
            break;
        }
    }
    lines.emplace_back("FINALB");
    return lines;
}

// Lines are joined with CRLF, the line ending the real cards use.
std::string joined(const std::vector<std::string>& lines) {
    return joinLinesCrLf(lines);
}

TEST(RaceCard, FiguresKeepTheirTextsAndBlanksAreZero) {
    const RaceCard card = raceCardFromBytes(fixture("archives/b200803.lzh"), "b200803.lzh");
    const CardEntry& e = card.stadiums.front().races.front().entries.front();  // 唐津 1R boat 1
    // Figure texts keep their leading blanks exactly as they occupy their columns.
    EXPECT_EQ(e.nationalWinRate.text, " 6.01");
    EXPECT_EQ(e.nationalTwoPlaceRate.text, " 38.52");
    EXPECT_EQ(e.motorNumber.text, " 47");
    EXPECT_EQ(e.motorTwoPlaceRate.text, " 33.18");
    EXPECT_EQ(e.earlyRace.text, " 6");

    // A new racer's line with its four rates blank, and a motor of 100 % beside a three-digit
    // boat number: both fill their columns. A blank figure or early-race mark reads as 0.
    std::vector<std::string> lines = smallCardLines();
    // Index 20 is boat 3 of race 1, since racer lines of race 1 start at index 18. Bytes 24 to 45
    // are the four rates, 5+6+5+6 bytes after the class. Blanking them yields texts of all spaces
    // and values of 0.
    lines[20].replace(24, 22, 22, ' ');     // boat 3 of 1R: columns 25-46
    // Bytes 49 to 57 hold the motor two-place rate (6 bytes) and then the boat number (3 bytes).
    // "100.00111" fills both with no separating blank, and each field must still split at its
    // column: 10000 and 111.
    lines[21].replace(49, 9, "100.00111");  // boat 4 of 1R: columns 50-58
    const RaceCard own = parseRaceCard(joined(lines));
    const auto& entries = own.stadiums.at(0).races.at(0).entries;
    EXPECT_EQ(entries[2].nationalWinRate.text, "     ");
    EXPECT_EQ(entries[2].nationalWinRate.value, 0);
    EXPECT_EQ(entries[2].localTwoPlaceRate.text, "      ");
    EXPECT_EQ(entries[2].localTwoPlaceRate.value, 0);
    // Columns outside the blanked range keep their original values; 41.30 reads as 4130.
    EXPECT_EQ(entries[2].motorTwoPlaceRate.value, 4130);
    EXPECT_EQ(entries[3].motorTwoPlaceRate.text, "100.00");
    EXPECT_EQ(entries[3].motorTwoPlaceRate.value, 10000);
    EXPECT_EQ(entries[3].boatNumber.value, 111);
    EXPECT_EQ(entries[3].earlyRace.text, "  ");
    EXPECT_EQ(entries[3].earlyRace.value, 0);
}

TEST(RaceCard, StadiumsInDisplayOrderAndRacesByNumber) {
    const RaceCard card = raceCardFromBytes(fixture("archives/b201121.lzh"), "b201121.lzh");
    std::vector<int> positions;
    // The file holds blocks in descending code order, but this view is sorted by display position
    // ascending. That makes it the day's code list reversed.
    for (const CardStadium* s : cardStadiumsInDisplayOrder(card)) {
        positions.push_back(s->stadium->displayPosition);
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 8, 10, 11, 13, 14, 16, 19, 20, 21, 22, 24}));
    const CardStadium& kiryu = *cardStadiumsInDisplayOrder(card).front();
    // findCardRace returns a pointer into the card itself, here the last of 12 races. Numbers 0
    // and 13 fall outside 1 to 12 and give nullptr.
    EXPECT_EQ(findCardRace(kiryu, 12), &kiryu.races.back());
    EXPECT_EQ(findCardRace(kiryu, 13), nullptr);
    EXPECT_EQ(findCardRace(kiryu, 0), nullptr);
    // A stadium with no block on this day gives nullptr rather than an error.
    EXPECT_EQ(findCardStadium(card, *findStadiumByName(sj("多摩川"))), nullptr);
}

TEST(RaceCard, BadInputsAreErrorsNamingFileMemberAndLine) {
    const std::vector<std::string> good = smallCardLines();
    // 157 lines up to and including 23BEND, plus FINALB.
    ASSERT_EQ(good.size(), 158u);
    // Index 18, the 19th line, is boat 1 of race 1. The mutations below are placed by offsets into
    // this line's layout.
    ASSERT_EQ(good[18], sj("1 3527中嶋誠一49長崎51A2 6.01 38.52 5.29 34.29 47 33.18 60 32.05 444 "
                           "244      6"));
    // Replaces the line with the given 1-based number.
    const auto with = [&](std::size_t line, std::string text) {
        std::vector<std::string> lines = good;
        lines.at(line - 1) = std::move(text);
        return joined(lines);
    };
    const auto without = [&](std::size_t first, std::size_t last) {
        std::vector<std::string> lines = good;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first - 1),
                    lines.begin() + static_cast<std::ptrdiff_t>(last));
        return joined(lines);
    };
    std::string letters = good[19];
    // Byte 51 is the second digit of the motor two-place rate, which occupies bytes 49 to 54.
    letters[51] = 'l';  // motor 2-place rate " 31.84" becomes " 3l.84"
    std::string registration = good[20];
    // Byte 3 is the second digit of the registration, which occupies bytes 2 to 5.
    registration[3] = 'O';
    std::string swappedBoats = good[19];
    // Boat 2's line now claims boat 3.
    swappedBoats[0] = '3';
    std::string badHead = good[13];
    // Two single-byte characters of race 1's head are swapped for one full-width character of the
    // same width. The head keeps its length but loses its shape.
    badHead.replace(30, 2, sj("Ｍ"));
    std::string badDate = good[8];
    // Four bytes of the block heading's date are swapped for full-width text the date reader
    // cannot take.
    badDate.replace(21, 4, sj("２Ｏ"));
    std::vector<std::string> twice = good;
    twice.pop_back();
    twice.insert(twice.end(), good.begin() + 1, good.end());

    struct Case {
        const char* what;
        std::string bytes;
        std::string message;  // after "B200803.TXT の "
    };
    // Each message names the 1-based line where reading stopped. For the cut cases that is the
    // line after the last one kept: without(158, 158) leaves 157 lines, and the error names 158.
    const Case cases[] = {
        {"results file", fixture("results/stadium_without_data.TXT"),
         "1 行目: 番組表ではありません (1 行目が STARTB ではありません)"},
        {"empty file", "", "1 行目: 番組表ではありません (1 行目が STARTB ではありません)"},
        {"no block", "STARTB\r\nFINALB\r\n", "2 行目: 番組表に場が 1 つもありません"},
        {"cut racer line", with(19, good[18].substr(0, 50)),
         "19 行目: 1号艇の行が 79 バイトではありません (50 バイト)"},
        {"letters in a figure", with(20, letters),
         "20 行目: モーター2率 ' 3l.84' は数字ではありません"},
        {"letters in a registration number", with(21, registration),
         "21 行目: 登番 '4O66' は数字ではありません"},
        {"boats out of order", with(20, swappedBoats),
         "20 行目: 2号艇の行ではありません: '3 4855'"},
        {"race head out of shape", with(14, badHead),
         "14 行目: レースの見出しの形が違います: '" + cp932ToUtf8(badHead) + "'"},
        {"heading date", with(9, badDate),
         "9 行目: 場の見出しの日付が読めません: '２Ｏ２０年　８月　３日'"},
        {"a seventh boat", with(25, good[23]),
         "25 行目: レースの見出しか場の終わり 23BEND のはずの行です: '" + cp932ToUtf8(good[23]) +
             "'"},
        {"no stadium 25", with(2, "25BBGN"),
         "2 行目: 場コード '25' は 01 から 24 のどれでもありません"},
        {"no stadium 00", with(2, "00BBGN"),
         "2 行目: 場コード '00' は 01 から 24 のどれでもありません"},
        {"a line between blocks", with(2, "STARTK"),
         "2 行目: 場の始まり (nnBBGN) ではない行です: 'STARTK'"},
        {"an end of another block", with(157, "22BEND"),
         "157 行目: レースの見出しか場の終わり 23BEND のはずの行です: '22BEND'"},
        {"the same stadium twice", joined(twice), "158 行目: 場コード 23 の番組が 2 度あります"},
        {"cut after a race", without(27, 158),
         "27 行目: 番組表が途中で終わっています (FINALB がありません)"},
        {"no FINALB", without(158, 158),
         "158 行目: 番組表が途中で終わっています (FINALB がありません)"},
        {"races out of order", with(26, good[13]),
         "26 行目: レース番号 '　１' が前のレースの後に来ています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // errorOf returns the message of what the call throws. Every message is prefixed with the
        // given name and "の ".
        EXPECT_EQ(errorOf([&] { raceCardFromBytes(c.bytes, "B200803.TXT"); }),
                  "B200803.TXT の " + c.message);
    }

    // Inside an archive the member is named too.
    const std::string archive =
        samples::storedLzhArchive({{"B200803.TXT", with(19, good[18].substr(0, 50))}});
    EXPECT_EQ(errorOf([&] { raceCardFromBytes(archive, "x/b200803.lzh"); }),
              "x/b200803.lzh (b200803.txt) の 19 行目: 1号艇の行が 79 バイトではありません (50 "
              "バイト)");
}

TEST(RaceCard, ArchivesAndFilesThatHoldNoCardAreErrors) {
    std::string damaged = fixture("archives/b200803.lzh");
    // Flipping one bit well inside the compressed data leaves the archive readable, but the
    // unpacked member fails its CRC check.
    damaged[400] = static_cast<char>(damaged[400] ^ 0x10);  // inside the compressed data
    const std::string two =
        samples::storedLzhArchive({{"B200803.TXT", "STARTB"}, {"B200804.TXT", "STARTB"}});
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"damaged", damaged,
         "LZH 書庫 'x/b.lzh' の 'b200803.txt' が壊れています (CRC が合いません)"},
        {"results archive", fixture("archives/k200803.lzh"),
         "LZH 書庫 'x/b.lzh' に番組表 (B*.TXT) がありません"},
        {"two days", two,
         "LZH 書庫 'x/b.lzh' に番組表が 2 日分あります ('b200803.txt', 'b200804.txt' ...)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { raceCardFromBytes(c.bytes, "x/b.lzh"); }), c.message);
    }

    TempWorkspace ws;
    // A missing plain file is reported with its full path.
    EXPECT_EQ(errorOf([&] { readRaceCard(ws.file("B999999.TXT")); }),
              ws.file("B999999.TXT").string() + ": ファイルが見つかりません");
}

}  // namespace
}  // namespace kyotei
