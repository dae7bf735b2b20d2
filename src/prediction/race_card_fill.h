// Filling the prediction sheet from the day's race card: one choice of stadium and race puts on
// the sheet what the user would otherwise choose and type for it (stadium, race, six racers,
// six courses, twelve figures). The screen and the command line both fill through
// fillSheetFromRaceCard.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "prediction/prediction_sheet.h"
#include "prediction/saved_prediction.h"
#include "racers/racer_table.h"
#include "races/race_card.h"
#include "stadiums/stadium_stats.h"

namespace kyotei {

// The sheet's controls as filling sets them: the loader's view, and the red line under the
// result that names the card's racers missing from kdata.txt.
class RaceCardView : public SavedPredictionView {
  public:
    // CP932 text such as "選手データにない選手: 1号艇 4919 吉田翔悟"; empty hides the line.
    virtual void setMissingRacersText(std::string_view text) = 0;
};

// A sheet without controls (the command line).
class NoRaceCardView final : public RaceCardView {
  public:
    void setRaceText(std::string_view) override {}
    void setRacerText(int, std::string_view) override {}
    void setStadiumText(std::string_view) override {}
    void setCourseText(int, std::string_view) override {}
    void setFigureText(int, std::string_view) override {}
    void setMissingRacersText(std::string_view) override {}
};

// A racer of the card whose registration number is not in kdata.txt.
struct MissingRacer {
    int boat = 0;
    std::string registration;  // 4 digits
    std::string name;          // the card's name without its trailing padding (CP932)

    bool operator==(const MissingRacer&) const = default;
};

// "選手データにない選手: 1号艇 4919 吉田翔悟、3号艇 5012 加倉侑征" (CP932); empty when none.
std::string missingRacersText(const std::vector<MissingRacer>& missing);

// The figure text of a rate of the card, as typed into a motor or boat box: its value in
// hundredths written with two decimals ("25.51", "0.00" for a blank figure, "100.00").
std::string cardRateText(const CardNumber& rate);

// The stadium's block and the race of that number on the card; a stadium or race that is not
// on the card is an Error ("番組表に多摩川のレースがありません", "番組表に桐生の１３R
// がありません") and nothing has changed.
const CardRace& cardRaceOf(const RaceCard& card, const Stadium& stadium, int race);

// Fills the sheet from race `race` of `stadium` on the card, in this order:
//  1. the 24 stadium files are read into `shared` and the course rates computed; then the
//     stadium list gets the stadium's name and the six course factors are set for it, as
//     choosing the name in the list does;
//  2. the race list gets the race's text ("１２R") and raceName takes it;
//  3. for boats 1 to 6: the racer whose registration number (bytes 1-4 of a kdata.txt line)
//     is the card's becomes the racer list's text (its name as listed) and the boat's racer
//     line; a number that is not in the table leaves the boat absent, its list showing the
//     card's name;
//  4. for boats 1 to 6: the course list gets "kコース" and the course is k;
//  5. for boats 1 to 6: the motor box gets the card's motor 2-place rate as text and the boat
//     box the boat 2-place rate, each applied as typing it does;
//  6. the red line names the racers missing from the table (empty when none).
// The wind and the corrections keep what the user set. Returns the missing racers.
//
// A stadium or race not on the card fails before anything changes. A stadium file that is
// missing or malformed, or a stadium without a recorded race, fails in step 1 as choosing the
// stadium does, before any control or figure of the sheet has changed.
std::vector<MissingRacer> fillSheetFromRaceCard(PredictionSheet& sheet, const RaceCard& card,
                                                const Stadium& stadium, int race,
                                                const RacerTable& racers, StadiumStats& shared,
                                                const std::filesystem::path& workspace,
                                                RaceCardView& view);

}  // namespace kyotei
