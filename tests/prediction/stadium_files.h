// Stadium tendency files for the prediction tests: the wins of each boat number at a stadium,
// written as the trifecta counts of a real file (370 lines, CP932 names, CR LF).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/workspace.h"

namespace kyotei::test {

using Wins = std::array<std::int32_t, 6>;

// The record of a stadium whose boat c won wins[c-1] races. The wins of a boat are spread over
// the first and the last of its 20 trifecta outcomes, so that only the sum of all 20 gives
// them; the values after the trifecta counts hold `filler`.
StadiumStats stadiumWithWins(const Wins& wins, std::int32_t filler = 0);
// Its 370 lines.
std::vector<std::string> stadiumLines(const Wins& wins, std::int32_t filler = 0);

// Writes all 24 files of the workspace, each with the wins the function gives for it.
void writeStadiumWins(const TempWorkspace& ws, const std::function<Wins(const Stadium&)>& winsOf);

// A stadium strong from course 1: `utf8Chosen` wins 250 of its 1000 races from course 1 and
// 150 from each other course, 桐生 150 and 170, every other stadium 200 and 160. The rates
// 0.25 against the average 0.2 give the chosen stadium's course 1 the factor 1.249, and 0.15
// against 0.16 give the other courses 0.937.
Wins strongCourseOneWins(const Stadium& s, std::string_view utf8Chosen);
void writeStrongCourseOne(const TempWorkspace& ws, std::string_view utf8Chosen);

// The stadium of the UTF-8 name (one of the 24).
const Stadium& stadiumNamed(std::string_view utf8Name);

}  // namespace kyotei::test
