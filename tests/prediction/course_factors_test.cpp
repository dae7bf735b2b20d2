#include "prediction/course_factors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"
#include "stadium_files.h"

namespace kyotei {
namespace {

using test::errorOf;
using test::sj;
using test::stadiumNamed;
using test::TempWorkspace;
using test::Wins;
using test::writeStadiumWins;

using Factors = std::array<float, 6>;

TEST(CourseFactors, RatesAreTruncatedThousandths) {
    struct Case {
        std::int32_t wins;
        std::int32_t races;
        float rate;
    };
    const Case cases[] = {
        {1, 3, 0.333f}, {2, 3, 0.666f}, {1, 4, 0.25f},    {0, 5, 0.0f},
        {5, 5, 1.0f},   {1, 7, 0.142f}, {-1, 3, -0.333f},  // toward zero, also below it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(courseWinRate(c.wins, c.races), c.rate) << c.wins << "/" << c.races;
    }
    EXPECT_EQ(errorOf([] { courseWinRate(0, 0); }), "不正な浮動小数点数演算命令");
    EXPECT_EQ(errorOf([] { courseWinRate(1, 0); }), "0 による浮動小数点数除算");
}

TEST(CourseFactors, FactorsWorkOnTheSingleValues) {
    // 0.2 in single precision is a little above two tenths: 1000 x 0.25 / 0.2f is just
    // below 1250.
    EXPECT_EQ(courseFactorOf(0.25f, 0.2f), 1.249f);
    EXPECT_EQ(courseFactorOf(0.333f, 0.333f), 1.0f);
    EXPECT_EQ(courseFactorOf(0.5f, 0.25f), 2.0f);
    EXPECT_EQ(courseFactorOf(0.0f, 0.25f), 0.0f);
    EXPECT_EQ(errorOf([] { courseFactorOf(0.0f, 0.0f); }), "不正な浮動小数点数演算命令");
    const std::array<float, 4> rates{0.25f, 0.2f, 0.2f, 0.15f};
    EXPECT_EQ(courseAverage(rates), 0.2f);
}

Wins winsOfTheExample(const Stadium& s) {
    return test::strongCourseOneWins(s, "児島");
}

class CourseFactorFiles : public ::testing::Test {
  protected:
    void compute(std::string_view utf8Name) {
        ComputeCourseFactors(sheet, stats, ws.path(), sj(utf8Name));
    }
    std::string failure(std::string_view utf8Name) {
        return errorOf([&] { compute(utf8Name); });
    }
    TempWorkspace ws;
    PredictionSheet sheet;
    StadiumStats stats;
};

TEST_F(CourseFactorFiles, RateAgainstAverage) {
    writeStadiumWins(ws, winsOfTheExample);
    compute("児島");
    // Course 1: 0.25 against 0.2; the others 0.15 against 0.16 (trunc of 937.5).
    EXPECT_EQ(sheet.courseFactor, Factors({1.249f, 0.937f, 0.937f, 0.937f, 0.937f, 0.937f}));
    // 児島 is 14th in file order (16th on the screen's list).
    EXPECT_EQ(sheet.courseWinCounts[0][13], 250);
    EXPECT_EQ(sheet.courseWinRates[0][13], 0.25f);
    EXPECT_EQ(sheet.courseWinRates[0][0], 0.15f);
    EXPECT_EQ(sheet.courseWinRates[1][23], 0.16f);
    // The shared record holds the last file read, 大村's.
    EXPECT_EQ(stats.section(Section::TrifectaCount)[0], 100);
    EXPECT_EQ(stats.section(Section::TrifectaCount)[19], 100);

    // Nothing is carried between computations.
    const Factors first = sheet.courseFactor;
    compute("児島");
    EXPECT_EQ(sheet.courseFactor, first);
}

TEST_F(CourseFactorFiles, FileOrderDecidesTheTableColumns) {
    writeStadiumWins(ws, [](const Stadium& s) { return Wins{s.filePosition, 1, 1, 1, 1, 1}; });
    compute("");
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        const auto column = static_cast<std::size_t>(s.filePosition - 1);
        EXPECT_EQ(sheet.courseWinCounts[0][column], s.filePosition) << cp932ToUtf8(s.name);
        EXPECT_EQ(sheet.courseWinCounts[3][column], 1);
    }
}

TEST_F(CourseFactorFiles, ANameThatIsNoneOfTheStadiumsGivesOne) {
    writeStadiumWins(ws, winsOfTheExample);
    for (const char* name : {"", "江戸", "児島 ", "児島　", "こじま"}) {
        sheet.courseFactor.fill(0.5f);
        compute(name);
        EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1})) << name;
        EXPECT_EQ(sheet.courseWinCounts[0][13], 250) << name;  // all files were still read
    }
}

