// export races|boats|payouts|cards... --csv DIR: tables of the race database as UTF-8 CSV
// files with a header line (DIR/races.csv ...), for pandas, DuckDB or a spreadsheet.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "common/error.h"
#include "common/text_file.h"
#include "races/race_database.h"

namespace kyotei::cli {
namespace {

// Pairs the word typed on the command line with the table the database exports for it.
struct Table {
    std::string_view name;
    ExportTable table;
};

// The four tables export accepts; any other word that is not --csv makes runExport stop with a
// usage error.
constexpr Table kTables[] = {{"races", ExportTable::Races},
                             {"boats", ExportTable::Boats},
                             {"payouts", ExportTable::Payouts},
                             {"cards", ExportTable::Cards}};

// Counts the rows of an exported text as its newline characters less one for the header:
// "h\na\nb\n" has three newlines, so two rows, and a text with no newline gives 0.
std::size_t rowsOf(const std::string& csv) {
    std::size_t lines = 0;
    for (const char c : csv) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines > 0 ? lines - 1 : 0;  // without the header
}

}  // namespace

int runExport(Context& ctx) {
    std::vector<Table> tables;
    std::optional<std::filesystem::path> folder;
    // Tables and --csv may come in any order, and a later --csv replaces an earlier one. A table
    // named twice is exported twice to the same file.
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        if (a == "--csv") {
            if (i + 1 >= ctx.args.size()) {
                throw UsageError("--csv needs a folder");
            }
            folder = ctx.args[++i];
            continue;
        }
        bool known = false;
        for (const Table& t : kTables) {
            if (t.name == a) {
                tables.push_back(t);
                known = true;
            }
        }
        if (!known) {
            throw UsageError("export takes races, boats, payouts or cards, not '" + a + "'");
        }
    }
    if (tables.empty() || !folder) {
        throw UsageError("export needs a table (races, boats, payouts, cards) and --csv DIR");
    }
    const RaceDatabase db(ctx.workspace, RaceDatabase::Open::ExistingOnly);
    std::error_code ec;
    // create_directories reports no error when the folder exists already, so only a real failure
    // sets ec, which becomes the program's errno error.
    std::filesystem::create_directories(*folder, ec);
    if (ec) {
        throw errors::fromErrno(ec.value());
    }
    for (const Table& t : tables) {
        const std::string csv = db.csvOf(t.table);
        const std::filesystem::path file = *folder / (std::string(t.name) + ".csv");
        // Each table goes to DIR/NAME.csv. The printed line is that path, a tab and the row count
        // from rowsOf.
        writeFileAtomic(file, csv);
        printLine(ctx.out, file.string() + "\t" + std::to_string(rowsOf(csv)));
    }
    return 0;
}

}  // namespace kyotei::cli
