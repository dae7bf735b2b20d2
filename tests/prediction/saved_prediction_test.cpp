#include "prediction/saved_prediction.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <functional>

#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "prediction/course_factors.h"
#include "samples/racer_lines.h"
#include "stadium_files.h"
#include "support/faulty_file_system.h"

namespace kyotei {
namespace {

using test::errorOf;
using test::sj;
using test::TempWorkspace;
using Factors = std::array<float, 6>;

// kdata.txt of six racers; their names are padded to 16 bytes as in the real file.
const char* const kRacerNames[] = {"あおい　はな",   "いずみ　けん", "うみ　たろう",
                                   "えがわ　りょう", "おか　じろう", "かわい　しん"};

std::vector<std::string> racerFileLines() {
    std::vector<std::string> lines;
    int number = 4001;
    for (const char* name : kRacerNames) {
        lines.push_back(samples::racerLine({.number = std::to_string(number++), .name = name}));
    }
    return lines;
}

// Everything the loader calls on the screen, with the sheet as it stood at that moment.
struct Call {
    std::string what;  // "race", "racer3", "stadium", "course2", "figure7"
    std::string text;
    PredictionSheet sheet;
};

class RecordingView final : public SavedPredictionView {
  public:
    explicit RecordingView(const PredictionSheet& sheet) : sheet_(sheet) {}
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

    std::string order() const {
        std::string out;
        for (const Call& c : calls) {
            out += (out.empty() ? "" : " ") + c.what;
        }
        return out;
    }
    const Call& call(std::string_view what) const {
        for (const Call& c : calls) {
            if (c.what == what) {
                return c;
            }
        }
        throw std::runtime_error("no call " + std::string(what));
    }

    std::vector<Call> calls;

  private:
    void record(std::string what, std::string_view text) {
        calls.push_back({std::move(what), std::string(text), sheet_});
    }
    const PredictionSheet& sheet_;
};

// The full order of a load: race, racers, stadium, courses, then the figure boxes Edit1,
// Edit7 to Edit12, Edit2 to Edit6.
const char* const kFullOrder =
    "race racer1 racer2 racer3 racer4 racer5 racer6 stadium "
    "course1 course2 course3 course4 course5 course6 "
    "figure1 figure7 figure8 figure9 figure10 figure11 figure12 "
    "figure2 figure3 figure4 figure5 figure6";

class SavedPrediction : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.writeLines("kdata.txt", racerFileLines());
        prepareSheet(sheet, racers, ws.path());
    }
    void writeStadiumFiles() { test::writeStrongCourseOne(ws, "江戸川"); }
    // The factors choosing the stadium by hand gives.
    Factors factorsOf(std::string_view utf8Stadium) {
        PredictionSheet fresh;
        ComputeCourseFactors(fresh, stats, ws.path(), sj(utf8Stadium));
        return fresh.courseFactor;
    }
    SheetListTexts exampleTexts() const {
        SheetListTexts t;
        t.stadium = sj("桐生");
        t.race = sj("１２R");
        t.wind = sj("追い風５ｍ以上");
        t.racers = {racers.names[0],    absentText(),  racers.names[1],
                    sj("見知らぬ　人"), std::string(), racers.names[2]};
        t.courses = {sj("１コース"), sj("２コース"), sj("４コース"),
                     sj("３コース"), sj("５コース"), sj("６コース")};
        return t;
    }
    // The figures of the example as typed into the boxes.
    void typeExampleFigures() {
        applyMotorText(sheet, 1, "35.2");
        applyMotorText(sheet, 2, "40");
        applyBoatText(sheet, 2, "12.5");
        applyMotorText(sheet, 4, "0.1");
        applyBoatText(sheet, 4, "-5");
        applyMotorText(sheet, 6, "0.000001");
        applyBoatText(sheet, 6, "100");
    }
    void load(const std::filesystem::path& file, SavedPredictionView& view) {
        loadSavedPrediction(sheet, file, racers, stats, ws.path(), view);
    }

    TempWorkspace ws;
    PredictionSheet sheet;
    RacerTable racers;
    StadiumStats stats;
};

