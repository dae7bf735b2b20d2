/*
 * Prints the name of every racer in the racer table, one per line in table order, without padding
 * and converted to UTF-8.
 */
#include "cli/cli.h"
#include "common/cp932.h"
#include "racers/racer_table.h"

namespace kyotei::cli {
int runRacers(Context& ctx) {
    if (!ctx.args.empty()) {
        throw UsageError("racers takes no arguments");
    }
    RacerTable table;
    loadRacerTable(table, ctx.workspace);
    for (const auto& name : table.names) {
        printLine(ctx.out, cp932ToUtf8(racerNameWithoutPadding(name)));
    }
    return 0;
}

}  // namespace kyotei::cli
