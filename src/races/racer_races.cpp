/*
 * Builds the rows of a racer's race list: a fixed header, one row of text cells per stored race,
 * and the text shown when the workspace's race database, opened only if it already exists, holds
 * no races for the registration.
 */
#include "races/racer_races.h"

#include "common/cp932.h"

namespace kyotei {
namespace {

// Hundredths of a second as "0.21".
std::string timingText(int hundredths) {
    // The remainder is zero-padded to two digits: 5 gives "0.05" and 123 gives "1.23".
    return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
           std::to_string(hundredths % 100);
}

}  // namespace

const RacerRaceCells& racerRaceHeader() {
    static const RacerRaceCells header = {"日付", "競艇場", "レース", "艇", "コース", "ST", "着"};
    return header;
}

RacerRaceCells racerRaceCells(const RacerRaceRow& row) {
    std::string start;
    if (row.startFlag != ' ') {
        start += row.startFlag;
    }
    // A negative timing leaves only the flag, so flag 'F' with timing 3 gives "F0.03", and a blank
    // flag with no timing gives an empty cell.
    if (row.startTiming >= 0) {
        start += timingText(row.startTiming);
    }
    // The database keeps a place as "01" ... "06"; the list drops the leading zero.
    const std::string& p = row.placeText;
    // "00" and texts not two characters long stay as stored, so "03" becomes "3" but "00" stays
    // "00".
    const std::string place = p.size() == 2 && p[0] == '0' && p != "00" ? p.substr(1) : p;
    return {row.date.iso(),
            row.stadium != nullptr ? cp932ToUtf8(row.stadium->name) : std::string(),
            std::to_string(row.race) + "R",
            std::to_string(row.boat),
            row.course != 0 ? std::to_string(row.course) : std::string(),
            start,
            place};
}

std::vector<RacerRaceRow> latestRacesOf(const std::filesystem::path& workspace,
                                        std::string_view registration, int count) {
    const RaceDatabase db(workspace, RaceDatabase::Open::ExistingOnly);
    return db.latestRacesOf(registration, count);
}

std::string noRacesOfRacerText(std::string_view registration) {
    return "登録番号 " + std::string(registration) + " のレースはデータベースにありません";
}

}  // namespace kyotei
