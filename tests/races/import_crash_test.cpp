// An import killed (SIGKILL) at every step of its commit, in a child process: every step of the
// stadium files' writes, of the journal and of the renames, and every step of the database's
// transaction (its rollback journal, its pages, its syncs, the journal's removal). Every stadium
// file always loads, and once the next import has started (its recovery) the stadium files and
// kyotei.db hold either none or all of the batch, both the same.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "races/race_database.h"
#include "races/race_import.h"
#include "samples/lzh_writer.h"
#include "samples/race_card_file.h"
#include "samples/results_file.h"
#include "support/cli_runner.h"
#include "support/database_content.h"
#include "support/faulty_file_system.h"
#include "support/sqlite_steps.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::Holding;
using test::holding;
using test::Snapshot;
using test::snapshot;
using test::TempWorkspace;
namespace fs = std::filesystem;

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
// its writes: every step of its file system (create, write, flush, rename, remove, the folder's
// flush) and of its database (write, sync, truncate, remove), counted together.
Ending importKilledAtStep(const std::vector<fs::path>& inputs, const fs::path& workspace, int n) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int steps = 0;
        auto step = [&] {
            if (++steps == n) {
                ::raise(SIGKILL);
            }
        };
        test::FaultyFileSystem files([](FileStep) { return 0; }, [&](FileStep) { step(); });
        test::watchDatabaseSteps([&](test::DatabaseStep) { step(); });
        BatchOptions options;
        options.files = &files;
        options.databaseVfs = test::databaseStepsVfs();
        try {
            importBatch(inputs, workspace, options);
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

// The batch: generated results days (one of them in an archive beside a race card) and race
// cards, into stadium files that hold counts already.
struct Batch {
    TempWorkspace downloads;
    std::vector<fs::path> inputs;
    Batch() {
        for (int d = 1; d <= 2; ++d) {
            const auto day = samples::generateResultsDay(
                {.seed = static_cast<std::uint32_t>(d), .day = d, .stadiums = 1 + d});
            downloads.write(day.fileName, day.bytes);
            inputs.push_back(downloads.file(day.fileName));
        }
        const auto results = samples::generateResultsDay({.seed = 9, .day = 9, .stadiums = 2});
        const auto card =
            samples::generateRaceCardDay({.seed = 9, .day = 9, .stadiums = 2, .races = 4});
        downloads.write("k241009.lzh", samples::storedLzhArchive({{results.fileName, results.bytes},
                                                                  {card.fileName, card.bytes}}));
        inputs.push_back(downloads.file("k241009.lzh"));
        const auto another =
            samples::generateRaceCardDay({.seed = 2, .day = 2, .stadiums = 1, .races = 3});
        downloads.write(another.fileName, another.bytes);
        inputs.push_back(downloads.file(another.fileName));
    }
};

void writeCountingStadiumFiles(const fs::path& workspace) {
    test::writeStadiumFiles(workspace, [](const Stadium& s) {
        StadiumStats stats;
        stats.values[0] = s.displayPosition;
        return stats;
    });
}

struct Outcome {
    int killed = 0;
    int none = 0;  // found none of the batch after the recovery
    int all = 0;   // found all of it
};

// Kills the import of the batch into a workspace holding `start` at every step in turn.
Outcome killAtEveryStep(const Batch& batch, const TempWorkspace& ws, const Snapshot& start) {
    restore(ws, start);
    const Holding none = holding(ws.path());
    importBatch(batch.inputs, ws.path());
    const Holding all = holding(ws.path());
    EXPECT_NE(all.files, none.files);
    EXPECT_NE(all.database, none.database);

    Outcome outcome;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        restore(ws, start);
        const Ending ending = importKilledAtStep(batch.inputs, ws.path(), n);
        EXPECT_NE(ending, Ending::Failed);
        if (ending != Ending::Killed) {
            EXPECT_EQ(holding(ws.path()), all);
            break;
        }
        ++outcome.killed;
        expectEveryStadiumFileLoads(ws.path());
        // The next import starts with the recovery.
        recoverPendingImport(ws.path());
        const Holding after = holding(ws.path());
        EXPECT_TRUE(after == none || after == all);
        outcome.none += after == none ? 1 : 0;
        outcome.all += after == all ? 1 : 0;
        // And then does its own work: the batch again, if it was not there yet.
        if (after == none) {
            importBatch(batch.inputs, ws.path());
            EXPECT_EQ(holding(ws.path()), all);
        }
    }
    return outcome;
}

// The steps of an import that runs to its end: of the files, and of the database.
struct Steps {
    int files = 0;
    int database = 0;
};

Steps stepsOf(const Batch& batch, const TempWorkspace& ws, const Snapshot& start) {
    restore(ws, start);
    Steps steps;
    test::FaultyFileSystem files([](FileStep) { return 0; });
    test::watchDatabaseSteps([&](test::DatabaseStep) { ++steps.database; });
    BatchOptions options;
    options.files = &files;
    options.databaseVfs = test::databaseStepsVfs();
    importBatch(batch.inputs, ws.path(), options);
    test::watchDatabaseSteps({});
    steps.files = files.steps();
    return steps;
}

