/*
 * Tests the prediction sheet's state and its per-boat update rules. A default-built sheet is all
 * zeros. `prepareSheet` then sets the screen's defaults and loads the racers from `kdata.txt`; if
 * that step fails, both the sheet and the racer table are left as they were. The other tests check
 * how wind, course, racer and figure texts each change only their own part of the sheet.
 */
#include "prediction/prediction_sheet.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;
using test::TempWorkspace;

using Factors = std::array<float, 6>;

// A sheet that has not gone through `prepareSheet` holds course 0, zero figures, an empty
// correction, a zero ranking and zero factors; the defaults come only from preparing.
TEST(PredictionSheet, ANewSheetBeforeItsCreationStepIsZeroed) {
    const PredictionSheet sheet;
    EXPECT_EQ(sheet.averageFigure, 0.0f);
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).course, 0);
        EXPECT_EQ(sheet.boat(k).motorFigure, 0.0f);
        EXPECT_EQ(sheet.boat(k).boatFigure, 0.0f);
        EXPECT_EQ(sheet.boat(k).correction, "");
        EXPECT_EQ(sheet.ranking[static_cast<std::size_t>(k - 1)], 0);
    }
    EXPECT_EQ(sheet.windFactor, Factors{});
    EXPECT_EQ(sheet.courseFactor, Factors{});
}

