#include "prediction/race_card_fill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "prediction/course_factors.h"
#include "prediction/scoring.h"
#include "samples/racer_lines.h"
#include "stadium_files.h"

namespace kyotei {
namespace {

using test::errorOf;
using test::fixture;
using test::sj;
using test::TempWorkspace;

// 江戸川 1R of the official 2020-11-21 card, as a person reads it off the card: registration
// number, name, motor and boat 2-place rates.
struct CardLine {
    const char* number;
    const char* name;
    const char* motor;
    const char* boat;
};
const CardLine kEdogawaFirstRace[] = {
    {"4925", "森　悠稀", "42.86", "38.39"}, {"5049", "松井友汰", "24.53", "27.78"},
    {"4842", "山下昂大", "28.95", "36.36"}, {"5112", "砂長知輝", "29.70", "34.23"},
    {"5100", "栗原一馬", "30.36", "22.86"}, {"4911", "片岡大地", "44.74", "20.59"},
};

// Place rates by course that make the order depend on the courses, figures and factors.
const std::array<std::string, 6> kPlaceRates[] = {
    {"0523", "0410", "0350", "0300", "0250", "0200"},
    {"0300", "0480", "0350", "0300", "0250", "0200"},
    {"0450", "0410", "0390", "0300", "0250", "0200"},
    {"0610", "0410", "0350", "0300", "0250", "0000"},
    {"0200", "0410", "0350", "0300", "0330", "0200"},
    {"0150", "0410", "0350", "0300", "0250", "0280"},
};

// kdata.txt: some other racers, then the card's racers but those of the boats in `leaveOut`.
std::vector<std::string> racerFile(const std::vector<int>& leaveOut = {}) {
    std::vector<std::string> lines = {
        samples::racerLine({.number = "3001", .name = "ほか　いちろう"}),
        samples::racerLine({.number = "3002", .name = "ほか　じろう"}),
    };
    for (int k = 1; k <= 6; ++k) {
        if (std::find(leaveOut.begin(), leaveOut.end(), k) != leaveOut.end()) {
            continue;
        }
        const CardLine& c = kEdogawaFirstRace[k - 1];
        lines.push_back(samples::racerLine(
            {.number = c.number, .name = c.name, .placeRates = kPlaceRates[k - 1]}));
    }
    return lines;
}

// What filling shows on the controls, with the sheet as it stood at each step.
class RecordingView final : public RaceCardView {
  public:
    void setRaceText(std::string_view t) override { record("race", t); }
    void setRacerText(int boat, std::string_view t) override {
        record("racer" + std::to_string(boat), t);
    }
    void setStadiumText(std::string_view t) override { record("stadium", t); }
    void setCourseText(int boat, std::string_view t) override {
        record("course" + std::to_string(boat), t);
    }
    void setFigureText(int box, std::string_view t) override {
        record("figure" + std::to_string(box), t);
    }
    void setMissingRacersText(std::string_view t) override { record("missing", t); }

    std::string order() const {
        std::string out;
        for (const auto& [what, text] : calls) {
            out += (out.empty() ? "" : " ") + what;
        }
        return out;
    }
    std::string text(std::string_view what) const {
        for (const auto& [w, t] : calls) {
            if (w == what) {
                return t;
            }
        }
        return "(not set)";
    }

    std::vector<std::pair<std::string, std::string>> calls;

  private:
    void record(std::string what, std::string_view text) {
        calls.emplace_back(std::move(what), std::string(text));
    }
};

class RaceCardFill : public ::testing::Test {
  protected:
    void SetUp() override {
        test::writeStrongCourseOne(ws, "江戸川");
        card = raceCardFromBytes(fixture("archives/b201121.lzh"), "b201121.lzh");
    }
    // A new sheet as the menu opens it, with the racers of kdata.txt.
    void newSheet(PredictionSheet& sheet, const std::vector<std::string>& racerLines) {
        ws.writeLines("kdata.txt", racerLines);
        racers.clear();
        prepareSheet(sheet, racers, ws.path());
    }
    // The wind and sliders the user set before filling.
    static void setWindAndSliders(PredictionSheet& sheet) {
        applyWind(sheet, sj("追い風５ｍ以上"));
        setCorrection(sheet, 2, 8);
        setCorrection(sheet, 5, 0);
    }