TEST_F(CourseFactorFiles, StadiumWonOnlyByBoatOne) {
    writeStadiumWins(ws, [](const Stadium& s) {
        return s.name == stadiumNamed("蒲郡").name ? Wins{12, 0, 0, 0, 0, 0}
                                                   : Wins{5, 1, 1, 1, 1, 1};
    });
    compute("蒲郡");
    const auto column = static_cast<std::size_t>(stadiumNamed("蒲郡").filePosition - 1);
    for (std::size_t c = 0; c < 6; ++c) {
        EXPECT_EQ(sheet.courseWinRates[c][column], c == 0 ? 1.0f : 0.0f);
    }
    EXPECT_GT(sheet.courseFactor[0], 1.0f);
    EXPECT_EQ(sheet.courseFactor[5], 0.0f);
}

TEST_F(CourseFactorFiles, IdenticalFilesGiveOneWhereTheRateIsNotZero) {
    writeStadiumWins(ws, [](const Stadium&) { return Wins{7, 3, 2, 1, 1, 1}; });
    compute("大村");
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
}

TEST_F(CourseFactorFiles, OnlyTheTrifectaCountsMatter) {
    writeStadiumWins(ws, winsOfTheExample);
    compute("児島");
    const Factors before = sheet.courseFactor;
    // Other sections filled in, and a file cut after its 120th line.
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        auto lines = test::stadiumLines(winsOfTheExample(s), 987);
        if (s.filePosition == 5) {
            lines.resize(120);
        }
        writeFileAtomic(stadiumFilePath(ws.path(), s), joinLinesCrLf(lines));
    }
    compute("児島");
    EXPECT_EQ(sheet.courseFactor, before);
}

