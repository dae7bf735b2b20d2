// End-to-end tests of `kyotei-cli backtest`, `racer --races` and `export`, on a workspace whose
// race database the fixture fills through the database's own API with the four official days.
#include <gtest/gtest.h>

#include "common/cp932.h"
#include "races/backtest.h"
#include "races/generated_days.h"
#include "races/race_database.h"
#include "support/cli_runner.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::runCli;
using test::sj;

// Runs the command line against a workspace filled with the four official days and checks that
// backtest, racer --races and export print what the core functions return for the same inputs. The
// workspace is built once, on first use, by the function-local static, and every test here reads
// it; the table test also writes lines.csv into it. Expected text, JSON prefixes and CSV files
// come straight from runBacktest, backtestTable, backtestCsv, RaceDatabase::latestRacesOf and
// RaceDatabase::csvOf. The error tests check exit status 2 for rejected arguments, status 1 for
// data that cannot answer, and the stderr lines.
const test::OfficialDaysWorkspace& workspace() {
    static const test::OfficialDaysWorkspace ws;
    return ws;
}

// The dates match the --from and --to given to the command, so the core result is comparable with
// the command's output.
BacktestOptions span() {
    BacktestOptions o;
    o.from = {2020, 8, 3};
    o.to = {2023, 11, 18};
    return o;
}