    TempWorkspace ws;
    RaceCard card;
    RacerTable racers;
    StadiumStats stats;
};

TEST_F(RaceCardFill, FilledFromARealCardPredictsWhatTypingTheEntriesPredicts) {
    const Stadium& edogawa = test::stadiumNamed("江戸川");

    PredictionSheet filled;
    newSheet(filled, racerFile());
    setWindAndSliders(filled);
    RecordingView view;
    const auto missing =
        fillSheetFromRaceCard(filled, card, edogawa, 1, racers, stats, ws.path(), view);
    EXPECT_TRUE(missing.empty());

    // By hand: choose the stadium, the race and each racer by name, keep the courses, type
    // the figures read off the card.
    PredictionSheet typed;
    newSheet(typed, racerFile());
    setWindAndSliders(typed);
    ComputeCourseFactors(typed, stats, ws.path(), edogawa.name);
    typed.raceName = sj("１R");
    for (int k = 1; k <= 6; ++k) {
        const CardLine& c = kEdogawaFirstRace[k - 1];
        const std::string listed = racers.names[static_cast<std::size_t>(k + 1)];
        ASSERT_EQ(listed.substr(0, sj(c.name).size()), sj(c.name));
        chooseRacer(typed, k, racers, listed);
        chooseCourse(typed, k, courseTexts()[static_cast<std::size_t>(k - 1)]);
        applyMotorText(typed, k, c.motor);
        applyBoatText(typed, k, c.boat);
    }
    EXPECT_EQ(filled, typed);

    const PredictionResult a = predictRace(filled, edogawa.name);
    const PredictionResult b = predictRace(typed, edogawa.name);
    EXPECT_EQ(a.labelText, b.labelText);
    EXPECT_EQ(filled.scores, typed.scores);
    EXPECT_EQ(a.labelText, "1,2,3,4,6,5");  // boat 5's slider at 0 puts it last

    // The controls show what choosing and typing would have shown.
    EXPECT_EQ(view.order(),
              "stadium race racer1 racer2 racer3 racer4 racer5 racer6 "
              "course1 course2 course3 course4 course5 course6 "
              "figure1 figure2 figure3 figure4 figure5 figure6 "
              "figure7 figure8 figure9 figure10 figure11 figure12 missing");
    EXPECT_EQ(view.text("stadium"), edogawa.name);
    EXPECT_EQ(view.text("race"), sj("１R"));
    EXPECT_EQ(view.text("racer1"), racers.names[2]);
    EXPECT_EQ(view.text("course4"), sj("４コース"));
    EXPECT_EQ(view.text("figure1"), "42.86");
    EXPECT_EQ(view.text("figure12"), "20.59");
    EXPECT_EQ(view.text("missing"), "");
}

TEST_F(RaceCardFill, RacersMissingFromTheRacerFileAreAbsentAndNamed) {
    PredictionSheet sheet;
    newSheet(sheet, racerFile({4, 6}));
    RecordingView view;
    const auto missing = fillSheetFromRaceCard(sheet, card, test::stadiumNamed("江戸川"), 1, racers,
                                               stats, ws.path(), view);
    const std::vector<MissingRacer> expected = {{4, "5112", sj("砂長知輝")},
                                                {6, "4911", sj("片岡大地")}};
    EXPECT_EQ(missing, expected);
    EXPECT_EQ(view.text("missing"),
              sj("選手データにない選手: 4号艇 5112 砂長知輝、6号艇 4911 片岡大地"));
    EXPECT_EQ(view.text("racer4"), sj("砂長知輝"));
    EXPECT_EQ(sheet.boat(4).racerLine, "");
    EXPECT_EQ(sheet.boat(6).racerLine, "");
    EXPECT_NE(sheet.boat(5).racerLine, "");
    // Their figures are filled all the same, and they rank with the absent boats.
    EXPECT_EQ(sheet.boat(4).motorFigure, 29.7f);
    const std::string order = predictRace(sheet, sj("江戸川")).labelText;
    EXPECT_TRUE(order.ends_with(",4,6")) << order;

    // A name of the card with padding inside and at the end shows without the end's padding.
    EXPECT_EQ(missingRacersText({{1, "3563", sj("堤　昇")}}),
              sj("選手データにない選手: 1号艇 3563 堤　昇"));
    EXPECT_EQ(missingRacersText({}), "");
}

TEST_F(RaceCardFill, TheRacerIsFoundByNumberNotByName) {
    // Another racer of the same name stands first in the file: the card's number decides.
    std::vector<std::string> lines = racerFile();
    lines.insert(lines.begin(), samples::racerLine({.number = "1234", .name = "森　悠稀"}));
    PredictionSheet sheet;
    newSheet(sheet, lines);
    NoRaceCardView view;
    fillSheetFromRaceCard(sheet, card, test::stadiumNamed("江戸川"), 1, racers, stats, ws.path(),
                          view);
    EXPECT_TRUE(sheet.boat(1).racerLine.starts_with("4925"));
}

TEST_F(RaceCardFill, CardFiguresAsTyped) {
    struct Case {
        const char* text;
        std::int32_t value;
        const char* typed;
    };
    const Case cases[] = {
        {" 42.86", 4286, "42.86"},   {"  0.00", 0, "0.00"},   {"      ", 0, "0.00"},
        {"100.00", 10000, "100.00"}, {"  5.07", 507, "5.07"}, {"  0.10", 10, "0.10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardRateText({c.text, c.value}), c.typed) << c.text;
    }
}

TEST_F(RaceCardFill, WhatIsNotOnTheCardChangesNothing) {
    const RaceCard august = raceCardFromBytes(fixture("archives/b200803.lzh"), "b200803.lzh");
    struct Case {
        const RaceCard* card;
        const char* stadium;
        int race;
        const char* message;
    };
    const Case cases[] = {
        {&card, "多摩川", 1, "番組表に多摩川のレースがありません"},
        {&august, "宮島", 1, "番組表に宮島のレースがありません"},  // a block without data
        {&card, "江戸川", 13, "番組表に江戸川の 13 レースがありません"},
        {&card, "江戸川", 0, "番組表に江戸川の 0 レースがありません"},
    };
    PredictionSheet sheet;
    newSheet(sheet, racerFile());
    setWindAndSliders(sheet);
    const PredictionSheet before = sheet;
    for (const Case& c : cases) {
        RecordingView view;
        EXPECT_EQ(errorOf([&] {
                      fillSheetFromRaceCard(sheet, *c.card, test::stadiumNamed(c.stadium), c.race,
                                            racers, stats, ws.path(), view);
                  }),
                  c.message);
        EXPECT_EQ(sheet, before);
        EXPECT_TRUE(view.calls.empty());
    }

    // A stadium file missing: choosing the stadium fails before a control or figure changed.
    std::filesystem::remove(stadiumFilePath(ws.path(), test::stadiumNamed("大村")));
    RecordingView view;
    EXPECT_EQ(errorOf([&] {
                  fillSheetFromRaceCard(sheet, card, test::stadiumNamed("江戸川"), 1, racers, stats,
                                        ws.path(), view);
              }),
              "ファイルが見つかりません");
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(sheet.boats, before.boats);
    EXPECT_EQ(sheet.courseFactor, before.courseFactor);
}

}  // namespace
}  // namespace kyotei
