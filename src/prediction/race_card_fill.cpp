#include "prediction/race_card_fill.h"

#include <stdexcept>

#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "prediction/course_factors.h"

namespace kyotei {
namespace {

// Text of this file written in UTF-8, kept in CP932 like the texts it joins.
std::string cp932Text(std::string_view utf8) {
    auto bytes = utf8ToCp932Strict(utf8);
    if (!bytes) {
        throw std::logic_error("text without a CP932 form");
    }
    return std::move(*bytes);
}

}  // namespace

std::string missingRacersText(const std::vector<MissingRacer>& missing) {
    std::string text;
    for (const MissingRacer& m : missing) {
        text += text.empty() ? cp932Text("選手データにない選手: ") : cp932Text("、");
        text += std::to_string(m.boat) + cp932Text("号艇 ") + m.registration + " " + m.name;
    }
    return text;
}

std::string cardRateText(const CardNumber& rate) {
    const std::int32_t hundredths = rate.value;  // 0 to 99999: a rate's columns hold no more
    const std::int32_t cents = hundredths % 100;
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

const CardRace& cardRaceOf(const RaceCard& card, const Stadium& stadium, int race) {
    const CardStadium* block = findCardStadium(card, stadium);
    const std::string name = cp932ToUtf8(stadium.name);
    if (block == nullptr || block->races.empty()) {
        throw errors::other("番組表に" + name + "のレースがありません");
    }
    const CardRace* found = findCardRace(*block, race);
    if (found == nullptr) {
        throw errors::other("番組表に" + name + "の " + std::to_string(race) +
                            " レースがありません");
    }
    return *found;
}

std::vector<MissingRacer> fillSheetFromRaceCard(PredictionSheet& sheet, const RaceCard& card,
                                                const Stadium& stadium, int race,
                                                const RacerTable& racers, StadiumStats& shared,
                                                const std::filesystem::path& workspace,
                                                RaceCardView& view) {
    const CardRace& entries = cardRaceOf(card, stadium, race);
    // The race list holds "１R" to "１２R"; the card's races are numbered 1 to 12.
    const std::string& raceText = raceTexts().at(static_cast<std::size_t>(race - 1));

    // 1. The stadium, as choosing it in the list: the files are read first, so a failure there
    // leaves the controls and the factors as they were.
    const CourseAverages averages = computeCourseWinRates(sheet, shared, workspace);
    view.setStadiumText(stadium.name);
    setCourseFactors(sheet, averages, stadium.name);

    // 2. The race.
    view.setRaceText(raceText);
    sheet.raceName = raceText;

    // 3. The racers, by registration number.
    std::vector<MissingRacer> missing;
    for (int k = 1; k <= kBoatCount; ++k) {
        const CardEntry& entry = entries.entries[static_cast<std::size_t>(k - 1)];
        BoatEntry& boat = sheet.boat(k);
        if (const auto index = findRacerIndexByRegistration(racers, entry.registration.text)) {
            view.setRacerText(k, racers.names[*index]);
            boat.racerLine = racers.lines[*index];
        } else {
            MissingRacer m{k, entry.registration.text,
                           std::string(racerNameWithoutPadding(entry.name))};
            view.setRacerText(k, m.name);
            boat.racerLine.clear();
            missing.push_back(std::move(m));
        }
    }

    // 4. Every boat enters in its own course.
    for (int k = 1; k <= kBoatCount; ++k) {
        const std::string& course = courseTexts()[static_cast<std::size_t>(k - 1)];
        view.setCourseText(k, course);
        chooseCourse(sheet, k, course);
    }

    // 5. The figures, as typed: motor boxes 1 to 6, then boat boxes 7 to 12.
    for (int k = 1; k <= kBoatCount; ++k) {
        const CardEntry& entry = entries.entries[static_cast<std::size_t>(k - 1)];
        const std::string motor = cardRateText(entry.motorTwoPlaceRate);
        applyMotorText(sheet, k, motor);
        view.setFigureText(k, motor);
    }
    for (int k = 1; k <= kBoatCount; ++k) {
        const CardEntry& entry = entries.entries[static_cast<std::size_t>(k - 1)];
        const std::string boatFigure = cardRateText(entry.boatTwoPlaceRate);
        applyBoatText(sheet, k, boatFigure);
        view.setFigureText(kBoatCount + k, boatFigure);
    }

    // 6. The racers the table lacks.
    view.setMissingRacersText(missingRacersText(missing));
    return missing;
}

}  // namespace kyotei