TEST_F(CourseFactorFiles, FailuresWhileReadingKeepTheFactors) {
    writeStadiumWins(ws, winsOfTheExample);
    const Factors kept{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

    // Every file is read, so a missing one fails whatever the name.
    std::filesystem::remove(stadiumFilePath(ws.path(), stadiumNamed("大村")));
    for (const char* name : {"児島", "江戸"}) {
        sheet.courseFactor = kept;
        EXPECT_EQ(failure(name), "ファイルが見つかりません") << name;
        EXPECT_EQ(sheet.courseFactor, kept);
    }

    writeStadiumWins(ws, winsOfTheExample);
    auto lines = test::stadiumLines({1, 1, 1, 1, 1, 1});
    lines[40] = "1 ";
    writeFileAtomic(stadiumFilePath(ws.path(), stadiumNamed("宮島")), joinLinesCrLf(lines));
    sheet.courseFactor = kept;
    EXPECT_EQ(failure("児島"), "'1 ' は整数ではありません");
    EXPECT_EQ(sheet.courseFactor, kept);

    lines = test::stadiumLines({1, 1, 1, 1, 1, 1});
    lines.resize(100);
    writeFileAtomic(stadiumFilePath(ws.path(), stadiumNamed("宮島")), joinLinesCrLf(lines));
    EXPECT_EQ(failure("児島"), "'' は整数ではありません");
    EXPECT_EQ(sheet.courseFactor, kept);
}

// A workspace still being filled: stadiums without a recorded race are left out of the
// averages, and chosen, give 1.0; the others get the factors of the stadiums that have races.
TEST_F(CourseFactorFiles, StadiumsWithoutARaceAreLeftOutOfTheAverages) {
    // One day of 12 stadiums: every other stadium in file order has races.
    auto winsOf = [](const Stadium& s) {
        if (s.filePosition % 2 == 1) {
            return Wins{};
        }
        return s.filePosition % 4 == 0 ? Wins{7, 2, 1, 1, 1, 0} : Wins{5, 3, 1, 1, 1, 1};
    };
    writeStadiumWins(ws, winsOf);
    // The averages over the 12 stadiums with races, from the steps' own functions.
    std::array<std::vector<float>, 6> rated;
    for (const Stadium* s : stadiumsInFileOrder()) {
        const Wins w = winsOf(*s);
        if (w == Wins{}) {
            continue;
        }
        for (std::size_t c = 0; c < 6; ++c) {
            rated[c].push_back(courseWinRate(w[c], 12));
        }
    }
    ASSERT_EQ(rated[0].size(), 12u);
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        const std::string name = cp932ToUtf8(s.name);
        sheet.courseFactor.fill(0.5f);
        ASSERT_EQ(failure(name), "(no error)") << name;
        const Wins w = winsOf(s);
        Factors expected{1, 1, 1, 1, 1, 1};
        if (w != Wins{}) {
            for (std::size_t c = 0; c < 6; ++c) {
                expected[c] = courseFactorOf(courseWinRate(w[c], 12), courseAverage(rated[c]));
            }
        }
        EXPECT_EQ(sheet.courseFactor, expected) << name;
    }
    // Course 1 at 平和島, 7 of 12 races won by boat 1, against the mean of six 0.583 and six
    // 0.416: trunc(1167.17) / 1000.
    compute("平和島");
    EXPECT_EQ(sheet.courseFactor[0], 1.167f);
    EXPECT_EQ(sheet.courseWinRates[0][0], 0.0f);  // 桐生 has no race

    // A new workspace: no stadium has a race, every stadium gives 1.0.
    writeStadiumWins(ws, [](const Stadium&) { return Wins{}; });
    for (const char* name : {"桐生", "大村", ""}) {
        sheet.courseFactor.fill(0.5f);
        EXPECT_EQ(failure(name), "(no error)") << name;
        EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1})) << name;
    }
}

