/*
 * Saves a sheet as 27 CP932 lines (stadium, race and wind, then racer, course, motor and boat text
 * for each boat) and restores it onto the controls. savedFields builds one table of pointers into
 * the sheet in line order, and both writing and setting back go through it, so they cannot
 * disagree on the layout. Loading runs resetEntryCourses, readSavedPrediction, the optional
 * afterRead callback, then ApplySavedPrediction, which shows each text on the view and applies it
 * with the same rules as the user's choices.
 */
#include "prediction/saved_prediction.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "prediction/course_factors.h"

namespace kyotei {
namespace {

constexpr std::size_t kHeadLines = 3;  // stadium, race, wind
constexpr std::size_t kLinesPerBoat = 4;
// Adding a saved text or a head line without changing the line count stops compilation here.
static_assert(kHeadLines + kLinesPerBoat * kBoatCount == kSavedPredictionLines);

// Text of this file written in UTF-8, kept in CP932 like the texts it joins.
std::string cp932Text(std::string_view utf8) {
    auto bytes = utf8ToCp932Strict(utf8);
    if (!bytes) {
        throw std::logic_error("text without a CP932 form");
    }
    return std::move(*bytes);
}

// The saved texts of the sheet in the order of the file's lines.
template <class Sheet>
auto savedFields(Sheet& sheet) {
    using Text = std::conditional_t<std::is_const_v<Sheet>, const std::string, std::string>;
    std::array<Text*, kSavedPredictionLines> fields{};
    fields[0] = &sheet.stadiumName;
    fields[1] = &sheet.raceName;
    fields[2] = &sheet.windName;
    for (std::size_t b = 0; b < kBoatCount; ++b) {
        auto& boat = sheet.boats[b];
        // Boat b's lines start at 3 + 4b: boat 0 at 3, boat 5 at 23, and its boat text at 26, the
        // last line.
        const std::size_t first = kHeadLines + kLinesPerBoat * b;
        fields[first] = &boat.racerName;
        fields[first + 1] = &boat.courseName;
        fields[first + 2] = &boat.motorText;
        fields[first + 3] = &boat.boatText;
    }
    return fields;
}

}  // namespace

std::vector<std::string> savedPredictionLines(const PredictionSheet& sheet) {
    std::vector<std::string> lines;
    lines.reserve(kSavedPredictionLines);
    for (const std::string* field : savedFields(sheet)) {
        lines.push_back(*field);
    }
    return lines;
}

void setSavedFields(PredictionSheet& sheet, const std::vector<std::string>& lines) {
    const auto fields = savedFields(sheet);
    // Any field past the given lines is emptied, so a short list clears the remaining texts
    // instead of keeping the old ones.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        *fields[i] = i < lines.size() ? lines[i] : std::string();
    }
}

void readSavedPrediction(PredictionSheet& sheet, const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    LineReader reader(bytes);
    std::vector<std::string> lines;
    lines.reserve(kSavedPredictionLines);
    // Exactly the fixed line count is read; anything after it in the file is ignored.
    for (std::size_t i = 0; i < kSavedPredictionLines; ++i) {
        lines.emplace_back(reader.next());  // empty once the file has ended
    }
    setSavedFields(sheet, lines);
}

std::filesystem::path savedPredictionPath(const std::filesystem::path& workspace,
                                          std::string_view cp932Stadium,
                                          std::string_view cp932Race) {
    std::string stem;
    stem.reserve(cp932Stadium.size() + cp932Race.size() + kSavedPredictionExtension.size());
    stem.append(cp932Stadium).append(cp932Race);
    // The stem is checked on its own: an empty stem, "." or ".." would otherwise still make a
    // plain name once the extension is added.
    if (!isPlainFileName(stem)) {
        throw errors::invalidFileName();
    }
    return workspaceFile(workspace, stem.append(kSavedPredictionExtension));
}