TEST_F(SavedPrediction, SavingWritesTheTwentySevenLinesOfTheSheet) {
    typeExampleFigures();
    const auto file = saveSheet(sheet, exampleTexts(), ws.path());
    EXPECT_EQ(file, ws.file("桐生１２R.kty"));
    // CP932, CR LF, the list texts as they stand and the figures in the general number text.
    EXPECT_EQ(ws.read("桐生１２R.kty"), test::fixture("saved/kiryu_12r.kty"));
    EXPECT_EQ(readLines(file).size(), 27u);
    // The sheet's saved texts are what was written.
    EXPECT_EQ(savedPredictionLines(sheet), readLines(file));
    EXPECT_EQ(sheet.boat(1).motorText, "35.2000007629395");
    EXPECT_EQ(sheet.windName, sj("追い風５ｍ以上"));
    EXPECT_EQ(saveConfirmation(sheet),
              sj("処理が終わりました。桐生１２Rと言うファイルを作成しました。"));

    // Saving again replaces the file; nothing else is left in the folder.
    applyMotorText(sheet, 1, "36");
    saveSheet(sheet, exampleTexts(), ws.path());
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[5], "36");
    EXPECT_EQ(ws.listing(), (std::vector<std::string>{"kdata.txt", "桐生１２R.kty"}));
}

TEST_F(SavedPrediction, FiguresNeverEditedAreSavedAsThirty) {
    SheetListTexts texts;
    texts.stadium = sj("桐生");
    texts.race = sj("１R");
    saveSheet(sheet, texts, ws.path());
    const auto lines = readLines(ws.file("桐生１R.kty"));
    ASSERT_EQ(lines.size(), 27u);
    for (int k = 1; k <= kBoatCount; ++k) {
        const std::size_t first = 3 + 4 * static_cast<std::size_t>(k - 1);
        EXPECT_EQ(lines[first + 2], "30") << "motor of boat " << k;
        EXPECT_EQ(lines[first + 3], "30") << "boat of boat " << k;
        EXPECT_EQ(lines[first], "");  // an empty racer list is saved empty
    }
}

TEST_F(SavedPrediction, EveryFigureComesBackAsTheSameSingleValue) {
    writeStadiumFiles();
    const float values[] = {35.2f,    0.1f,   1e-6f,   -5.0f,   12.5f,    123456789.0f,
                            1.5e20f,  7e-5f,  1e-5f,   FLT_MIN, 1e-45f,   0.0f,
                            -0.0001f, 99.99f, 3.0e38f, 33.333f, 1 / 3.0f, 2e-38f};
    for (const float v : values) {
        SCOPED_TRACE(generalNumberText(v));
        for (BoatEntry& b : sheet.boats) {
            b.motorFigure = v;
            b.boatFigure = -v;
        }
        SheetListTexts texts;
        texts.stadium = sj("桐生");
        saveSheet(sheet, texts, ws.path());
        PredictionSheet loaded;
        NoSavedPredictionView none;
        loadSavedPrediction(loaded, ws.file("桐生.kty"), racers, stats, ws.path(), none);
        for (const BoatEntry& b : loaded.boats) {
            EXPECT_EQ(b.motorFigure, v);
            EXPECT_EQ(b.boatFigure, -v);
        }
    }
}