TEST_F(CourseFactorFiles, ADamagedFileWhoseCountsAddUpToNoRaceStillFails) {
    writeStadiumWins(ws, [](const Stadium& s) {
        return s.name == stadiumNamed("唐津").name ? Wins{2, -2, 0, 0, 0, 0}
                                                   : Wins{5, 1, 1, 1, 1, 1};
    });
    const Factors kept{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (const char* name : {"桐生", "唐津", ""}) {
        sheet.courseFactor = kept;
        EXPECT_EQ(failure(name), "0 による浮動小数点数除算") << name;
        EXPECT_EQ(sheet.courseFactor, kept);
    }
    // The rates of course 1 before 唐津 (23rd) were written.
    EXPECT_EQ(sheet.courseWinRates[0][21], 0.5f);
}

TEST_F(CourseFactorFiles, ACourseNobodyWonFailsAtThatCourse) {
    writeStadiumWins(ws, [](const Stadium& s) {
        return s.filePosition % 2 == 0 ? Wins{6, 2, 0, 2, 0, 0} : Wins{4, 4, 0, 2, 0, 0};
    });
    sheet.courseFactor.fill(0.5f);
    EXPECT_EQ(failure("戸田"), "不正な浮動小数点数演算命令");
    // Courses 1 and 2 have their new values, the rest 1.0.
    EXPECT_EQ(sheet.courseFactor, Factors({1.2f, 0.666f, 1, 1, 1, 1}));
    // Without a stadium the factors are never divided.
    compute("江戸");
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
}

TEST_F(CourseFactorFiles, CountsBeyondTheIntegerRangeAreAnErrorNotAWrap) {
    writeStadiumWins(ws, winsOfTheExample);
    const Factors kept{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    sheet.courseFactor = kept;
    auto lines = test::stadiumLines({1, 1, 1, 1, 1, 1});
    lines[0] = "2000000000";
    lines[1] = "2000000000";
    writeFileAtomic(stadiumFilePath(ws.path(), stadiumNamed("芦屋")), joinLinesCrLf(lines));
    EXPECT_EQ(failure("児島"),
              "芦屋.txt の1着回数の合計が整数の範囲 (-2147483648 から 2147483647) を超えるため"
              "計算できません");
    EXPECT_EQ(sheet.courseFactor, kept);

    // 1000 W is a 32-bit product as well.
    writeFileAtomic(stadiumFilePath(ws.path(), stadiumNamed("芦屋")),
                    joinLinesCrLf(test::stadiumLines({3000000, 1, 1, 1, 1, 1})));
    EXPECT_NE(failure("児島").find("芦屋.txt"), std::string::npos);
    EXPECT_EQ(sheet.courseFactor, kept);
}

// --- the same arithmetic over records held in memory -------------------------------------------

std::array<StadiumStats, kStadiumCount> recordsOf(
    const std::function<Wins(const Stadium&)>& winsOf) {
    std::array<StadiumStats, kStadiumCount> records{};
    for (const Stadium* s : stadiumsInFileOrder()) {
        loadAllFromBytes(records[static_cast<std::size_t>(s->filePosition - 1)],
                         joinLinesCrLf(test::stadiumLines(winsOf(*s))));
    }
    return records;
}

// Where every stadium has races, the records give the tables and factors of the files.
TEST_F(CourseFactorFiles, RecordsInMemoryGiveTheFactorsOfTheFiles) {
    const std::function<Wins(const Stadium&)> winsOf[] = {
        winsOfTheExample,
        [](const Stadium& s) {
            const std::int32_t p = s.filePosition;
            return Wins{40 + p * 3, 9 + p % 7, 11 + p % 5, 7 + p % 3, 3 + p % 4, 1 + p % 2};
        },
    };
    for (const auto& wins : winsOf) {
        writeStadiumWins(ws, wins);
        const auto records = recordsOf(wins);
        for (const char* name : {"児島", "桐生", "大村", "江戸", ""}) {
            SCOPED_TRACE(name);
            compute(name);
            PredictionSheet fromRecords;
            computeCourseFactorsFromRecords(fromRecords, records, sj(name));
            EXPECT_EQ(fromRecords.courseFactor, sheet.courseFactor);
            EXPECT_EQ(fromRecords.courseWinCounts, sheet.courseWinCounts);
            EXPECT_EQ(fromRecords.courseWinRates, sheet.courseWinRates);
        }
    }
}

// The mend: a stadium without races takes no part in the averages, and has factors 1.0.
TEST(CourseFactorRecords, AStadiumWithoutRacesIsLeftOutOfTheAverages) {
    // Every stadium but 宮島 has the same wins, so every rate equals its average.
    const auto records = recordsOf(
        [](const Stadium& s) { return s.name == sj("宮島") ? Wins{} : Wins{50, 20, 12, 9, 6, 3}; });
    PredictionSheet sheet;
    computeCourseFactorsFromRecords(sheet, records, sj("児島"));
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(sheet.courseWinRates[0][14], 0.0f);  // 宮島, 15th in file order
    EXPECT_EQ(sheet.courseWinRates[0][13], 0.5f);

    computeCourseFactorsFromRecords(sheet, records, sj("宮島"));
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));

    // With 宮島 counted as a stadium of rate 0 the average would be 23/24 of the rate, and 児島's
    // course 1 factor 1.043: an independent reckoning of what the mend avoids.
    const float unmendedAverage = courseAverage(std::array<float, 2>{0.5f, 0.5f}) * 23 / 24;
    EXPECT_EQ(courseFactorOf(0.5f, unmendedAverage), 1.043f);
}

TEST(CourseFactorRecords, WithoutAnyRaceEveryFactorIsOne) {
    const std::array<StadiumStats, kStadiumCount> empty{};
    PredictionSheet sheet;
    sheet.courseFactor.fill(0.5f);
    computeCourseFactorsFromRecords(sheet, empty, sj("桐生"));
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace kyotei
