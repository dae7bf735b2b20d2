// Files the running user may not write. Every file the program writes (a stadium file,
// kdata.txt and its backup, a saved prediction, the stadium files of an import's commit) is
// refused when it exists and the user may not write it: the error is the runtime's access
// message and no file of the workspace changes. A file that is replaced keeps its permission
// bits. The tests run as root in CI, where every file may be written, so the refusals are
// tried in a child process that has become an ordinary user.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/error.h"
#include "prediction/prediction_sheet.h"
#include "prediction/saved_prediction.h"
#include "racers/racer_update.h"
#include "races/race_database.h"
#include "races/race_import.h"
#include "samples/racer_lines.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/race_details_text.h"
#include "support/unprivileged.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

namespace fs = std::filesystem;
using test::sj;
using test::TempWorkspace;

// A workspace as a user has it: kdata.txt, the 24 stadium files, a download of racer data and
// a results file of two stadiums (福岡 and びわこ), every file writable by everyone.
void layOut(const TempWorkspace& ws) {
    ws.writeLines("kdata.txt", {samples::racerLine({.number = "1001", .name = "旧選手"})});
    ws.writeLines("kdata.txt.bak", {samples::racerLine({.number = "0999", .name = "古選手"})});
    ws.writeLines("fan2410.txt", {samples::racerLine({.number = "2002", .name = "新選手"})});
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        ws.write(stadiumFilePath({}, s).string(), statsFileBytes(StadiumStats{}));
    }
    ws.write("K191031.TXT",
             test::withRaceDetails(test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"),
                                   "2019/10/31"));
    { RaceDatabase db(ws.path()); }  // kyotei.db, holding no day yet
    ws.write("桐生１２R.kty", "old\r\n");
    for (const auto& entry : fs::directory_iterator(ws.path())) {
        fs::permissions(entry.path(), fs::perms(0666));
    }
    test::openFolderToEveryone(ws.path());
}

struct Writer {
    const char* what;
    std::string target;  // UTF-8 name of the file the user may not write
    std::function<void(const TempWorkspace&)> operation;
    std::string message;  // the error when the target is read-only
};

std::vector<Writer> writers() {
    const std::string denied = "ファイルへのアクセスが拒否されました";
    return {
        {"saving a stadium file", "桐生.txt",
         [](const TempWorkspace& ws) {
             StadiumStats stats;
             recordTrifecta(stats, "1-2-3", "1000");
             saveAll(stats, ws.file("桐生.txt"));
         },
         denied},
        {"installing racer data over kdata.txt", "kdata.txt",
         [](const TempWorkspace& ws) { installRacerFile(ws.path(), ws.file("fan2410.txt")); },
         denied},
        {"keeping the previous kdata.txt as kdata.txt.bak", "kdata.txt.bak",
         [](const TempWorkspace& ws) { installRacerFile(ws.path(), ws.file("fan2410.txt")); },
         denied},
        {"saving a prediction", "桐生１２R.kty",
         [](const TempWorkspace& ws) {
             PredictionSheet sheet;
             SheetListTexts texts;
             texts.stadium = sj("桐生");
             texts.race = sj("１２R");
             saveSheet(sheet, texts, ws.path());
         },
         denied},
        // The batch writes びわこ before 福岡: a read-only 福岡.txt stops the commit after
        // びわこ's new file was written, and still no file changes.
        {"importing results into two stadium files", "福岡.txt",
         [](const TempWorkspace& ws) {
             StadiumStats shared;
             importRaceResults(ws.file("K191031.TXT"), ws.path(), shared);
         },
         denied},
        // The days' rows go to kyotei.db in the same batch: a read-only kyotei.db stops it.
        {"importing results into kyotei.db", "kyotei.db",
         [](const TempWorkspace& ws) {
             StadiumStats shared;
             importRaceResults(ws.file("K191031.TXT"), ws.path(), shared);
         },
         denied},
    };
}

std::map<std::string, fs::perms> modes(const fs::path& folder) {
    std::map<std::string, fs::perms> all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        all[entry.path().filename().string()] = entry.status().permissions();
    }
    return all;
}

TEST(ReadOnlyFiles, EveryWriterRefusesAFileTheUserMayNotWriteAndChangesNothing) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        TempWorkspace ws;
        layOut(ws);
        fs::permissions(ws.file(w.target), fs::perms(0444));
        const test::Snapshot before = test::snapshot(ws.path());
        const auto modesBefore = modes(ws.path());
        const std::string outcome =
            test::runAsUnprivilegedUser([&] { return test::errorOf([&] { w.operation(ws); }); });
        EXPECT_EQ(outcome, w.message);
        EXPECT_EQ(test::snapshot(ws.path()), before);
        EXPECT_EQ(modes(ws.path()), modesBefore);
    }
}

TEST(ReadOnlyFiles, TheSameWritesSucceedWhenTheUserMayWriteAndKeepTheModes) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        TempWorkspace ws;
        layOut(ws);
        fs::permissions(ws.file(w.target), fs::perms(0606));
        const test::Snapshot before = test::snapshot(ws.path());
        const auto modesBefore = modes(ws.path());
        EXPECT_EQ(
            test::runAsUnprivilegedUser([&] { return test::errorOf([&] { w.operation(ws); }); }),
            "(no error)");
        EXPECT_NE(test::snapshot(ws.path()), before);
        EXPECT_NE(ws.read(w.target), before.at(w.target));
        EXPECT_EQ(modes(ws.path()), modesBefore);  // replaced files keep their modes
    }
}

}  // namespace
}  // namespace kyotei
