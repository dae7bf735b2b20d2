// racer NAME|NUMBER [--json]: the profile of one racer, as the profile screen shows it.
#include <optional>
#include <string>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/error.h"
#include "racers/racer_profile.h"
#include "racers/racer_table.h"

namespace kyotei::cli {
namespace {

// The line of the first racer, in line order, whose registration number is the key or whose
// name without its padding is the key.
std::optional<std::string> findRacer(const RacerTable& table, std::string_view key) {
    for (std::size_t k = 0; k < table.count(); ++k) {
        if (cutField(table.lines[k], racer_layout::kRegistration) == key ||
            racerNameWithoutPadding(table.names[k]) == key) {
            return table.lines[k];
        }
    }
    return std::nullopt;
}

}  // namespace

int runRacer(Context& ctx) {
    for (const std::string& arg : ctx.args) {
        if (arg == "--races") {
            return runRacerRaces(ctx);
        }
    }
    bool json = false;
    std::optional<std::string> wanted;
    for (const std::string& arg : ctx.args) {
        if (arg == "--json") {
            json = true;
        } else if (!wanted) {
            wanted = arg;
        } else {
            throw UsageError("racer takes one name or registration number");
        }
    }
    if (!wanted || wanted->empty()) {
        throw UsageError("racer needs a name or a registration number");
    }
    RacerTable table;
    loadRacerTable(table, ctx.workspace);
    // A name with a character that CP932 cannot hold names no racer of the file.
    const std::optional<std::string> key = utf8ToCp932Strict(*wanted);
    const std::optional<std::string> line = key ? findRacer(table, *key) : std::nullopt;
    if (!line) {
        throw errors::other("'" + *wanted + "' という選手は見つかりません");
    }
    const ProfileTexts texts = profileTexts(decodeRacerRecord(*line));
    if (json) {
        std::string out = "{";
        for (std::size_t row = 0; row < texts.size(); ++row) {
            out += row == 0 ? "\n  " : ",\n  ";
            out += jsonString(kProfileCaptions[row]);
            out += ": ";
            out += jsonString(cp932ToUtf8(texts[row]));
        }
        out += "\n}";
        printLine(ctx.out, out);
        return 0;
    }
    for (std::size_t row = 0; row < texts.size(); ++row) {
        std::string out(kProfileCaptions[row]);
        out += '\t';
        out += cp932ToUtf8(texts[row]);
        printLine(ctx.out, out);
    }
    return 0;
}

}  // namespace kyotei::cli