TEST_F(SavedPrediction, LoadingPutsTheSavedTextsBackInOrder) {
    writeStadiumFiles();
    ws.write("桐生１２R.kty", test::fixture("saved/kiryu_12r.kty"));
    // The sheet as the user left it: other courses, a head wind, old factors.
    for (BoatEntry& b : sheet.boats) {
        b.course = 6;
    }
    applyWind(sheet, sj("向い風５ｍ以上"));
    const Factors wind = sheet.windFactor;
    sheet.courseFactor.fill(0.5f);

    RecordingView view(sheet);
    load(ws.file("桐生１２R.kty"), view);
    EXPECT_EQ(view.order(), kFullOrder);

    // The lists and boxes get the texts of the file.
    EXPECT_EQ(view.call("race").text, sj("１２R"));
    EXPECT_EQ(view.call("racer1").text, racers.names[0]);
    EXPECT_EQ(view.call("racer2").text, sj("欠場"));
    EXPECT_EQ(view.call("stadium").text, sj("桐生"));
    EXPECT_EQ(view.call("course4").text, sj("３コース"));
    EXPECT_EQ(view.call("figure1").text, "35.2000007629395");
    EXPECT_EQ(view.call("figure10").text, "-5");
    EXPECT_EQ(view.call("figure6").text, "9.99999997475243E-7");

    // Racers are looked up as choosing them would: "欠場", a name of no racer and an empty
    // text leave the boat absent.
    const std::string lines[] = {racers.lines[0], "", racers.lines[1], "", "", racers.lines[2]};
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).racerLine, lines[k - 1]) << k;
    }
    // The stadium list is set once the files are read and the rates computed, before the
    // factors are set.
    const Call& stadium = view.call("stadium");
    EXPECT_EQ(stadium.sheet.courseFactor, Factors({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(stadium.sheet.courseWinCounts, sheet.courseWinCounts);
    EXPECT_EQ(stadium.sheet.courseWinCounts[0][0], 150);  // 桐生
    EXPECT_EQ(sheet.courseFactor, factorsOf("桐生"));
    EXPECT_NE(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
    // Each course is 1 when its list is set, then follows the text.
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(view.call("course" + std::to_string(k)).sheet.boat(k).course, 1) << k;
    }
    EXPECT_EQ(view.call("course1").sheet.boat(2).course, 2);  // as the load's first step set it
    const int courses[] = {1, 2, 4, 3, 5, 6};
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).course, courses[k - 1]) << k;
    }
    // A figure is applied before its box gets the text.
    EXPECT_EQ(view.call("figure1").sheet.boat(1).motorFigure, 35.2f);
    EXPECT_EQ(view.call("figure7").sheet.boat(2).boatFigure, 30.0f);  // not yet
    EXPECT_EQ(view.call("figure8").sheet.boat(2).boatFigure, 12.5f);
    EXPECT_EQ(view.call("figure8").sheet.boat(2).motorFigure, 30.0f);  // after the boats
    const Factors motors{35.2f, 40.0f, 30.0f, 0.1f, 30.0f, 1e-6f};
    const Factors boats{30.0f, 12.5f, 30.0f, -5.0f, 30.0f, 100.0f};
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).motorFigure, motors[k - 1]) << k;
        EXPECT_EQ(sheet.boat(k).boatFigure, boats[k - 1]) << k;
    }
    // The wind is only kept as text: the factors stay as the wind list set them.
    EXPECT_EQ(sheet.windName, sj("追い風５ｍ以上"));
    EXPECT_EQ(sheet.windFactor, wind);
    EXPECT_EQ(sheet.raceName, sj("１２R"));
}

TEST_F(SavedPrediction, SaveThenLoadRestoresTheSheet) {
    writeStadiumFiles();
    typeExampleFigures();
    const SheetListTexts texts = exampleTexts();
    for (int k = 1; k <= kBoatCount; ++k) {
        chooseRacer(sheet, k, racers, texts.racers[static_cast<std::size_t>(k - 1)]);
        chooseCourse(sheet, k, texts.courses[static_cast<std::size_t>(k - 1)]);
    }
    ComputeCourseFactors(sheet, stats, ws.path(), texts.stadium);
    const auto file = saveSheet(sheet, texts, ws.path());

    // A new sheet, as the menu opens it, loads it back.
    PredictionSheet loaded;
    prepareSheet(loaded, racers, ws.path());
    NoSavedPredictionView none;
    loadSavedPrediction(loaded, file, racers, stats, ws.path(), none);
    PredictionSheet expected = sheet;
    expected.windFactor = loaded.windFactor;  // the wind list is not loaded
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(loaded.windFactor, Factors({1, 1, 1, 1, 1, 1}));
}

