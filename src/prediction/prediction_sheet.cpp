/*
 * Implements the sheet's list texts and the rules that turn a chosen or typed CP932 text into
 * sheet values. Each list is converted once, on its first call, from UTF-8 literals into a
 * function-local static, so every caller shares the same vector. applyWind finds its text's
 * position in windTexts() and reads the kWindRows row at that same position, so the two tables
 * must keep the same order and count.
 */
#include "prediction/prediction_sheet.h"

#include <initializer_list>
#include <stdexcept>

#include "common/cp932.h"
#include "common/numbers.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

// The sheet's own texts are written here in UTF-8 and kept in CP932, like the data they meet.
std::vector<std::string> toCp932List(std::initializer_list<std::string_view> utf8Texts) {
    // A literal with no CP932 form is a fault in this file's own texts rather than in user data,
    // hence logic_error instead of a kyotei Error.
    std::vector<std::string> out;
    for (const std::string_view t : utf8Texts) {
        auto bytes = utf8ToCp932Strict(t);
        if (!bytes) {
            throw std::logic_error("list text without a CP932 form");
        }
        out.push_back(std::move(*bytes));
    }
    return out;
}

// The nearest float to 1.1: the wind factor of the courses a strong wind favours.
constexpr float kStrongWind = 1.1f;

// One row per wind text: the factor given to the three inner courses and the one given to the
// three outer courses.
struct WindRow {
    float inner;  // courses 1 to 3
    float outer;  // courses 4 to 6
};

// In the order of windTexts().
constexpr WindRow kWindRows[] = {
    {1.0f, 1.0f},         // 無風
    {1.0f, 1.0f},         // 追い風５ｍ未満
    {1.0f, kStrongWind},  // 追い風５ｍ以上
    {1.0f, 1.0f},         // 右横風５ｍ未満
    {1.0f, kStrongWind},  // 右横風５ｍ以上
    {1.0f, 1.0f},         // 向い風５ｍ未満
    {kStrongWind, 1.0f},  // 向い風５ｍ以上
    {1.0f, 1.0f},         // 左横風５ｍ未満
    {kStrongWind, 1.0f},  // 左横風５ｍ以上
};

}  // namespace

// fillSheetFromRaceCard picks a race's text here by index race - 1, so the list order must stay
// the race-number order.
const std::vector<std::string>& raceTexts() {
    static const std::vector<std::string> texts = toCp932List(
        {"１R", "２R", "３R", "４R", "５R", "６R", "７R", "８R", "９R", "１０R", "１１R", "１２R"});
    return texts;
}

const std::vector<std::string>& windTexts() {
    static const std::vector<std::string> texts =
        toCp932List({"無風", "追い風５ｍ未満", "追い風５ｍ以上", "右横風５ｍ未満", "右横風５ｍ以上",
                     "向い風５ｍ未満", "向い風５ｍ以上", "左横風５ｍ未満", "左横風５ｍ以上"});
    return texts;
}

const std::vector<std::string>& courseTexts() {
    static const std::vector<std::string> texts =
        toCp932List({"１コース", "２コース", "３コース", "４コース", "５コース", "６コース"});
    return texts;
}

const std::string& absentText() {
    // Built through the list helper so that a literal without a CP932 form throws the same way as
    // the lists do.
    static const std::string text = toCp932List({"欠場"}).front();
    return text;
}

void prepareSheet(PredictionSheet& sheet, RacerTable& racers,
                  const std::filesystem::path& workspace) {
    const std::string bytes = readFileBytes(workspace / std::string(kRacerFileName));
    for (int k = 1; k <= kBoatCount; ++k) {
        sheet.boat(k).course = k;
        sheet.ranking[static_cast<std::size_t>(k - 1)] = k;
        sheet.boat(k).correction = "5";
    }
    sheet.windFactor.fill(1.0f);
    sheet.averageFigure = kAverageFigure;
    racers = parseRacerTable(bytes);
    // Each figure copies averageFigure, so this loop must follow its assignment: both figures of
    // every boat become 30.0.
    for (BoatEntry& b : sheet.boats) {
        b.motorFigure = sheet.averageFigure;
        b.boatFigure = sheet.averageFigure;
    }
}

void applyWind(PredictionSheet& sheet, std::string_view cp932Text) {
    // Resetting first means an unknown text leaves all six factors at 1.0 rather than keeping the
    // previous wind's factors.
    sheet.windFactor.fill(1.0f);
    const auto& texts = windTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == cp932Text) {
            for (std::size_t c = 0; c < sheet.windFactor.size(); ++c) {
                // Index c is course c + 1, so c < 3 takes the inner value for courses 1 to 3: the
                // text at position 6 (向い風５ｍ以上) gives 1.1, 1.1, 1.1, 1.0, 1.0, 1.0.
                sheet.windFactor[c] = c < 3 ? kWindRows[i].inner : kWindRows[i].outer;
            }
            return;
        }
    }
}

int courseFromText(std::string_view cp932Text) noexcept {
    const auto& texts = courseTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Position i in the list is course i + 1.
        if (texts[i] == cp932Text) {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

void chooseCourse(PredictionSheet& sheet, int boat, std::string_view cp932Text) {
    // The course is not checked against the other boats', so two boats may end up in the same
    // course.
    sheet.boat(boat).course = courseFromText(cp932Text);
}

void chooseRacer(PredictionSheet& sheet, int boat, const RacerTable& racers,
                 std::string_view cp932Text) {
    BoatEntry& entry = sheet.boat(boat);
    // The absent text is tested before any lookup, so it is never passed to findRacerByName.
    if (cp932Text == absentText()) {
        entry.racerLine.clear();
        return;
    }
    entry.racerLine = findRacerByName(racers, cp932Text);
}

void applyFigureText(float& figure, std::string_view cp932Text) {
    // An emptied box keeps the previous figure instead of setting it to zero.
    if (cp932Text.empty()) {
        return;
    }
    figure = parseSingle(cp932Text);
}

void applyMotorText(PredictionSheet& sheet, int boat, std::string_view cp932Text) {
    applyFigureText(sheet.boat(boat).motorFigure, cp932Text);
}

void applyBoatText(PredictionSheet& sheet, int boat, std::string_view cp932Text) {
    applyFigureText(sheet.boat(boat).boatFigure, cp932Text);
}

void setCorrection(PredictionSheet& sheet, int boat, int position) {
    sheet.boat(boat).correction = integerText(position);
}

}  // namespace kyotei
