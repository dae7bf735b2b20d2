// predict FILE.kty [--wind TEXT] [--correction BOAT=N]...: the order a new prediction sheet
// shows after loading the saved file, choosing the wind and moving the sliders.
#include <array>
#include <optional>
#include <string>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/numbers.h"
#include "prediction/prediction_sheet.h"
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
    std::optional<std::string> file;
    std::optional<std::string> wind;
    std::vector<Correction> corrections;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--wind" || a == "--correction") {
            if (i + 1 >= ctx.args.size()) {
                throw UsageError(a + " needs a value");
            }
            const std::string& value = ctx.args[++i];
            if (a == "--wind") {
                wind = value;
            } else {
                corrections.push_back(parseCorrection(value));
            }
        } else if (a.starts_with("--wind=")) {
            wind = a.substr(7);
        } else if (a.starts_with("--correction=")) {
            corrections.push_back(parseCorrection(std::string_view(a).substr(13)));
        } else if (a.starts_with("--")) {
            throw UsageError("predict: unknown option " + a);
        } else if (!file) {
            file = a;
        } else {
            throw UsageError("predict takes one saved prediction file");
        }
    }
    if (!file) {
        throw UsageError("predict needs a saved prediction file (.kty)");
    }

    // A new sheet, as the menu item opens it, then the loader.
    PredictionSheet sheet;
    RacerTable racers;
    StadiumStats stats;
    prepareSheet(sheet, racers, ctx.workspace);
    NoSavedPredictionView noScreen;
    loadSavedPrediction(sheet, std::filesystem::path(*file), racers, stats, ctx.workspace,
                        noScreen);
    if (wind) {
        applyWind(sheet, utf8ToCp932(*wind));
    }
    for (const Correction& c : corrections) {
        setCorrection(sheet, c.boat, c.position);
    }
    // After the load the stadium list shows the saved stadium name.
    printLine(ctx.out, predictRace(sheet, sheet.stadiumName).labelText);
    return 0;
}

}  // namespace kyotei::cli
