// racer NUMBER --races [N]: the racer's latest N races (10 unless given) from the race
// database: date, stadium, race, boat, course, start timing and place.
#include <optional>
#include <string>

#include "cli/cli.h"
#include "common/byte_text.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "racers/racer_table.h"
#include "races/racer_races.h"

namespace kyotei::cli {
namespace {

// Only exactly four ASCII digits count as a registration number: "0123" does, while "123" and
// "12345" are treated as names.
bool isRegistration(std::string_view text) {
    return text.size() == 4 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The registration number of a racer named in kdata.txt (its name without padding).
std::optional<std::string> registrationOfName(const Context& ctx, std::string_view utf8Name) {
    // The whole racer table is loaded on each call, and the scan stops at the first matching name.
    RacerTable table;
    loadRacerTable(table, ctx.workspace);
    // When a name cannot be held in CP932 there is no key, so the loop never runs and the result
    // is nullopt.
    const auto key = utf8ToCp932Strict(utf8Name);
    for (std::size_t k = 0; key && k < table.count(); ++k) {
        if (racerNameWithoutPadding(table.names[k]) == *key) {
            // The first four bytes of the racer's line are taken as the registration number.
            return std::string(firstBytes(table.lines[k], 4));
        }
    }
    return std::nullopt;
}

}  // namespace

int runRacerRaces(Context& ctx) {
    std::optional<std::string> wanted;
    int count = kDefaultRacerRaces;
    bool json = false;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--races") {
            // The count after --races is optional. It is taken only when the next argument is all
            // digits: "--races 20" sets 20, while in "--races --json" the default stays and --json
            // is read next. "0" passes the digit test but fails the check for at least 1.
            if (i + 1 < ctx.args.size() && !ctx.args[i + 1].empty() &&
                ctx.args[i + 1].find_first_not_of("0123456789") == std::string::npos) {
                const auto n = tryParseInteger(ctx.args[++i]);
                if (!n || *n < 1) {
                    throw UsageError("--races takes a number of races from 1");
                }
                count = *n;
            }
        } else if (a == "--json") {
            json = true;
        } else if (!wanted) {
            wanted = a;
        } else {
            throw UsageError("racer takes one name or registration number");
        }
    }
    if (!wanted || wanted->empty()) {
        throw UsageError("racer needs a name or a registration number");
    }
    // Four digits are used directly, without looking in the racer table. Anything else is looked
    // up by name.
    const std::optional<std::string> registration =
        isRegistration(*wanted) ? wanted : registrationOfName(ctx, *wanted);
    if (!registration) {
        throw errors::other("'" + *wanted + "' という選手は見つかりません");
    }
    const std::vector<RacerRaceRow> rows = latestRacesOf(ctx.workspace, *registration, count);
    if (json) {
        std::string out = "[";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const RacerRaceRow& r = rows[i];
            const RacerRaceCells cells = racerRaceCells(r);
            // race and boat are written as numbers, and course 0 is written as null. Date,
            // stadium, start and place are the same cell texts the table form prints.
            out += (i > 0 ? ",\n " : "") + std::string("{\"date\": ") + jsonString(cells[0]) +
                   ", \"stadium\": " + jsonString(cells[1]) +
                   ", \"race\": " + std::to_string(r.race) +
                   ", \"boat\": " + std::to_string(r.boat) + ", \"course\": " +
                   (r.course != 0 ? std::to_string(r.course) : std::string("null")) +
                   ", \"start\": " + jsonString(cells[5]) + ", \"place\": " + jsonString(cells[6]) +
                   "}";
        }
        printLine(ctx.out, out + "]");
        return 0;
    }
    // Joins the cells with tabs into one output line.
    auto printCells = [&](const RacerRaceCells& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += (i > 0 ? "\t" : "") + cells[i];
        }
        printLine(ctx.out, line);
    };
    printCells(racerRaceHeader());
    for (const RacerRaceRow& r : rows) {
        printCells(racerRaceCells(r));
    }
    // The header line is printed even when there are no rows. The note goes to standard error, so
    // standard output holds only the table.
    if (rows.empty()) {
        printLine(ctx.err, noRacesOfRacerText(*registration));
    }
    return 0;
}

}  // namespace kyotei::cli
