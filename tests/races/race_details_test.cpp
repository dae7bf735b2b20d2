// The race details of the official results files: the four real days whole, chosen races field
// by field, and sections that break the layout.
#include "races/race_details.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>

#include "common/cp932.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "samples/results_file.h"
#include "stadiums/results_import.h"
#include "stadiums/results_source.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

// Reads an official archive from the test data and returns the bytes of its one results text. The
// count check is EXPECT rather than ASSERT because gtest's ASSERT_* macros can only be used in
// functions that return void.
std::string dayText(std::string_view archive) {
    const auto texts = readResultsSource(std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" /
                                         std::string(archive));
    EXPECT_EQ(texts.size(), 1u);
    return texts.front().bytes;
}

const MeetingResults& meetingOf(const ResultsDay& day, std::string_view stadiumUtf8) {
    // Matches on the stadium's name rather than on its place in the day, so the search works
    // whatever order the blocks come in.
    for (const MeetingResults& m : day.meetings) {
        if (m.stadium->name == sj(stadiumUtf8)) {
            return m;
        }
    }
    // Throwing, instead of returning a reference, makes a missing stadium fail the test with the
    // stadium's name in the message.
    throw std::runtime_error("no meeting of " + std::string(stadiumUtf8));
}

const RaceDetails& raceOf(const ResultsDay& day, std::string_view stadiumUtf8, int number) {
    // Searches by the race's number, not by its index, so the search does not rely on the races
    // being stored in order.
    for (const RaceDetails& r : meetingOf(day, stadiumUtf8).races) {
        if (r.number == number) {
            return r;
        }
    }
    throw std::runtime_error("no race " + std::to_string(number));
}

