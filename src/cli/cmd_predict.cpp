// predict FILE.kty [--wind TEXT] [--correction BOAT=N]...: the order a new prediction sheet
// shows after loading the saved file, choosing the wind and moving the sliders.
// predict --card FILE STADIUM RACE [...]: the same with the sheet filled from a race of a race
// card instead; the racers the card names but kdata.txt lacks are named on standard error.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/numbers.h"
#include "prediction/prediction_sheet.h"
#include "prediction/race_card_fill.h"
#include "prediction/saved_prediction.h"
#include "prediction/scoring.h"

namespace kyotei::cli {
namespace {

constexpr int kSliderMin = 0;
constexpr int kSliderMax = 10;

struct Correction {
    int boat;
    int position;
};

// "BOAT=N": a boat 1 to 6 and a slider position 0 to 10.
Correction parseCorrection(std::string_view text) {
    const auto eq = text.find('=');
    const std::optional<std::int32_t> boat =
        eq == std::string_view::npos ? std::nullopt : tryParseInteger(text.substr(0, eq));
    const std::optional<std::int32_t> position =
        eq == std::string_view::npos ? std::nullopt : tryParseInteger(text.substr(eq + 1));
    if (!boat || !position || *boat < 1 || *boat > kBoatCount || *position < kSliderMin ||
        *position > kSliderMax) {
        throw UsageError("--correction takes BOAT=N with a boat 1 to 6 and N 0 to 10, not '" +
                         std::string(text) + "'");
    }
    return {*boat, *position};
}

}  // namespace

int runPredict(Context& ctx) {
    std::optional<std::string> card;
    std::vector<std::string> positional;
    std::optional<std::string> wind;
    std::vector<Correction> corrections;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--wind" || a == "--correction" || a == "--card") {
            if (i + 1 >= ctx.args.size()) {
                throw UsageError(a + " needs a value");
            }
            const std::string& value = ctx.args[++i];
            if (a == "--wind") {
                wind = value;
            } else if (a == "--card") {
                card = value;
            } else {
                corrections.push_back(parseCorrection(value));
            }
        } else if (a.starts_with("--wind=")) {
            wind = a.substr(7);
        } else if (a.starts_with("--card=")) {
            card = a.substr(7);
        } else if (a.starts_with("--correction=")) {
            corrections.push_back(parseCorrection(std::string_view(a).substr(13)));
        } else if (a.starts_with("--")) {
            throw UsageError("predict: unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (card && positional.size() != 2) {
        throw UsageError("predict --card FILE needs a stadium and a race");
    }
    if (!card && positional.size() != 1) {
        throw UsageError("predict needs one saved prediction file (.kty), or --card");
    }
    const int race = card ? raceArgument(positional[1]) : 0;

    // A new sheet, as the menu item opens it, then the loader or the card.
    PredictionSheet sheet;
    RacerTable racers;
    StadiumStats stats;
    std::string stadiumText;  // what the stadium list shows afterwards
    if (card) {
        const RaceCard day = readRaceCard(*card);
        const Stadium& stadium = stadiumArgument(positional[0]);
        prepareSheet(sheet, racers, ctx.workspace);
        NoRaceCardView noScreen;
        const auto missing = fillSheetFromRaceCard(sheet, day, stadium, race, racers, stats,
                                                   ctx.workspace, noScreen);
        if (!missing.empty()) {
            printLine(ctx.err, cp932ToUtf8(missingRacersText(missing)));
        }
        stadiumText = stadium.name;
    } else {
        prepareSheet(sheet, racers, ctx.workspace);
        NoSavedPredictionView noScreen;
        loadSavedPrediction(sheet, positional[0], racers, stats, ctx.workspace, noScreen);
        // After the load the stadium list shows the saved stadium name.
        stadiumText = sheet.stadiumName;
    }
    if (wind) {
        applyWind(sheet, utf8ToCp932(*wind));
    }
    for (const Correction& c : corrections) {
        setCorrection(sheet, c.boat, c.position);
    }
    printLine(ctx.out, predictRace(sheet, stadiumText).labelText);
    return 0;
}

}  // namespace kyotei::cli
