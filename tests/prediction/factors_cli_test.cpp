// End-to-end tests of `kyotei-cli factors`.
#include <gtest/gtest.h>

#include "common/numbers.h"
#include "stadium_files.h"
#include "support/cli_runner.h"

namespace kyotei {
namespace {

using test::runCli;
using test::stadiumNamed;
using test::TempWorkspace;
using test::Wins;

// Writes all stadium files with 児島 strong in course 1. This gives factor 1.249 for course 1 and
// 0.937 for the other courses.
void writeExample(const TempWorkspace& ws) {
    test::writeStrongCourseOne(ws, "児島");
}

// Prints one line per course, 1 to 6: the course number, a space, then the factor formatted by
// generalNumberText.
TEST(FactorsCommand, OneLinePerCourseInTheGeneralNumberText) {
    TempWorkspace ws;
    writeExample(ws);
    const auto r = runCli(ws.path(), {"factors", "児島"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = "1 " + generalNumberText(1.249f) + "\n";
    for (int c = 2; c <= 6; ++c) {
        expected += std::to_string(c) + " " + generalNumberText(0.937f) + "\n";
    }
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

// The JSON form escapes the stadium name as given. "a\"b" is no stadium, so it still gives six
// factors of 1, and its quote comes out as \" in the output.
TEST(FactorsCommand, Json) {
    TempWorkspace ws;
    writeExample(ws);
    const auto r = runCli(ws.path(), {"factors", "--json", "児島"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string a = generalNumberText(1.249f);
    const std::string b = generalNumberText(0.937f);
    EXPECT_EQ(r.out, "{\"stadium\": \"児島\", \"factors\": [" + a + ", " + b + ", " + b + ", " + b +
                         ", " + b + ", " + b + "]}\n");

    const auto other = runCli(ws.path(), {"factors", "a\"b", "--json"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(other.out, "{\"stadium\": \"a\\\"b\", \"factors\": [1, 1, 1, 1, 1, 1]}\n");
}

// An unknown name gives all ones, yet every stadium file is still read. Removing 大村's file
// therefore makes the command fail with status 1, write nothing to stdout, and put only the error
// message on stderr.
TEST(FactorsCommand, ANameThatIsNoStadiumGivesOneButReadsEveryFile) {
    TempWorkspace ws;
    writeExample(ws);
    const auto r = runCli(ws.path(), {"factors", "江戸"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n");

    std::filesystem::remove(stadiumFilePath(ws.path(), stadiumNamed("大村")));
    const auto missing = runCli(ws.path(), {"factors", "江戸"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "ファイルが見つかりません\n");
}

TEST(FactorsCommand, AStadiumWithoutARaceIsLeftOutAndGivesOne) {
    TempWorkspace ws;
    test::writeStadiumWins(ws, [](const Stadium& s) {
        return s.filePosition == 9   ? Wins{}
               : s.filePosition == 1 ? Wins{6, 2, 1, 1, 1, 1}
                                     : Wins{3, 2, 1, 1, 1, 1};
    });
    // 津 (9th) has no race and is left out: course 1 at 桐生 is 0.5 against the mean of 0.5 and
    // 22 × 0.333 over 23 stadiums, 0.34026, which gives trunc(1469.46) / 1000.
    const auto kiryu = runCli(ws.path(), {"factors", "桐生"});
    EXPECT_EQ(kiryu.status, 0) << kiryu.err;
    EXPECT_EQ(kiryu.out.substr(0, kiryu.out.find('\n')), "1 " + generalNumberText(1.469f));
    // The stadium that has no race is itself given a factor of 1 for every course.
    const auto tsu = runCli(ws.path(), {"factors", "津"});
    EXPECT_EQ(tsu.status, 0) << tsu.err;
    EXPECT_EQ(tsu.out, "1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n");
}

// No name, two names, or --json with no name are all usage errors. Each exits with status 2 and
// prints a usage text that mentions kyotei-cli.
TEST(FactorsCommand, BadUsage) {
    TempWorkspace ws;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"factors"},
                                                 {"factors", "桐生", "戸田"},
                                                 {"factors", "--json"}}) {
        const auto r = runCli(ws.path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("kyotei-cli"), std::string::npos);
    }
}

}  // namespace
}  // namespace kyotei
