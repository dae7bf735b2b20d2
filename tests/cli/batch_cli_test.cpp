// End-to-end tests of kyotei-cli import as the batch import (folders, archives, progress on a
// terminal, a kill at any moment) and of kyotei-cli update-racers.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "common/text_file.h"
#include "races/race_card.h"
#include "races/race_database.h"
#include "races/race_details.h"
#include "races/race_import.h"
#include "samples/results_file.h"
#include "stadiums/results_source.h"
#include "support/cli_runner.h"
#include "support/database_content.h"
#include "support/workspace.h"

// The process environment, passed to posix_spawn so that the spawned program gets the test's own
// environment.
extern char** environ;

namespace kyotei {
namespace {

using test::Holding;
using test::holding;
using test::runCli;
using test::TempWorkspace;
namespace fs = std::filesystem;
using test::Snapshot;
using test::snapshot;

// Keeps the output up to and including its last ", " and drops what follows, so summaries compare
// whatever their tail says. "a, b, c" gives "a, b, ". Text without ", " is returned whole.
std::string summaryHead(const std::string& out) {
    const std::size_t cut = out.rfind(", ");
    return cut == std::string::npos ? out : out.substr(0, cut + 2);
}

// Every results day is also a card day except the first, 191031.
const char* const kOfficialDays[] = {"191031", "200803", "201121", "231118"};
// The days of which the tests hold the race card too.
const char* const kOfficialCardDays[] = {"200803", "201121", "231118"};

// The default kind 'k' names the results archive, e.g. archives/k200803.lzh. Passing 'b' names the
// race-card archive b200803.lzh.
fs::path archiveFixture(const char* day, char kind = 'k') {
    return fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / (kind + std::string(day) + ".lzh");
}

// The races of the results days and of the race cards, counted from the files.
int racesOfResults() {
    // Counts races from the first file each results archive yields. The expected summary is then
    // computed from the fixtures and not written by hand.
    int races = 0;
    for (const char* day : kOfficialDays) {
        for (const MeetingResults& m :
             readRaceDetails(readResultsSource(archiveFixture(day)).front().bytes).meetings) {
            races += static_cast<int>(m.races.size());
        }
    }
    return races;
}

// The same count for the race cards, over the card days only.
int racesOfCards() {
    int races = 0;
    for (const char* day : kOfficialCardDays) {
        for (const CardStadium& s : readRaceCard(archiveFixture(day, 'b')).stadiums) {
            races += static_cast<int>(s.races.size());
        }
    }
    return races;
}

// A folder holding four results archives and three card archives, imported in one run, must hold
// exactly what seven single-file imports into another workspace hold.
TEST(BatchCli, AFolderOfOfficialArchivesAsOneBatch) {
    TempWorkspace downloads;
    for (const char* day : kOfficialDays) {
        fs::copy_file(archiveFixture(day), downloads.file("k" + std::string(day) + ".lzh"));
    }
    for (const char* day : kOfficialCardDays) {
        fs::copy_file(archiveFixture(day, 'b'), downloads.file("b" + std::string(day) + ".lzh"));
    }
    downloads.write("kdata.txt", "not a results file\r\n");  // never taken from a folder

    TempWorkspace batch;
    // Each workspace is initialised before its first import.
    ASSERT_EQ(runCli(batch.path(), {"init"}).status, 0);
    const auto r = runCli(batch.path(), {"import", downloads.path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // 50 blocks, one of them (宮島 on 2020-08-03) without data.
    EXPECT_EQ(summaryHead(r.out), "4 days, 49 blocks, 22 stadiums, 555 races, 22 files written, " +
                                      std::to_string(racesOfResults()) + " races stored, " +
                                      std::to_string(racesOfCards()) + " cards stored, ");

    TempWorkspace oneByOne;
    ASSERT_EQ(runCli(oneByOne.path(), {"init"}).status, 0);
    for (const char* day : kOfficialDays) {
        ASSERT_EQ(runCli(oneByOne.path(), {"import", archiveFixture(day).string()}).status, 0);
    }
    for (const char* day : kOfficialCardDays) {
        ASSERT_EQ(runCli(oneByOne.path(), {"import", archiveFixture(day, 'b').string()}).status, 0);
    }
    // The summary check above covers the counts. This comparison covers the stored content.
    EXPECT_EQ(holding(batch.path()), holding(oneByOne.path()));
}

// A results day in kyotei.db already refuses the whole batch, naming it, and changes nothing;
// with --again the stadium files count it again and kyotei.db holds it once.
TEST(BatchCli, ADayImportedBeforeIsRefusedUnlessAgain) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    const std::string nov21 = archiveFixture("201121").string();
    const std::string oct31 = archiveFixture("191031").string();
    ASSERT_EQ(runCli(ws.path(), {"import", nov21}).status, 0);
    const Holding once = holding(ws.path());

    // 201121 was imported above, so a batch naming it is refused as a whole: exit 1, nothing on
    // standard output, the day and its file named on standard error.
    const auto refused = runCli(ws.path(), {"import", oct31, nov21});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "次の日の競走成績は取り込み済みです: 2020年11月21日 (" + nov21 +
                               " (k201121.txt))。何も取り込んでいません (もう一度取り込むには "
                               "--again を付けてください)\n");
    // The refusal leaves the holding exactly as it was before the refused run.
    EXPECT_EQ(holding(ws.path()), once);

    const auto again = runCli(ws.path(), {"import", "--again", oct31, nov21});
    ASSERT_EQ(again.status, 0) << again.err;
    // The stadium files: 2019-10-31 once and 2020-11-21 twice, as one-file imports count them.
    TempWorkspace counted;
    ASSERT_EQ(runCli(counted.path(), {"init"}).status, 0);
    // nov21, oct31, nov21 in three separate --again runs: the counting the batch with --again must
    // match.
    for (const std::string& day : {nov21, oct31, nov21}) {
        ASSERT_EQ(runCli(counted.path(), {"import", "--again", day}).status, 0);
    }
    EXPECT_EQ(test::stadiumFiles(ws.path()), test::stadiumFiles(counted.path()));
    // kyotei.db: each day once.
    TempWorkspace stored;
    ASSERT_EQ(runCli(stored.path(), {"init"}).status, 0);
    ASSERT_EQ(runCli(stored.path(), {"import", oct31, nov21}).status, 0);
    // The database after --again must equal a batch of the two days imported once into an empty
    // workspace.
    EXPECT_EQ(holding(ws.path()).database, holding(stored.path()).database);
}

TEST(BatchCli, QuietPrintsNothing) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    const auto r = runCli(ws.path(), {"import", "--quiet", archiveFixture("231118").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(BatchCli, AFileWithoutResultsIsAnErrorAndChangesNothing) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    // The racer data file is written as kdata.txt; it has no race results in it.
    ws.write("kdata.txt", test::fixture("archives/fan2310.txt"));
    const Snapshot before = snapshot(ws.path());
    const std::string kdata = ws.file("kdata.txt").string();
    // The bad file alone, or after a valid archive, fails the same way. The unchanged snapshot
    // shows the valid archive before it is not imported either.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{kdata},
          std::vector<std::string>{archiveFixture("191031").string(), kdata}}) {
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), files.begin(), files.end());
        const auto r = runCli(ws.path(), args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, kdata + " に競走成績が見つかりません\n");
        EXPECT_EQ(snapshot(ws.path()), before);
    }
}

