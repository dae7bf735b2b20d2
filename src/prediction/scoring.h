// The scoring of a prediction: every boat with a racer scores
//   correction x ((((place rate x course factor) x wind factor) x motor) x boat)
// from its entry course, and the boats are ranked by score, ties in boat order.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "prediction/prediction_sheet.h"

namespace kyotei {

// What the result label shows after a prediction, as UTF-8 text: the ranking such as
// "3,1,2,5,4,6", or "競艇場のデータが入力されていません。選択してください。" when the stadium
// list's text is empty.
struct PredictionResult {
    std::string labelText;
    bool stadiumMissing = false;
};

// The figure a prediction computes with: (averageFigure + figure) / 2 in extended precision,
// rounded to float. The sheet's own figures are never changed by it, so every prediction from
// the same sheet computes with the same figures.
float pulledFigure(float averageFigure, float figure);

// The six place rates of a racer as numbers, by course (each field converted by the decimal
// rule: a field that is not a number is the conversion error).
std::array<float, kCourseCount> placeRates(const RacerRecord& racer);

// Scores and ranks the boats of the sheet; `cp932StadiumText` is the stadium list's text.
// Sets ranking to 1..6, then for each boat in order: an absent boat (empty racer line) scores
// 0; a present boat takes the place rates of its decoded line (all six converted), the one of
// its entry course (its own boat number when the course is not 1 to 6), counts a rate of 0 as
// 0.1, and multiplies as above with its correction, the course's factors and its pulled
// figures. Then five bubble passes order scores and ranking
// from the highest score down; equal scores are never exchanged.
//
// A place-rate field or correction that is not a number is the conversion error ("'%s' は
// 浮動小数点数ではありません"); the scores of the boats before it are already new. A product
// beyond the float range is the overflow error.
PredictionResult predictRace(PredictionSheet& sheet, std::string_view cp932StadiumText);

}  // namespace kyotei
