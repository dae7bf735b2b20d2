// The prediction sheet of one race: stadium, race and wind, the wind and course factors, the
// scores and ranking, and six boat entries (racer line, entry course, figures, correction).
// Every text here is CP932 bytes. Arrays are 0-based: entry k-1 belongs to boat k (boats,
// ranking, scores) or to course k (windFactor, courseFactor).
//
// A default-constructed sheet is the sheet before its creation step has run, which is also
// what a sheet keeps when that step fails for want of kdata.txt: every course, ranking entry,
// figure and factor 0, averageFigure 0, every correction empty. prepareSheet() gives a new
// sheet its defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "racers/racer_table.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

inline constexpr int kBoatCount = 6;
inline constexpr int kCourseCount = 6;

// The figure every boat starts with and towards which a prediction pulls the figures.
inline constexpr float kAverageFigure = 30.0f;

struct BoatEntry {
    std::string racerName;     // saved text: the racer list's text, copied when saving
    std::string racerLine;     // the racer's kdata.txt line; empty for an absent boat
    int course = 0;            // entry course, 1 to 6 once the sheet has been prepared
    std::string courseName;    // saved text: the course list's text
    float motorFigure = 0.0f;  // percent
    std::string motorText;     // saved text of motorFigure
    float boatFigure = 0.0f;   // percent
    std::string boatText;      // saved text of boatFigure
    std::string correction;    // decimal digits of the slider's position, "5" on a new sheet

    bool operator==(const BoatEntry&) const = default;
};

struct PredictionSheet {
    std::string stadiumName;  // saved texts of the stadium, race and wind lists
    std::string raceName;
    std::string windName;
    std::array<float, kCourseCount> windFactor{};    // by course
    std::array<float, kCourseCount> courseFactor{};  // by course, from ComputeCourseFactors
    float averageFigure = 0.0f;
    std::array<int, kBoatCount> ranking{};      // boat numbers, best first after a prediction
    std::array<float, kBoatCount> scores{};     // in ranking order after a prediction
    std::array<BoatEntry, kBoatCount> boats{};  // by boat
    // Working tables of the course factor computation: [course-1][file position-1].
    std::array<std::array<std::int32_t, kStadiumCount>, kCourseCount> courseWinCounts{};
    std::array<std::array<float, kStadiumCount>, kCourseCount> courseWinRates{};

    BoatEntry& boat(int k) { return boats.at(static_cast<std::size_t>(k - 1)); }
    const BoatEntry& boat(int k) const { return boats.at(static_cast<std::size_t>(k - 1)); }

    bool operator==(const PredictionSheet&) const = default;
};

// The creation step's data part: reads kdata.txt from the workspace; then sets every course
// and ranking entry k to k, every wind factor to 1.0, averageFigure to 30.0 and every
// correction to "5"; loads the read lines into the RacerTable (without emptying it first); and
// sets every figure to averageFigure. When kdata.txt cannot be read, the file error is thrown
// before anything has changed: the sheet and the table stay as they were.
void prepareSheet(PredictionSheet& sheet, RacerTable& racers,
                  const std::filesystem::path& workspace);

// The list texts of the sheet (CP932), in list order.
const std::vector<std::string>& raceTexts();    // "１R" ... "１２R"
const std::vector<std::string>& windTexts();    // "無風" ... "左横風５ｍ以上"
const std::vector<std::string>& courseTexts();  // "１コース" ... "６コース"
// "欠場": the first item of every racer list; choosing it makes the boat absent.
const std::string& absentText();

// The wind rule: every wind factor becomes 1.0, then the row of the wind table whose text
// equals the given text sets them (1.1 on courses 4 to 6 for a tail or right cross wind of
// 5 m or more, on courses 1 to 3 for a head or left cross wind of 5 m or more).
void applyWind(PredictionSheet& sheet, std::string_view cp932Text);

// The course rule of the course lists: "１コース" to "６コース" give 1 to 6, any other text 1.
int courseFromText(std::string_view cp932Text) noexcept;
// Sets the entry course of boat k (1 to 6) by the course rule.
void chooseCourse(PredictionSheet& sheet, int boat, std::string_view cp932Text);

// The racer rule of the racer lists: "欠場" empties the racer line of boat k; any other text is
// looked up by findRacerByName, whose empty line (no racer of that name) makes the boat absent.
void chooseRacer(PredictionSheet& sheet, int boat, const RacerTable& racers,
                 std::string_view cp932Text);

// The rule of the figure boxes: an empty text changes nothing; any other text becomes the
// figure, rounded to single precision, or is the conversion error ("'%s' は浮動小数点数では
// ありません") with the figure left as it was.
void applyFigureText(float& figure, std::string_view cp932Text);
void applyMotorText(PredictionSheet& sheet, int boat, std::string_view cp932Text);
void applyBoatText(PredictionSheet& sheet, int boat, std::string_view cp932Text);

// The correction of boat k becomes the slider position (0 to 10) as decimal digits.
void setCorrection(PredictionSheet& sheet, int boat, int position);

}  // namespace kyotei