TEST(BatchCli, OnATerminalProgressGoesToStandardError) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    TempWorkspace downloads;
    // Generated days are written into a folder, and the summary below confirms there are 5.
    for (const auto& day : samples::generateSeason(3, 2024, 4, 1, 5)) {
        downloads.write(day.fileName, day.bytes);
    }
    const auto r =
        test::runCliOnTerminal({"-C", ws.path().string(), "import", downloads.path().string()});
    const std::string& out = r.out;
    const std::string& terminal = r.err;
    // The first eight characters of the summary are compared, "5 days, ", not the whole line.
    EXPECT_EQ(summaryHead(out).substr(0, 8), "5 days, ") << out;
    // The line is redrawn in place ("\r") and ends with the last day and a line break.
    EXPECT_EQ(terminal.front(), '\r') << terminal;
    EXPECT_NE(terminal.find("     5/5 days"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" MB"), std::string::npos) << terminal;
    EXPECT_TRUE(terminal.ends_with("\r\n")) << terminal;  // the terminal turns "\n" into CR LF

    // The same days again need --again, since they were imported just above. With --quiet nothing
    // is printed even on a terminal.
    const auto quiet = test::runCliOnTerminal(
        {"-C", ws.path().string(), "import", "--quiet", "--again", downloads.path().string()});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
}

// --- a kill at any moment ------------------------------------------------------------------

pid_t spawnCli(const std::vector<std::string>& args) {
    // Starts kyotei-cli with standard input read from /dev/null and its output and errors written
    // to /dev/null. It returns at once with the child's pid and throws if the program cannot be
    // started.
    std::vector<std::string> all = {KYOTEI_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start kyotei-cli");
    }
    return pid;
}

