// End-to-end tests of kyotei-cli's general behaviour and of `racers`.
#include <gtest/gtest.h>

#include "samples/racer_lines.h"
#include "support/cli_runner.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::runCli;
using test::runCliRaw;
using test::TempWorkspace;

// Passes as long as the word racers appears anywhere in the help text on standard output and the
// exit status is 0.
TEST(Cli, HelpListsTheCommands) {
    const auto r = runCliRaw({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("racers"), std::string::npos);
}

// Each list is a usage error: no command, an unknown command, -C without a folder, and racers with
// a surplus argument. Each must exit 2 and name the program on standard error.
TEST(Cli, BadUsageExitsTwo) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"no-such-command"}, {"-C"}, {"racers", "extra"}}) {
        const auto r = runCliRaw(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("kyotei-cli"), std::string::npos);
    }
}

TEST(Cli, RacersPrintsNamesInLineOrderWithoutPadding) {
    TempWorkspace ws;
    ws.writeLines("kdata.txt", {samples::racerLine({.number = "4002", .name = "白浜　翔"}),
                                samples::racerLine({.number = "4001", .name = "青波　一郎"})});
    const auto r = runCli(ws.path(), {"racers"});
    EXPECT_EQ(r.status, 0);
    // The names come out in the file's line order (4002 before 4001), not sorted by number.
    EXPECT_EQ(r.out, "白浜　翔\n青波　一郎\n");
}

TEST(Cli, ErrorsGoToStandardErrorWithTheReportText) {
    TempWorkspace ws;
    // The workspace is empty, so there is no kdata.txt. The run exits 1, standard output stays
    // empty, and the report text goes to standard error.
    const auto r = runCli(ws.path(), {"racers"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "ファイルが見つかりません\n");
}

}  // namespace
}  // namespace kyotei