std::filesystem::path saveSheet(PredictionSheet& sheet, const SheetListTexts& texts,
                                const std::filesystem::path& workspace, FileSystem& files) {
    // Stadium and race name the file, so they are taken first; an invalid name throws at the path
    // with only these two texts changed.
    sheet.stadiumName = texts.stadium;
    sheet.raceName = texts.race;
    const std::filesystem::path file =
        savedPredictionPath(workspace, sheet.stadiumName, sheet.raceName);

    // The other texts are taken only once the file has been written: a failed save leaves them
    // as the file it did not replace has them.
    PredictionSheet saved = sheet;
    saved.windName = texts.wind;
    for (std::size_t b = 0; b < kBoatCount; ++b) {
        BoatEntry& boat = saved.boats[b];
        boat.racerName = texts.racers[b];
        boat.courseName = texts.courses[b];
        boat.motorText = generalNumberText(boat.motorFigure);
        boat.boatText = generalNumberText(boat.boatFigure);
    }
    // The sheet takes the saved texts, including the figure texts written by generalNumberText,
    // only after this write returns.
    writeLinesAtomic(file, savedPredictionLines(saved), files);
    setSavedFields(sheet, savedPredictionLines(saved));
    return file;
}

std::string saveConfirmation(const PredictionSheet& sheet) {
    // The message names the file by its stem, stadium followed by race, without the extension.
    return cp932Text("処理が終わりました。") + sheet.stadiumName + sheet.raceName +
           cp932Text("と言うファイルを作成しました。");
}

void resetEntryCourses(PredictionSheet& sheet) {
    for (int k = 1; k <= kBoatCount; ++k) {
        sheet.boat(k).course = k;
    }
}

void ApplySavedPrediction(PredictionSheet& sheet, const RacerTable& racers, StadiumStats& shared,
                          const std::filesystem::path& workspace, SavedPredictionView& view) {
    // Copies: a view's own handlers may write the sheet's saved texts (the race list does).
    const std::string race = sheet.raceName;
    view.setRaceText(race);
    // Set again after the view, whose handlers may have rewritten raceName.
    sheet.raceName = race;

    for (int k = 1; k <= kBoatCount; ++k) {
        const std::string name = sheet.boat(k).racerName;
        view.setRacerText(k, name);
        // Racers come before the stadium, so a failing stadium file leaves them already chosen
        // while courses and figures are not yet applied.
        chooseRacer(sheet, k, racers, name);
    }

    const std::string stadium = sheet.stadiumName;
    // The files are read before the stadium text is shown, so a failed read leaves the stadium
    // control and the factors unchanged.
    const CourseAverages averages = computeCourseWinRates(sheet, shared, workspace);
    view.setStadiumText(stadium);
    setCourseFactors(sheet, averages, stadium);

    for (int k = 1; k <= kBoatCount; ++k) {
        BoatEntry& boat = sheet.boat(k);
        // The course is 1 while the view shows the text; chooseCourse then sets it, to 1 as well
        // for an unknown text.
        boat.course = 1;
        const std::string course = boat.courseName;
        view.setCourseText(k, course);
        chooseCourse(sheet, k, course);
    }

    // Motor of boat 1, the boats of boats 1 to 6, then the motors of boats 2 to 6.
    const auto applyFigure = [&](int box) {
        // Boxes 1 to 6 are the motors of boats 1 to 6 and boxes 7 to 12 their boats: box 9 is boat
        // 3's boat figure.
        const bool motor = box <= kBoatCount;
        const int k = motor ? box : box - kBoatCount;
        // A copy, since applying or showing the text may change the saved field.
        const std::string text = motor ? sheet.boat(k).motorText : sheet.boat(k).boatText;
        if (motor) {
            applyMotorText(sheet, k, text);
        } else {
            applyBoatText(sheet, k, text);
        }
        view.setFigureText(box, text);
    };
    // A text that is not a number throws at its box, so the boxes after it are neither applied nor
    // shown.
    applyFigure(1);
    for (int box = kBoatCount + 1; box <= 2 * kBoatCount; ++box) {
        applyFigure(box);
    }
    for (int box = 2; box <= kBoatCount; ++box) {
        applyFigure(box);
    }
}

void loadSavedPrediction(PredictionSheet& sheet, const std::filesystem::path& file,
                         const RacerTable& racers, StadiumStats& shared,
                         const std::filesystem::path& workspace, SavedPredictionView& view,
                         const std::function<void()>& afterRead) {
    // Done before reading, so even a failed read leaves every boat in its own course.
    resetEntryCourses(sheet);
    readSavedPrediction(sheet, file);
    // Runs once the texts are in the sheet and before any control, racer, factor or figure
    // changes.
    if (afterRead) {
        afterRead();
    }
    ApplySavedPrediction(sheet, racers, shared, workspace, view);
}

}  // namespace kyotei
