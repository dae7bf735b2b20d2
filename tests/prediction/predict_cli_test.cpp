// End-to-end tests of `kyotei-cli predict`.
#include <gtest/gtest.h>

#include "racers/racer_table.h"
#include "samples/racer_lines.h"
#include "stadium_files.h"
#include "support/cli_runner.h"

namespace kyotei {
namespace {

using test::runCli;
using test::sj;
using test::TempWorkspace;

// Boat k's racer has the place rate rates[k-1] from every course.
const char* const kRates[] = {"0500", "0400", "0300", "0200", "0100", "0480"};

class PredictCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> lines;
        for (int k = 1; k <= 6; ++k) {
            const std::string rate = kRates[k - 1];
            lines.push_back(
                samples::racerLine({.number = std::to_string(4000 + k),
                                    .name = "選手　" + std::to_string(k),
                                    .placeRates = {rate, rate, rate, rate, rate, rate}}));
        }
        ws.writeLines("kdata.txt", lines);
        racers = parseRacerTable(joinLines(lines));
        // Every stadium alike: every factor 1.0.
        test::writeStadiumWins(
            ws, [](const Stadium&) { return test::Wins{200, 160, 160, 160, 160, 160}; });
    }
    static std::string joinLines(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) {
            out += l + "\r\n";
        }
        return out;
    }
    // A saved sheet: boat k with its racer in course k, every figure 30.
    std::vector<std::string> sheetLines(std::string_view utf8Stadium = "住之江") const {
        std::vector<std::string> lines = {sj(utf8Stadium), sj("１R"), sj("無風")};
        const char* const courses[] = {"１コース", "２コース", "３コース",
                                       "４コース", "５コース", "６コース"};
        for (int k = 1; k <= 6; ++k) {
            lines.push_back(racers.names[static_cast<std::size_t>(k - 1)]);
            lines.push_back(sj(courses[k - 1]));
            lines.push_back("30");
            lines.push_back("30");
        }
        return lines;
    }
    std::string file(const char* utf8Name) const { return ws.file(utf8Name).string(); }

    TempWorkspace ws;
    RacerTable racers;
};

TEST_F(PredictCommand, PrintsTheOrderWithTheWindAndCorrectionsApplied) {
    ws.writeLines("住之江１R.kty", sheetLines());
    struct Case {
        std::vector<std::string> options;
        const char* order;
    };
    // Rates 500, 400, 300, 200, 100, 480; a tail wind of 5 m or more counts 1.1 on courses 4 to
    // 6 (boat 6: 528); a correction of 6 instead of 5 lifts boat 1 to 600, 7 lifts boat 2 to 560.
    const Case cases[] = {
        {{}, "1,6,2,3,4,5"},
        {{"--wind", "追い風５ｍ以上"}, "6,1,2,3,4,5"},
        {{"--wind=向い風５ｍ以上"}, "1,6,2,3,4,5"},
        {{"--wind", "追い風５ｍ以上", "--correction", "1=6"}, "1,6,2,3,4,5"},
        {{"--correction", "2=7"}, "2,1,6,3,4,5"},
        {{"--correction=2=7", "--correction", "2=5"}, "1,6,2,3,4,5"},  // the last one counts
        {{"--correction", "1=0", "--correction", "6=0"}, "2,3,4,5,1,6"},
        {{"--wind", "強風"}, "1,6,2,3,4,5"},  // no wind of the table: every factor 1.0
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"predict", file("住之江１R.kty")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = runCli(ws.path(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.order) + "\n") << ::testing::PrintToString(c.options);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(PredictCommand, TheSavedFiguresAndCoursesCount) {
    std::vector<std::string> lines = sheetLines();
    // Lines of boat k from line 4 + 4 (k - 1): racer, course, motor figure, boat figure.
    lines[3 + 4 * 4 + 2] = "200";           // boat 5's motor: (30 + 200) / 2 = 115 counts
    lines[3 + 4 * 0 + 1] = sj("６コース");  // boat 1 from course 6: still rate 500
    lines[3 + 4 * 1] = sj("欠場");          // boat 2 absent
    ws.writeLines("a.kty", lines);
    const auto r = runCli(ws.path(), {"predict", file("a.kty"), "--wind", "追い風５ｍ以上"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Boat 1 now gets the tail wind too (550), boat 5 scores 100 x 1.1 x 115 / 30 = 422.
    EXPECT_EQ(r.out, "1,6,5,3,4,2\n");
}

TEST_F(PredictCommand, AnEmptyStadiumPrintsTheStadiumMessage) {
    ws.writeLines("x.kty", sheetLines(""));
    const auto r = runCli(ws.path(), {"predict", file("x.kty")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "競艇場のデータが入力されていません。選択してください。\n");
}

TEST_F(PredictCommand, ErrorsAndBadUsage) {
    std::vector<std::string> bad = sheetLines();
    bad[5] = "3O";  // boat 1's motor figure
    ws.writeLines("bad.kty", bad);
    ws.writeLines("ok.kty", sheetLines());
    struct Failure {
        std::vector<std::string> args;
        int status;
        const char* err;  // for status 1
    };
    const Failure failures[] = {
        {{"predict", file("none.kty")}, 1, "ファイルが見つかりません\n"},
        {{"predict", file("bad.kty")}, 1, "'3O' は浮動小数点数ではありません\n"},
        {{"predict"}, 2, nullptr},
        {{"predict", file("ok.kty"), file("ok.kty")}, 2, nullptr},
        {{"predict", file("ok.kty"), "--correction", "7=3"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--correction", "1=11"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--correction", "1=-1"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--correction", "1"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--correction", "1=x"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--wind"}, 2, nullptr},
        {{"predict", file("ok.kty"), "--json"}, 2, nullptr},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(::testing::PrintToString(f.args));
        const auto r = runCli(ws.path(), f.args);
        EXPECT_EQ(r.status, f.status);
        EXPECT_EQ(r.out, "");
        if (f.err != nullptr) {
            EXPECT_EQ(r.err, f.err);
        }
    }

    // The sheet needs kdata.txt and all 24 stadium files, as the screen does.
    std::filesystem::remove(stadiumFilePath(ws.path(), test::stadiumNamed("大村")));
    const auto noStadium = runCli(ws.path(), {"predict", file("ok.kty")});
    EXPECT_EQ(noStadium.status, 1);
    EXPECT_EQ(noStadium.err, "ファイルが見つかりません\n");
    std::filesystem::remove(ws.file("kdata.txt"));
    const auto noRacers = runCli(ws.path(), {"predict", file("ok.kty")});
    EXPECT_EQ(noRacers.status, 1);
    EXPECT_EQ(noRacers.err, "ファイルが見つかりません\n");
}

}  // namespace
}  // namespace kyotei
