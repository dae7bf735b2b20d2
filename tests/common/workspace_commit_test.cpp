#include "common/workspace_commit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "common/error.h"
#include "common/text_file.h"
#include "support/faulty_file_system.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::Snapshot;
using test::snapshot;
using test::TempWorkspace;

// The files "a.txt" and "b.txt" may be replaced; the journal is ".journal".
CommitRules rules() {
    return {".journal", [](std::string_view name) { return name == "a.txt" || name == "b.txt"; }};
}

const std::vector<FileReplacement> kNewFiles = {{"a.txt", "new a\r\n"}, {"b.txt", "new b\r\n"}};

// A folder holding the old files, and what it holds before and after the commit of kNewFiles.
struct Folder {
    TempWorkspace ws;
    Snapshot before;
    Snapshot after;
    Folder() {
        ws.write("a.txt", "old a\r\n");
        ws.write("b.txt", "old b\r\n");
        ws.write("notes.txt", "kept");
        before = snapshot(ws.path());
        after = before;
        after["a.txt"] = "new a\r\n";
        after["b.txt"] = "new b\r\n";
    }
};

// A decision kept elsewhere, as a database would keep it: the names of the decisions taken.
class KeptDecision final : public CommitDecision {
  public:
    std::set<std::string> taken;
    bool refuse = false;
    std::function<void()> beforeTaking;  // a stop before the decision is durable
    std::function<void()> afterTaking;   // a stop after it

    std::string name() override {
        current_ = "commit " + std::to_string(++count_);
        return current_;
    }
    void decide() override {
        if (beforeTaking) {
            beforeTaking();
        }
        if (refuse) {
            throw errors::io(EIO);
        }
        taken.insert(current_);
        if (afterTaking) {
            afterTaking();
        }
    }
    bool wasTaken(std::string_view name) override { return taken.contains(std::string(name)); }

  private:
    std::string current_;
    int count_ = 0;
};

struct Stop {};

TEST(WorkspaceCommit, JournalsReadBackAsWritten) {
    const CommitJournal journals[] = {
        {"", {{".a.txt.tmp-aaaaaa", "a.txt"}, {".b.txt.tmp-bbbbbb", "b.txt"}}},
        {"", {}},
        {"commit 7", {{".a.txt.tmp-aaaaaa", "a.txt"}}},
    };
    for (const CommitJournal& j : journals) {
        EXPECT_EQ(parseJournal(encodeJournal(j), rules()), j) << encodeJournal(j);
    }
    // The journal of a commit decided by its journal keeps the form earlier versions wrote.
    EXPECT_EQ(
        encodeJournal(journals[0]),
        "kyotei import journal 1\n.a.txt.tmp-aaaaaa\ta.txt\n.b.txt.tmp-bbbbbb\tb.txt\nend 2\n");
    EXPECT_EQ(encodeJournal(journals[2]),
              "kyotei import journal 2\ndecision\tcommit 7\n.a.txt.tmp-aaaaaa\ta.txt\nend 1\n");
}

TEST(WorkspaceCommit, AJournalOfAnotherFormIsRefused) {
    const std::string one = "kyotei import journal 1\n";
    const std::string two = "kyotei import journal 2\n";
    const char* texts[] = {
        "",
        "journal\n.a.txt.tmp-aaaaaa\ta.txt\nend 1\n",
        "kyotei import journal 3\nend 0\n",
    };
    std::vector<std::string> bad(std::begin(texts), std::end(texts));
    bad.push_back(one + ".a.txt.tmp-aaaaaa\ta.txt\n");            // no end line
    bad.push_back(one + ".a.txt.tmp-aaaaaa\ta.txt\nend 2\n");     // a wrong count
    bad.push_back(one + "end 0\nmore\n");                         // lines after the end
    bad.push_back(one + ".c.txt.tmp-aaaaaa\tc.txt\nend 1\n");     // not a target
    bad.push_back(one + ".b.txt.tmp-aaaaaa\ta.txt\nend 1\n");     // another file's
    bad.push_back(one + "../.a.txt.tmp-aaaaaa\ta.txt\nend 1\n");  // a path
    bad.push_back(one + ".a.txt.tmp-aaaaaa a.txt\nend 1\n");      // no tab
    bad.push_back(two + ".a.txt.tmp-aaaaaa\ta.txt\nend 1\n");     // no decision line
    bad.push_back(two + "decision\t\nend 0\n");                   // no decision name
    for (const std::string& text : bad) {
        EXPECT_EQ(test::errorOf([&] { parseJournal(text, rules()); }),
                  "取り込みの記録 '.journal' はこのプログラムが書いたものではありません。中身を"
                  "確かめて取り除いてください")
            << text;
    }
}

