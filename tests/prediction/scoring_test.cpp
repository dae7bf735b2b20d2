#include "prediction/scoring.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

const std::string kMessage = "競艇場のデータが入力されていません。選択してください。";

// A prepared sheet with the factors of a chosen stadium at 1.0 and no racers.
PredictionSheet readySheet() {
    PredictionSheet sheet;
    for (int k = 1; k <= kBoatCount; ++k) {
        sheet.boat(k).course = k;
        sheet.boat(k).correction = "5";
        sheet.boat(k).motorFigure = kAverageFigure;
        sheet.boat(k).boatFigure = kAverageFigure;
    }
    sheet.averageFigure = kAverageFigure;
    sheet.windFactor.fill(1.0f);
    sheet.courseFactor.fill(1.0f);
    return sheet;
}

// A racer line whose place rate from every course is the same four bytes.
std::string racerWithRate(const std::string& rate) {
    return samples::racerLine(
        {.name = "青波　一郎", .placeRates = {rate, rate, rate, rate, rate, rate}});
}

// A racer whose place rate grows with the course: 100 from course 1 ... 600 from course 6.
std::string racerWithRatesByCourse() {
    return samples::racerLine(
        {.name = "青波　一郎", .placeRates = {"0100", "0200", "0300", "0400", "0500", "0600"}});
}

TEST(Scoring, WorkedExample) {
    PredictionSheet sheet = readySheet();
    sheet.boat(1).racerLine = samples::racerLine(
        {.name = "青波　一郎", .placeRates = {"0523", "0001", "0001", "0001", "0001", "0001"}});
    sheet.boat(1).motorFigure = 40.0f;  // counts as 35
    const PredictionResult r = predictRace(sheet, sj("桐生"));
    // 5 x (523 x 1.0 x 1.0 x 35.0 x 30.0)
    EXPECT_EQ(sheet.scores[0], 2745750.0f);
    EXPECT_EQ(sheet.ranking, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.labelText, "1,2,3,4,5,6");
    EXPECT_FALSE(r.stadiumMissing);
}

TEST(Scoring, FiguresArePulledHalfWayForEachPredictionButNeverChanged) {
    EXPECT_EQ(pulledFigure(30.0f, 50.0f), 40.0f);
    EXPECT_EQ(pulledFigure(30.0f, 30.0f), 30.0f);
    EXPECT_EQ(pulledFigure(30.0f, 35.2f), static_cast<float>((30.0L + 35.2f) / 2));
    // Boat 1 (rate 500, motor 50) beats boat 2 (rate 600, motor 30) with its motor counted
    // as 40; were it pulled again to 35, boat 2 would win the second time.
    PredictionSheet sheet = readySheet();
    sheet.boat(1).racerLine = racerWithRate("0500");
    sheet.boat(1).motorFigure = 50.0f;
    sheet.boat(2).racerLine = racerWithRate("0600");
    const PredictionSheet before = sheet;
    const PredictionResult first = predictRace(sheet, sj("桐生"));
    const auto firstScores = sheet.scores;
    const PredictionResult second = predictRace(sheet, sj("桐生"));
    EXPECT_EQ(first.labelText, "1,2,3,4,5,6");
    EXPECT_EQ(second.labelText, first.labelText);
    EXPECT_EQ(sheet.scores, firstScores);
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k), before.boat(k)) << "boat " << k;
    }
}

TEST(Scoring, EqualScoresKeepBoatOrder) {
    PredictionSheet sheet = readySheet();
    for (int k : {2, 5}) {
        sheet.boat(k).racerLine = racerWithRate("0400");
    }
    sheet.boat(3).racerLine = racerWithRate("0300");
    EXPECT_EQ(predictRace(sheet, sj("桐生")).labelText, "2,5,3,1,4,6");
    EXPECT_EQ(sheet.scores[0], sheet.scores[1]);
    EXPECT_GT(sheet.scores[1], sheet.scores[2]);
}

TEST(Scoring, ASliderAtZeroRanksWithTheAbsentBoats) {
    PredictionSheet sheet = readySheet();
    for (int k : {1, 2, 3}) {
        sheet.boat(k).racerLine = racerWithRate("0500");
    }
    sheet.boat(1).correction = "4";
    sheet.boat(2).correction = "0";
    EXPECT_EQ(predictRace(sheet, sj("桐生")).labelText, "3,1,2,4,5,6");
}