// The workspace is reset to its just-initialised files, an import is started, and after a delay it
// is killed. Either nothing or everything of the import must then remain, and a later import must
// reach the full result.
TEST(BatchCli, AKillAtAnyMomentLeavesNoneOrAllOnceTheNextImportStarts) {
    TempWorkspace downloads;
    for (const auto& day : samples::generateSeason(11, 2023, 1, 1, 40)) {
        downloads.write(day.fileName, day.bytes);
    }
    const std::vector<std::string> import = {"import", downloads.path().string()};
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    // The files of a fresh workspace, written back before each kill so every run starts from the
    // same state.
    const Snapshot start = snapshot(ws.path());
    const Holding none = holding(ws.path());

    // One whole run tells how long the import takes here; the kills are spread over it.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(runCli(ws.path(), import).status, 0);
    const auto whole = std::chrono::steady_clock::now() - began;
    const Holding all = holding(ws.path());

    constexpr int kKills = 24;
    int killedMidway = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        for (const auto& entry : fs::directory_iterator(ws.path())) {
            fs::remove(entry.path());
        }
        for (const auto& [name, bytes] : start) {
            ws.write(name, bytes);
        }
        std::vector<std::string> args = {"-C", ws.path().string()};
        args.insert(args.end(), import.begin(), import.end());
        const pid_t pid = spawnCli(args);
        // The delay is whole × i / 20. i = 0 kills at once, i = 10 at half the run, and i = 20 to
        // 23 at or after its end.
        std::this_thread::sleep_for(whole * i / (kKills - 4));  // the last ones come too late
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Only runs the signal actually ended count as killed midway. Runs that had already
        // finished do not.
        killedMidway += WIFSIGNALED(status) ? 1 : 0;

        // Whatever moment the kill came, every stadium file must still load without throwing.
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            StadiumStats stats;
            EXPECT_NO_THROW(loadAll(stats, stadiumFilePath(ws.path(), s)));
        }
        // The next import: its recovery comes first, then its own days.
        recoverPendingImport(ws.path());
        const Holding after = holding(ws.path());
        // Partial results are never allowed.
        EXPECT_TRUE(after == none || after == all);
        if (after == none) {
            // When nothing remained, a full import must still reach the same holding as the
            // uninterrupted run.
            ASSERT_EQ(runCli(ws.path(), import).status, 0);
        }
        EXPECT_EQ(holding(ws.path()), all);
    }
    // At least one kill must land during an import, or the loop has tested only finished runs.
    EXPECT_GT(killedMidway, 0);
}

// --- update-racers --------------------------------------------------------------------------

TEST(BatchCli, UpdateRacersFromTheTextOrTheArchive) {
    const fs::path data = fs::path(KYOTEI_TEST_DATA_DIR) / "archives";
    const std::string text = test::fixture("archives/fan2310.txt");
    // The plain text and the archive must both give the same kdata.txt.
    for (const char* download : {"fan2310.txt", "fan2310.lzh"}) {
        SCOPED_TRACE(download);
        TempWorkspace ws;
        ws.write("kdata.txt", "old\r\n");
        const auto r = runCli(ws.path(), {"update-racers", (data / download).string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // The replaced file is kept as kdata.txt.bak, and the summary says so.
        EXPECT_EQ(r.out, "kdata.txt: 3 racers (the previous file is kdata.txt.bak)\n");
        EXPECT_EQ(ws.read("kdata.txt"), text);
        EXPECT_EQ(ws.read("kdata.txt.bak"), "old\r\n");
        // The racer command reads the new file: 5100 only needs to be found, by its name in the
        // output.
        const auto racer = runCli(ws.path(), {"racer", "5100"});
        EXPECT_NE(racer.out.find("新人花子"), std::string::npos) << racer.out;
    }

    TempWorkspace ws;
    ws.write("kdata.txt", "old\r\n");
    // 418 + 100 bytes keeps the first line and 100 bytes of the second, the count the error
    // message reports.
    ws.write("bad.txt", text.substr(0, 418 + 100));  // the second line cut short
    const auto bad = runCli(ws.path(), {"update-racers", ws.file("bad.txt").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, ws.file("bad.txt").string() +
                           " の 2 行目は選手データの形ではありません: 100 バイトしかありません "
                           "(154 バイト以上が要ります)\n");
    // A failed update leaves the names in the folder as they were, with no kdata.txt.bak.
    EXPECT_EQ(ws.listing(), (std::vector<std::string>{"bad.txt", "kdata.txt"}));
    // No file, or more than one, is a usage error with exit status 2.
    EXPECT_EQ(runCli(ws.path(), {"update-racers"}).status, 2);
    EXPECT_EQ(runCli(ws.path(), {"update-racers", "a.txt", "b.txt"}).status, 2);
}

}  // namespace
}  // namespace kyotei
