// update-racers FILE: a downloaded racer data file (or the official fanYYMM.lzh holding it)
// becomes kdata.txt; the previous one is kept as kdata.txt.bak.
#include "cli/cli.h"
#include "racers/racer_update.h"

namespace kyotei::cli {

int runUpdateRacers(Context& ctx) {
    if (ctx.args.size() != 1 || ctx.args.front().starts_with("--")) {
        throw UsageError("update-racers takes one racer data file (.txt or .lzh)");
    }
    const std::size_t racers = installRacerFile(ctx.workspace, ctx.args.front());
    printLine(ctx.out, "kdata.txt: " + std::to_string(racers) + " racers (the previous file is " +
                           std::string(kRacerBackupName) + ")");
    return 0;
}

}  // namespace kyotei::cli