TEST(PredictionSheet, PreparingGivesTheDefaultsAndLoadsTheRacers) {
    TempWorkspace ws;
    ws.writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"}),
                                samples::racerLine({.number = "4002", .name = "白浜　翔"})});
    PredictionSheet sheet;
    RacerTable racers;
    prepareSheet(sheet, racers, ws.path());

    EXPECT_EQ(racers.count(), 2u);
    // The default figure is 30, the same value as each boat's motor and boat figure below.
    EXPECT_EQ(sheet.averageFigure, 30.0f);
    EXPECT_EQ(sheet.ranking, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sheet.windFactor, Factors({1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(sheet.courseFactor, Factors{});  // until the first computation
    EXPECT_EQ(sheet.scores, Factors{});
    for (int k = 1; k <= kBoatCount; ++k) {
        const BoatEntry& b = sheet.boat(k);
        EXPECT_EQ(b.course, k);
        EXPECT_EQ(b.motorFigure, 30.0f);
        EXPECT_EQ(b.boatFigure, 30.0f);
        EXPECT_EQ(b.correction, "5");
        EXPECT_EQ(b.racerLine, "");
        // The saved texts stay empty until saving or loading fills them.
        EXPECT_EQ(b.racerName + b.courseName + b.motorText + b.boatText, "");
    }
    EXPECT_EQ(sheet.stadiumName + sheet.raceName + sheet.windName, "");
}

TEST(PredictionSheet, WithoutRacerFileNothingChanges) {
    TempWorkspace ws;
    PredictionSheet sheet;
    RacerTable racers = parseRacerTable(samples::racerLine({.name = "青波　一郎"}));
    const RacerTable before = racers;
    // A missing `kdata.txt` throws FileNotFound before anything is assigned, so the sheet equals a
    // fresh one and the table keeps its earlier lines.
    const auto e = test::errorOf([&] { prepareSheet(sheet, racers, ws.path()); });
    EXPECT_EQ(e, "ファイルが見つかりません");
    EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(sheet, PredictionSheet{});
    EXPECT_EQ(racers.lines, before.lines);
}

TEST(PredictionSheet, WindTable) {
    constexpr float s = 1.1f;
    struct Case {
        const char* text;
        Factors factors;
    };
    // Only a strong wind, written with the full-width "５ｍ以上", changes the factors: 1.1 on courses
    // 4 to 6 for a tail or right cross wind, and 1.1 on courses 1 to 3 for a head or left cross
    // wind. The match is on the whole text.
    const Case cases[] = {
        {"無風", {1, 1, 1, 1, 1, 1}},
        {"追い風５ｍ未満", {1, 1, 1, 1, 1, 1}},
        {"追い風５ｍ以上", {1, 1, 1, s, s, s}},
        {"右横風５ｍ未満", {1, 1, 1, 1, 1, 1}},
        {"右横風５ｍ以上", {1, 1, 1, s, s, s}},
        {"向い風５ｍ未満", {1, 1, 1, 1, 1, 1}},
        {"向い風５ｍ以上", {s, s, s, 1, 1, 1}},
        {"左横風５ｍ未満", {1, 1, 1, 1, 1, 1}},
        {"左横風５ｍ以上", {s, s, s, 1, 1, 1}},
        {"追い風5ｍ以上", {1, 1, 1, 1, 1, 1}},  // half-width digit: no row
        {"", {1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        PredictionSheet sheet;
        sheet.windFactor.fill(0.5f);  // every factor is reset first
        applyWind(sheet, sj(c.text));
        EXPECT_EQ(sheet.windFactor, c.factors) << c.text;
    }
    // 1.1f widened to double is exactly this value, so comparisons must use 1.1f rather than 1.1.
    EXPECT_EQ(static_cast<double>(s), 1.10000002384185791015625);
}

TEST(PredictionSheet, StrongTailWindThenCalm) {
    PredictionSheet sheet;
    applyWind(sheet, sj("追い風５ｍ以上"));
    EXPECT_EQ(sheet.windFactor, Factors({1, 1, 1, 1.1f, 1.1f, 1.1f}));
    applyWind(sheet, sj("無風"));
    EXPECT_EQ(sheet.windFactor, Factors({1, 1, 1, 1, 1, 1}));
}

TEST(PredictionSheet, CourseRule) {
    // Only the six exact full-width course texts map to their number. A seventh course, a
    // half-width digit, a trailing space, a cut-off text or an empty text all give course 1.
    const std::pair<const char*, int> cases[] = {
        {"１コース", 1}, {"２コース", 2},  {"３コース", 3}, {"４コース", 4},
        {"５コース", 5}, {"６コース", 6},  {"７コース", 1}, {"3コース", 1},
        {"", 1},         {"３コース ", 1}, {"３コー", 1},
    };
    for (const auto& [text, course] : cases) {
        EXPECT_EQ(courseFromText(sj(text)), course) << text;
    }
    PredictionSheet sheet;
    // `chooseCourse` writes only the boat it is given; boat 3 keeps the 0 of an unprepared sheet.
    chooseCourse(sheet, 4, sj("６コース"));
    EXPECT_EQ(sheet.boat(4).course, 6);
    EXPECT_EQ(sheet.boat(3).course, 0);
}

TEST(PredictionSheet, RacerRule) {
    const std::string first = samples::racerLine({.number = "4001", .name = "青波　一郎"});
    const std::string twin = samples::racerLine({.number = "4099", .name = "青波　一郎"});
    const std::string other = samples::racerLine({.number = "4002", .name = "白浜　翔"});
    const RacerTable racers = parseRacerTable(first + "\r\n" + other + "\r\n" + twin + "\r\n");
    const std::string name = racers.names[0];  // with its padding
    PredictionSheet sheet;

    // The lookup compares the whole padded name and takes the first matching line in file order,
    // so the twin numbered 4099 is never chosen.
    chooseRacer(sheet, 2, racers, name);
    EXPECT_EQ(sheet.boat(2).racerLine, first);  // the first of two equal names
    // "欠場" matches no racer, so the boat's racer line is emptied and the boat becomes absent.
    chooseRacer(sheet, 2, racers, sj("欠場"));
    EXPECT_EQ(sheet.boat(2).racerLine, "");

    chooseRacer(sheet, 2, racers, racers.names[1]);
    EXPECT_EQ(sheet.boat(2).racerLine, other);
    // Without the padding the name is another text: no racer, the boat is absent.
    chooseRacer(sheet, 2, racers, sj("白浜　翔"));
    EXPECT_EQ(sheet.boat(2).racerLine, "");
    chooseRacer(sheet, 2, racers, "");
    EXPECT_EQ(sheet.boat(2).racerLine, "");
    EXPECT_EQ(sheet.boat(1).racerLine, "");
}

TEST(PredictionSheet, FigureRule) {
    struct Case {
        const char* text;
        float expected;  // from a figure of 12.5
    };
    // An empty text keeps the old figure (12.5). Surrounding spaces, a sign and an exponent are
    // accepted, so "1e2" gives 100.
    const Case cases[] = {
        {"45", 45.0f}, {"35.2", 35.2f}, {"", 12.5f}, {" 40 ", 40.0f},
        {"-3", -3.0f}, {"1e2", 100.0f}, {"0", 0.0f},
    };
    for (const auto& c : cases) {
        float figure = 12.5f;
        applyFigureText(figure, c.text);
        EXPECT_EQ(figure, c.expected) << c.text;
    }
    // A rejected text throws a message quoting it and leaves the figure untouched. A comma,
    // full-width digits, a percent sign, a lone minus or a lone dot are all rejected.
    for (const char* bad : {"-", "4,5", "４５", "45%", "."}) {
        float figure = 12.5f;
        EXPECT_EQ(test::errorOf([&] { applyFigureText(figure, sj(bad)); }),
                  "'" + std::string(bad) + "' は浮動小数点数ではありません");
        EXPECT_EQ(figure, 12.5f) << bad;
    }
}

TEST(PredictionSheet, EachBoxAndSliderSetsItsOwnBoat) {
    TempWorkspace ws;
    ws.writeLines("kdata.txt", {samples::racerLine({.name = "青波　一郎"})});
    PredictionSheet sheet;
    RacerTable racers;
    prepareSheet(sheet, racers, ws.path());
    // After each setter the whole sheet is compared with this copy, so a change to any other boat
    // or field fails the test.
    PredictionSheet expected = sheet;

    applyMotorText(sheet, 3, "45");
    expected.boat(3).motorFigure = 45.0f;
    EXPECT_EQ(sheet, expected);

    applyBoatText(sheet, 5, "28.5");
    expected.boat(5).boatFigure = 28.5f;
    EXPECT_EQ(sheet, expected);

    // The slider's integer is stored as decimal text; 4 becomes "4" and 10 becomes "10".
    setCorrection(sheet, 2, 4);
    expected.boat(2).correction = "4";
    EXPECT_EQ(sheet, expected);
    setCorrection(sheet, 6, 10);
    EXPECT_EQ(sheet.boat(6).correction, "10");
}

}  // namespace
}  // namespace kyotei
