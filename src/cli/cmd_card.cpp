// card FILE [STADIUM [RACE]] [--json]: a day's race card (BYYMMDD.TXT or bYYMMDD.lzh): its
// stadiums and meetings, the races of a stadium, or the six entries of a race.
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "prediction/prediction_sheet.h"
#include "prediction/race_card_fill.h"
#include "racers/racer_table.h"
#include "races/race_card.h"

namespace kyotei::cli {
namespace {

// A text of the card for the terminal, without the padding at its end.
std::string shown(std::string_view cp932) {
    // Padding is stripped while the text is still CP932 and only then converted; the function is
    // used for titles, kinds and branches as well as names.
    return cp932ToUtf8(racerNameWithoutPadding(cp932));
}

std::string dateText(const CardDate& d) {
    // A year of 0 means the card has no date, so the JSON date becomes an empty string.
    if (d.year == 0) {
        return "";
    }
    // Single digits get a leading zero, so month 5 and day 1 give "-05-01".
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
}

std::string closeText(const CardRace& r) {
    // An hour of 9 and a minute of 5 give "09:05".
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(r.closeHour) + ":" + two(r.closeMinute);
}

std::string raceListText(const CardRace& r) {
    // Race number n picks entry n - 1 of raceTexts(); at() throws std::out_of_range for a number
    // outside the list instead of reading past it.
    return cp932ToUtf8(raceTexts().at(static_cast<std::size_t>(r.number.value - 1)));
}

// This meeting's results without the blank column before them (a day without a race is blank
// too, so only that one column is dropped).
std::string resultsText(const CardEntry& e) {
    // Only the first byte is dropped; the rest keeps the meeting's results, including any later
    // blank days.
    return shown(std::string_view(e.meetingResults).substr(1));
}

// The early-race mark as JSON: its race number, or null when blank.
std::string earlyRaceJson(const CardNumber& n) {
    // The text output uses the same rule, printing an empty cell for 0.
    return n.value == 0 ? "null" : std::to_string(n.value);
}

void printStadiums(Context& ctx, const RaceCard& card, bool json) {
    // Stadiums are listed in display order, not in the order they appear on the card.
    const std::vector<const CardStadium*> stadiums = cardStadiumsInDisplayOrder(card);
    if (json) {
        std::string out = "{\"date\": " + jsonString(dateText(card.date)) + ", \"stadiums\": [";
        for (std::size_t i = 0; i < stadiums.size(); ++i) {
            const CardStadium& s = *stadiums[i];
            // Each element starts on its own line indented by two spaces; later elements put the
            // comma first, so the array has no trailing comma and "\n]}" closes it.
            out += i == 0 ? "\n  " : ",\n  ";
            out += "{\"code\": " + std::to_string(s.code) +
                   ", \"stadium\": " + jsonString(cp932ToUtf8(s.stadium->name)) +
                   ", \"title\": " + jsonString(shown(s.title)) +
                   ", \"day\": " + std::to_string(s.day.value) +
                   ", \"dayText\": " + jsonString(cp932ToUtf8(s.day.text)) +
                   ", \"races\": " + std::to_string(s.races.size()) + "}";
        }
        out += "\n]}";
        printLine(ctx.out, out);
        return;
    }
    // The text form prints the card's own date text converted to UTF-8, not the ISO form used in
    // JSON.
    printLine(ctx.out, cp932ToUtf8(card.date.text));
    for (const CardStadium* s : stadiums) {
        // Each stadium line holds, separated by tabs, its name, the day text, the race count
        // followed by "R", and the meeting title.
        printLine(ctx.out, cp932ToUtf8(s->stadium->name) + "\t" + cp932ToUtf8(s->day.text) + "\t" +
                               std::to_string(s->races.size()) + "R\t" + shown(s->title));
    }
}

void printRaces(Context& ctx, const CardStadium& s, bool json) {
    if (json) {
        std::string out = "{\"stadium\": " + jsonString(cp932ToUtf8(s.stadium->name)) +
                          ", \"title\": " + jsonString(shown(s.title)) + ", \"races\": [";
        for (std::size_t i = 0; i < s.races.size(); ++i) {
            const CardRace& r = s.races[i];
            out += i == 0 ? "\n  " : ",\n  ";
            // The race number, its list text and whether entry is fixed are all taken from the
            // CardRace.
            out += "{\"race\": " + std::to_string(r.number.value) +
                   ", \"text\": " + jsonString(raceListText(r)) +
                   ", \"kind\": " + jsonString(shown(r.kind)) +
                   ", \"fixedEntry\": " + (r.fixedEntry() ? "true" : "false") +
                   ", \"distance\": " + std::to_string(r.distance.value) +
                   ", \"close\": " + jsonString(closeText(r)) + "}";
        }
        out += "\n]}";
        printLine(ctx.out, out);
        return;
    }
    for (const CardRace& r : s.races) {
        // Distance is followed by "m", and a fifth cell 進入固定 is added only to fixed-entry races.
        printLine(ctx.out, raceListText(r) + "\t" + shown(r.kind) + "\t" + closeText(r) + "\t" +
                               std::to_string(r.distance.value) + "m" +
                               (r.fixedEntry() ? "\t進入固定" : ""));
    }
}

void printEntries(Context& ctx, const CardStadium& s, const CardRace& r, bool json) {
    if (json) {
        // The race's own fields come first, followed by an array with one object per entry in the
        // order of r.entries.
        std::string out = "{\"stadium\": " + jsonString(cp932ToUtf8(s.stadium->name)) +
                          ", \"race\": " + std::to_string(r.number.value) +
                          ", \"kind\": " + jsonString(shown(r.kind)) +
                          ", \"fixedEntry\": " + (r.fixedEntry() ? "true" : "false") +
                          ", \"distance\": " + std::to_string(r.distance.value) +
                          ", \"close\": " + jsonString(closeText(r)) + ", \"entries\": [";
        for (std::size_t i = 0; i < r.entries.size(); ++i) {
            const CardEntry& e = r.entries[i];
            out += i == 0 ? "\n  " : ",\n  ";
            out += "{\"boat\": " + std::to_string(e.boat.value) +
                   ", \"registration\": " + jsonString(e.registration.text) +
                   ", \"name\": " + jsonString(shown(e.name)) +
                   ", \"age\": " + std::to_string(e.age.value) +
                   ", \"branch\": " + jsonString(shown(e.branch)) +
                   ", \"weight\": " + std::to_string(e.weight.value) +
                   ", \"class\": " + jsonString(cp932ToUtf8(e.racerClass)) +
                   ", \"nationalWinRate\": " + cardRateText(e.nationalWinRate) +
                   ", \"nationalTwoPlaceRate\": " + cardRateText(e.nationalTwoPlaceRate) +
                   ", \"localWinRate\": " + cardRateText(e.localWinRate) +
                   ", \"localTwoPlaceRate\": " + cardRateText(e.localTwoPlaceRate) +
                   ", \"motor\": " + std::to_string(e.motorNumber.value) +
                   ", \"motorTwoPlaceRate\": " + cardRateText(e.motorTwoPlaceRate) +
                   ", \"boatNumber\": " + std::to_string(e.boatNumber.value) +
                   ", \"boatTwoPlaceRate\": " + cardRateText(e.boatTwoPlaceRate) +
                   ", \"results\": " + jsonString(resultsText(e)) +
                   ", \"earlyRace\": " + earlyRaceJson(e.earlyRace) + "}";
        }
        out += "\n]}";
        printLine(ctx.out, out);
        return;
    }
    // The header has 17 tab-separated columns, one for each cell of the entry lines below, in the
    // same order.
    printLine(ctx.out,
              "艇\t登番\t選手名\t年齢\t支部\t体重\t級別\t全国勝率\t全国2率\t当地勝率\t当地2率\t"
              "モーター\tモーター2率\tボート\tボート2率\t今節成績\t早見");
    for (const CardEntry& e : r.entries) {
        // The last cell, the early-race mark, stays empty for 0, matching null in the JSON form.
        printLine(
            ctx.out,
            std::to_string(e.boat.value) + "\t" + e.registration.text + "\t" + shown(e.name) +
                "\t" + std::to_string(e.age.value) + "\t" + shown(e.branch) + "\t" +
                std::to_string(e.weight.value) + "\t" + cp932ToUtf8(e.racerClass) + "\t" +
                cardRateText(e.nationalWinRate) + "\t" + cardRateText(e.nationalTwoPlaceRate) +
                "\t" + cardRateText(e.localWinRate) + "\t" + cardRateText(e.localTwoPlaceRate) +
                "\t" + std::to_string(e.motorNumber.value) + "\t" +
                cardRateText(e.motorTwoPlaceRate) + "\t" + std::to_string(e.boatNumber.value) +
                "\t" + cardRateText(e.boatTwoPlaceRate) + "\t" + resultsText(e) + "\t" +
                (e.earlyRace.value == 0 ? "" : std::to_string(e.earlyRace.value)));
    }
}

}  // namespace

const Stadium& stadiumArgument(std::string_view utf8Name) {
    // A name with characters that CP932 cannot hold gets the same Error as a name that is not one
    // of the stadiums.
    const std::optional<std::string> name = utf8ToCp932Strict(utf8Name);
    const Stadium* stadium = name ? findStadiumByName(*name) : nullptr;
    if (stadium == nullptr) {
        throw errors::other("'" + std::string(utf8Name) + "' という競艇場はありません");
    }
    return *stadium;
}

int raceArgument(std::string_view text) {
    // A number from 1 up to the size of raceTexts() is taken first; otherwise the text is compared
    // with each list text converted to UTF-8. So "3" gives 3 and "１２R" gives 12, while "13" fails
    // both checks and becomes a UsageError.
    const std::optional<std::int32_t> number = tryParseInteger(text);
    if (number && *number >= 1 && *number <= static_cast<int>(raceTexts().size())) {
        return *number;
    }
    for (std::size_t i = 0; i < raceTexts().size(); ++i) {
        if (cp932ToUtf8(raceTexts()[i]) == text) {
            return static_cast<int>(i + 1);
        }
    }
    throw UsageError("a race is 1 to 12 or its list text (１R to １２R), not '" +
                     std::string(text) + "'");
}

int runCard(Context& ctx) {
    bool json = false;
    std::vector<std::string> positional;
    // "--json" may stand anywhere; any other argument starting with "--" is an error, and the
    // remaining arguments are the file, stadium and race, in that order.
    for (const std::string& a : ctx.args) {
        if (a == "--json") {
            json = true;
        } else if (a.starts_with("--")) {
            throw UsageError("card: unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || positional.size() > 3) {
        throw UsageError("card takes a card file, then optionally a stadium and a race");
    }
    // The race is checked before the card is read: bad usage is told first.
    const bool wantsRace = positional.size() == 3;
    const int race = wantsRace ? raceArgument(positional[2]) : 0;
    // With one argument only the stadium list is printed, so no stadium name is checked.
    const RaceCard card = readRaceCard(positional[0]);
    if (positional.size() == 1) {
        printStadiums(ctx, card, json);
        return 0;
    }
    // The stadium name is checked only after the card has been read, and an unknown name is an
    // Error, not a UsageError.
    const Stadium& stadium = stadiumArgument(positional[1]);
    const CardStadium* block = findCardStadium(card, stadium);
    if (!wantsRace) {
        // A missing block means the card lists no races at that stadium; this check is made only
        // when no race was asked for.
        if (block == nullptr) {
            throw errors::other("番組表に" + positional[1] + "のレースがありません");
        }
        printRaces(ctx, *block, json);
        return 0;
    }
    // cardRaceOf looks up the race by stadium and number from the card itself.
    const CardRace& entries = cardRaceOf(card, stadium, race);
    printEntries(ctx, *block, entries, json);
    return 0;
}

}  // namespace kyotei::cli