std::vector<std::string> paidCombinations(const RaceDetails& race, BetKind kind) {
    std::vector<std::string> listed;
    for (const Payout* p : payoutsOf(race, kind)) {
        listed.push_back(p->combination);
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

// True only when the kind has at least one payout line and every line is Paid. A race with no line
// for the kind counts as not stood, so a missing pool fails the assertion instead of passing with
// nothing checked. A Void or Special line also makes the result false.
bool poolStood(const RaceDetails& race, BetKind kind) {
    const auto payouts = payoutsOf(race, kind);
    return !payouts.empty() && std::all_of(payouts.begin(), payouts.end(), [](const Payout* p) {
        return p->status == PayoutStatus::Paid;
    });
}

// --- the real days, whole ------------------------------------------------------------------

struct RealDay {
    // File name of the archive, under the test data's archives folder.
    const char* archive;
    // The date the day's blocks must give.
    RaceDate date;
    // Number of stadium blocks in the file. Blocks without data count too, since the test below
    // checks each meeting, including those with hasData false.
    std::size_t blocks;
};

class RealDays : public ::testing::TestWithParam<RealDay> {};

TEST_P(RealDays, EveryRaceOfEveryBlockIsRead) {
    const RealDay& real = GetParam();
    // Checks the shape every day of results must keep. A block without data has no races. A block
    // with data has 12 races numbered 1 to 12 in order. A cancelled race holds neither boats nor
    // payouts. A race that was run holds six boats and a distance of 1200 or 1800.
    const ResultsDay day = readRaceDetails(dayText(real.archive));
    EXPECT_EQ(day.date, real.date);
    ASSERT_EQ(day.meetings.size(), real.blocks);
    for (const MeetingResults& m : day.meetings) {
        SCOPED_TRACE(cp932ToUtf8(m.stadium->name));
        if (!m.hasData) {
            EXPECT_TRUE(m.races.empty());
            continue;
        }
        EXPECT_FALSE(m.title.empty());
        EXPECT_GE(m.meetingDay, 1);
        ASSERT_EQ(m.races.size(), 12u);
        for (std::size_t i = 0; i < m.races.size(); ++i) {
            const RaceDetails& r = m.races[i];
            EXPECT_EQ(r.number, static_cast<int>(i) + 1);
            if (r.cancelled) {
                EXPECT_TRUE(r.boats.empty() && r.payouts.empty());
                continue;
            }
            ASSERT_EQ(r.boats.size(), 6u);
            EXPECT_TRUE(r.distance == 1200 || r.distance == 1800) << r.distance;
            for (const BoatResult& b : r.boats) {
                EXPECT_EQ(b.registration.size(), 4u);
                EXPECT_FALSE(b.name.empty());
                // The numeric place is nonzero exactly when the place text has two characters,
                // starts with '0' and is not "00". For example, "03" gives a place, while "K1",
                // "L1", "F", "S0" and "00" give 0.
                EXPECT_EQ(b.place != 0,
                          b.placeText.size() == 2 && b.placeText[0] == '0' && b.placeText != "00");
            }
        }
    }
}

// Over every race that was run, the combinations listed in the payout lines are those that the
// places make win.
TEST_P(RealDays, PayoutLinesAgreeWithThePlaces) {
    // Cancelled and void races are skipped, since they have no places to check the payout lines
    // against.
    const ResultsDay day = readRaceDetails(dayText(GetParam().archive));
    int checked = 0;
    for (const MeetingResults& m : day.meetings) {
        for (const RaceDetails& r : m.races) {
            if (r.cancelled || r.isVoid) {
                continue;
            }
            SCOPED_TRACE(cp932ToUtf8(m.stadium->name) + " " + std::to_string(r.number) + "R");
            // For these five kinds the exact winning combinations follow from the places, so the
            // paid list must equal winningCombinations. Place and Wide are checked more loosely
            // below.
            for (const BetKind kind : {BetKind::Win, BetKind::Exacta, BetKind::Trifecta,
                                       BetKind::Quinella, BetKind::Trio}) {
                // Every pool of these days stood.
                ASSERT_TRUE(poolStood(r, kind)) << betKindName(kind);
                // Both sides are compared as lists, so a dead heat must list each combination the
                // tie makes win, no more and no fewer.
                EXPECT_EQ(paidCombinations(r, kind), winningCombinations(r, kind))
                    << betKindName(kind);
                // Counts each checked pool; the final check makes sure the loop did not skip every
                // race.
                ++checked;
            }
            // 複勝 pays boats placed 1st or 2nd, 拡連複 pairs of the first three.
            std::map<int, int> place;
            // Maps each boat number to its numeric place. A boat number that is not in the race
            // gets a default place of 0 from operator[], so it fails the checks below.
            for (const BoatResult& b : r.boats) {
                place[b.boat] = b.place;
            }
            for (const Payout* p : payoutsOf(r, BetKind::Place)) {
                // A Place combination is a single digit, and subtracting '0' turns it into the
                // boat number: "3" gives 3.
                const int boat = p->combination[0] - '0';
                EXPECT_TRUE(place[boat] == 1 || place[boat] == 2) << p->combination;
            }
            for (const Payout* p : payoutsOf(r, BetKind::Wide)) {
                // A Wide combination has the form "a-b", so the two boat numbers are the
                // characters at positions 0 and 2: "1-4" gives 1 and 4.
                const int a = p->combination[0] - '0';
                const int b = p->combination[2] - '0';
                EXPECT_TRUE(place[a] >= 1 && place[a] <= 3 && place[b] >= 1 && place[b] <= 3)
                    << p->combination;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The trifecta and exacta payouts of the details, recorded as the import records the payout
// summary, give the same stadium statistics.
TEST_P(RealDays, DetailsGiveTheStatisticsOfThePayoutSummary) {
    // Reads the same text by two paths. The first is applyRaceResults, which reads the payout
    // summary. The second is readRaceDetails, whose Paid trifecta and exacta lines are fed through
    // the same record functions. Every stadium's statistics must come out equal.
    const std::string text = dayText(GetParam().archive);

    // Hands applyRaceResults one stats slot per block. Blocks are indexed by displayPosition minus
    // 1, since display positions start at 1.
    struct Records : ResultsBlockHandler {
        std::array<StadiumStats, kStadiumCount> stats{};
        StadiumStats& beginBlock(const Stadium& s) override {
            return stats[static_cast<std::size_t>(s.displayPosition - 1)];
        }
        // Nothing to do when a block ends; the slot has already been filled in place.
        void endBlock(const Stadium&, StadiumStats&) override {}
    } summary;
    // Runs with default options, so this path only records the statistics.
    applyRaceResults(text, summary, {});

    // Uses the same displayPosition indexing as the handler, so index s holds the same stadium on
    // both sides. A stadium with no block stays value-initialised on both sides.
    std::array<StadiumStats, kStadiumCount> details{};
    for (const MeetingResults& m : readRaceDetails(text).meetings) {
        StadiumStats& stats = details[static_cast<std::size_t>(m.stadium->displayPosition - 1)];
        for (const RaceDetails& r : m.races) {
            for (const Payout& p : r.payouts) {
                // Void and Special lines carry no combination that pays, so only Paid lines are
                // recorded.
                if (p.status != PayoutStatus::Paid) {
                    continue;
                }
                if (p.kind == BetKind::Trifecta) {
                    // The yen amount is turned back into text because the record functions take
                    // the amount as the summary writes it.
                    EXPECT_TRUE(recordTrifecta(stats, p.combination, integerText(p.yen)));
                } else if (p.kind == BetKind::Exacta) {
                    EXPECT_TRUE(recordExacta(stats, p.combination, integerText(p.yen)));
                }
            }
        }
    }
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        EXPECT_EQ(details[s], summary.stats[s]) << s;
    }
}

// Four official days, with 11, 13, 15 and 11 blocks.
INSTANTIATE_TEST_SUITE_P(Official, RealDays,
                         ::testing::Values(RealDay{"k191031.lzh", {2019, 10, 31}, 11},
                                           RealDay{"k200803.lzh", {2020, 8, 3}, 13},
                                           RealDay{"k201121.lzh", {2020, 11, 21}, 15},
                                           RealDay{"k231118.lzh", {2023, 11, 18}, 11}),
                         [](const auto& info) {
                             // Each case is named after the first seven characters of its archive,
                             // so "k191031.lzh" becomes "k191031".
                             return std::string(info.param.archive).substr(0, 7);
                         });

// --- chosen races, field by field -----------------------------------------------------------

BoatResult boat(std::string placeText, int place, int number, std::string registration,
                std::string_view nameUtf8, int motor, int boatNumber, int exhibition, int course,
                char flag, int start, int raceTime) {
    // Builds an expected BoatResult in field order. The number argument is the boat number (the
    // boat field), and motor and boatNumber are the next two columns. A value of -1 marks a time
    // or start that the row does not give, and a course of 0 marks no course. These are used for
    // boats that did not finish.
    return {std::move(placeText),
            place,
            number,
            std::move(registration),
            sj(nameUtf8),
            motor,
            boatNumber,
            exhibition,
            course,
            flag,
            start,
            raceTime};
}

Payout paid(BetKind kind, std::string combination, std::int32_t yen, std::int32_t popularity = 0) {
    // Win and Place lines carry no popularity, so they keep the default of 0.
    return {kind, PayoutStatus::Paid, std::move(combination), yen, popularity};
}

TEST(RaceDetails, AFirstRaceWholeWithItsHeadBoatsAndPayouts) {
    const ResultsDay day = readRaceDetails(dayText("k191031.lzh"));
    const MeetingResults& fukuoka = meetingOf(day, "福岡");
    EXPECT_EQ(fukuoka.title, sj("第１３回ペラ坊ショップ杯　２０１９三都市対抗戦"));
    EXPECT_EQ(fukuoka.meetingDay, 1);
    // Compares the Stadium pointers themselves, so the first block must resolve to the same
    // stadium entry.
    EXPECT_EQ(day.meetings.front().stadium, fukuoka.stadium);  // the first block, 22KBGN

    const RaceDetails& r = raceOf(day, "福岡", 1);
    EXPECT_FALSE(r.cancelled || r.isVoid || r.fixedEntry);
    EXPECT_EQ(r.name, sj("予　選"));
    EXPECT_EQ(r.distance, 1800);
    EXPECT_EQ(r.weather, sj("晴"));
    EXPECT_EQ(r.windDirection, sj("北"));
    EXPECT_EQ(r.windSpeed, 2);
    EXPECT_EQ(r.wave, 3);
    EXPECT_EQ(r.technique, sj("抜き"));
    // The rows are in finishing order, not boat-number order: the boats column reads 1, 3, 4, 5,
    // 2, 6. The boats placed fifth and sixth have a race time of -1.
    const std::vector<BoatResult> boats = {
        boat("01", 1, 1, "4506", "稗　田　　聖　也", 44, 124, 686, 1, ' ', 21, 1101),
        boat("02", 2, 3, "3904", "森　　　　貴　洋", 37, 101, 690, 3, ' ', 21, 1118),
        boat("03", 3, 4, "4727", "安　部　　慎　一", 69, 121, 693, 4, ' ', 21, 1134),
        boat("04", 4, 5, "4325", "新　出　　浩　司", 40, 172, 687, 5, ' ', 19, 1138),
        boat("05", 5, 2, "4274", "長　畑　　友　輔", 28, 155, 692, 2, ' ', 23, -1),
        boat("06", 6, 6, "3465", "塚　崎　　　　勝", 56, 102, 695, 6, ' ', 24, -1),
    };
    EXPECT_EQ(r.boats, boats);
    // The lines are in the file's order: win, place, exacta, quinella, wide, trifecta, trio. The
    // vector comparison checks that order as well as the values.
    const std::vector<Payout> payouts = {
        paid(BetKind::Win, "1", 130),
        paid(BetKind::Place, "1", 190),
        paid(BetKind::Place, "3", 300),
        paid(BetKind::Exacta, "1-3", 200, 1),
        paid(BetKind::Quinella, "1-3", 150, 1),
        paid(BetKind::Wide, "1-3", 160, 2),
        paid(BetKind::Wide, "1-4", 140, 1),
        paid(BetKind::Wide, "3-4", 360, 7),
        paid(BetKind::Trifecta, "1-3-4", 840, 4),
        paid(BetKind::Trio, "1-3-4", 450, 3),
    };
    EXPECT_EQ(r.payouts, payouts);
}

TEST(RaceDetails, DeadHeatsListEveryWinningCombination) {
    // A dead heat for 2nd: 福岡 2R of 2019-10-31 (places 01 02 02).
    const ResultsDay day191031 = readRaceDetails(dayText("k191031.lzh"));
    const RaceDetails& second = raceOf(day191031, "福岡", 2);
    EXPECT_EQ(second.boats[1].placeText, "02");
    EXPECT_EQ(second.boats[2].placeText, "02");
    // After two boats tie for 2nd, the next place is 04; no boat is placed 3rd.
    EXPECT_EQ(second.boats[3].placeText, "04");
    // Each tied boat makes its own exacta and trifecta win, so 2-1 and 2-3 each pay, as do 2-1-3
    // and 2-3-1. The trio pays a single 1-2-3, because both orders give the same three boats.
    // Place pays three boats and Wide pays three pairs.
    const std::vector<Payout> secondPayouts = {
        paid(BetKind::Win, "2", 400),
        paid(BetKind::Place, "2", 100),
        paid(BetKind::Place, "1", 130),
        paid(BetKind::Place, "3", 110),
        paid(BetKind::Exacta, "2-1", 640, 7),
        paid(BetKind::Exacta, "2-3", 350, 2),
        paid(BetKind::Quinella, "1-2", 210, 2),
        paid(BetKind::Quinella, "2-3", 160, 1),
        paid(BetKind::Wide, "1-2", 390, 6),
        paid(BetKind::Wide, "2-3", 210, 3),
        paid(BetKind::Wide, "1-3", 530, 8),
        paid(BetKind::Trifecta, "2-1-3", 1810, 14),
        paid(BetKind::Trifecta, "2-3-1", 2250, 20),
        paid(BetKind::Trio, "1-2-3", 460, 2),
    };
    EXPECT_EQ(second.payouts, secondPayouts);

    // A dead heat for 1st: 蒲郡 4R of 2023-11-18 (places 01 01 03): two 単勝 on one line.
    const ResultsDay day231118 = readRaceDetails(dayText("k231118.lzh"));
    const RaceDetails& first = raceOf(day231118, "蒲郡", 4);
    EXPECT_EQ(first.boats[0].place, 1);
    EXPECT_EQ(first.boats[1].place, 1);
    EXPECT_EQ(first.boats[2].place, 3);
    EXPECT_EQ(paidCombinations(first, BetKind::Win), (std::vector<std::string>{"1", "2"}));
    // payoutsOf keeps the file's order, so index 1 is the second win line (boat 2).
    EXPECT_EQ(payoutsOf(first, BetKind::Win)[1]->yen, 100);
    EXPECT_EQ(paidCombinations(first, BetKind::Exacta), (std::vector<std::string>{"1-2", "2-1"}));
    EXPECT_EQ(paidCombinations(first, BetKind::Trifecta),
              (std::vector<std::string>{"1-2-4", "2-1-4"}));
    EXPECT_EQ(payoutsOf(first, BetKind::Trifecta)[1]->yen, 310);
    // Both trifecta orders end in boat 4, so the trio has a single combination.
    EXPECT_EQ(paidCombinations(first, BetKind::Trio), (std::vector<std::string>{"1-2-4"}));
}

TEST(RaceDetails, BoatsThatDidNotFinishKeepTheirCodes) {
    // Boats that did not finish come after the finishers, so each case here is the last row, index
    // 5. The row keeps its code as place text, and its numeric place is 0.
    const ResultsDay day = readRaceDetails(dayText("k191031.lzh"));
    // Absent after the exhibition: no exhibition time, course or start.
    EXPECT_EQ(raceOf(day, "津", 9).boats[5],
              boat("K1", 0, 2, "4420", "津久井　　拓　也", 43, 19, -1, 0, 'K', -1, -1));
    // Late start: its course, no timing.
    EXPECT_EQ(raceOf(day, "鳴門", 6).boats[5],
              boat("L1", 0, 1, "4265", "村　上　　祐　次", 35, 53, 681, 1, 'L', -1, -1));
    // Flying start: the timing before the signal.
    EXPECT_EQ(raceOf(day, "宮島", 5).boats[5],
              boat("F", 0, 1, "4936", "戸　敷　　晃　美", 34, 43, 678, 1, 'F', 6, -1));
}

TEST(RaceDetails, FixedEntryShortCourseAndStrongWind) {
    const ResultsDay day = readRaceDetails(dayText("k231118.lzh"));
    // Wind speed and wave are both two-digit values here (10), which the fields must hold in full.
    const RaceDetails& r = raceOf(day, "芦屋", 4);
    EXPECT_TRUE(r.fixedEntry);
    EXPECT_EQ(r.name, sj("サンライズＹ"));
    EXPECT_EQ(r.distance, 1200);
    EXPECT_EQ(r.windDirection, sj("北西"));
    EXPECT_EQ(r.windSpeed, 10);
    EXPECT_EQ(r.wave, 10);
}

TEST(RaceDetails, CancelledRacesAndAStadiumWithoutData) {
    const ResultsDay cancelledDay = readRaceDetails(dayText("k231118.lzh"));
    // A meeting whose every race was cancelled still lists all 12 races, each marked cancelled.
    const MeetingResults& wakamatsu = meetingOf(cancelledDay, "若松");
    ASSERT_EQ(wakamatsu.races.size(), 12u);
    for (const RaceDetails& r : wakamatsu.races) {
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(r.boats.empty());
    }
    const ResultsDay day = readRaceDetails(dayText("k200803.lzh"));
    const MeetingResults& miyajima = meetingOf(day, "宮島");  // 17KBGN with an empty stadium line
    EXPECT_FALSE(miyajima.hasData);
    EXPECT_TRUE(miyajima.races.empty());
    // The block without data does not stop the day's date from being read from the other blocks.
    EXPECT_EQ(day.date, (RaceDate{2020, 8, 3}));
}

// The real days hold no void pool, special payout or void race: a constructed block shows them.
TEST(RaceDetails, VoidPoolsSpecialPayoutsAndAVoidRace) {
    // The constructed fixture has one block of 12 races: races 1 to 5 were run and races 6 to 12
    // were cancelled. races[i] is race i + 1.
    const ResultsDay day = readRaceDetails(test::fixture("results/details_void_pools_tokubarai.TXT"));
    ASSERT_EQ(day.meetings.size(), 1u);
    const MeetingResults& m = day.meetings.front();
    ASSERT_EQ(m.races.size(), 12u);

    // 3R: two boats finished, so the trifecta and trio pools did not stand.
    const RaceDetails& twoFinished = m.races[2];
    EXPECT_FALSE(twoFinished.isVoid);
    EXPECT_EQ(twoFinished.boats[2].placeText, "F");
    EXPECT_EQ(twoFinished.boats[3].placeText, "S0");
    EXPECT_EQ(twoFinished.boats[5].placeText, "K0");
    // A void pool is a line with status Void, an empty combination and 0 yen.
    const Payout voidTrifecta{BetKind::Trifecta, PayoutStatus::Void, "", 0, 0};
    const Payout voidTrio{BetKind::Trio, PayoutStatus::Void, "", 0, 0};
    EXPECT_EQ(*payoutsOf(twoFinished, BetKind::Trifecta).at(0), voidTrifecta);
    EXPECT_EQ(*payoutsOf(twoFinished, BetKind::Trio).at(0), voidTrio);
    // With only two boats finishing, no trifecta can be made from the places, so
    // winningCombinations is empty. The exacta still pays 1-2.
    EXPECT_TRUE(winningCombinations(twoFinished, BetKind::Trifecta).empty());
    EXPECT_EQ(paidCombinations(twoFinished, BetKind::Exacta), (std::vector<std::string>{"1-2"}));

    // 4R: no ticket of the winning trifecta was sold: 70 yen per 100.
    const Payout special{BetKind::Trifecta, PayoutStatus::Special, "", 70, 0};
    EXPECT_EQ(*payoutsOf(m.races[3], BetKind::Trifecta).at(0), special);

    // 5R: void; its rows hold F and 00, no payout.
    const RaceDetails& voidRace = m.races[4];
    EXPECT_TRUE(voidRace.isVoid);
    EXPECT_EQ(voidRace.boats[0].placeText, "F");
    EXPECT_EQ(voidRace.boats[2].placeText, "00");
    // The place text "00" gives a numeric place of 0, as in the rule checked for the real days.
    EXPECT_EQ(voidRace.boats[2].place, 0);
    EXPECT_TRUE(voidRace.payouts.empty());
    EXPECT_TRUE(voidRace.technique.empty());

    for (std::size_t i = 5; i < 12; ++i) {
        EXPECT_TRUE(m.races[i].cancelled);
    }
}

// The generated days of the benchmarks and the demo workspace read whole: every block, every
// race of the payout summary, its trifecta as the summary gives it.
TEST(RaceDetails, GeneratedDaysReadWhole) {
    // The blocks are compared in order with what the generator says it wrote: the stadium, whether
    // the block has data, and the trifectas.
    for (const samples::GeneratedResults& generated :
         samples::generateSeason(99, 2020, 11, 18, 12)) {
        SCOPED_TRACE(generated.fileName);
        const ResultsDay day = readRaceDetails(generated.bytes);
        ASSERT_EQ(day.meetings.size(), generated.blocks.size());
        for (std::size_t b = 0; b < generated.blocks.size(); ++b) {
            const samples::GeneratedBlock& block = generated.blocks[b];
            const MeetingResults& m = day.meetings[b];
            EXPECT_EQ(m.stadium, block.stadium);
            EXPECT_EQ(m.hasData, block.hasData);
            std::vector<std::string> summary, details;
            for (const samples::GeneratedPayout& p : block.payouts) {
                // The generator's summary list leaves out continuation lines and lines without a
                // trifecta. The details side keeps only Paid trifectas, in race order, so the two
                // lists must match element for element.
                if (!p.continuation && !p.trifecta.empty()) {
                    summary.push_back(p.trifecta);
                }
            }
            for (const RaceDetails& r : m.races) {
                for (const Payout* p : payoutsOf(r, BetKind::Trifecta)) {
                    if (p->status == PayoutStatus::Paid) {
                        details.push_back(p->combination);
                    }
                }
            }
            EXPECT_EQ(details, summary);
        }
    }
}

// --- sections that break the layout ---------------------------------------------------------

// The constructed block with one line replaced; the error names that line.
struct Broken {
    // Suffix of the test name.
    const char* what;
    std::size_t line;      // 1-based line of the fixture to replace
    const char* utf8Line;  // its new text (UTF-8, written as CP932)
    // The line the error must report; in each case below it is the replaced line.
    std::size_t errorLine;
    // The text expected after the common prefix of every layout error.
    const char* message;
};

class BrokenLayout : public ::testing::TestWithParam<Broken> {};

// Splits the fixture into lines so a single line can be replaced. joined rebuilds the text with CR
// LF after every line, including the last.
std::vector<std::string> fixtureLines() {
    std::vector<std::string> lines;
    const std::string text = test::fixture("results/details_void_pools_tokubarai.TXT");
    LineReader reader(text);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l + "\r\n";
    }
    return text;
}

TEST_P(BrokenLayout, IsAnErrorNamingTheLine) {
    const Broken& b = GetParam();
    std::vector<std::string> lines = fixtureLines();
    // The line number starts at 1. A line of 0 would wrap round to a huge index under unsigned
    // subtraction, which this check also catches.
    ASSERT_LT(b.line - 1, lines.size());
    lines[b.line - 1] = sj(b.utf8Line);
    try {
        readRaceDetails(joined(lines));
        // Reaching this point means the broken text was read without an error.
        FAIL() << "no error";
    } catch (const RaceDetailsError& e) {
        EXPECT_EQ(e.line(), b.errorLine);
        // Every layout error starts with the same prefix, followed by the case's own message.
        EXPECT_EQ(std::string(e.what()),
                  std::string("競走成績の明細の形が崩れています: ") + b.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BrokenLayout,
    ::testing::Values(
        Broken{"place", 33, "  X1  1 4506 稗　田　　聖　也 44  124  6.86   1    0.21     1.50.1",
               33, "着順 'X1' が読めません"},
        Broken{"boat_twice", 34,
               "  02  1 3904 森　　　　貴　洋 37  101  6.90   3    0.21     1.51.8", 34,
               "1号艇の行が 2 つあります"},
        Broken{"start", 33, "  01  1 4506 稗　田　　聖　也 44  124  6.86   1    0.2x     1.50.1",
               33, "スタートタイミング '    0.2x' が読めません"},
        Broken{"pool", 42, "        ４連単   1-3-4      840  人気     4 ", 42,
               "券種 '４連単  ' が読めません"},
        Broken{"combination", 42, "        ２連単   1-1        200  人気     1 ", 42,
               "'1-1        200' は２連単の組番と払戻金ではありません"},
        Broken{"yen", 42, "        ２連単   1-3        2x0  人気     1 ", 42,
               "払戻金 '        2x0' は数ではありません"},
        Broken{"head", 30,
               "   1R       予　選　　　                 H18x0m  晴　  風  北　　 2m  波　  3cm",
               30, "距離 '18x0' は数ではありません"},
        Broken{"stray", 40, "お知らせ", 40, "払戻金の行 'お知らせ' の形が違います"},
        Broken{"code", 2, "25KBGN", 2, "競艇場コード '25' は 01 から 24 ではありません"},
        Broken{"stadium", 3, "唐　津［成績］     10/31      第１３回ペラ坊ショッ  第 1日", 3,
               "競艇場名 '唐' が競艇場コードの 福岡 と合いません"},
        Broken{"date", 9,
               "   第 1日          2019/13/31                             ボートレース福　岡", 9,
               "日付 '2019/13/31' はありません"},
        Broken{"details_missing", 30, "22KEND", 30, "1R の明細がありません"},
        Broken{"end", 128, "23KEND", 128, "ブロック '22KBGN' が '23KEND' で閉じています"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RaceDetails, ABlockMustEndAndDaysMustAgree) {
    std::vector<std::string> lines = fixtureLines();
    // Removes the last two lines, so the file ends in the middle of the block.
    lines.resize(lines.size() - 2);  // without 22KEND and FINALK
    try {
        readRaceDetails(joined(lines));
        FAIL() << "no error";
    } catch (const RaceDetailsError& e) {
        // The error is reported one past the last line kept, which is where the file ended.
        EXPECT_EQ(e.line(), lines.size() + 1);
        EXPECT_NE(std::string(e.what()).find("ファイルが終わっています"), std::string::npos);
    }

    // A second block of another day.
    std::vector<std::string> two = fixtureLines();
    // Removes FINALK so that a second block can follow the first.
    two.pop_back();  // FINALK
    std::vector<std::string> second = fixtureLines();
    // With STARTK removed, the second block's lines start at index 0. Index 0 is the opening code,
    // index 1 the stadium line, index 7 the date line, and the one before the last is the closing
    // code.
    second.erase(second.begin());  // STARTK
    second[0] = "21KBGN";
    second[1] = sj("芦　屋［成績］     11/ 1      第１３回ペラ坊ショッ  第 2日");
    second[7] = sj("   第 2日          2019/11/ 1                             ボートレース芦　屋");
    second[second.size() - 2] = "21KEND";
    // two.size() lines come before the second block, and its date line is the block's 8th line.
    // The 1-based line of the date is therefore two.size() + 8.
    const std::size_t dateLine = two.size() + 8;
    two.insert(two.end(), second.begin(), second.end());
    try {
        readRaceDetails(joined(two));
        FAIL() << "no error";
    } catch (const RaceDetailsError& e) {
        // The first date that disagrees with an earlier block is reported at the second block's
        // date line.
        EXPECT_EQ(e.line(), dateLine);
        EXPECT_EQ(std::string(e.what()),
                  "競走成績の明細の形が崩れています: 日付 2019-11-01 が前のブロックの 2019-10-31 "
                  "と違います");
    }
}

TEST(RaceDetails, TextsWithoutBlocksHoldNoMeeting) {
    // Texts with no stadium block: an empty string, only STARTK and FINALK, a lone 0x1A byte, and
    // unrelated lines. None is an error, and each gives no meeting and a default date.
    for (const std::string& text : {std::string(), std::string("STARTK\r\nFINALK\r\n"),
                                    std::string("\x1A"), std::string("hello\nBGN\n")}) {
        const ResultsDay day = readRaceDetails(text);
        EXPECT_TRUE(day.meetings.empty());
        EXPECT_EQ(day.date, RaceDate{});
    }
}

}  // namespace
}  // namespace kyotei
