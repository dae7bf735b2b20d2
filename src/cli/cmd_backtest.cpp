// backtest --from DATE --to DATE [--stadium NAME] [--course entry|boat] [--no-cards] [--json]
// [--csv FILE]: how the prediction and three baselines would have done on the held races.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"
#include "races/backtest.h"

namespace kyotei::cli {
namespace {

// parseRaceDate gives an empty optional for text it cannot read, and that becomes a UsageError
// naming the option, so a bad date is reported with the usage text and exit status 2.
RaceDate dateArgument(const std::string& option, const std::string& text) {
    const auto date = parseRaceDate(text);
    if (!date) {
        throw UsageError(option + " takes a date such as 2020-05-01, not '" + text + "'");
    }
    return *date;
}

// The precision comes from the argument, so fixed(0.25, 6) gives "0.250000"; the text is built in
// a 64-character buffer.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Every number in the JSON output is printed with exactly six decimals.
std::string jsonNumber(double value) {
    return fixed(value, 6);
}

// The vs_boat1 object is added only when withDifference is set; json passes false for
// Method::Boat1, so that baseline is never compared with itself.
std::string jsonTicket(const TicketResult& t, bool withDifference) {
    std::string out = "{\"hits\": " + std::to_string(t.hits) +
                      ", \"yen\": " + std::to_string(t.yen) +
                      ", \"hit_rate\": " + jsonNumber(t.hitRate.value) +
                      ", \"hit_rate_low\": " + jsonNumber(t.hitRate.low) +
                      ", \"hit_rate_high\": " + jsonNumber(t.hitRate.high) +
                      ", \"yen_per_100\": " + jsonNumber(t.yenPer100.value) +
                      ", \"yen_per_100_low\": " + jsonNumber(t.yenPer100.low) +
                      ", \"yen_per_100_high\": " + jsonNumber(t.yenPer100.high);
    if (withDifference) {
        out += ", \"vs_boat1\": {\"yen_per_100\": " + jsonNumber(t.vsBoat1Yen.value) +
               ", \"yen_per_100_low\": " + jsonNumber(t.vsBoat1Yen.low) +
               ", \"yen_per_100_high\": " + jsonNumber(t.vsBoat1Yen.high) +
               ", \"hit_rate\": " + jsonNumber(t.vsBoat1HitRate.value) +
               ", \"hit_rate_low\": " + jsonNumber(t.vsBoat1HitRate.low) +
               ", \"hit_rate_high\": " + jsonNumber(t.vsBoat1HitRate.high) + "}";
    }
    return out + "}";
}

// Echoes the options and counts, then lists the warnings, then nests one object per method keyed
// by methodName, holding its label and one member per ticket keyed by ticketName; methods and
// tickets are reached by casting the indexes 0 to kMethodCount - 1 and 0 to kTicketCount - 1.
std::string json(const BacktestResult& r) {
    const BacktestOptions& o = r.options;
    std::string out =
        "{\"from\": " + jsonString(o.from.iso()) + ", \"to\": " + jsonString(o.to.iso());
    out += ", \"stadium\": " +
           (o.stadium != nullptr ? jsonString(cp932ToUtf8(o.stadium->name)) : std::string("null"));
    out += ", \"course\": " + jsonString(o.course == CourseSource::Entry ? "entry" : "boat");
    out += ", \"cards\": " + std::string(o.useCards ? "true" : "false");
    out += ", \"races\": " + std::to_string(r.races);
    out += ", \"races_with_card\": " + std::to_string(r.racesWithCard);
    out += ", \"warnings\": [";
    for (std::size_t i = 0; i < r.warnings.size(); ++i) {
        // The separator goes before every element but the first, so the array has no trailing
        // comma; with no warnings it stays "[]".
        out += (i > 0 ? ", " : "") + jsonString(r.warnings[i]);
    }
    out += "], \"methods\": {";
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        const auto method = static_cast<Method>(m);
        out += (m > 0 ? ", " : "") + jsonString(methodName(method)) +
               ": {\"label\": " + jsonString(methodLabel(method));
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            const auto ticket = static_cast<Ticket>(t);
            out += ", " + jsonString(ticketName(ticket)) + ": " +
                   jsonTicket(r.of(method, ticket), method != Method::Boat1);
        }
        out += "}";
    }
    // The first brace closes the methods object and the second closes the outer object.
    return out + "}}";
}

// The cells of each line of the table, separated by tabs.
void printRow(std::FILE* out, const std::vector<std::string>& cells) {
    // The cells are joined with tabs and no trailing tab; an empty row prints an empty line.
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        line += (i > 0 ? "\t" : "") + cells[i];
    }
    printLine(out, line);
}

void printTable(std::FILE* out, const BacktestResult& r) {
    // The lines are printed in the order span, race count, header, then one line per row of the
    // table.
    const BacktestTable table = backtestTable(r);
    printRow(out, table.span);
    printRow(out, table.races);
    printRow(out, table.header);
    for (const std::vector<std::string>& row : table.rows) {
        printRow(out, row);
    }
}

}  // namespace

int runBacktest(Context& ctx) {
    BacktestOptions options;
    std::optional<RaceDate> from;
    std::optional<RaceDate> to;
    std::optional<std::string> csv;
    bool asJson = false;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // The lambda consumes the next argument by advancing i, so the loop's own ++i moves past
        // it; with "--csv out.csv", "out.csv" is returned and never parsed as an option, and an
        // option given last without a value is a UsageError.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= ctx.args.size()) {
                throw UsageError(a + " needs a value");
            }
            return ctx.args[++i];
        };
        // An option given twice keeps its last value, because each branch overwrites the earlier
        // setting.
        if (a == "--from") {
            from = dateArgument(a, value());
        } else if (a == "--to") {
            to = dateArgument(a, value());
        } else if (a == "--stadium") {
            const std::string& name = value();
            // The name is converted strictly to CP932 before lookup; text that does not convert
            // and a name that matches no stadium both give an Error rather than a UsageError.
            const auto cp932 = utf8ToCp932Strict(name);
            options.stadium = cp932 ? findStadiumByName(*cp932) : nullptr;
            if (options.stadium == nullptr) {
                throw errors::other("'" + name + "' という競艇場はありません");
            }
        } else if (a == "--course") {
            const std::string& course = value();
            if (course != "entry" && course != "boat") {
                throw UsageError("--course takes entry or boat, not '" + course + "'");
            }
            options.course = course == "entry" ? CourseSource::Entry : CourseSource::Boat;
        } else if (a == "--no-cards") {
            options.useCards = false;
        } else if (a == "--json") {
            asJson = true;
        } else if (a == "--csv") {
            csv = value();
        } else {
            throw UsageError("backtest: unknown argument " + a);
        }
    }
    // Both dates are required; their order is not checked here.
    if (!from || !to) {
        throw UsageError("backtest needs --from DATE and --to DATE");
    }
    options.from = *from;
    options.to = *to;

    // The call is qualified so that it names the kyotei function with this name, not this command
    // of the same name.
    const BacktestResult result = kyotei::runBacktest(ctx.workspace, options);
    if (csv) {
        // The CSV file is written before anything is printed.
        writeFileAtomic(*csv, backtestCsv(result));
    }
    // Warnings go to the error stream, so the output stream holds only the JSON or the table.
    for (const std::string& w : result.warnings) {
        printLine(ctx.err, "注意: " + w);
    }
    if (asJson) {
        printLine(ctx.out, json(result));
    } else {
        printTable(ctx.out, result);
    }
    return 0;
}

}  // namespace kyotei::cli
