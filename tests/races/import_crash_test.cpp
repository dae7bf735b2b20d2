// A batch import killed (SIGKILL) at every step of its commit, in a child process: every stadium
// file always loads, and once the next import has started (its recovery) the workspace holds
// either none or all of the batch.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "common/text_file.h"
#include "samples/lzh_writer.h"
#include "samples/results_file.h"
#include "stadiums/batch_import.h"
#include "support/cli_runner.h"
#include "support/faulty_file_system.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::TempWorkspace;
namespace fs = std::filesystem;
using test::Snapshot;
using test::snapshot;

void restore(const TempWorkspace& ws, const Snapshot& files) {
    for (const auto& entry : fs::directory_iterator(ws.path())) {
        fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : files) {
        ws.write(name, bytes);
    }
}

void expectEveryStadiumFileLoads(const fs::path& workspace) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        StadiumStats stats;
        EXPECT_NO_THROW(loadAll(stats, stadiumFilePath(workspace, s)));
    }
}

// How the child ended: killed at the step, or the import ran to its end first.
enum class Ending { Killed, Finished, Failed };

// Imports in a child process that kills itself with SIGKILL before the n-th step (1-based) of
// its file system: every step of writing a file (create, write, flush, rename), of the commit
// (renames, folder flushes, the journal's removal).
Ending importKilledAtStep(const std::vector<fs::path>& inputs, const fs::path& workspace, int n) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int steps = 0;
        test::FaultyFileSystem files([](FileStep) { return 0; },
                                     [&](FileStep) {
                                         if (++steps == n) {
                                             ::raise(SIGKILL);
                                         }
                                     });
        BatchOptions options;
        options.files = &files;
        try {
            importResultsBatch(inputs, workspace, options);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return Ending::Killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::Finished : Ending::Failed;
}

TEST(BatchCrash, AKillAtAnyStepOfTheCommitLeavesNoneOrAllAfterTheNextImportStarts) {
    TempWorkspace downloads;
    std::vector<fs::path> inputs;
    for (int d = 1; d <= 4; ++d) {
        samples::ResultsDayOptions o;
        o.seed = static_cast<std::uint32_t>(d);
        o.day = d;
        o.stadiums = 7;
        const auto day = samples::generateResultsDay(o);
        downloads.write(day.fileName, day.bytes);
        inputs.push_back(downloads.file(day.fileName));
    }
    // One day as an archive, as downloaded.
    const auto last = samples::generateResultsDay({.seed = 9, .day = 9, .stadiums = 9});
    downloads.write("k241009.lzh", samples::storedLzhArchive({{last.fileName, last.bytes}}));
    inputs.push_back(downloads.file("k241009.lzh"));

    TempWorkspace ws;
    test::writeStadiumFiles(ws.path(), [](const Stadium& s) {
        StadiumStats stats;
        stats.values[0] = s.displayPosition;
        return stats;
    });
    const Snapshot none = snapshot(ws.path());
    importResultsBatch(inputs, ws.path());
    const Snapshot all = snapshot(ws.path());
    ASSERT_NE(all, none);

    int killed = 0, completedByRecovery = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        restore(ws, none);
        const Ending ending = importKilledAtStep(inputs, ws.path(), n);
        ASSERT_NE(ending, Ending::Failed);
        if (ending == Ending::Finished) {
            EXPECT_EQ(snapshot(ws.path()), all);
            break;
        }
        ++killed;
        expectEveryStadiumFileLoads(ws.path());
        // The next import starts with the recovery.
        completedByRecovery += recoverPendingImport(ws.path()) ? 1 : 0;
        const Snapshot after = snapshot(ws.path());
        EXPECT_TRUE(after == none || after == all);
        // And then does its own work: the batch again, if it was not there yet.
        if (after == none) {
            importResultsBatch(inputs, ws.path());
        }
        EXPECT_EQ(snapshot(ws.path()), all);
    }
    // Each stadium file: create, write, flush; the journal: create, write, flush, rename and the
    // folder's flush; a rename per stadium file; the folder's flush; the journal's removal.
    int files = 0;
    for (const auto& [name, bytes] : all) {
        files += none.at(name) != bytes ? 1 : 0;
    }
    EXPECT_EQ(killed, 3 * files + 5 + files + 2);
    // Killed once the journal was in place and before it was removed: completed by recovery.
    EXPECT_EQ(completedByRecovery, 1 + files + 2);
}

TEST(BatchCrash, ReadingCommandsCompleteAnInterruptedCommitFirst) {
    TempWorkspace downloads;
    const auto day = samples::generateResultsDay({.seed = 3, .day = 3, .stadiums = 24});
    downloads.write(day.fileName, day.bytes);
    const std::vector<fs::path> inputs = {downloads.file(day.fileName)};

    TempWorkspace ws;
    test::writeStadiumFiles(ws.path());
    const Snapshot none = snapshot(ws.path());
    importResultsBatch(inputs, ws.path());
    const Snapshot all = snapshot(ws.path());

    for (const char* command : {"report", "factors"}) {
        SCOPED_TRACE(command);
        restore(ws, none);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Killed at the first rename of a stadium file: the journal is in place.
            int renames = 0;
            test::FaultyFileSystem files([](FileStep) { return 0; },
                                         [&](FileStep step) {
                                             if (step == FileStep::Rename && ++renames == 2) {
                                                 ::raise(SIGKILL);
                                             }
                                         });
            BatchOptions options;
            options.files = &files;
            importResultsBatch(inputs, ws.path(), options);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_NE(snapshot(ws.path()), all);  // the journal and temporaries lie there
        const auto r = test::runCli(ws.path(), {command, "桐生"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(snapshot(ws.path()), all);
    }
}

}  // namespace
}  // namespace kyotei