TEST(WorkspaceCommit, ReplacesTheFilesAndLeavesNothingElse) {
    Folder f;
    WorkspaceCommit commit(f.ws.path(), rules());
    EXPECT_EQ(commit.commit({}), 0);  // nothing to replace: nothing written
    EXPECT_EQ(snapshot(f.ws.path()), f.before);
    EXPECT_EQ(commit.commit(kNewFiles), 2);
    EXPECT_EQ(snapshot(f.ws.path()), f.after);
    EXPECT_FALSE(commit.recover());
}

TEST(WorkspaceCommit, AFailureBeforeTheDecisionChangesNothingAndNamesTheFile) {
    struct Case {
        FileStep step;
        int nth;
        const char* shown;
    };
    const Case cases[] = {
        {FileStep::Create, 1, "a.txt: I/O エラー (28)"},
        {FileStep::Write, 2, "b.txt: I/O エラー (28)"},
        {FileStep::Flush, 3, ".journal: I/O エラー (28)"},
        {FileStep::Rename, 1, ".journal: I/O エラー (28)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Folder f;
        int seen = 0;
        test::FaultyFileSystem files(
            [&](FileStep step) { return step == c.step && ++seen == c.nth ? ENOSPC : 0; });
        WorkspaceCommit commit(f.ws.path(), rules(), files);
        EXPECT_EQ(test::errorOf([&] { commit.commit(kNewFiles); }), c.shown);
        EXPECT_EQ(snapshot(f.ws.path()), f.before);
    }
}

TEST(WorkspaceCommit, AFailedRenameLeavesTheJournalForTheRecovery) {
    Folder f;
    int renames = 0;
    test::FaultyFileSystem files([&](FileStep step) {
        return step == FileStep::Rename && ++renames == 3 ? EIO : 0;  // the second file's
    });
    {
        WorkspaceCommit commit(f.ws.path(), rules(), files);
        EXPECT_EQ(test::errorOf([&] { commit.commit(kNewFiles); }),
                  "b.txt: I/O エラー (5) (取り込みは次の取り込みの始めに完了します)");
    }
    EXPECT_TRUE(f.ws.exists(".journal"));
    WorkspaceCommit next(f.ws.path(), rules());
    EXPECT_TRUE(next.recover());
    EXPECT_EQ(snapshot(f.ws.path()), f.after);
}

// Stopped before any step, with the journal or a decision elsewhere as the point of decision:
// once recovered the folder holds none or all of the new files, and all exactly when the
// commit was decided.
TEST(WorkspaceCommit, AStopAtAnyStepIsRecoveredToAgreeWithTheDecision) {
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "decided elsewhere" : "decided by the journal");
        int total = 0;
        {
            Folder f;
            test::FaultyFileSystem counting([](FileStep) { return 0; });
            KeptDecision decision;
            WorkspaceCommit commit(f.ws.path(), rules(), counting);
            commit.commit(kNewFiles, elsewhere ? &decision : nullptr);
            total = counting.steps();
        }
        // The steps of the file system; with a decision also a stop just before and just after
        // it is taken.
        const int stops = total + (elsewhere ? 2 : 0);
        int completed = 0;
        for (int n = 1; n <= stops; ++n) {
            SCOPED_TRACE(n);
            Folder f;
            KeptDecision decision;
            int steps = 0;
            auto step = [&] {
                if (++steps == n) {
                    throw Stop{};
                }
            };
            test::FaultyFileSystem files([](FileStep) { return 0; }, [&](FileStep) { step(); });
            decision.beforeTaking = step;
            decision.afterTaking = step;
            {
                WorkspaceCommit commit(f.ws.path(), rules(), files);
                EXPECT_THROW(commit.commit(kNewFiles, elsewhere ? &decision : nullptr), Stop);
            }
            WorkspaceCommit next(f.ws.path(), rules());
            const bool found = next.recover(&decision);
            completed += found ? 1 : 0;
            // Decided by the journal: decided once it was in place.
            const bool decided = elsewhere ? !decision.taken.empty() : found;
            EXPECT_EQ(snapshot(f.ws.path()), decided ? f.after : f.before);
        }
        EXPECT_GT(completed, 0);
    }
}