TEST(CliBacktest, JsonCountsAreThoseOfTheCore) {
    const BacktestResult core = runBacktest(workspace().path(), span());
    // --to is given without dashes, yet the JSON echoes 2023-11-18, so both spellings must parse
    // to the same date.
    const auto r = runCli(workspace().path(),
                          {"backtest", "--from", "2020-08-03", "--to", "20231118", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind from 0 checks that the output starts with this prefix. It echoes the defaults of a run
    // without flags (no stadium, entry courses, cards used), then the core's race count.
    EXPECT_EQ(r.out.rfind("{\"from\": \"2020-08-03\", \"to\": \"2023-11-18\", \"stadium\": null, "
                          "\"course\": \"entry\", \"cards\": true, \"races\": " +
                              std::to_string(core.races) + ", ",
                          0),
              0u)
        << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    for (std::size_t m = 0; m < kMethodCount; ++m) {
        const auto method = static_cast<Method>(m);
        // Each ticket object is searched for from its method's key onward, so every method key
        // must be present first.
        const std::size_t at = r.out.find("\"" + std::string(methodName(method)) + "\": {");
        ASSERT_NE(at, std::string::npos) << methodName(method);
        for (std::size_t t = 0; t < kTicketCount; ++t) {
            const auto ticket = static_cast<Ticket>(t);
            const TicketResult& tr = core.of(method, ticket);
            EXPECT_NE(r.out.find("\"" + std::string(ticketName(ticket)) +
                                     "\": {\"hits\": " + std::to_string(tr.hits) +
                                     ", \"yen\": " + std::to_string(tr.yen) + ", ",
                                 at),
                      std::string::npos)
                << methodName(method) << " " << ticketName(ticket);
        }
    }
    // 2019-10-31 is the only day before the span: the course factors come from it alone, and
    // the racer file (zero period) raises no warning.
    EXPECT_NE(r.out.find("\"warnings\": []"), std::string::npos);
    // Nothing may be written to stderr on success.
    EXPECT_EQ(r.err, "");
}

TEST(CliBacktest, TableCsvAndVariants) {
    // The CSV goes into the shared workspace and is read back at the end of the test.
    const std::filesystem::path csv = workspace().path() / "lines.csv";
    BacktestOptions options = span();
    // These options mirror --stadium 蒲郡, --course boat and --no-cards, so runBacktest gives the
    // result the command should print.
    options.stadium = findStadiumByName(sj("蒲郡"));
    options.course = CourseSource::Boat;
    options.useCards = false;
    const BacktestResult core = runBacktest(workspace().path(), options);
    // The slash form without leading zeros must still echo as 2020-08-03 in the span line.
    const auto r = runCli(workspace().path(),
                          {"backtest", "--from", "2020/8/3", "--to", "2023-11-18", "--stadium",
                           "蒲郡", "--course", "boat", "--no-cards", "--csv", csv.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --json the output is tab-separated lines. The first is the span with stadium, course
    // source and card use, and the second is the race count.
    EXPECT_EQ(
        r.out.rfind("検証期間\t2020-08-03 〜 2023-11-18\t蒲郡\tコース: 艇番\t出走表: 使わない\n"
                    "レース数\t" +
                        std::to_string(core.races) + "\n",
                    0),
        0u)
        << r.out;
    const TicketResult& sheetWin = core.of(Method::Sheet, Ticket::Win);
    EXPECT_NE(r.out.find("\n予想\t単勝\t" + std::to_string(sheetWin.hits) + "\t"),
              std::string::npos)
        << r.out;
    // Only the presence of the boat-1 trifecta row is checked here; its numbers are covered by the
    // comparison with the whole output below.
    EXPECT_NE(r.out.find("\n1号艇から\t3連単\t"), std::string::npos);
    // The whole table is the core's, cell by cell, as the screen shows it.
    const BacktestTable table = backtestTable(core);
    // The expected text is the span, race-count and header lines followed by every row, cells
    // joined with tabs and each line ended by a newline.
    std::vector<std::vector<std::string>> lines = {table.span, table.races, table.header};
    lines.insert(lines.end(), table.rows.begin(), table.rows.end());
    std::string expected;
    for (const auto& cells : lines) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            expected += (i > 0 ? "\t" : "") + cells[i];
        }
        expected += "\n";
    }
    EXPECT_EQ(r.out, expected);
    // The --csv file must equal backtestCsv of the same result.
    EXPECT_EQ(workspace().read("lines.csv"), backtestCsv(core));
}

TEST(CliBacktest, BadArgumentsAndEmptySpans) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Status 2 covers arguments the parser rejects: a missing --to, month 13, an unknown --course.
    // Status 1 covers valid arguments the data cannot satisfy: an unknown stadium, or a span or
    // stadium without held races.
    const std::vector<Case> cases = {
        {{"backtest", "--from", "2020-08-03"},
         2,
         "kyotei-cli: backtest needs --from DATE and --to DATE\n"},
        {{"backtest", "--from", "2020-13-01", "--to", "2020-12-31"},
         2,
         "kyotei-cli: --from takes a date such as 2020-05-01, not '2020-13-01'\n"},
        {{"backtest", "--from", "2020-08-03", "--to", "2020-08-03", "--course", "lane"},
         2,
         "kyotei-cli: --course takes entry or boat, not 'lane'\n"},
        {{"backtest", "--from", "2020-08-03", "--to", "2020-08-03", "--stadium", "琵琶湖"},
         1,
         "'琵琶湖' という競艇場はありません\n"},
        {{"backtest", "--from", "2021-01-01", "--to", "2021-12-31"},
         1,
         "2021-01-01 から 2021-12-31 までの、行われたレースがデータベースにありません\n"},
        {{"backtest", "--from", "2023-11-18", "--to", "2023-11-18", "--stadium", "若松"},
         1,
         "2023-11-18 から 2023-11-18 までの若松の、行われたレースがデータベースにありません\n"},
    };
    for (const Case& c : cases) {
        const auto r = runCli(workspace().path(), c.args);
        EXPECT_EQ(r.status, c.status) << c.args[2];
        // Only the start of stderr is compared, so anything printed after the expected text is not
        // checked.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[2];
    }
    test::TempWorkspace empty;
    // An empty kdata.txt and no kyotei.db: the backtest fails with status 1 and leaves the
    // database uncreated.
    empty.writeLines("kdata.txt", {});
    const auto r = runCli(empty.path(), {"backtest", "--from", "2020-08-03", "--to", "2020-08-03"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kyotei.db がありません。競走成績を取り込むと作られます\n");
    EXPECT_FALSE(empty.exists("kyotei.db"));
}

TEST(CliRacerRaces, LatestRacesByNumberOrName) {
    // --races 2 asks for the same count as the latestRacesOf call below.
    const auto r = runCli(workspace().path(), {"racer", "4506", "--races", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<RacerRaceRow> rows =
        RaceDatabase(workspace().path()).latestRacesOf("4506", 2);
    ASSERT_EQ(rows.size(), 2u);
    std::string expected = "日付\t競艇場\tレース\t艇\tコース\tST\t着\n";
    for (const RacerRaceRow& row : rows) {
        // The expected line is built by hand. Hundredths become seconds with two decimals (7 gives
        // 0.07), the stadium name goes from CP932 to UTF-8, and a leading 0 of the place is
        // dropped. It holds only for rows with a course and a non-negative timing.
        const int st = row.startTiming;
        expected += row.date.iso() + "\t" + cp932ToUtf8(row.stadium->name) + "\t" +
                    std::to_string(row.race) + "R\t" + std::to_string(row.boat) + "\t" +
                    std::to_string(row.course) + "\t" + std::to_string(st / 100) + "." +
                    (st % 100 < 10 ? "0" : "") + std::to_string(st % 100) + "\t" +
                    row.placeText.substr(row.placeText[0] == '0' ? 1 : 0) + "\n";
    }
    EXPECT_EQ(r.out, expected);
    // By name (looked up in kdata.txt), as JSON; the default is 10 races.
    const auto named = runCli(workspace().path(), {"racer", "稗田　聖也", "--races", "--json"});
    ASSERT_EQ(named.status, 0) << named.err;
    // Only the start of the JSON array is checked. Its first date must equal racer 4506's newest
    // race, so the name must lead to that racer.
    EXPECT_EQ(named.out.rfind("[{\"date\": \"" + rows[0].date.iso() + "\", \"stadium\": ", 0), 0u)
        << named.out;
    // The absent racer of 津 9R: no course, start K, place K1.
    const auto absent = runCli(workspace().path(), {"racer", "4420", "--races", "--json"});
    ASSERT_EQ(absent.status, 0) << absent.err;
    // In JSON an absent course is null and the start is the letter alone.
    EXPECT_NE(
        absent.out.find("{\"date\": \"2019-10-31\", \"stadium\": \"津\", \"race\": 9, "
                        "\"boat\": 2, \"course\": null, \"start\": \"K\", \"place\": \"K1\"}"),
        std::string::npos)
        << absent.out;

    // An unknown name fails with status 1. An unknown number succeeds with the header alone and a
    // note on stderr.
    const auto unknown = runCli(workspace().path(), {"racer", "無名　選手", "--races"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "'無名　選手' という選手は見つかりません\n");
    const auto none = runCli(workspace().path(), {"racer", "9999", "--races"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "日付\t競艇場\tレース\t艇\tコース\tST\t着\n");
    EXPECT_EQ(none.err, "登録番号 9999 のレースはデータベースにありません\n");
}

TEST(CliExport, TablesAsCsvFiles) {
    test::TempWorkspace out;
    const std::filesystem::path dir = out.path() / "csv";
    // The four tables are exported in one run into a csv folder inside a fresh temporary
    // workspace.
    const auto r = runCli(workspace().path(),
                          {"export", "races", "boats", "payouts", "cards", "--csv", dir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const RaceDatabase db(workspace().path());
    const std::pair<const char*, ExportTable> tables[] = {{"races", ExportTable::Races},
                                                          {"boats", ExportTable::Boats},
                                                          {"payouts", ExportTable::Payouts},
                                                          {"cards", ExportTable::Cards}};
    for (const auto& [name, table] : tables) {
        // Each file must equal csvOf of the same table read straight from the database.
        EXPECT_EQ(out.read("csv/" + std::string(name) + ".csv"), db.csvOf(table)) << name;
    }
    // The output lists each written file followed by a tab and a number; for cards.csv that number
    // is 0.
    EXPECT_NE(r.out.find((dir / "cards.csv").string() + "\t0\n"), std::string::npos) << r.out;

    // An unknown table name is a usage error with status 2, and so is export without --csv.
    const auto bad = runCli(workspace().path(), {"export", "horses", "--csv", dir.string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(
        bad.err.rfind("kyotei-cli: export takes races, boats, payouts or cards, not 'horses'", 0),
        0u);
    const auto noFolder = runCli(workspace().path(), {"export", "races"});
    EXPECT_EQ(noFolder.status, 2);
}

}  // namespace
}  // namespace kyotei
