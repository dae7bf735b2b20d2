// Injected write faults: every step of a file replacement (creating the temporary file, each
// write, the flush, the rename) is failed in turn. Afterwards the target holds wholly its old
// or wholly its new content, the error carries the system's message, and no temporary file is
// left in the workspace.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "common/error.h"
#include "common/text_file.h"
#include "prediction/prediction_sheet.h"
#include "prediction/saved_prediction.h"
#include "racers/racer_update.h"
#include "samples/racer_lines.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/faulty_file_system.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;
using test::TempWorkspace;

struct Sweep {
    std::function<void(TempWorkspace&)> prepare;  // lays out the old state
    std::function<void(TempWorkspace&, FileSystem&)> operation;
    std::string target;      // UTF-8 file name checked afterwards
    std::string oldContent;  // empty: the file did not exist
    std::string newContent;
};

void runSweep(const Sweep& sweep) {
    int total = 0;
    {
        TempWorkspace ws;
        sweep.prepare(ws);
        test::FaultyFileSystem counting([](FileStep) { return 0; });
        sweep.operation(ws, counting);
        total = counting.failableSteps();
        EXPECT_EQ(ws.read(sweep.target), sweep.newContent);
    }
    ASSERT_GT(total, 0) << "the operation took no step through the seam";
    for (int n = 1; n <= total; ++n) {
        for (const int err : {ENOSPC, EIO}) {
            TempWorkspace ws;
            sweep.prepare(ws);
            const auto before = ws.listing();
            test::FaultyFileSystem failing = test::FaultyFileSystem::failingStep(n, err);
            EXPECT_EQ(test::errorOf([&] { sweep.operation(ws, failing); }),
                      "I/O エラー (" + std::to_string(err) + ")")
                << "step " << n;
            const std::string now = ws.exists(sweep.target) ? ws.read(sweep.target) : "";
            EXPECT_TRUE(now == sweep.oldContent || now == sweep.newContent)
                << "step " << n << ": the target is neither old nor new";
            EXPECT_EQ(ws.listing(), before) << "step " << n << " left a file behind";
        }
    }
}

TEST(WriteFaults, SavingAStadiumFile) {
    StadiumStats oldStats;
    recordTrifecta(oldStats, "1-2-3", "1000");
    StadiumStats newStats = oldStats;
    recordTrifecta(newStats, "4-6-2", "98760");
    const std::string file = "桐生.txt";
    runSweep({
        .prepare = [&](TempWorkspace& ws) { ws.write(file, statsFileBytes(oldStats)); },
        .operation = [&](TempWorkspace& ws,
                         FileSystem& files) { saveAll(newStats, ws.file(file), files); },
        .target = file,
        .oldContent = statsFileBytes(oldStats),
        .newContent = statsFileBytes(newStats),
    });
}

TEST(WriteFaults, ReplacingTheRacerData) {
    const std::string oldLine = samples::racerLine({.number = "1001", .name = "旧選手"});
    const std::string newLine = samples::racerLine({.number = "2002", .name = "新選手"});
    runSweep({
        .prepare =
            [&](TempWorkspace& ws) {
                ws.write("kdata.txt", oldLine + "\r\n");
                ws.write("kdata.txt.bak", "older\r\n");
                ws.write("fan2410.txt", newLine + "\r\n");
            },
        .operation =
            [&](TempWorkspace& ws, FileSystem& files) {
                installChosenRacerFile(ws.path(), "fan2410.txt", files);
            },
        .target = "kdata.txt",
        .oldContent = oldLine + "\r\n",
        .newContent = newLine + "\r\n",
    });
}

TEST(WriteFaults, SavingAPrediction) {
    const std::string oldFile = "old\r\n";
    PredictionSheet sheet;
    sheet.boats[2].motorFigure = 35.2f;
    SheetListTexts texts;
    texts.stadium = sj("桐生");
    texts.race = sj("１２R");
    texts.wind = sj("無風");
    PredictionSheet expected = sheet;
    {
        TempWorkspace ws;
        saveSheet(expected, texts, ws.path());
    }
    runSweep({
        .prepare = [&](TempWorkspace& ws) { ws.write("桐生１２R.kty", oldFile); },
        .operation =
            [&](TempWorkspace& ws, FileSystem& files) {
                PredictionSheet copy = sheet;
                saveSheet(copy, texts, ws.path(), files);
            },
        .target = "桐生１２R.kty",
        .oldContent = oldFile,
        .newContent = joinLinesCrLf(savedPredictionLines(expected)),
    });
}

}  // namespace
}  // namespace kyotei