TEST_F(SavedPrediction, AShortFileLoadsWithItsMissingLinesEmpty) {
    writeStadiumFiles();
    for (BoatEntry& b : sheet.boats) {
        b.motorFigure = 45.0f;
        b.boatFigure = 55.0f;
        b.racerLine = racers.lines[5];
    }
    RecordingView view(sheet);
    ws.write("short.kty", test::fixture("saved/short_file.kty"));
    load(ws.file("short.kty"), view);
    EXPECT_EQ(view.order(), kFullOrder);
    EXPECT_EQ(sheet.stadiumName, sj("江戸川"));
    EXPECT_EQ(sheet.courseFactor, factorsOf("江戸川"));
    EXPECT_EQ(sheet.boat(1).racerLine, racers.lines[1]);
    EXPECT_EQ(sheet.boat(1).course, 2);
    EXPECT_EQ(sheet.boat(1).motorFigure, 41.5f);
    EXPECT_EQ(sheet.boat(1).boatFigure, 55.0f);  // its text is missing
    for (int k = 2; k <= kBoatCount; ++k) {
        // Missing racer and course texts: no racer, course 1; empty figure texts keep the
        // figures and empty the boxes.
        EXPECT_EQ(sheet.boat(k).racerName, "");
        EXPECT_EQ(sheet.boat(k).racerLine, "");
        EXPECT_EQ(sheet.boat(k).course, 1);
        EXPECT_EQ(sheet.boat(k).motorFigure, 45.0f);
        EXPECT_EQ(sheet.boat(k).boatFigure, 55.0f);
        EXPECT_EQ(view.call("figure" + std::to_string(k)).text, "");
        EXPECT_EQ(view.call("course" + std::to_string(k)).text, "");
    }
}

