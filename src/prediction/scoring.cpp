/*
 * Scores each boat of the sheet and ranks them, writing both the scores and the ranking back into
 * the sheet. predictRace resets the ranking to boat order, scores each boat through scoreOf with
 * figures pulled toward the sheet's average, then sorts scores and ranking together. scoreOf does
 * its multiplication in long double and rounds to float once, through storeSingle. The label text
 * is built only after the sort, so the sheet's scores and ranking are new even when the stadium is
 * missing.
 */
#include "prediction/scoring.h"

#include <array>
#include <utility>

#include "common/numbers.h"

namespace kyotei {
namespace {

// The rate a present boat counts when its place rate from the course is 0.
constexpr float kLeastPlaceRate = 0.1f;

float scoreOf(const PredictionSheet& sheet, int boat, float motor, float boatFigure) {
    const BoatEntry& entry = sheet.boat(boat);
    // All six rates are converted, whichever course is used.
    const std::array<float, kCourseCount> rates = placeRates(decodeRacerRecord(entry.racerLine));
    // A course outside 1 to 6 falls back to the boat's own number, so boat 4 with course 0 reads
    // rates[3].
    const int course = entry.course >= 1 && entry.course <= kCourseCount ? entry.course : boat;
    const auto ci = static_cast<std::size_t>(course - 1);
    float base = rates[ci];
    // A present racer with no place rate at this course would otherwise score 0, the same as an
    // absent boat.
    if (base == 0.0f) {
        base = kLeastPlaceRate;
    }
    const long double correction = parseDecimal(entry.correction);
    const long double product =
        ((((static_cast<long double>(base) * sheet.courseFactor[ci]) * sheet.windFactor[ci]) *
          motor) *
         boatFigure);
    return storeSingle(correction * product);
}

}  // namespace

std::array<float, kCourseCount> placeRates(const RacerRecord& racer) {
    std::array<float, kCourseCount> rates{};
    for (std::size_t c = 0; c < rates.size(); ++c) {
        rates[c] = parseSingle(racer.coursePlaceRate[c]);
    }
    return rates;
}

float pulledFigure(float averageFigure, float figure) {
    // The figure is pulled halfway toward the average: an average of 30 and a figure of 35 give
    // 32.5.
    return storeSingle((static_cast<long double>(averageFigure) + figure) / 2.0L);
}

PredictionResult predictRace(PredictionSheet& sheet, std::string_view cp932StadiumText) {
    for (int k = 1; k <= kBoatCount; ++k) {
        sheet.ranking[static_cast<std::size_t>(k - 1)] = k;
    }
    for (int k = 1; k <= kBoatCount; ++k) {
        const BoatEntry& entry = sheet.boat(k);
        auto& score = sheet.scores[static_cast<std::size_t>(k - 1)];
        if (entry.racerLine.empty()) {
            score = 0.0f;
            continue;
        }
        score = scoreOf(sheet, k, pulledFigure(sheet.averageFigure, entry.motorFigure),
                        pulledFigure(sheet.averageFigure, entry.boatFigure));
    }
    // Five passes over six entries always finish the sort. The strict < never swaps equal scores,
    // so ties keep their boat order.
    for (int pass = 0; pass < kBoatCount - 1; ++pass) {
        for (std::size_t j = 0; j + 1 < kBoatCount; ++j) {
            if (sheet.scores[j] < sheet.scores[j + 1]) {
                std::swap(sheet.scores[j], sheet.scores[j + 1]);
                std::swap(sheet.ranking[j], sheet.ranking[j + 1]);
            }
        }
    }
    PredictionResult result;
    // The scores and ranking on the sheet are already updated at this point; only the label
    // differs.
    if (cp932StadiumText.empty()) {
        result.labelText = "競艇場のデータが入力されていません。選択してください。";
        result.stadiumMissing = true;
        return result;
    }
    for (std::size_t i = 0; i < kBoatCount; ++i) {
        if (i > 0) {
            result.labelText += ',';
        }
        result.labelText += integerText(sheet.ranking[i]);
    }
    return result;
}

}  // namespace kyotei
