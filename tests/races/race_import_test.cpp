// The import: the stadium files exactly as the one-file import counts the days, and the race
// database beside them, in one batch, all or nothing. Here: days made by hand and generated,
// the official days, the errors and where they are named, the commit and its recovery; the day
// twice, race cards and the database's rows in race_import_store_test.cpp.
#include "races/race_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <thread>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "samples/lzh_writer.h"
#include "samples/results_file.h"
#include "stadiums/results_text.h"
#include "support/database_content.h"
#include "support/faulty_file_system.h"
#include "support/race_details_text.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::fixture;
using test::sj;
using test::TempWorkspace;
namespace fs = std::filesystem;

using test::Holding;
using test::holding;
using test::Snapshot;
using test::snapshot;
using test::stadiumFiles;

// The 24 stadium files, some holding counts already (so that the import adds to them).
void createStadiumFiles(const fs::path& workspace) {
    test::writeStadiumFiles(workspace, [](const Stadium& s) {
        StadiumStats stats;
        stats.values[0] = s.displayPosition;  // 1-2-3
        stats.values[150] = 1000 * s.displayPosition;
        stats.values[300] = s.displayPosition;  // box {1,2,3}
        stats.values[335] = 1000 * s.displayPosition;
        return stats;
    });
}

// A workspace with its stadium files and, apart from it, a folder for the downloads.
struct Desk {
    TempWorkspace workspace;
    TempWorkspace downloads;
    Desk() { createStadiumFiles(workspace.path()); }
    fs::path put(const std::string& name, std::string_view bytes) const {
        downloads.write(name, bytes);
        return downloads.file(name);
    }
};

// The same days imported one file at a time, into a fresh workspace: what a batch must give.
Snapshot importedOneByOne(const std::vector<fs::path>& files) {
    TempWorkspace ws;
    createStadiumFiles(ws.path());
    StadiumStats shared;
    for (const auto& f : files) {
        importRaceResults(f, ws.path(), shared);
    }
    return stadiumFiles(ws.path());
}

// --- small hand-made days -----------------------------------------------------------------

std::string raceLine(int race, std::string_view trifecta, std::string_view payout) {
    std::string line(75, ' ');
    line.replace(10, 3, rightAlign(std::to_string(race) + "R", 3));
    line.replace(15, trifecta.size(), trifecta);
    line.replace(20, 8, rightAlign(payout, 8));
    line.replace(49, 3, trifecta.substr(0, 3));
    line.replace(52, 8, rightAlign("100", 8));
    return line;
}

// A day with one block: "STARTK" (line 1), "nnKBGN" (2), the stadium line (3), 10 heading lines
// (4-13), the 12 races (14-25), their details, "nnKEND", "FINALK". Race r pays 1000 + r under
// 1-2-3, except that `payout5` stands for race 5 (line 18).
std::string oneBlockDay(std::string_view code, std::string_view stadiumLine,
                        std::string_view date = "2000/01/01", std::string_view payout5 = "1005") {
    std::vector<std::string> lines = {"STARTK", std::string(code) + "KBGN",
                                      std::string(stadiumLine)};
    for (int i = 0; i < 10; ++i) {
        lines.emplace_back(i == 9 ? sj("   [払戻金]       ３連単") : "");
    }
    for (int r = 1; r <= 12; ++r) {
        lines.push_back(raceLine(r, "1-2-3", r == 5 ? payout5 : std::to_string(1000 + r)));
    }
    lines.push_back(std::string(code) + "KEND");
    lines.emplace_back("FINALK");
    return test::withRaceDetails(joinLinesCrLf(lines), date);
}

const std::string kKiryu = sj("桐　生［成績］");
const std::string kToda = sj("戸　田［成績］");

// Five days at 桐生 but the third at 戸田, written to the downloads folder.
std::vector<fs::path> fiveDays(const Desk& s, const std::string& third) {
    std::vector<fs::path> files;
    for (int d = 1; d <= 5; ++d) {
        const std::string name = "K00000" + std::to_string(d) + ".TXT";
        files.push_back(s.put(
            name, d == 3 ? third : oneBlockDay("01", kKiryu, "2000/01/0" + std::to_string(d))));
    }
    return files;
}

