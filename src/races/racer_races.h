// A racer's latest races from the race database, as `kyotei-cli racer NUMBER --races` prints
// them and the profile screen's "直近成績" lists them: date, stadium, race, boat, course, start
// timing and place, latest first.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "races/race_database.h"

namespace kyotei {

// How many races the list shows unless told.
inline constexpr int kDefaultRacerRaces = 10;

inline constexpr std::size_t kRacerRaceColumns = 7;
using RacerRaceCells = std::array<std::string, kRacerRaceColumns>;

// The column heads (UTF-8): 日付, 競艇場, レース, 艇, コース, ST, 着.
const RacerRaceCells& racerRaceHeader();

// One race as the list shows it (UTF-8): "2020-08-03", "桐生", "12R", "1", the course ("" for
// none), the start ("0.15", "F0.06", "K", "" for none) and the place ("1" ... "6" or the code,
// "F", "K1", "S0").
RacerRaceCells racerRaceCells(const RacerRaceRow& row);

// The latest races of the racer (a four-digit registration number), at most `count`, from
// kyotei.db in the workspace; a missing or damaged database is an Error.
std::vector<RacerRaceRow> latestRacesOf(const std::filesystem::path& workspace,
                                        std::string_view registration,
                                        int count = kDefaultRacerRaces);

// What the list says when the database holds no race of the racer (UTF-8).
std::string noRacesOfRacerText(std::string_view registration);

}  // namespace kyotei