int stadiumFilesChanged(const TempWorkspace& ws, const Batch& batch, const Snapshot& start) {
    restore(ws, start);
    const Snapshot before = test::stadiumFiles(ws.path());
    importBatch(batch.inputs, ws.path());
    const Snapshot after = test::stadiumFiles(ws.path());
    int changed = 0;
    for (const auto& [name, bytes] : after) {
        changed += before.at(name) != bytes ? 1 : 0;
    }
    return changed;
}

void expectKilledAtEveryStep(const Batch& batch, const Snapshot& start) {
    TempWorkspace ws;
    const int files = stadiumFilesChanged(ws, batch, start);
    const Steps steps = stepsOf(batch, ws, start);
    // Each stadium file: create, write, flush; the journal: create, write, flush, rename and the
    // folder's flush; then the database's commit; a rename per stadium file, the folder's flush
    // and the journal's removal.
    EXPECT_EQ(steps.files, 3 * files + 5 + files + 2);
    // The rollback journal written and synced, the pages written and synced, the journal
    // removed (and the database's creation first, in a new workspace).
    EXPECT_GE(steps.database, 5);

    const Outcome outcome = killAtEveryStep(batch, ws, start);
    EXPECT_EQ(outcome.killed, steps.files + steps.database);
    // Killed once the database had committed: the renames, the folder's flush, the journal's
    // removal; completed by the recovery. Killed before: undone.
    EXPECT_EQ(outcome.all, files + 2);
    EXPECT_EQ(outcome.none, outcome.killed - outcome.all);
}

TEST(ImportCrash, AKillAtAnyStepLeavesBothStoresWithNoneOrAllOfTheBatch) {
    const Batch batch;
    // A workspace whose kyotei.db holds a day already.
    TempWorkspace ws;
    writeCountingStadiumFiles(ws.path());
    TempWorkspace earlier;
    const auto day = samples::generateResultsDay({.seed = 30, .day = 30, .stadiums = 2});
    earlier.write(day.fileName, day.bytes);
    importBatch({earlier.file(day.fileName)}, ws.path());
    expectKilledAtEveryStep(batch, snapshot(ws.path()));
}

TEST(ImportCrash, AKillAtAnyStepOfTheFirstImportLeavesNoneOrAll) {
    const Batch batch;
    TempWorkspace ws;  // no kyotei.db yet: the import creates it
    writeCountingStadiumFiles(ws.path());
    expectKilledAtEveryStep(batch, snapshot(ws.path()));
}

// Killed at the first rename of a stadium file: the decision is taken, the journal in place.
// Killed before the database's commit: the journal in place, the decision not taken.
TEST(ImportCrash, ReadingCommandsMakeTheStadiumFilesAgreeWithTheDatabaseFirst) {
    TempWorkspace downloads;
    const auto day = samples::generateResultsDay({.seed = 3, .day = 3, .stadiums = 24});
    downloads.write(day.fileName, day.bytes);
    const std::vector<fs::path> inputs = {downloads.file(day.fileName)};

    // A workspace whose kyotei.db holds a day already: the batch's transaction is its only one.
    TempWorkspace ws;
    test::writeStadiumFiles(ws.path());
    const auto earlier = samples::generateResultsDay({.seed = 4, .day = 4, .stadiums = 2});
    downloads.write(earlier.fileName, earlier.bytes);
    importBatch({downloads.file(earlier.fileName)}, ws.path());
    const Snapshot start = snapshot(ws.path());
    const Holding none = holding(ws.path());
    importBatch(inputs, ws.path());
    const Holding all = holding(ws.path());
    restore(ws, start);

    struct Case {
        const char* command;
        bool decided;
    };
    for (const Case c : {Case{"report", true}, Case{"factors", true}, Case{"report", false},
                         Case{"predict", false}}) {
        SCOPED_TRACE(std::string(c.command) + (c.decided ? " after" : " before"));
        restore(ws, start);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int renames = 0;
            test::FaultyFileSystem files(
                [](FileStep) { return 0; },
                [&](FileStep step) {
                    if (c.decided && step == FileStep::Rename && ++renames == 2) {
                        ::raise(SIGKILL);
                    }
                });
            // Before the decision: at the removal of the database's rollback journal.
            test::watchDatabaseSteps([&](test::DatabaseStep step) {
                if (!c.decided && step == test::DatabaseStep::Remove) {
                    ::raise(SIGKILL);
                }
            });
            BatchOptions options;
            options.files = &files;
            options.databaseVfs = test::databaseStepsVfs();
            importBatch(inputs, ws.path(), options);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(ws.exists(".kyotei-import-journal"));
        const std::vector<std::string> args =
            std::string(c.command) == "predict"
                ? std::vector<std::string>{c.command, "no-such-sheet.kty"}
                : std::vector<std::string>{c.command, "桐生"};
        test::runCli(ws.path(), args);  // whatever it prints, it recovers first
        EXPECT_FALSE(ws.exists(".kyotei-import-journal"));
        EXPECT_EQ(holding(ws.path()), c.decided ? all : none);
    }
}

}  // namespace
}  // namespace kyotei