TEST(Scoring, AZeroPlaceRateCountsAsOneTenth) {
    PredictionSheet sheet = readySheet();
    sheet.boat(2).racerLine = racerWithRate("0000");
    sheet.boat(4).racerLine = racerWithRate("0.1 ");  // the same rate written out
    EXPECT_EQ(predictRace(sheet, sj("桐生")).labelText, "2,4,1,3,5,6");
    EXPECT_GT(sheet.scores[0], 0.0f);
    EXPECT_EQ(sheet.scores[0], sheet.scores[1]);
}

TEST(Scoring, TheEntryCourseChoosesRateAndFactors) {
    PredictionSheet sheet = readySheet();
    const std::string line = racerWithRatesByCourse();
    sheet.boat(1).racerLine = line;
    sheet.boat(1).course = 6;
    sheet.boat(2).racerLine = line;
    sheet.boat(2).course = 6;  // two boats may share a course
    sheet.boat(3).racerLine = line;
    sheet.boat(3).course = 5;
    sheet.boat(4).racerLine = line;
    sheet.boat(4).course = 5;
    sheet.courseFactor[4] = 1.5f;  // 5 x 1.5 beats 6
    sheet.boat(5).racerLine = line;
    sheet.boat(5).course = 1;
    sheet.windFactor[0] = 1.1f;  // 1 x 1.1 beats nothing
    EXPECT_EQ(predictRace(sheet, sj("桐生")).labelText, "3,4,1,2,5,6");
    EXPECT_EQ(sheet.scores[4], static_cast<float>(5.0L * 100 * 1.1f * 30 * 30));
}

TEST(Scoring, ACourseOutsideOneToSixUsesTheBoatNumber) {
    PredictionSheet sheet = readySheet();
    const std::string line = racerWithRatesByCourse();
    sheet.boat(4).racerLine = line;
    sheet.boat(4).course = 0;
    PredictionSheet same = sheet;
    same.boat(4).course = 4;
    predictRace(sheet, sj("桐生"));
    predictRace(same, sj("桐生"));
    EXPECT_EQ(sheet.scores, same.scores);
    EXPECT_GT(sheet.scores[0], 0.0f);
}

TEST(Scoring, NegativeScoresRankBelowTheAbsentBoats) {
    PredictionSheet sheet = readySheet();
    sheet.boat(1).racerLine = racerWithRate("0500");
    sheet.boat(1).motorFigure = -100.0f;
    sheet.boat(6).racerLine = racerWithRate("0500");
    EXPECT_EQ(predictRace(sheet, sj("桐生")).labelText, "6,2,3,4,5,1");
    EXPECT_LT(sheet.scores[5], 0.0f);
}

TEST(Scoring, WithoutAStadiumTheMessageReplacesTheOrder) {
    PredictionSheet sheet = readySheet();
    sheet.courseFactor.fill(0.0f);  // a new sheet: no factors computed yet
    sheet.boat(1).racerLine = racerWithRate("0500");
    sheet.ranking = {6, 5, 4, 3, 2, 1};
    const PredictionResult r = predictRace(sheet, "");
    EXPECT_EQ(r.labelText, kMessage);
    EXPECT_TRUE(r.stadiumMissing);
    EXPECT_EQ(sheet.ranking, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sheet.scores, (std::array<float, 6>{}));
}

TEST(Scoring, ATextThatIsNoNumberStopsThePrediction) {
    PredictionSheet sheet = readySheet();
    sheet.scores.fill(-7.0f);
    sheet.boat(1).racerLine = racerWithRate("0500");
    // Every field is converted, even one of a course the boat does not start from.
    sheet.boat(3).racerLine = samples::racerLine(
        {.name = "青波　一郎", .placeRates = {"0500", "0500", "0500", "0500", "0500", "0X00"}});
    EXPECT_EQ(test::errorOf([&] { predictRace(sheet, sj("桐生")); }),
              "'0X00' は浮動小数点数ではありません");
    // Boats 1 and 2 were scored before boat 3 failed.
    EXPECT_GT(sheet.scores[0], 0.0f);
    EXPECT_EQ(sheet.scores[1], 0.0f);
    EXPECT_EQ(sheet.scores[3], -7.0f);

    // A line too short to reach the place rate of course 6 (bytes 151-154).
    sheet.boat(3).racerLine = racerWithRate("0500").substr(0, 150);
    EXPECT_EQ(test::errorOf([&] { predictRace(sheet, sj("桐生")); }),
              "'' は浮動小数点数ではありません");

    // A correction left empty by a failed creation.
    PredictionSheet failed;
    failed.boat(2).racerLine = racerWithRate("0500");
    EXPECT_EQ(test::errorOf([&] { predictRace(failed, sj("桐生")); }),
              "'' は浮動小数点数ではありません");
}

}  // namespace
}  // namespace kyotei
