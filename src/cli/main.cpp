/*
 * The command-line entry point: leading options (-h/--help, -C DIR) are read first, the next
 * argument is looked up in the command table, and the rest become the command's arguments. Before
 * the handler runs, the workspace must be a folder. Commands that read the stadium files first
 * bring an interrupted import back in line with kyotei.db. main turns a UsageError into exit
 * status 2 with a hint and any other std::exception into status 1. jsonString and printLine are
 * the output helpers the commands share.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/cli.h"
#include "common/error.h"
#include "races/race_import.h"

namespace kyotei::cli {
namespace {

// The one table behind both dispatch and help: run matches the name field, and printHelp lists the
// entries in this order with usage and summary.
constexpr Command kCommands[] = {
    {"racers", "", "print the names of kdata.txt in line order, one per line", runRacers},
    {"racer", "NAME|NUMBER [--json] [--races [N]]",
     "print a racer's profile: caption TAB value per line, or a JSON object; with --races his "
     "latest N races (10) from the race database",
     runRacer},
    {"init", "", "create each missing stadium tendency file (370 lines \"0\")", runInit},
    {"import", "FILE|FOLDER... [--again] [--quiet]",
     "add official results files, race cards and their .lzh archives (a folder: its K*.TXT, "
     "k*.lzh, B*.TXT and b*.lzh) to the stadium files and kyotei.db, all or nothing; a results "
     "day kyotei.db holds already is refused unless --again",
     runImport},
    {"report", "STADIUM [--csv|--json]",
     "print a stadium's tendency report as the report screen shows it", runReport},
    {"factors", "STADIUM [--json]",
     "print the six course factors of the stadium, \"course factor\" per line", runFactors},
    {"predict", "FILE.kty|--card FILE STADIUM RACE [--wind TEXT] [--correction BOAT=N]...",
     "load a saved sheet, or fill a new sheet from a race card's race (paths from the current "
     "folder), predict and print the order; N is a slider position 0 to 10",
     runPredict},
    {"card", "FILE [STADIUM [RACE]] [--json]",
     "print a day's race card (BYYMMDD.TXT or bYYMMDD.lzh): its stadiums, a stadium's races, "
     "or a race's six entries; RACE is 1 to 12 or １R to １２R",
     runCard},
    {"update-racers", "FILE",
     "check a downloaded racer data file (.txt or fanYYMM.lzh) and make it kdata.txt, keeping "
     "the previous one as kdata.txt.bak",
     runUpdateRacers},
    {"fetch",
     "[--from DATE] [--to DATE] [--results] [--cards] [--into DIR] [--import] [--base URL] "
     "[--rate N] [--timeout S]",
     "download the official archives of the days (YYYY-MM-DD; --to defaults to today, --from "
     "to --to; both kinds unless one is named) into DIR (default downloads/), then with "
     "--import import them (results days kyotei.db holds already are skipped); base also from "
     "KYOTEI_DOWNLOAD_BASE",
     runFetch},
    {"backtest",
     "--from DATE --to DATE [--stadium NAME] [--course entry|boat] [--no-cards] [--json] "
     "[--csv FILE]",
     "how the prediction and three baselines would have done on the races of the span that "
     "the race database holds: hits, hit rates and yen returned per 100, with 95% intervals",
     runBacktest},
    {"export", "races|boats|payouts|cards... --csv DIR",
     "write tables of the race database as UTF-8 CSV files DIR/TABLE.csv with a header line",
     runExport},
};

// Membership decides whether run recovers a pending import before calling the handler; any name
// not listed runs without that step.
bool readsStadiumFiles(std::string_view command) {
    return command == "report" || command == "factors" || command == "predict" || command == "init";
}

void printHelp(std::FILE* f) {
    std::fputs(
        "usage: kyotei-cli [-C DIR] COMMAND [ARGS]\n"
        "\n"
        "Works on the files of the workspace: the current folder, or DIR with -C.\n"
        "Texts are printed as UTF-8; errors go to standard error (exit status 1),\n"
        "bad usage exits with status 2.\n"
        "\n"
        "commands:\n",
        f);
    for (const auto& c : kCommands) {
        std::string head = "  " + std::string(c.name);
        if (!c.usage.empty()) {
            head += " " + std::string(c.usage);
        }
        // %-34s pads the head to 34 columns, and a longer head pushes the summary right without
        // being cut. The summary goes through %.*s because a string_view need not end in a NUL.
        std::fprintf(f, "%-34s %.*s\n", head.c_str(), static_cast<int>(c.summary.size()),
                     c.summary.data());
    }
}

// Options are taken only before the command name. -C may repeat, and the last folder wins. The
// first other argument, even an unknown "--x", is taken as the command name and so becomes
// "unknown command: --x".
int run(int argc, char** argv) {
    Context ctx;
    ctx.workspace = ".";
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            printHelp(stdout);
            return 0;
        }
        if (a == "-C") {
            if (i + 1 >= argc) {
                throw UsageError("-C needs a folder");
            }
            // Pre-increment consumes the folder argument, so the loop resumes after it.
            ctx.workspace = argv[++i];
            continue;
        }
        break;
    }
    if (i >= argc) {
        throw UsageError("no command given");
    }
    const std::string_view name = argv[i];
    for (const auto& c : kCommands) {
        if (c.name == name) {
            // A "--help" anywhere after the command prints that command's usage and exits 0
            // without running it, even when it stands as another option's value; arguments
            // gathered so far are dropped.
            for (int k = i + 1; k < argc; ++k) {
                if (std::strcmp(argv[k], "--help") == 0) {
                    std::printf("usage: kyotei-cli [-C DIR] %s %s\n  %s\n", argv[i],
                                std::string(c.usage).c_str(), std::string(c.summary).c_str());
                    return 0;
                }
                ctx.args.emplace_back(argv[k]);
            }
            // Checked only after the arguments are read, so a command's --help still answers when
            // the workspace folder is missing.
            if (!std::filesystem::is_directory(ctx.workspace)) {
                throw errors::fileNotFound();
            }
            if (readsStadiumFiles(c.name)) {
                // Make the stadium files of an import interrupted while committing agree with
                // kyotei.db (completed or undone), so no command reads a half-written batch
                // (the import itself does this under its own lock).
                recoverPendingImport(ctx.workspace);
            }
            return c.run(ctx);
        }
    }
    throw UsageError("unknown command: " + std::string(name));
}

}  // namespace

// Quotes UTF-8 text as a JSON string literal. Bytes of 0x80 and above are copied unchanged, so the
// output is valid JSON only when the input is valid UTF-8.
std::string jsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        // The range test uses the unsigned copy because char may be signed, where bytes of 0x80
        // and above would compare below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

void printLine(std::FILE* f, std::string_view text) {
    // fwrite with an explicit size writes the view exactly, including any NUL bytes, since a
    // string_view need not be NUL-terminated.
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

}  // namespace kyotei::cli

int main(int argc, char** argv) {
    using namespace kyotei::cli;
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "kyotei-cli: %s\n", e.what());
        std::fputs("Try 'kyotei-cli --help'.\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        // Flushing first makes output already printed appear before the error text when both
        // streams share a terminal.
        std::fflush(stdout);
        // For a kyotei::Error, what() already carries its place and note.
        printLine(stderr, e.what());
        return 1;
    }
}
