// The course factors of a stadium: how strong each entry course is there compared with the
// average of all 24 stadiums, from the trifecta counts of the 24 stadium tendency files.
//
// For each stadium s (file order) and boat number c, W = the races boat c won (the sum of the
// 20 trifecta counters whose first boat is c) and T = the stadium's races (W summed over the
// six boats). The rate is trunc(1000 W / T) / 1000, the average of a course the mean of the
// rates of the stadiums that have races (all 24 once every stadium has one), and the factor of
// course c at the chosen stadium trunc(1000 rate / average) / 1000. Every quotient is
// truncated, never rounded; arithmetic is extended precision, each stored value rounded to
// float.
//
// A stadium without a recorded race (every win count 0, as in a workspace still being filled)
// has no rate: it is left out of the averages (its rates are 0 in the table), and chosen, its
// six factors are 1.0.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "prediction/prediction_sheet.h"
#include "stadiums/stadium_stats.h"

namespace kyotei {

// Reads lines 1 to 120 of all 24 stadium tendency files of the workspace into `shared`, in
// file order (afterwards it holds 大村's counts), fills the sheet's courseWinCounts and
// courseWinRates, then sets its six course factors for the stadium named by the CP932 text:
// all 1.0 when the text is none of the 24 names.
//
// Failures end the computation where they happen and are thrown as kyotei::Error:
// - a missing or malformed file: the load's error; the factors keep their values;
// - a damaged file whose win counts are not all 0 but add up to 0 (T = 0): the division error
//   ("0 による浮動小数点数除算", or "不正な浮動小数点数演算命令" for a course with W = 0),
//   factors kept;
// - a sum of counts or 1000 W beyond the signed 32-bit range: an error naming the stadium's
//   file, factors kept;
// - a course whose average is 0 at a named stadium: "不正な浮動小数点数演算命令"; the factors
//   of the courses before it have their new values, the others are 1.0.
// The tables keep the entries written before a failure.
void ComputeCourseFactors(PredictionSheet& sheet, StadiumStats& shared,
                          const std::filesystem::path& workspace, std::string_view cp932Name);

// The same computation over the trifecta counts of the 24 stadiums held in memory, by the
// stadium table's file order, instead of their files (the backtest makes them from the race
// database): the tables and factors equal those of ComputeCourseFactors over files holding the
// same counts, failures included.
void computeCourseFactorsFromRecords(PredictionSheet& sheet,
                                     std::span<const StadiumStats, kStadiumCount> records,
                                     std::string_view cp932Name);

// The computation in its two halves, for a caller that acts between them (the saved-sheet
// loader shows the stadium name once the files are read and the rates computed, before the
// factors are set). ComputeCourseFactors is the first followed by the second.
using CourseAverages = std::array<float, kCourseCount>;
// Steps 1 and 2: reads the 24 files into `shared`, fills courseWinCounts and courseWinRates and
// returns the six course averages over the stadiums that have races (0 when none has). The
// factors are not touched.
CourseAverages computeCourseWinRates(PredictionSheet& sheet, StadiumStats& shared,
                                     const std::filesystem::path& workspace);
// Steps 3 and 4: every factor 1.0, then those of the stadium named by the CP932 text from its
// rates and the averages.
void setCourseFactors(PredictionSheet& sheet, const CourseAverages& averages,
                      std::string_view cp932Name);

// True when the stadium (file order, 0 to 23) of the sheet's courseWinCounts has a recorded
// race: some win count is not 0.
bool hasRecordedRaces(const PredictionSheet& sheet, std::size_t stadium);

// The steps on their own, for the computation and its tests.
// trunc(1000 W / T) / 1000 stored as float; T = 0 is the division error.
float courseWinRate(std::int32_t wins, std::int32_t races);
// The mean of the rates, added in order in extended precision, stored as float.
float courseAverage(std::span<const float> rates);
// trunc(1000 rate / average) / 1000 stored as float; average 0 is the division error.
float courseFactorOf(float rate, float average);

}  // namespace kyotei
