// Arbitrary bytes read as the race details of a results file: either an error of the program's
// own, or days whose every race holds what the layout promises (six distinct boats, places that
// agree with their texts, combinations of their pool's shape).
#include <array>
#include <string>

#include "common/error.h"
#include "races/race_details.h"
#include "targets.h"

namespace kyotei::fuzz {
namespace {

void checkPayout(const Payout& p) {
    if (p.yen < 0 || p.popularity < 0) {
        propertyFailed("a negative payout or popularity");
    }
    // A paid payout must carry exactly 2k-1 characters for a pool of k boats, as betKindBoats
    // gives, and an unpaid one any other length: with 3 boats a paid combination has 5 characters,
    // so a paid 4-character one fails, as does an unpaid 5-character one.
    if ((p.status == PayoutStatus::Paid) !=
        (p.combination.size() == static_cast<std::size_t>(2 * betKindBoats(p.kind) - 1))) {
        propertyFailed("a combination that does not fit its pool");
    }
}

void checkRace(const RaceDetails& race) {
    if (race.number < 1 || race.number > 12) {
        propertyFailed("a race number outside 1 to 12");
    }
    // A cancelled race is valid only with no boat rows and no payouts, and the checks that follow
    // are skipped for it.
    if (race.cancelled) {
        if (!race.boats.empty() || !race.payouts.empty()) {
            propertyFailed("a cancelled race with details");
        }
        return;
    }
    if (race.boats.size() != 6) {
        propertyFailed("a race without six boat rows");
    }
    // Indexed by boat number, so slot 0 stays unused; with six rows and no repeat, each of boats 1
    // to 6 appears once.
    std::array<bool, 7> seen{};
    for (const BoatResult& b : race.boats) {
        if (b.boat < 1 || b.boat > 6 || seen[static_cast<std::size_t>(b.boat)]) {
            propertyFailed("a boat number repeated or outside 1 to 6");
        }
        seen[static_cast<std::size_t>(b.boat)] = true;
        // A place is nonzero exactly when its text is '0' followed by a nonzero character: "03"
        // needs a nonzero place, while "00" or any other text needs place 0.
        if (b.place < 0 || b.place > 6 ||
            (b.place != 0) !=
                (b.placeText.size() == 2 && b.placeText[0] == '0' && b.placeText[1] != '0')) {
            propertyFailed("a place that differs from its text");
        }
        if (b.course < 0 || b.course > 6 || b.registration.size() != 4) {
            propertyFailed("a course or registration number out of shape");
        }
    }
    for (const Payout& p : race.payouts) {
        checkPayout(p);
    }
    // Each bet kind is reached by casting its index, from 0 to kBetKindCount - 1.
    for (std::size_t k = 0; k < kBetKindCount; ++k) {
        for (const std::string& c : winningCombinations(race, static_cast<BetKind>(k))) {
            if (c.empty()) {
                propertyFailed("an empty winning combination");
            }
        }
    }
}

}  // namespace

int raceDetailsTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ResultsDay day;
    try {
        day = readRaceDetails(bytes);
    } catch (const RaceDetailsError& e) {
        // Only RaceDetailsError counts as a rejection; any other exception escapes and the fuzzer
        // reports it. A line of 0 means the error names no line.
        if (e.line() == 0) {
            propertyFailed("an error without its line");
        }
        return 0;
    }
    bool anyData = false;
    for (const MeetingResults& m : day.meetings) {
        if (m.stadium == nullptr) {
            propertyFailed("a meeting without its stadium");
        }
        anyData = anyData || m.hasData;
        for (const RaceDetails& race : m.races) {
            checkRace(race);
        }
    }
    // The date is set exactly when some meeting has data, and then it must be a real calendar
    // date.
    if (anyData != (day.date != RaceDate{}) ||
        (anyData && !isValidDate(day.date.year, day.date.month, day.date.day))) {
        propertyFailed("a day with data but no valid date, or a date without data");
    }
    return 0;
}

}  // namespace kyotei::fuzz
