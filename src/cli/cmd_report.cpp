/*
 * Prints the tendency report of one stadium as screen text, CSV rows or one JSON object. runReport
 * finds the stadium from its name converted to CP932, then buildStadiumReport fills the report and
 * calls printSection for each section. The screen and CSV forms print from that callback, after a
 * first line of their own. JSON is printed once, from the filled report, after the build. When the
 * build throws an Error, the JSON form still prints what was built, with the message under
 * "error", before the error is rethrown.
 */
#include <functional>
#include <optional>

#include "cli/cli.h"
#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "stadiums/tendency_report.h"

namespace kyotei::cli {
namespace {

enum class Format { Screen, Csv, Json };

// Gives the machine name of a section kind for JSON, or an empty string for a value outside the
// four kinds.
const char* kindName(ReportKind kind) {
    switch (kind) {
        case ReportKind::Trifecta:
            return "trifecta";
        case ReportKind::TrifectaBox:
            return "trifecta_box";
        case ReportKind::Exacta:
            return "exacta";
        case ReportKind::ExactaBox:
            return "exacta_box";
    }
    return "";
}

// A rate in tenths of a percent as a percentage with one decimal: 130 gives "13.0".
std::string percentText(std::int64_t tenths) {
    // The sign is handled apart, because % on a negative value gives a negative digit: -15 gives
    // "-1.5" and 7 gives "0.7".
    const std::int64_t magnitude = tenths < 0 ? -tenths : tenths;
    return (tenths < 0 ? "-" : "") + integerText(magnitude / 10) + "." +
           static_cast<char>('0' + magnitude % 10);
}

void printScreenSection(std::FILE* out, const ReportSection& s) {
    printLine(out, sectionCaption(s.kind));
    printLine(out, highestRateText(s));
    printLine(out, highestAverageText(s));
    for (const ReportRow& row : s.rows) {
        printLine(out, rowText(row));
    }
}

// Prints one CSV line per row, starting with the section caption. The average field stays empty
// when a row has no average payout.
void printCsvSection(std::FILE* out, const ReportSection& s) {
    for (const ReportRow& row : s.rows) {
        printLine(out, sectionCaption(s.kind) + "," + row.outcome + "," + integerText(row.count) +
                           "," + integerText(row.payoutSum) + "," + percentText(row.rate) + "," +
                           (row.averagePayout ? integerText(*row.averagePayout) : "") + "," +
                           integerText(row.expectedAmount));
    }
}

// Each section carries its kind, caption, total, the highest rate and highest average with their
// label texts, and every row. A row missing an average gets null, and each row also carries its
// screen text.
std::string jsonSection(const ReportSection& s) {
    std::string out = "    {\"kind\": " + jsonString(kindName(s.kind)) +
                      ", \"caption\": " + jsonString(sectionCaption(s.kind)) +
                      ", \"total\": " + integerText(s.total) + ",\n     \"highestRate\": {" +
                      "\"outcome\": " + jsonString(s.highestRateOutcome) +
                      ", \"ratePercent\": " + percentText(s.highestRate) +
                      ", \"label\": " + jsonString(highestRateText(s)) +
                      "},\n     \"highestAverage\": {" +
                      "\"outcome\": " + jsonString(s.highestAverageOutcome) +
                      ", \"averagePayout\": " + integerText(s.highestAverage) +
                      ", \"label\": " + jsonString(highestAverageText(s)) + "},\n     \"rows\": [";
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const ReportRow& row = s.rows[i];
        out += i == 0 ? "\n" : ",\n";
        out += "      {\"outcome\": " + jsonString(row.outcome) +
               ", \"count\": " + integerText(row.count) +
               ", \"payoutSum\": " + integerText(row.payoutSum) +
               ", \"ratePercent\": " + percentText(row.rate) + ", \"averagePayout\": " +
               (row.averagePayout ? integerText(*row.averagePayout) : "null") +
               ", \"expectedAmount\": " + integerText(row.expectedAmount) +
               ", \"text\": " + jsonString(rowText(row)) + "}";
    }
    return out + "]}";
}

// The "error" member is added only when an error message is passed in.
void printJson(std::FILE* out, std::string_view stadiumUtf8, const TendencyReport& report,
               const std::optional<std::string>& error) {
    std::string text = "{\"stadium\": " + jsonString(stadiumUtf8) + ",\n \"sections\": [";
    for (std::size_t i = 0; i < report.sections.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        text += jsonSection(report.sections[i]);
    }
    text += "]";
    if (error) {
        text += ",\n \"error\": " + jsonString(*error);
    }
    text += "}";
    printLine(out, text);
}

}  // namespace

int runReport(Context& ctx) {
    Format format = Format::Screen;
    std::optional<std::string> name;
    for (const std::string& arg : ctx.args) {
        // Repeating the same format is accepted, but --csv together with --json is a usage error.
        if (arg == "--csv" || arg == "--json") {
            const Format wanted = arg == "--csv" ? Format::Csv : Format::Json;
            if (format != Format::Screen && format != wanted) {
                throw UsageError("report takes --csv or --json, not both");
            }
            format = wanted;
        } else if (arg.starts_with("--")) {
            throw UsageError("report: unknown option " + arg);
        } else if (name) {
            throw UsageError("report takes one stadium name");
        } else {
            name = arg;
        }
    }
    if (!name) {
        throw UsageError("report needs a stadium name");
    }
    // The strict conversion gives no value for a name that CP932 cannot hold.
    const auto cp932Name = utf8ToCp932Strict(*name);
    if (!cp932Name) {
        throw errors::fileNotFound();  // a name CP932 cannot hold is no stadium's either
    }
    const Stadium& stadium = reportedStadium(*cp932Name);
    const std::string stadiumUtf8 = cp932ToUtf8(stadium.name);

    // The screen form and CSV print each section as it is built, after a first line; JSON
    // prints the whole report (and the error that cut it short) at the end.
    std::function<void(const ReportSection&)> printSection;
    // The screen and CSV forms write their first line before any section is built.
    switch (format) {
        case Format::Screen:
            printLine(ctx.out, stadiumUtf8);
            printSection = [&](const ReportSection& s) { printScreenSection(ctx.out, s); };
            break;
        case Format::Csv:
            printLine(ctx.out,
                      "section,outcome,count,payout_sum,rate_percent,average_payout,"
                      "expected_amount");
            printSection = [&](const ReportSection& s) { printCsvSection(ctx.out, s); };
            break;
        // For JSON, printSection stays empty and nothing is printed until the build ends.
        case Format::Json:
            break;
    }
    StadiumStats stats;
    TendencyReport report;
    try {
        // A false result means the stadium has no recorded race to report.
        if (!buildStadiumReport(stadium, ctx.workspace, stats, report, printSection)) {
            // The same message as the screen shows in place of the report.
            throw errors::other(noRecordedRaceText(stadium.name));
        }
    } catch (const Error& e) {
        if (format == Format::Json) {
            printJson(ctx.out, stadiumUtf8, report, std::string(e.what()));
        }
        // The error is rethrown after the JSON is printed, so the command still ends in that
        // error.
        throw;
    }
    if (format == Format::Json) {
        printJson(ctx.out, stadiumUtf8, report, std::nullopt);
    }
    return 0;
}

}  // namespace kyotei::cli
