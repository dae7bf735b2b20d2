#include "cli/cli.h"
#include "common/cp932.h"
#include "stadiums/results_import.h"

namespace kyotei::cli {

int runImport(Context& ctx) {
    if (ctx.args.empty()) {
        throw UsageError("import needs at least one results file");
    }
    StadiumStats stats;
    for (const std::string& file : ctx.args) {
        const ImportSummary summary = importRaceResults(file, ctx.workspace, stats, {});
        std::string line = file + ": " + std::to_string(summary.stadiums.size()) + " stadiums, " +
                           std::to_string(summary.races) + " races";
        for (std::size_t i = 0; i < summary.stadiums.size(); ++i) {
            line += i == 0 ? ": " : " ";
            line += cp932ToUtf8(summary.stadiums[i]);
        }
        printLine(ctx.out, line);
    }
    return 0;
}

}  // namespace kyotei::cli