std::vector<samples::GeneratedResults> eventfulDays(int count) {
    std::vector<samples::GeneratedResults> days;
    for (int d = 1; d <= count; ++d) {
        samples::ResultsDayOptions o;
        o.seed = static_cast<std::uint32_t>(100 + d);
        o.day = d;
        o.stadiums = 6 + d % 19;
        o.cancelledRace = 0.05;
        o.cancelledDay = 0.05;
        o.deadHeat = 0.1;
        o.noData = 0.1;
        days.push_back(samples::generateResultsDay(o));
    }
    return days;
}

// --- equal to one by one ----------------------------------------------------------------------

TEST(BatchImport, GivesTheFilesOfImportingTheDaysOneByOne) {
    Desk s;
    const auto days = eventfulDays(9);
    std::vector<fs::path> texts;
    for (const auto& d : days) {
        texts.push_back(s.put(d.fileName, d.bytes));
    }
    // The same days as the batch takes them: plain files, archives of one day, and an archive
    // of two days stored out of name order.
    std::vector<fs::path> batch = {texts[0], texts[1]};
    for (std::size_t i = 2; i < 6; ++i) {
        std::string name = days[i].fileName;
        name[0] = 'k';
        batch.push_back(s.put(name.substr(0, 7) + ".lzh",
                              samples::storedLzhArchive({{days[i].fileName, days[i].bytes}})));
    }
    batch.push_back(
        s.put("two.lzh", samples::storedLzhArchive({{days[7].fileName, days[7].bytes},
                                                    {days[6].fileName, days[6].bytes}})));
    batch.push_back(texts[8]);

    const BatchSummary summary = importBatch(batch, s.workspace.path());
    EXPECT_EQ(stadiumFiles(s.workspace.path()), importedOneByOne(texts));

    ASSERT_EQ(summary.days.size(), days.size());
    int blocks = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        for (const auto& b : days[i].blocks) {
            blocks += b.hasData ? 1 : 0;
        }
    }
    EXPECT_EQ(summary.blocks, blocks);
    EXPECT_EQ(summary.days[6].source, s.downloads.file("two.lzh"));
    EXPECT_EQ(summary.days[6].member, "k241007.txt");  // name order inside the archive
    EXPECT_EQ(summary.days[7].member, "k241008.txt");
    EXPECT_EQ(summary.stadiums.size(), static_cast<std::size_t>(summary.filesWritten));
}

TEST(BatchImport, TheOfficialDaysAsFilesAsArchivesAndAsAFolder) {
    const char* days[] = {"191031", "200803", "201121", "231118"};
    std::vector<fs::path> archives;
    for (const char* d : days) {
        archives.push_back(fs::path(KYOTEI_TEST_DATA_DIR) / "archives" /
                           ("k" + std::string(d) + ".lzh"));
    }
    const Snapshot expected = importedOneByOne(archives);

    Desk s;
    for (const auto& a : archives) {
        s.put(a.filename().string(), readRawFileBytes(a));
    }
    const BatchSummary summary = importBatch({s.downloads.path()}, s.workspace.path());
    EXPECT_EQ(summary.days.size(), 4u);
    EXPECT_EQ(stadiumFiles(s.workspace.path()), expected);

    const fs::path dir = fs::path(KYOTEI_TEST_DATA_DIR) / "official";
    std::vector<fs::path> texts;
    for (const char* d : days) {
        texts.push_back(dir / ("K" + std::string(d) + ".TXT"));
    }
    EXPECT_EQ(importedOneByOne(texts), expected);
    Desk t;
    importBatch(texts, t.workspace.path());
    EXPECT_EQ(stadiumFiles(t.workspace.path()), expected);
}

// --- all or nothing ---------------------------------------------------------------------------

test::ThrownError errorText(const std::vector<fs::path>& inputs, const fs::path& workspace,
                            FileSystem& files = systemFileSystem()) {
    return test::errorOf([&] {
        BatchOptions options;
        options.files = &files;
        importBatch(inputs, workspace, options);
    });
}