TEST_F(SavedPrediction, ReadingTakesTwentySevenLinesWhateverTheLineEnds) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> first;  // the expected saved texts; the rest are empty
    };
    std::string thirty;
    for (int i = 1; i <= 30; ++i) {
        thirty += "L" + std::to_string(i) + "\n";
    }
    std::vector<std::string> lines27;
    for (int i = 1; i <= 27; ++i) {
        lines27.push_back("L" + std::to_string(i));
    }
    const Case cases[] = {
        {"LF line ends, lines after the 27th ignored", thirty, lines27},
        {"Ctrl+Z ends the file",
         "a\r\nb\r\n\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"no final line break", "a\r\nb", {"a", "b"}},
        {"empty lines kept in place", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.write("t.kty", c.content);
        PredictionSheet s;
        s.stadiumName = "old";
        readSavedPrediction(s, ws.file("t.kty"));
        std::vector<std::string> expected = c.first;
        expected.resize(27);
        EXPECT_EQ(savedPredictionLines(s), expected);
    }
    // A file that cannot be read leaves the saved texts as they were.
    PredictionSheet s;
    s.stadiumName = "old";
    EXPECT_EQ(errorOf([&] { readSavedPrediction(s, ws.file("none.kty")); }),
              "ファイルが見つかりません");
    EXPECT_EQ(s.stadiumName, "old");
}

// A file of the example with one line replaced (line numbers from 1).
void writeExampleWith(const TempWorkspace& ws, std::size_t line, const std::string& text) {
    ws.write("edited.kty", test::fixture("saved/kiryu_12r.kty"));
    std::vector<std::string> lines = readLines(ws.file("edited.kty"));
    lines.at(line - 1) = text;
    ws.writeLines("edited.kty", lines);
}

TEST_F(SavedPrediction, AFigureThatIsNoNumberStopsTheLoadAfterTheFiguresBeforeIt) {
    writeStadiumFiles();
    writeExampleWith(ws, 15, "3O.5");  // boat 3's boat figure, a letter O for a zero
    RecordingView view(sheet);
    EXPECT_EQ(errorOf([&] { load(ws.file("edited.kty"), view); }),
              "'3O.5' は浮動小数点数ではありません");
    // Motor 1 and the boats of boats 1 and 2 came before it; their boxes got their texts.
    EXPECT_EQ(view.order().substr(view.order().find("figure")), "figure1 figure7 figure8");
    EXPECT_EQ(sheet.boat(1).motorFigure, 35.2f);
    EXPECT_EQ(sheet.boat(2).boatFigure, 12.5f);
    EXPECT_EQ(sheet.boat(3).boatFigure, 30.0f);
    EXPECT_EQ(sheet.boat(2).motorFigure, 30.0f);  // 40 in the file, after it
    EXPECT_EQ(sheet.boat(4).course, 3);           // the steps before the figures are done
    EXPECT_EQ(sheet.courseFactor, factorsOf("桐生"));
}

TEST_F(SavedPrediction, ACourseTextThatIsNoneOfTheSixLoadsAsCourseOne) {
    writeStadiumFiles();
    writeExampleWith(ws, 17, sj("７コース"));  // boat 4
    RecordingView view(sheet);
    load(ws.file("edited.kty"), view);
    EXPECT_EQ(sheet.boat(4).course, 1);
    EXPECT_EQ(view.call("course4").text, sj("７コース"));
    EXPECT_EQ(sheet.boat(3).course, 4);
}

TEST_F(SavedPrediction, AStadiumNameThatIsNoneOfTheTwentyFourGivesFactorsOfOne) {
    writeStadiumFiles();
    for (const char* name : {"桐生競艇場", "桐生 ", "", "江戸"}) {
        SCOPED_TRACE(name);
        writeExampleWith(ws, 1, sj(name));
        sheet.courseFactor.fill(0.5f);
        RecordingView view(sheet);
        load(ws.file("edited.kty"), view);
        EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
        EXPECT_EQ(view.call("stadium").text, sj(name));
        EXPECT_EQ(sheet.courseWinCounts[0][2], 250);  // every file was read (江戸川)
    }
}

TEST_F(SavedPrediction, AMissingStadiumFileStopsBeforeTheStadiumList) {
    writeStadiumFiles();
    std::filesystem::remove(stadiumFilePath(ws.path(), test::stadiumNamed("大村")));
    for (BoatEntry& b : sheet.boats) {
        b.course = 6;
    }
    sheet.courseFactor.fill(0.5f);
    RecordingView view(sheet);
    EXPECT_EQ(errorOf([&] { load(ws.file("none.kty"), view); }), "ファイルが見つかりません");
    EXPECT_TRUE(view.calls.empty());  // the file itself was missing: nothing applied

    ws.write("k.kty", test::fixture("saved/kiryu_12r.kty"));
    EXPECT_EQ(errorOf([&] { load(ws.file("k.kty"), view); }), "ファイルが見つかりません");
    EXPECT_EQ(view.order(), "race racer1 racer2 racer3 racer4 racer5 racer6");
    EXPECT_EQ(sheet.boat(1).racerLine, racers.lines[0]);
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).course, k);  // as the load's first step set them
        EXPECT_EQ(sheet.boat(k).motorFigure, 30.0f);
    }
    EXPECT_EQ(sheet.courseFactor, Factors({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST_F(SavedPrediction, ApplyingWithoutAFileEmptiesTheListsOfANewSheet) {
    // The loader's dialog cancelled on a sheet never saved or loaded.
    writeStadiumFiles();
    applyMotorText(sheet, 2, "45");
    for (BoatEntry& b : sheet.boats) {
        b.course = 5;
        b.racerLine = racers.lines[0];
    }
    RecordingView view(sheet);
    resetEntryCourses(sheet);
    ApplySavedPrediction(sheet, racers, stats, ws.path(), view);
    EXPECT_EQ(view.order(), kFullOrder);
    for (const Call& c : view.calls) {
        EXPECT_EQ(c.text, "") << c.what;
    }
    for (int k = 1; k <= kBoatCount; ++k) {
        EXPECT_EQ(sheet.boat(k).course, 1);
        EXPECT_EQ(sheet.boat(k).racerLine, "");
    }
    EXPECT_EQ(sheet.boat(2).motorFigure, 45.0f);
    EXPECT_EQ(sheet.courseFactor, Factors({1, 1, 1, 1, 1, 1}));
}

// The stadium and race lists accept typed text; the file name made of them must stay a plain
// file of the workspace.
TEST(SavedPredictionFileName, ATextThatLeavesTheWorkspaceIsRefusedBeforeAnythingIsCreated) {
    struct Case {
        const char* stadium;  // UTF-8, or raw bytes when `raw`
        const char* race;
        bool raw = false;
    };
    const Case refused[] = {
        {"../x", "１R"},   {"桐生", "/１R"},     {"a/b", ""}, {"..\\x", "１R"},
        {".", ""},         {"", ".."},           {"", ""},    {"桐生\t", "１R"},
        {"桐生", "１R\r"}, {"\x81", "1R", true},  // a lead byte without its trail byte
    };
    TempWorkspace outer;
    const std::filesystem::path work = outer.path() / "work";
    std::filesystem::create_directory(work);
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.stadium) + "|" + c.race);
        PredictionSheet sheet;
        sheet.windName = "kept";
        SheetListTexts texts;
        texts.stadium = c.raw ? std::string(c.stadium) : sj(c.stadium);
        texts.race = c.raw ? std::string(c.race) : sj(c.race);
        texts.wind = "new";
        EXPECT_EQ(errorOf([&] { saveSheet(sheet, texts, work); }),
                  "ファイル名の指定が間違っています");
        EXPECT_EQ(outer.listing(), std::vector<std::string>{"work"});
        EXPECT_TRUE(std::filesystem::is_empty(work));
        // The stadium and race texts were taken; nothing else was.
        EXPECT_EQ(sheet.stadiumName, texts.stadium);
        EXPECT_EQ(sheet.raceName, texts.race);
        EXPECT_EQ(sheet.windName, "kept");
    }

    // 0x5C is also the trail byte of double-byte characters such as ソ (83 5C) and 表 (95 5C).
    PredictionSheet sheet;
    SheetListTexts texts;
    texts.stadium = sj("ソ表");
    texts.race = sj("１R");
    ASSERT_NE(texts.stadium.find('\\'), std::string::npos);
    EXPECT_EQ(saveSheet(sheet, texts, work), work / "ソ表１R.kty");
    EXPECT_TRUE(std::filesystem::exists(work / "ソ表１R.kty"));
    // Dots inside a name are plain.
    texts.stadium = "...";
    texts.race = "";
    EXPECT_EQ(saveSheet(sheet, texts, work), work / "....kty");
}

