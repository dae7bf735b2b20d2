// Start-up makes the stadium files agree with kyotei.db after an import cut short, before any
// screen reads them: a commit the database decided is completed, one it did not is undone.
#include <gtest/gtest.h>

#include "app/main_menu_form.h"
#include "common/workspace_commit.h"
#include "races/race_database.h"
#include "support/stadium_files.h"
#include "support/ui_helpers.h"
#include "support/workspace.h"

namespace kyotei::app {
namespace {

TEST(StartUp, MakesTheStadiumFilesAgreeWithTheDatabaseFirst) {
    for (const bool decided : {true, false}) {
        SCOPED_TRACE(decided ? "decided" : "not decided");
        test::TempWorkspace ws;
        test::writeStadiumFiles(ws.path());
        const std::string old = ws.read("桐生.txt");
        {
            RaceDatabase db(ws.path());
            RaceDatabase::Writer writer = db.begin();
            if (decided) {
                writer.recordCommit("batch-7");
            }
            writer.commit();
        }
        StadiumStats stats;
        stats.values[0] = 7;
        const std::string fresh = statsFileBytes(stats);
        ws.write(".桐生.txt.tmp-abcdef", fresh);
        ws.write(".kyotei-import-journal",
                 encodeJournal({"batch-7", {{".桐生.txt.tmp-abcdef", "桐生.txt"}}}));

        test::ErrorRecorder recorder;
        AppData data;
        data.workspace = ws.path();
        auto form1 = startUp(data);
        EXPECT_FALSE(ws.exists(".kyotei-import-journal"));
        EXPECT_FALSE(ws.exists(".桐生.txt.tmp-abcdef"));
        EXPECT_EQ(ws.read("桐生.txt"), decided ? fresh : old);
    }
}

}  // namespace
}  // namespace kyotei::app