TEST(BatchImport, AFailingThirdDayChangesNoFileAndNamesTheDay) {
    struct Case {
        const char* what;
        std::string third;                             // the third day's bytes
        std::function<void(const fs::path&)> prepare;  // of the workspace
        std::string where;                             // what follows the third day's path
        std::string cause;
    };
    auto setLine = [](const fs::path& ws, const char* file, int line, const std::string& value) {
        std::vector<std::string> lines = readLines(ws / file);
        lines.at(static_cast<std::size_t>(line - 1)) = value;
        writeLinesAtomic(ws / file, lines);
    };
    const Case cases[] = {
        {"a payout that is no integer", oneBlockDay("02", kToda, "2000/01/03", "12x"), nullptr,
         " の 18 行目: ", "'     12x' は整数ではありません"},
        {"an unknown stadium key", oneBlockDay("25", sj("東　京［成績］"), "2000/01/03"), nullptr,
         " の 3 行目: ", "競走成績ファイルの 3 行目の競艇場 '東' は 24 場のどれにも当たりません"},
        {"a counter that would overflow", oneBlockDay("02", kToda, "2000/01/03"),
         [&](const fs::path& ws) { setLine(ws, "戸田.txt", 301, "2147483640"); },
         " の 21 行目: ", "'1-2-3' の集計値が整数の上限 (2147483647) を超えるため記録できません"},
        {"the stadium file missing", oneBlockDay("02", kToda, "2000/01/03"),
         [](const fs::path& ws) { fs::remove(ws / "戸田.txt"); },
         " の 3 行目 (戸田.txt): ", "ファイルが見つかりません"},
        {"the stadium file holding no number", oneBlockDay("02", kToda, "2000/01/03"),
         [&](const fs::path& ws) { setLine(ws, "戸田.txt", 200, "x"); },
         " の 3 行目 (戸田.txt): ", "'x' は整数ではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desk s;
        if (c.prepare) {
            c.prepare(s.workspace.path());
        }
        const Snapshot before = snapshot(s.workspace.path());
        const auto files = fiveDays(s, c.third);
        const auto e = errorText(files, s.workspace.path());
        EXPECT_EQ(e, files[2].string() + c.where + c.cause);
        EXPECT_EQ(e.message(), c.cause);
        EXPECT_EQ(snapshot(s.workspace.path()), before);
    }
}

TEST(BatchImport, ADamagedArchiveChangesNoFileAndIsNamed) {
    Desk s;
    const Snapshot before = snapshot(s.workspace.path());
    auto files = fiveDays(s, "");
    files[2] = s.put("k000003.lzh", fixture("archives/k200803_damaged.lzh"));
    EXPECT_EQ(
        errorText(files, s.workspace.path()),
        "LZH 書庫 '" + files[2].string() + "' の 'k200803.txt' が壊れています (CRC が合いません)");
    files[2] = s.put("k000003.lzh", samples::storedLzhArchive({{"INFO.TXT", "no day"}}));
    EXPECT_EQ(errorText(files, s.workspace.path()),
              "LZH 書庫 '" + files[2].string() + "' に競走成績ファイル (K*.TXT) がありません");
    files[2] = s.downloads.file("K000009.TXT");  // no such file
    EXPECT_EQ(errorText(files, s.workspace.path()),
              files[2].string() + ": ファイルが見つかりません");
    EXPECT_EQ(snapshot(s.workspace.path()), before);
}

TEST(BatchImport, ADayWithoutAStadiumBlockChangesNoFileAndIsNamed) {
    Desk s;
    const Snapshot before = snapshot(s.workspace.path());
    auto files = fiveDays(s, "STARTK\r\nFINALK\r\n");
    const auto e = errorText(files, s.workspace.path());
    EXPECT_EQ(e, files[2].string() + " に競走成績が見つかりません");
    EXPECT_EQ(e.message(), files[2].string() + " に競走成績が見つかりません");
    EXPECT_EQ(e.place().file, files[2].string());
    files[2] = s.put("kdata.txt", fixture("archives/fan2310.txt"));  // racer data by mistake
    EXPECT_EQ(errorText(files, s.workspace.path()),
              files[2].string() + " に競走成績が見つかりません");
    files[2] = s.put("k000003.lzh", samples::storedLzhArchive({{"K000003.TXT", "STARTK\r\n"}}));
    EXPECT_EQ(errorText(files, s.workspace.path()),
              files[2].string() + " (k000003.txt) に競走成績が見つかりません");
    EXPECT_EQ(snapshot(s.workspace.path()), before);
}

TEST(BatchImport, TheSameDayTwiceIsRefused) {
    Desk s;
    const Snapshot before = snapshot(s.workspace.path());
    const std::string day = oneBlockDay("01", kKiryu);
    const fs::path text = s.put("K191031.TXT", day);
    const fs::path archive =
        s.put("k191031.lzh", samples::storedLzhArchive({{"K191031.TXT", day}}));
    EXPECT_EQ(errorText({s.downloads.path()}, s.workspace.path()),
              "同じ日の競走成績が 2 度あります: '" + archive.string() + " (k191031.txt)' と '" +
                  text.string() + "'");
    EXPECT_EQ(snapshot(s.workspace.path()), before);
}

// --- the commit --------------------------------------------------------------------------------

TEST(BatchImport, ACommitThatFailsBeforeItsJournalChangesNothing) {
    // Days at 桐生, 戸田 and 江戸川: three stadium files to write, then the journal.
    const std::string edogawa = oneBlockDay("03", sj("江戸川［成績］"), "2000/01/03");
    for (const FileStep failing :
         {FileStep::Create, FileStep::Write, FileStep::Flush, FileStep::Rename}) {
        for (int nth = 1; nth <= 4; ++nth) {
            if (failing == FileStep::Rename && nth > 1) {
                break;  // the journal's rename: the only rename before the journal exists
            }
            SCOPED_TRACE(std::to_string(static_cast<int>(failing)) + " #" + std::to_string(nth));
            Desk s;
            const Snapshot before = snapshot(s.workspace.path());
            const std::vector<fs::path> files = {
                s.put("K1.TXT", oneBlockDay("01", kKiryu, "2000/01/01")),
                s.put("K2.TXT", oneBlockDay("02", kToda, "2000/01/02")), s.put("K3.TXT", edogawa)};
            int seen = 0;
            test::FaultyFileSystem faulty(
                [&](FileStep step) { return step == failing && ++seen == nth ? ENOSPC : 0; });
            const std::string message = errorText(files, s.workspace.path(), faulty);
            const char* names[] = {"桐生.txt", "戸田.txt", "江戸川.txt", ".kyotei-import-journal"};
            EXPECT_EQ(message,
                      std::string(failing == FileStep::Rename ? names[3] : names[nth - 1]) +
                          ": I/O エラー (28)");
            EXPECT_EQ(snapshot(s.workspace.path()), before);
        }
    }
}

TEST(BatchImport, ACommitCutShortIsCompletedByTheNextImport) {
    Desk reference;
    const std::vector<std::string> days = {oneBlockDay("01", kKiryu, "2000/01/01"),
                                           oneBlockDay("02", kToda, "2000/01/02"),
                                           oneBlockDay("03", sj("江戸川［成績］"), "2000/01/03")};
    std::vector<fs::path> files;
    for (std::size_t d = 0; d < days.size(); ++d) {
        files.push_back(reference.put("K" + std::to_string(d) + ".TXT", days[d]));
    }
    importBatch(files, reference.workspace.path());
    const Holding after = holding(reference.workspace.path());

    // A rename that fails once the decision is taken: the journal stays and the next import
    // (here: one of nothing) completes the commit.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        Desk s;
        int renames = 0;
        test::FaultyFileSystem faulty([&](FileStep step) {
            return step == FileStep::Rename && ++renames == nth + 1 ? EIO : 0;  // +1: the journal's
        });
        const std::string message = errorText(files, s.workspace.path(), faulty);
        EXPECT_NE(message.find("I/O エラー (5) (取り込みは次の取り込みの始めに完了します)"),
                  std::string::npos)
            << message;
        EXPECT_TRUE(s.workspace.exists(".kyotei-import-journal"));
        EXPECT_EQ(test::databaseContent(s.workspace.path()), after.database);
        importBatch({}, s.workspace.path());
        EXPECT_EQ(holding(s.workspace.path()), after);
    }

    // Stopped before each step of the commit (an exception from the file system that the import
    // does not handle stands for a crash): the next recovery finds none or all of the batch, in
    // the stadium files and in the database alike.
    struct Stop {};
    int total = 0;
    {
        Desk s;
        test::FaultyFileSystem counting([](FileStep) { return 0; });
        BatchOptions options;
        options.files = &counting;
        importBatch(files, s.workspace.path(), options);
        total = counting.steps();
    }
    int completed = 0;
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE(n);
        Desk s;
        const Holding before = holding(s.workspace.path());
        int steps = 0;
        test::FaultyFileSystem stopping([](FileStep) { return 0; },
                                        [&](FileStep) {
                                            if (++steps == n) {
                                                throw Stop{};
                                            }
                                        });
        BatchOptions options;
        options.files = &stopping;
        EXPECT_THROW(importBatch(files, s.workspace.path(), options), Stop);
        recoverPendingImport(s.workspace.path());
        const Holding now = holding(s.workspace.path());
        EXPECT_TRUE(now == before || now == after);
        completed += now == after ? 1 : 0;
    }
    // Stopped after the decision (the database's commit follows the journal's folder flush):
    // before one of the three renames, the folder flush or the journal's removal.
    EXPECT_EQ(completed, 3 + 1 + 1);
}