// The one load of the loader screen and the command line: the step between reading and putting
// back runs only once the file was read.
TEST_F(SavedPrediction, TheLoadReadsTheFileThenPutsItBack) {
    writeStadiumFiles();
    typeExampleFigures();
    saveSheet(sheet, exampleTexts(), ws.path());
    const std::vector<std::string> saved = savedPredictionLines(sheet);

    PredictionSheet fromFile;
    prepareSheet(fromFile, racers, ws.path());
    NoSavedPredictionView none;
    std::vector<std::string> whenRead;
    loadSavedPrediction(fromFile, ws.file("桐生１２R.kty"), racers, stats, ws.path(), none,
                        [&] { whenRead = savedPredictionLines(fromFile); });
    EXPECT_EQ(whenRead, saved);  // read, not yet put back
    EXPECT_EQ(savedPredictionLines(fromFile), saved);

    PredictionSheet held = fromFile;
    bool read = false;
    // A file that cannot be read: the texts stay, the step after reading does not run.
    EXPECT_EQ(errorOf([&] {
                  loadSavedPrediction(held, ws.file("無い.kty"), racers, stats, ws.path(), none,
                                      [&] { read = true; });
              }),
              "ファイルが見つかりません");
    EXPECT_FALSE(read);
    EXPECT_EQ(savedPredictionLines(held), saved);
}

TEST_F(SavedPrediction, AFailedSaveLeavesTheEarlierFileAndTheSavedTexts) {
    typeExampleFigures();
    saveSheet(sheet, exampleTexts(), ws.path());
    const std::string before = ws.read("桐生１２R.kty");
    const PredictionSheet saved = sheet;

    struct Fault {
        FileStep step;
        int err;
        const char* message;
    };
    const Fault faults[] = {
        {FileStep::Create, EACCES, "ファイルへのアクセスが拒否されました"},
        {FileStep::Write, ENOSPC, "I/O エラー (28)"},
        {FileStep::Flush, EIO, "I/O エラー (5)"},
        {FileStep::Rename, EACCES, "ファイルへのアクセスが拒否されました"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(static_cast<int>(f.step));
        SheetListTexts texts = exampleTexts();
        texts.wind = sj("無風");
        texts.racers[0] = absentText();
        applyMotorText(sheet, 1, "99");
        test::FaultyFileSystem files([&f](FileStep step) { return step == f.step ? f.err : 0; });
        const std::string error = errorOf([&] { saveSheet(sheet, texts, ws.path(), files); });
        EXPECT_EQ(error, f.message);
        EXPECT_EQ(ws.read("桐生１２R.kty"), before);
        EXPECT_EQ(ws.listing(), (std::vector<std::string>{"kdata.txt", "桐生１２R.kty"}));
        EXPECT_EQ(savedPredictionLines(sheet), savedPredictionLines(saved));
    }
}

}  // namespace
}  // namespace kyotei
