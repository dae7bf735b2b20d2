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

// The stadium's recorded races: its wins summed over the six boat numbers.
std::int32_t racesOf(const PredictionSheet& sheet, std::size_t s, const Stadium& stadium) {
    std::int32_t races = 0;
    for (std::size_t b = 0; b < kCourseCount; ++b) {
        races = add(races, sheet.courseWinCounts[b][s], stadium);
    }
    return races;
}

// 1000 W is a 32-bit product.
void checkThousandWins(std::int32_t wins, const Stadium& stadium) {
    const std::int64_t thousandW = std::int64_t{wins} * 1000;
    if (thousandW > std::numeric_limits<std::int32_t>::max() ||
        thousandW < std::numeric_limits<std::int32_t>::min()) {
        throw countOutOfRange(stadium);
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

CourseAverages computeCourseWinRates(PredictionSheet& sheet, StadiumStats& shared,
                                     const std::filesystem::path& workspace) {
    const auto& stadiums = stadiumsInFileOrder();

    // Step 1: the wins of every boat number at every stadium.
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        const Stadium& stadium = *stadiums[s];
        loadTrifectaCounts(shared, stadiumFilePath(workspace, stadium));
        countWins(sheet, s, shared, stadium);
    }

    // Step 2, course by course: the rates of the 24 stadiums, then their average.
    CourseAverages average{};
    for (std::size_t c = 0; c < kCourseCount; ++c) {
        for (std::size_t s = 0; s < kStadiumCount; ++s) {
            const Stadium& stadium = *stadiums[s];
            const std::int32_t races = racesOf(sheet, s, stadium);
            const std::int32_t wins = sheet.courseWinCounts[c][s];
            checkThousandWins(wins, stadium);
            sheet.courseWinRates[c][s] = courseWinRate(wins, races);
        }
        average[c] = courseAverage(sheet.courseWinRates[c]);
    }
    return average;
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
    std::array<std::int32_t, kStadiumCount> races{};
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        countWins(sheet, s, records[s], *stadiums[s]);
        races[s] = racesOf(sheet, s, *stadiums[s]);
    }
    // The rates of the stadiums with races, and their averages; a stadium without races has
    // the rate 0 and no place in the averages.
    CourseAverages averages{};
    bool anyRaces = false;
    for (std::size_t c = 0; c < kCourseCount; ++c) {
        std::vector<float> counted;
        for (std::size_t s = 0; s < kStadiumCount; ++s) {
            if (races[s] == 0) {
                sheet.courseWinRates[c][s] = 0.0f;
                continue;
            }
            const std::int32_t wins = sheet.courseWinCounts[c][s];
            checkThousandWins(wins, *stadiums[s]);
            sheet.courseWinRates[c][s] = courseWinRate(wins, races[s]);
            counted.push_back(sheet.courseWinRates[c][s]);
        }
        anyRaces = !counted.empty();
        if (anyRaces) {
            averages[c] = courseAverage(counted);
        }
    }
    sheet.courseFactor.fill(1.0f);
    for (std::size_t s = 0; s < kStadiumCount; ++s) {
        if (stadiums[s]->name != cp932Name) {
            continue;
        }
        if (anyRaces && races[s] != 0) {
            for (std::size_t c = 0; c < kCourseCount; ++c) {
                sheet.courseFactor[c] = courseFactorOf(sheet.courseWinRates[c][s], averages[c]);
            }
        }
        break;  // the names are distinct
    }
}

void ComputeCourseFactors(PredictionSheet& sheet, StadiumStats& shared,
                          const std::filesystem::path& workspace, std::string_view cp932Name) {
    setCourseFactors(sheet, computeCourseWinRates(sheet, shared, workspace), cp932Name);
}

}  // namespace kyotei
