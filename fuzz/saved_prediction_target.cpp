// Arbitrary bytes as a saved prediction file, applied to a new sheet in a workspace of 24 valid
// stadium files, then predicted. Also: the file name made from the first two lines never leaves
// the workspace, and the saved texts written back read back the same.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/text_file.h"
#include "prediction/prediction_sheet.h"
#include "prediction/saved_prediction.h"
#include "prediction/scoring.h"
#include "samples/racer_lines.h"
#include "samples/scratch_folder.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "targets.h"

namespace kyotei::fuzz {
namespace {

// One workspace for the whole run: the 24 stadium files, every boat with wins.
const std::filesystem::path& workspace() {
    static const samples::ScratchFolder dir;
    static const bool filled = [] {
        const std::filesystem::path& pattern = dir.path();
        StadiumStats stats;
        for (const char* t : {"1-2-3", "2-1-3", "3-1-2", "4-1-2", "5-1-2", "6-1-2", "1-3-2"}) {
            recordTrifecta(stats, t, "1000");
        }
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            saveAll(stats, stadiumFilePath(pattern, s));
        }
        // Racers named as in the seeds, with place rates, one of them zero.
        writeLinesAtomic(
            pattern / "kdata.txt",
            {samples::racerLine({.number = "4001", .name = "あおい　はな"}),
             samples::racerLine({.number = "4002",
                                 .name = "いずみ　けん",
                                 .placeRates = {"0000", "0999", "0001", "0500", "0300", "0100"}})});
        return true;
    }();
    (void)filled;
    return dir.path();
}

std::vector<std::string> linesOf(std::string_view bytes) {
    std::vector<std::string> lines;
    LineReader reader(bytes);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
    }
    return lines;
}

bool hasLineBreak(const std::vector<std::string>& lines) {
    for (const auto& l : lines) {
        if (l.find('\n') != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

int savedPredictionTarget(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(bytes);

    // The texts go into the saved fields and come back out unchanged.
    PredictionSheet sheet;
    setSavedFields(sheet, lines);
    std::vector<std::string> written = savedPredictionLines(sheet);
    if (written.size() != kSavedPredictionLines) {
        propertyFailed("a saved prediction is not 27 lines");
    }
    if (!hasLineBreak(written)) {
        PredictionSheet again;
        setSavedFields(again, linesOf(joinLinesCrLf(written)));
        if (savedPredictionLines(again) != written) {
            propertyFailed("saved texts do not read back the same");
        }
    }

    // A file name made from the stadium and race texts stays in the workspace.
    try {
        const auto path = savedPredictionPath(workspace(), sheet.stadiumName, sheet.raceName);
        if (path.parent_path() != workspace()) {
            propertyFailed("a saved prediction file name leaves the workspace");
        }
    } catch (const Error&) {
    }

    // Applied to a new sheet as the loader does, then predicted.
    RacerTable racers;
    StadiumStats shared;
    PredictionSheet fresh;
    prepareSheet(fresh, racers, workspace());
    setSavedFields(fresh, lines);
    NoSavedPredictionView view;
    try {
        resetEntryCourses(fresh);
        ApplySavedPrediction(fresh, racers, shared, workspace(), view);
        (void)predictRace(fresh, fresh.stadiumName);
    } catch (const Error&) {
    }
    return 0;
}

}  // namespace kyotei::fuzz
