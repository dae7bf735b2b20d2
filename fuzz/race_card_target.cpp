// Downloaded race card bytes, a card file or an LZH archive of one: whatever they hold, reading
// them gives a card or the program's error. A card that was read holds what its layout
// promises: stadiums known by their code, races in order, six racer lines of 79 bytes whose
// fields put together give the line again, and reading the same bytes twice gives the same card.
#include <string>

#include "common/error.h"
#include "races/race_card.h"
#include "targets.h"

namespace kyotei::fuzz {
namespace {

std::size_t lineLength(const CardEntry& e) {
    return 2 + e.registration.text.size() + e.name.size() + e.age.text.size() + e.branch.size() +
           e.weight.text.size() + e.racerClass.size() + e.nationalWinRate.text.size() +
           e.nationalTwoPlaceRate.text.size() + e.localWinRate.text.size() +
           e.localTwoPlaceRate.text.size() + e.motorNumber.text.size() +
           e.motorTwoPlaceRate.text.size() + e.boatNumber.text.size() +
           e.boatTwoPlaceRate.text.size() + e.meetingResults.size() + e.earlyRace.text.size();
}

void checkCard(const RaceCard& card) {
    if (card.stadiums.empty()) {
        propertyFailed("a card without a stadium was read");
    }
    for (const CardStadium& s : card.stadiums) {
        if (s.stadium == nullptr || s.stadium->displayPosition != s.code) {
            propertyFailed("a stadium that its code does not name");
        }
        if (findCardStadium(card, *s.stadium) != &s) {
            propertyFailed("a stadium twice on one card");
        }
        int previous = 0;
        for (const CardRace& race : s.races) {
            if (race.number.value <= previous || race.number.value > 12) {
                propertyFailed("races out of order");
            }
            previous = race.number.value;
            for (int b = 1; b <= kCardBoats; ++b) {
                const CardEntry& e = race.entries[static_cast<std::size_t>(b - 1)];
                if (e.boat.value != b || lineLength(e) != kCardRacerLineBytes) {
                    propertyFailed("a racer line that is not boat k's 79 bytes");
                }
                for (const CardNumber* rate :
                     {&e.nationalWinRate, &e.nationalTwoPlaceRate, &e.localWinRate,
                      &e.localTwoPlaceRate, &e.motorTwoPlaceRate, &e.boatTwoPlaceRate}) {
                    if (rate->value < 0 || rate->value > 99999) {
                        propertyFailed("a rate outside its columns' range");
                    }
                }
            }
        }
    }
}

}  // namespace

int raceCardTarget(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RaceCard card;
    try {
        card = raceCardFromBytes(bytes, "fuzz.lzh");
    } catch (const Error&) {
        return 0;
    }
    checkCard(card);
    if (!(raceCardFromBytes(bytes, "again.lzh") == card)) {
        propertyFailed("the same bytes read as another card");
    }
    return 0;
}

}  // namespace kyotei::fuzz
