/*
 * Creates an empty statistics file for each stadium, in display order, where createEmptyStatsFile
 * reports a new file, and prints each created name in UTF-8, or prints one note when none was
 * created.
 */
#include "cli/cli.h"
#include "common/cp932.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei::cli {

int runInit(Context& ctx) {
    if (!ctx.args.empty()) {
        throw UsageError("init takes no arguments");
    }
    int created = 0;
    for (const Stadium& stadium : stadiumsInDisplayOrder()) {
        if (createEmptyStatsFile(stadiumFilePath(ctx.workspace, stadium))) {
            printLine(ctx.out, "created " + cp932ToUtf8(stadiumFileName(stadium)));
            ++created;
        }
    }
    if (created == 0) {
        printLine(ctx.out, "all 24 stadium files exist; nothing created");
    }
    return 0;
}

}  // namespace kyotei::cli
