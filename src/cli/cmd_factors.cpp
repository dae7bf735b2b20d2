/*
 * Prints the course factors that ComputeCourseFactors fills into a fresh prediction sheet for one
 * stadium. The plain form prints one line per course, the 1-based course number and its factor;
 * --json prints a single object with the stadium name and the list of factors.
 */
#include <string>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/numbers.h"
#include "prediction/course_factors.h"

namespace kyotei::cli {
int runFactors(Context& ctx) {
    std::string stadium;
    bool json = false;
    bool haveStadium = false;
    // --json may come anywhere. The first other argument is the stadium name, and a second one is
    // a usage error.
    for (const std::string& a : ctx.args) {
        if (a == "--json") {
            json = true;
        } else if (!haveStadium) {
            stadium = a;
            haveStadium = true;
        } else {
            throw UsageError("factors takes one stadium name");
        }
    }
    if (!haveStadium) {
        throw UsageError("factors needs a stadium name");
    }
    PredictionSheet sheet;
    StadiumStats stats;
    // The name is typed in UTF-8 but is passed on in CP932.
    ComputeCourseFactors(sheet, stats, ctx.workspace, utf8ToCp932(stadium));
    if (json) {
        std::string line = "{\"stadium\": " + jsonString(stadium) + ", \"factors\": [";
        for (std::size_t c = 0; c < sheet.courseFactor.size(); ++c) {
            if (c > 0) {
                line += ", ";
            }
            line += generalNumberText(sheet.courseFactor[c]);
        }
        line += "]}";
        printLine(ctx.out, line);
        return 0;
    }
    // Course numbers count from 1, while the factor index counts from 0.
    for (std::size_t c = 0; c < sheet.courseFactor.size(); ++c) {
        printLine(ctx.out, integerText(static_cast<std::int64_t>(c + 1)) + " " +
                               generalNumberText(sheet.courseFactor[c]));
    }
    return 0;
}

}  // namespace kyotei::cli
