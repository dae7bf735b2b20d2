#include "prediction/course_factors.h"

#include <limits>
#include <vector>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"

namespace kyotei {
namespace {

constexpr std::size_t kOutcomesPerWinner = 20;  // trifecta outcomes with the same first boat

Error countOutOfRange(const Stadium& stadium) {
    return errors::other(cp932ToUtf8(stadiumFileName(stadium)) +
                         " の1着回数の合計が整数の範囲 (-2147483648 から 2147483647) "
                         "を超えるため計算できません");
}

std::int32_t add(std::int32_t a, std::int32_t b, const Stadium& stadium) {
    const auto sum = checkedAdd(a, b);
    if (!sum) {
        throw countOutOfRange(stadium);
    }
    return *sum;
}

// Step 1 for one stadium: the races that each boat number won, from its trifecta counts.
void countWins(PredictionSheet& sheet, std::size_t s, const StadiumStats& record,
               const Stadium& stadium) {
    const auto counts = record.section(Section::TrifectaCount);
    for (std::size_t c = 0; c < kCourseCount; ++c) {
        std::int32_t wins = 0;
        for (std::size_t i = 0; i < kOutcomesPerWinner; ++i) {
            wins = add(wins, counts[c * kOutcomesPerWinner + i], stadium);
        }
        sheet.courseWinCounts[c][s] = wins;
    }
}

}  // namespace

float courseWinRate(std::int32_t wins, std::int32_t races) {
    // 1000 W fits in 64 bits for every 32-bit W; its range is checked by the caller.
    const long double thousandW = static_cast<long double>(std::int64_t{wins} * 1000);
    return storeSingle(truncate(divide(thousandW, static_cast<long double>(races))) / 1000.0L);
}

float courseAverage(std::span<const float> rates) {
    long double sum = 0.0L;
    for (const float r : rates) {
        sum += static_cast<long double>(r);
    }
    return storeSingle(divide(sum, static_cast<long double>(rates.size())));
}

float courseFactorOf(float rate, float average) {
    const long double q =
        divide(1000.0L * static_cast<long double>(rate), static_cast<long double>(average));
    return storeSingle(truncate(q) / 1000.0L);
}

bool hasRecordedRaces(const PredictionSheet& sheet, std::size_t stadium) {
    // Every win count 0. A damaged file whose counts only add up to 0 is not taken for an
    // empty one: its rates fail as divisions by zero.
    for (std::size_t c = 0; c < kCourseCount; ++c) {
        if (sheet.courseWinCounts[c][stadium] != 0) {
            return true;
        }
    }
    return false;
}

namespace {

// Step 2, course by course, from the win counts of the sheet's table: the rates of the 24
// stadiums, then their average over the stadiums that have races. A stadium without a recorded
// race has no rate to give (its entries stay 0): it is left out, so that a workspace still
// being filled stays usable. With races at every stadium this is the mean of all 24 rates.
CourseAverages rateStadiums(PredictionSheet& sheet) {
    const auto& stadiums = stadiumsInFileOrder();
    CourseAverages average{};
    std::vector<float> rated;
    rated.reserve(kStadiumCount);
    for (std::size_t c = 0; c < kCourseCount; ++c) {
        rated.clear();
        for (std::size_t s = 0; s < kStadiumCount; ++s) {
            const Stadium& stadium = *stadiums[s];
            std::int32_t races = 0;
            for (std::size_t b = 0; b < kCourseCount; ++b) {
                races = add(races, sheet.courseWinCounts[b][s], stadium);
            }
            const std::int32_t wins = sheet.courseWinCounts[c][s];
            // 1000 W is a 32-bit product.
            const std::int64_t thousandW = std::int64_t{wins} * 1000;
            if (thousandW > std::numeric_limits<std::int32_t>::max() ||
                thousandW < std::numeric_limits<std::int32_t>::min()) {
                throw countOutOfRange(stadium);
            }
            if (!hasRecordedRaces(sheet, s)) {
                sheet.courseWinRates[c][s] = 0.0f;
                continue;
            }
            sheet.courseWinRates[c][s] = courseWinRate(wins, races);
            rated.push_back(sheet.courseWinRates[c][s]);
        }
        average[c] = rated.empty() ? 0.0f : courseAverage(rated);
    }
    return average;
}

}  // namespace

CourseAverages computeCourseWinRates(PredictionSheet& sheet, StadiumStats& shared,
                                     const std::filesystem::path& workspace) {
    const auto& stadiums = stadiumsInFileOrder();

    // Step 1: the wins of every boat number at every stadium.
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        const Stadium& stadium = *stadiums[s];
        loadTrifectaCounts(shared, stadiumFilePath(workspace, stadium));
        countWins(sheet, s, shared, stadium);
    }
    return rateStadiums(sheet);
}

void setCourseFactors(PredictionSheet& sheet, const CourseAverages& averages,
                      std::string_view cp932Name) {
    const auto& stadiums = stadiumsInFileOrder();
    // Steps 3 and 4: 1.0 for every course, then the chosen stadium's factors.
    sheet.courseFactor.fill(1.0f);
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        if (stadiums[s]->name != cp932Name) {
            continue;
        }
        if (!hasRecordedRaces(sheet, s)) {
            break;  // nothing to compare: as strong as the average, 1.0
        }
        for (std::size_t c = 0; c < kCourseCount; ++c) {
            sheet.courseFactor[c] = courseFactorOf(sheet.courseWinRates[c][s], averages[c]);
        }
        break;  // the names are distinct
    }
}

void computeCourseFactorsFromRecords(PredictionSheet& sheet,
                                     std::span<const StadiumStats, kStadiumCount> records,
                                     std::string_view cp932Name) {
    const auto& stadiums = stadiumsInFileOrder();
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        countWins(sheet, s, records[s], *stadiums[s]);
    }
    setCourseFactors(sheet, rateStadiums(sheet), cp932Name);
}

void ComputeCourseFactors(PredictionSheet& sheet, StadiumStats& shared,
                          const std::filesystem::path& workspace, std::string_view cp932Name) {
    setCourseFactors(sheet, computeCourseWinRates(sheet, shared, workspace), cp932Name);
}

}  // namespace kyotei
