// Saved prediction files (".kty"): the saved texts of a sheet, one per line, 27 lines of CP932
// text with CR LF line ends, no header and no end marker:
//
//   1 stadiumName   2 raceName   3 windName
//   then for boats 1 to 6 four lines each: racerName, courseName, motorText, boatText
//
// The file is named stadium + race + ".kty" in the workspace. Saving copies the sheet's list
// texts and figures into its saved texts and writes them; loading reads them back and puts them
// on the sheet (ApplySavedPrediction) as choosing and typing them would have done.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

#include "prediction/prediction_sheet.h"
#include "racers/racer_table.h"
#include "stadiums/stadium_stats.h"

namespace kyotei {

inline constexpr std::size_t kSavedPredictionLines = 27;
inline constexpr std::string_view kSavedPredictionExtension = ".kty";

// The 27 lines of the file from the sheet's saved texts, as they stand.
std::vector<std::string> savedPredictionLines(const PredictionSheet& sheet);

// Puts lines 1 to 27 into the sheet's saved texts; a line missing at the end is empty text,
// lines after the 27th are ignored.
void setSavedFields(PredictionSheet& sheet, const std::vector<std::string>& lines);

// Reads a saved prediction file (CR LF or LF line ends, a Ctrl+Z byte ends it) into the sheet's
// saved texts. A file that cannot be read is the file error, with the saved texts unchanged.
void readSavedPrediction(PredictionSheet& sheet, const std::filesystem::path& file);

// The path of the file of a stadium and race text (CP932): the workspace joined with
// stadium + race + ".kty". The stadium and race come from lists that accept typed text, so a
// text that would leave the workspace or name no plain file (empty stadium and race, "." or
// "..", a "/" or "\" character, a control character) is the invalid-file-name error
// ("ファイル名の指定が間違っています").
std::filesystem::path savedPredictionPath(const std::filesystem::path& workspace,
                                          std::string_view cp932Stadium,
                                          std::string_view cp932Race);

// The texts of the sheet's lists at the moment of saving, in CP932.
struct SheetListTexts {
    std::string stadium;
    std::string race;
    std::string wind;
    std::array<std::string, kBoatCount> racers;  // by boat
    std::array<std::string, kBoatCount> courses;
};

// Saves the sheet: stadiumName and raceName take the stadium and race texts, the file name is
// composed and checked, then windName, every racerName and courseName take their list texts and
// every motorText and boatText the general number text of the boat's figure (35.2 typed is
// "35.2000007629395", 30 is "30"), and the 27 lines replace the file at once. Returns the
// file's path.
//
// The first failure is thrown as kyotei::Error: the invalid-file-name error before anything is
// created, or the file error of the write. Either way stadiumName and raceName have taken their
// texts, the other saved texts are unchanged and an earlier file of that name stays intact.
std::filesystem::path saveSheet(PredictionSheet& sheet, const SheetListTexts& texts,
                                const std::filesystem::path& workspace,
                                FileSystem& files = systemFileSystem());

// The confirmation shown after a save (CP932): "処理が終わりました。" + stadium + race +
// "と言うファイルを作成しました。" (the extension is not shown).
std::string saveConfirmation(const PredictionSheet& sheet);

// The sheet's controls as the loader fills them. Texts are CP932. Setting a list's text runs
// none of the sheet's rules (ApplySavedPrediction applies them itself); setting a figure box's
// text runs the box's own rule as typing would, which gives the figure ApplySavedPrediction has
// already applied.
class SavedPredictionView {
  public:
    virtual ~SavedPredictionView() = default;
    virtual void setRaceText(std::string_view text) = 0;
    virtual void setRacerText(int boat, std::string_view text) = 0;
    virtual void setStadiumText(std::string_view text) = 0;
    virtual void setCourseText(int boat, std::string_view text) = 0;
    // box 1 to 6: the motor figure of boats 1 to 6; 7 to 12: the boat figure of boats 1 to 6.
    virtual void setFigureText(int box, std::string_view text) = 0;
};

// A sheet without controls (the command line).
class NoSavedPredictionView final : public SavedPredictionView {
  public:
    void setRaceText(std::string_view) override {}
    void setRacerText(int, std::string_view) override {}
    void setStadiumText(std::string_view) override {}
    void setCourseText(int, std::string_view) override {}
    void setFigureText(int, std::string_view) override {}
};

// The first step of a load: the entry courses of the six boats become 1 to 6.
void resetEntryCourses(PredictionSheet& sheet);

// Puts the saved texts back on the sheet, in this order:
//  1. the race list gets raceName;
//  2. for boats 1 to 6: the racer list gets racerName, and racerLine follows it by the racer
//     rule ("欠場" empties it, any other text is looked up in `racers`);
//  3. the 24 stadium files are read into `shared` and the course rates computed, then the
//     stadium list gets stadiumName, then the six course factors are set for it (all 1.0 for
//     a name that is none of the 24);
//  4. for boats 1 to 6: course becomes 1, the course list gets courseName and course follows
//     it by the course rule (a text that is none of the six course texts gives 1);
//  5. the twelve figure texts in the order motorText of boat 1, boatText of boats 1 to 6,
//     motorText of boats 2 to 6: a text that is not empty becomes the figure, and the figure
//     box gets the text.
// windName goes nowhere: the wind list and the wind factors stay as they are.
//
// The first failure ends it with the state reached, thrown as kyotei::Error:
// - a stadium file's error (or a damaged one whose counts add up to no race): the race and
//   racers are applied, the stadium list, the courses (1 to 6 as reset), the course lists,
//   the factors and the figures are untouched;
// - a course whose average is 0 at the named stadium: as ComputeCourseFactors says, after
//   the stadium list was set;
// - a figure text that is not a number, the conversion error ("'%s' は浮動小数点数では
//   ありません"): the figures before it are applied, its box and the later ones unchanged.
void ApplySavedPrediction(PredictionSheet& sheet, const RacerTable& racers, StadiumStats& shared,
                          const std::filesystem::path& workspace, SavedPredictionView& view);

// The load of a saved sheet, as the loader screen and the command line make it, once a file has
// been chosen: resetEntryCourses; readSavedPrediction of the file and `afterRead` (may be empty;
// the loader shows its messages there); then ApplySavedPrediction. A file that cannot be read
// ends it before `afterRead`, with the saved texts as they were.
void loadSavedPrediction(PredictionSheet& sheet, const std::filesystem::path& file,
                         const RacerTable& racers, StadiumStats& shared,
                         const std::filesystem::path& workspace, SavedPredictionView& view,
                         const std::function<void()>& afterRead = {});

}  // namespace kyotei