TEST(WorkspaceCommit, ARefusedDecisionUndoesTheCommit) {
    Folder f;
    KeptDecision decision;
    decision.refuse = true;
    WorkspaceCommit commit(f.ws.path(), rules());
    EXPECT_EQ(test::errorOf([&] { commit.commit(kNewFiles, &decision); }), "I/O エラー (5)");
    EXPECT_EQ(snapshot(f.ws.path()), f.before);
    decision.refuse = false;
    EXPECT_EQ(commit.commit(kNewFiles, &decision), 2);
    EXPECT_EQ(snapshot(f.ws.path()), f.after);
}

// A commit of no file with a decision (a batch that changes the database alone) takes the
// decision without writing a journal; refused, it is an error as any other.
TEST(WorkspaceCommit, ACommitOfNoFileStillTakesItsDecision) {
    Folder f;
    KeptDecision decision;
    WorkspaceCommit commit(f.ws.path(), rules());
    EXPECT_EQ(commit.commit({}, &decision), 0);
    EXPECT_EQ(decision.taken, std::set<std::string>{"commit 1"});
    EXPECT_EQ(snapshot(f.ws.path()), f.before);
    decision.refuse = true;
    EXPECT_EQ(test::errorOf([&] { commit.commit({}, &decision); }), "I/O エラー (5)");
    EXPECT_EQ(decision.taken.size(), 1u);
    EXPECT_EQ(snapshot(f.ws.path()), f.before);
}

TEST(WorkspaceCommit, AJournalWaitingForADecisionNeedsItsDecisionToRecover) {
    Folder f;
    f.ws.write(".a.txt.tmp-aaaaaa", "new a\r\n");
    f.ws.write(".journal", encodeJournal({"commit 1", {{".a.txt.tmp-aaaaaa", "a.txt"}}}));
    const Snapshot left = snapshot(f.ws.path());
    WorkspaceCommit commit(f.ws.path(), rules());
    EXPECT_EQ(test::errorOf([&] { commit.recover(); }),
              "取り込みの記録 '.journal' の確定 'commit 1' を確かめる手段がありません");
    EXPECT_EQ(snapshot(f.ws.path()), left);
    KeptDecision decision;
    decision.taken.insert("commit 1");
    EXPECT_TRUE(commit.recover(&decision));
    Snapshot expected = f.before;
    expected["a.txt"] = "new a\r\n";
    EXPECT_EQ(snapshot(f.ws.path()), expected);
}

TEST(WorkspaceCommit, RecoveryRemovesOnlyTheTemporariesOfItsTargetsAndJournal) {
    Folder f;
    f.ws.write(".a.txt.tmp-aaaaaa", "stray");
    f.ws.write("..journal.tmp-bbbbbb", "stray");
    f.ws.write(".notes.txt.tmp-cccccc", "someone else's");
    WorkspaceCommit commit(f.ws.path(), rules());
    EXPECT_FALSE(commit.recover());
    Snapshot expected = f.before;
    expected[".notes.txt.tmp-cccccc"] = "someone else's";
    EXPECT_EQ(snapshot(f.ws.path()), expected);
}

}  // namespace
}  // namespace kyotei