TEST(BatchImport, RecoveryRenamesOnlyWhatAJournalOfItsOwnMayName) {
    const std::string heading = "kyotei import journal 1\n";
    struct Case {
        const char* what;
        std::string journal;
        bool accepted;
    };
    const Case cases[] = {
        {"two renames, one done already",
         heading + ".桐生.txt.tmp-aaaaaa\t桐生.txt\n.戸田.txt.tmp-bbbbbb\t戸田.txt\nend 2\n", true},
        {"nothing to rename", heading + "end 0\n", true},
        {"no end line", heading + ".桐生.txt.tmp-aaaaaa\t桐生.txt\n", false},
        {"a wrong count", heading + ".桐生.txt.tmp-aaaaaa\t桐生.txt\nend 2\n", false},
        {"another heading", "journal\n.桐生.txt.tmp-aaaaaa\t桐生.txt\nend 1\n", false},
        {"not a stadium file", heading + ".kdata.txt.tmp-aaaaaa\tkdata.txt\nend 1\n", false},
        {"another file's temporary", heading + ".戸田.txt.tmp-bbbbbb\t桐生.txt\nend 1\n", false},
        {"a path", heading + "../.桐生.txt.tmp-aaaaaa\t桐生.txt\nend 1\n", false},
        {"lines after the end", heading + "end 0\nmore\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws.path());
        ws.write(".桐生.txt.tmp-aaaaaa", "new 桐生\r\n");
        ws.write(".kdata.txt.tmp-aaaaaa", "new racers\r\n");
        ws.write(".kyotei-import-journal", c.journal);
        ws.write(".notes", "kept");
        const Snapshot before = snapshot(ws.path());
        if (!c.accepted) {
            EXPECT_THROW(recoverPendingImport(ws.path()), Error);
            EXPECT_EQ(snapshot(ws.path()), before);
            continue;
        }
        EXPECT_TRUE(recoverPendingImport(ws.path()));
        Snapshot expected = before;
        if (c.journal.find("桐生") != std::string::npos) {
            expected["桐生.txt"] = "new 桐生\r\n";
        }
        expected.erase(".桐生.txt.tmp-aaaaaa");  // renamed, or a stray temporary
        expected.erase(".kyotei-import-journal");
        EXPECT_EQ(snapshot(ws.path()), expected);  // .kdata.txt.tmp-aaaaaa is none of ours
        EXPECT_FALSE(recoverPendingImport(ws.path()));
    }
}

TEST(BatchImport, ImportsOfOneWorkspaceTakeTurns) {
    Desk s;
    const Snapshot before = snapshot(s.workspace.path());
    const fs::path day = s.put("K1.TXT", oneBlockDay("01", kKiryu));
    // Another import holds the workspace (its lock is a lock on the folder).
    const int held = ::open(s.workspace.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::thread waiting([&] { importBatch({day}, s.workspace.path()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(snapshot(s.workspace.path()), before);  // still waiting for its turn
    ::close(held);                                    // the other import ends
    waiting.join();
    EXPECT_NE(snapshot(s.workspace.path()), before);
}

TEST(BatchImport, ProgressByDaysAndBytes) {
    Desk s;
    const auto days = eventfulDays(3);
    const std::vector<fs::path> files = {
        s.put(days[0].fileName, days[0].bytes),
        s.put("k2.lzh", samples::storedLzhArchive({{days[1].fileName, days[1].bytes},
                                                   {days[2].fileName, days[2].bytes}}))};
    const std::uint64_t bytes = fs::file_size(files[0]) + fs::file_size(files[1]);
    std::vector<BatchProgress> seen;
    BatchOptions options;
    options.progress = [&](const BatchProgress& p) { seen.push_back(p); };
    importBatch(files, s.workspace.path(), options);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].daysDone, 0u);
    EXPECT_EQ(seen[0].daysTotal, 2u);  // two sources; the archive turns out to hold two days
    EXPECT_EQ(seen[1].daysDone, 1u);
    EXPECT_EQ(seen[1].bytesDone, fs::file_size(files[0]));
    EXPECT_EQ(seen[3].daysDone, 3u);
    EXPECT_EQ(seen[3].daysTotal, 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GT(seen[i].bytesDone, seen[i - 1].bytesDone);
        EXPECT_EQ(seen[i].bytesTotal, bytes);
    }
    EXPECT_EQ(seen.back().bytesDone, bytes);
}

// --- the one-file import: a batch of one -----------------------------------------------------

struct OneFile {
    ImportSummary summary;
    std::vector<std::string> status;
    StadiumStats shared;
};

// The one-file import of the screen, its status texts kept.
ImportSummary importWithStatus(const fs::path& file, const fs::path& workspace, StadiumStats& stats,
                               std::vector<std::string>& status,
                               FileSystem& files = systemFileSystem()) {
    BatchOptions options;
    options.status = [&](std::string_view s) { status.emplace_back(s); };
    options.files = &files;
    return importRaceResults(file, workspace, stats, options);
}

OneFile importOne(const TempWorkspace& ws, std::string_view bytes, FileSystem& files) {
    ws.write("K000000.TXT", bytes);
    OneFile run;
    run.summary =
        importWithStatus(ws.file("K000000.TXT"), ws.path(), run.shared, run.status, files);
    return run;
}

OneFile importOne(const TempWorkspace& ws, std::string_view bytes) {
    return importOne(ws, bytes, systemFileSystem());
}

StadiumStats loadStadium(const TempWorkspace& ws, std::string_view utf8Name) {
    StadiumStats stats;
    loadAll(stats, stadiumFilePath(ws.path(), *findStadiumByName(sj(utf8Name))));
    return stats;
}

std::int64_t trifectaRaces(const StadiumStats& s) {
    std::int64_t n = 0;
    for (const std::int32_t c : s.section(Section::TrifectaCount)) {
        n += c;
    }
    return n;
}

// The walk's texts, "処理中です。しばらくお待ちください。" after each block, "処理が終わりました。"
// at the end; the stadium files hold what the walk recorded into them; the shared record is the
// last block's stadium's.
TEST(OneFileImport, WritesWhatTheWalkRecordsWithItsStatusTexts) {
    TempWorkspace ws;
    createStadiumFiles(ws.path());
    const std::string bytes = test::withRaceDetails(
        test::resultsFile({test::blockLines("01", kKiryu, test::twelveRaces("1-2-3")),
                           test::blockLines("02", kToda, test::twelveRaces("2-1-3"))}),
        "2000/01/01");

    class FromFiles final : public ResultsBlockHandler {
      public:
        explicit FromFiles(const fs::path& ws) : ws_(ws) {}
        std::map<std::string, StadiumStats> records;
        std::vector<std::string> status;
        StadiumStats& beginBlock(const Stadium& s) override {
            auto [it, fresh] = records.try_emplace(std::string(s.name));
            if (fresh) {
                loadAll(it->second, stadiumFilePath(ws_, s));
            }
            return it->second;
        }
        void endBlock(const Stadium&, StadiumStats&) override {
            status.emplace_back(kStatusSaving);
        }

      private:
        fs::path ws_;
    } expected(ws.path());
    applyRaceResults(bytes, expected, [&](std::string_view t) { expected.status.emplace_back(t); });
    expected.status.emplace_back(kStatusFinished);

    const OneFile run = importOne(ws, bytes);
    EXPECT_EQ(run.status, expected.status);
    EXPECT_EQ(run.summary.stadiums, (std::vector<std::string>{sj("桐生"), sj("戸田")}));
    EXPECT_EQ(run.summary.races, 24);
    for (const auto& [name, stats] : expected.records) {
        EXPECT_EQ(loadStadium(ws, cp932ToUtf8(name)), stats) << cp932ToUtf8(name);
    }
    EXPECT_EQ(run.shared, expected.records.at(sj("戸田")));
}

// The messages are the runtime's, as the error report shows them (without a place); no stadium
// file changes, not even the files of the blocks before the error. (The walk of the stadium
// files comes first: these days need no race details to be refused as they always were.)
TEST(OneFileImport, AnErrorChangesNoStadiumFile) {
    struct Case {
        const char* what;
        std::vector<std::string> secondBlock;
        bool removeTodaFile;
        const char* message;
    };
    std::vector<std::string> badPayout = test::twelveRaces();
    badPayout[11] = test::raceLine("12R", "1-2-3", "  12x");
    const Case cases[] = {
        {"payout not an integer", test::blockLines("02", kToda, badPayout), false,
         "'     12x' は整数ではありません"},
        {"unknown stadium key", test::blockLines("25", sj("東　京［成績］"), test::twelveRaces()),
         false, "競走成績ファイルの 31 行目の競艇場 '東' は 24 場のどれにも当たりません"},
        {"missing stadium file", test::blockLines("02", kToda, test::twelveRaces()), true,
         "ファイルが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws.path());
        if (c.removeTodaFile) {
            fs::remove(ws.file("戸田.txt"));
        }
        const std::string bytes =
            test::resultsFile({test::blockLines("01", kKiryu, test::twelveRaces()), c.secondBlock,
                               test::blockLines("03", sj("江戸川［成績］"), test::twelveRaces())});
        ws.write("K000000.TXT", bytes);
        const Snapshot before = snapshot(ws.path());
        std::vector<std::string> status;
        StadiumStats stats;
        EXPECT_EQ(test::errorOf(
                      [&] { importWithStatus(ws.file("K000000.TXT"), ws.path(), stats, status); }),
                  c.message);
        EXPECT_NE(status.back(), kStatusFinished);
        EXPECT_EQ(snapshot(ws.path()), before);
    }
}

TEST(OneFileImport, AMissingResultsFileChangesNothing) {
    TempWorkspace ws;
    StadiumStats stats;
    std::vector<std::string> status;
    EXPECT_EQ(
        test::errorOf([&] { importWithStatus(ws.file("K991231.TXT"), ws.path(), stats, status); }),
        "ファイルが見つかりません");
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(ws.listing().empty());
}

// Files in which no stadium block is found, kdata.txt among them, are no results: the import
// says so and changes nothing, and "処理が終わりました。" is not shown.
TEST(OneFileImport, FilesWithoutAStadiumBlockAreAnErrorAndChangeNothing) {
    const std::vector<std::string> cases[] = {
        {},
        {"STARTK", "no block here", "FINALK"},
        {"STARTK", "01KBGN", kKiryu},  // stadium line as the last line
        {"STARTK", "17KBGN", "", sj("ボートレース宮　島"), "", "FINALK"},  // a stadium without data
        {fixture("archives/fan2310.txt")},                                 // racer data
    };
    for (const auto& lines : cases) {
        TempWorkspace ws;
        createStadiumFiles(ws.path());
        ws.write("K000000.TXT", joinLinesCrLf(lines));
        const Snapshot before = snapshot(ws.path());
        std::vector<std::string> status;
        StadiumStats stats;
        EXPECT_EQ(test::errorOf(
                      [&] { importWithStatus(ws.file("K000000.TXT"), ws.path(), stats, status); }),
                  ws.file("K000000.TXT").string() + " に競走成績が見つかりません");
        EXPECT_TRUE(std::find(status.begin(), status.end(), kStatusFinished) == status.end());
        EXPECT_EQ(snapshot(ws.path()), before);
    }
}

TEST(OneFileImport, ASaveThatFailsHalfwayLeavesEveryStadiumFileAsItWas) {
    for (const FileStep failing : {FileStep::Create, FileStep::Write, FileStep::Flush}) {
        SCOPED_TRACE(static_cast<int>(failing));
        TempWorkspace ws;
        createStadiumFiles(ws.path());
        const std::string bytes = test::withRaceDetails(
            test::resultsFile({test::blockLines("01", kKiryu, test::twelveRaces()),
                               test::blockLines("02", kToda, test::twelveRaces())}),
            "2000/01/01");
        ws.write("K000000.TXT", bytes);
        const Snapshot before = snapshot(ws.path());
        int saves = 0;  // the second stadium file's step fails
        test::FaultyFileSystem faulty([&](FileStep step) {
            if (step == FileStep::Create) {
                ++saves;
            }
            return saves == 2 && step == failing ? ENOSPC : 0;
        });
        std::vector<std::string> status;
        StadiumStats stats;
        EXPECT_EQ(test::errorOf([&] {
                      importWithStatus(ws.file("K000000.TXT"), ws.path(), stats, status, faulty);
                  }),
                  "I/O エラー (28)");
        EXPECT_NE(status.back(), kStatusFinished);
        EXPECT_EQ(snapshot(ws.path()), before);  // no temporary left either
    }
}

// An archive is imported as the results files it holds, in name order, with the same status
// texts.
TEST(OneFileImport, AnArchiveIsImportedAsItsResultsFiles) {
    const std::string day1121 =
        test::withRaceDetails(fixture("results/biwako_hiragana.TXT"), "2020/11/21");
    const std::string day1031 =
        test::withRaceDetails(fixture("results/dead_heat_second_and_biwa_kanji.TXT"), "2019/10/31");
    TempWorkspace ws;
    createStadiumFiles(ws.path());
    // Out of name order, beside a member that is no day.
    ws.write("k.lzh",
             samples::storedLzhArchive(
                 {{"K201121.TXT", day1121}, {"K191031.TXT", day1031}, {"INFO.TXT", "note"}}));
    std::vector<std::string> status;
    StadiumStats stats;
    const ImportSummary summary = importWithStatus(ws.file("k.lzh"), ws.path(), stats, status);

    TempWorkspace one;
    createStadiumFiles(one.path());
    const OneFile first = importOne(one, day1031);
    const OneFile second = importOne(one, day1121);
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        const std::string name = cp932ToUtf8(stadiumFileName(s));
        EXPECT_EQ(ws.read(name), one.read(name)) << name;
    }
    EXPECT_EQ(summary.stadiums, (std::vector<std::string>{sj("福岡"), sj("びわこ"), sj("びわこ")}));
    EXPECT_EQ(summary.races, first.summary.races + second.summary.races);
    std::vector<std::string> expected = first.status;
    expected.pop_back();  // one "処理が終わりました。", at the end
    expected.insert(expected.end(), second.status.begin(), second.status.end());
    EXPECT_EQ(status, expected);
    EXPECT_EQ(stats, loadStadium(ws, "びわこ"));  // the record of the last block's stadium
    EXPECT_GT(trifectaRaces(stats), trifectaRaces(StadiumStats{}));
}

}  // namespace
}  // namespace kyotei
