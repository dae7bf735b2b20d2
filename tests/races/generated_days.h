// Generated and official results days in a workspace's kyotei.db, for the backtest's tests and its
// screen's: four stadiums, twelve races a day, with cancelled and void races, boats that did not
// finish, dead heats, swapped courses, pools that did not stand or paid 特払い, racers missing from
// kdata.txt and race cards for some days.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "races/race_database.h"
#include "races/race_details.h"
#include "stadiums/stadium_table.h"
#include "support/workspace.h"

namespace kyotei::test {

// Registrations 4001 to 4040; the last two are not in kdata.txt.
inline constexpr int kGeneratedRacers = 40;

// Days of races drawn from a seeded generator.
struct DayGenerator {
    std::mt19937 rng;
    explicit DayGenerator(std::uint32_t seed) : rng(seed) {}
    int below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    bool chance(int inHundred) { return below(100) < inHundred; }

    // Boat 1 finishes first about half the time.
    std::array<int, 6> finishingOrder();
    RaceDetails race(int number);
    ResultsDay day(const RaceDate& date, const std::vector<const Stadium*>& stadiums);
};

// 大村, 児島, 津 and 桐生.
const std::vector<const Stadium*>& generatedStadiums();

// A kdata.txt line of the racer with drawn place rates (some 0000).
std::string generatedRacerLine(int registration, DayGenerator& g);

// A workspace whose kyotei.db holds 2021-03-01 to 03-10 and 2021-04-01 to 04-06 at the four
// stadiums, with the race cards of 04-01 and 04-02 (a few figures blank or not numbers), and
// whose kdata.txt holds the racers 4001 to 4038.
struct GeneratedWorkspace {
    TempWorkspace ws;
    std::vector<ResultsDay> before;  // 2021-03-01 to 03-10
    std::vector<ResultsDay> span;    // 2021-04-01 to 04-06
    // The card's motor and boat rate texts by date, stadium, race and boat.
    std::map<std::tuple<RaceDate, const Stadium*, int, int>, std::pair<std::string, std::string>>
        cards;
    std::map<std::string, std::string> kdata;  // registration -> line

    GeneratedWorkspace();
};

// A workspace whose kyotei.db holds the four official days of tests/data/archives
// (2019-10-31, 2020-08-03, 2020-11-21, 2023-11-18) and whose kdata.txt holds every racer of them
// (place rates made from the registration number, 4506 named 稗田　聖也) but 4420, who is left
// out.
struct OfficialDaysWorkspace : TempWorkspace {
    OfficialDaysWorkspace();
};

}  // namespace kyotei::test
