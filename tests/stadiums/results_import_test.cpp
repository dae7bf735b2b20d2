#include "stadiums/results_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <numeric>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "samples/results_file.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;
using test::TempWorkspace;

// --- helpers -----------------------------------------------------------------------------

void createStadiumFiles(const TempWorkspace& ws) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        saveAll(StadiumStats{}, stadiumFilePath(ws.path(), s));
    }
}

const Stadium& stadium(std::string_view utf8Name) {
    const Stadium* s = findStadiumByName(sj(utf8Name));
    if (s == nullptr) {
        throw std::runtime_error("no such stadium in the test");
    }
    return *s;
}

StadiumStats loadStadium(const TempWorkspace& ws, std::string_view utf8Name) {
    StadiumStats stats;
    loadAll(stats, stadiumFilePath(ws.path(), stadium(utf8Name)));
    return stats;
}

std::int32_t trifecta(const StadiumStats& s, std::string_view outcome, Section section) {
    return s.section(section)[*trifectaIndexOf(outcome)];
}

std::int32_t exacta(const StadiumStats& s, std::string_view outcome, Section section) {
    return s.section(section)[*exactaIndexOf(outcome)];
}

std::int64_t total(const StadiumStats& s, Section section) {
    const auto values = s.section(section);
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

std::vector<std::string> utf8(const std::vector<std::string>& cp932) {
    std::vector<std::string> out;
    for (const auto& s : cp932) {
        out.push_back(cp932ToUtf8(s));
    }
    return out;
}

// The invariants of a stadium file that holds only imported races: box values add up the
// ordered outcomes of the same boats, and a sum is 0 wherever its count is.
void expectInvariants(const StadiumStats& s, std::string_view what) {
    std::array<std::int64_t, kTrifectaBoxCount> boxCounts{}, boxSums{};
    for (std::size_t i = 0; i < kTrifectaCount; ++i) {
        boxCounts[trifectaBoxOf(i)] += s.section(Section::TrifectaCount)[i];
        boxSums[trifectaBoxOf(i)] += s.section(Section::TrifectaPayoutSum)[i];
        if (s.section(Section::TrifectaCount)[i] == 0) {
            EXPECT_EQ(s.section(Section::TrifectaPayoutSum)[i], 0) << what;
        }
    }
    for (std::size_t k = 0; k < kTrifectaBoxCount; ++k) {
        EXPECT_EQ(s.section(Section::TrifectaBoxCount)[k], boxCounts[k]) << what << " box " << k;
        EXPECT_EQ(s.section(Section::TrifectaBoxPayoutSum)[k], boxSums[k]) << what << " box " << k;
    }
    std::array<std::int64_t, kExactaBoxCount> exCounts{}, exSums{};
    for (std::size_t i = 0; i < kExactaCount; ++i) {
        exCounts[exactaBoxOf(i)] += s.section(Section::ExactaCount)[i];
        exSums[exactaBoxOf(i)] += s.section(Section::ExactaPayoutSum)[i];
        if (s.section(Section::ExactaCount)[i] == 0) {
            EXPECT_EQ(s.section(Section::ExactaPayoutSum)[i], 0) << what;
        }
    }
    for (std::size_t k = 0; k < kExactaBoxCount; ++k) {
        EXPECT_EQ(s.section(Section::ExactaBoxCount)[k], exCounts[k]) << what << " box " << k;
        EXPECT_EQ(s.section(Section::ExactaBoxPayoutSum)[k], exSums[k]) << what << " box " << k;
    }
    EXPECT_EQ(total(s, Section::TrifectaCount), total(s, Section::TrifectaBoxCount)) << what;
    EXPECT_EQ(total(s, Section::ExactaCount), total(s, Section::ExactaBoxCount)) << what;
}

std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    LineReader reader(bytes);
    while (!reader.eof()) {
        lines.push_back(reader.next());
    }
    return lines;
}

// What a results file should add, read another way than the import does: each block's stadium
// from the code of its "nnKBGN" line (the stadium's display position), its payout lines being
// every line from the "[払戻金]" heading to the next empty line.
std::array<StadiumStats, kStadiumCount> expectedFromPayoutSummaries(std::string_view bytes) {
    std::array<StadiumStats, kStadiumCount> expected{};
    const std::string heading = sj("   [払戻金]");
    const auto lines = splitLines(bytes);
    std::size_t code = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() == 6 && line.substr(2) == "KBGN") {
            code = static_cast<std::size_t>(parseInteger(line.substr(0, 2)));
        } else if (line.starts_with(heading)) {
            for (++i; i < lines.size() && !lines[i].empty(); ++i) {
                const std::string_view payout = lines[i];
                StadiumStats& s = expected.at(code - 1);
                if (payout.size() >= 28) {
                    recordTrifecta(s, payout.substr(15, 5), payout.substr(20, 8));
                }
                if (payout.size() >= 60) {
                    recordExacta(s, payout.substr(49, 3), payout.substr(52, 8));
                }
            }
        }
    }
    return expected;
}

// A payout summary line with the fields at their byte columns.
std::string raceLine(std::string_view label, std::string_view trifecta,
                     std::string_view trifectaPayout, std::string_view exacta = "",
                     std::string_view exactaPayout = "") {
    std::string line(75, ' ');
    auto place = [&](std::size_t column, std::string_view text) {
        line.replace(column - 1, text.size(), text);
    };
    place(11, rightAlign(label, 3));
    place(16, trifecta);
    place(21, rightAlign(trifectaPayout, 8));
    place(50, exacta);
    place(53, rightAlign(exactaPayout, 8));
    return line;
}

// A block: the start line, the stadium line, 10 heading lines, the payout lines, the rest.
std::vector<std::string> blockLines(std::string_view code, std::string_view stadiumLine,
                                    const std::vector<std::string>& payoutLines,
                                    const std::vector<std::string>& tail = {"", "", ""}) {
    std::vector<std::string> lines = {std::string(code) + "KBGN", std::string(stadiumLine)};
    for (int i = 0; i < 10; ++i) {
        lines.push_back(i == 9 ? sj("   [払戻金]       ３連単") : std::string());
    }
    lines.insert(lines.end(), payoutLines.begin(), payoutLines.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    lines.push_back(std::string(code) + "KEND");
    return lines;
}

// Twelve race lines whose trifecta is `first` with payouts 1000, 1010, ... and exacta its
// first two boats.
std::vector<std::string> twelveRaces(std::string_view first = "1-2-3") {
    std::vector<std::string> lines;
    for (int r = 1; r <= 12; ++r) {
        lines.push_back(raceLine(std::to_string(r) + "R", first, std::to_string(990 + 10 * r),
                                 first.substr(0, 3), "100"));
    }
    return lines;
}

std::string file(const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> lines = {"STARTK"};
    for (const auto& b : blocks) {
        lines.insert(lines.end(), b.begin(), b.end());
    }
    lines.push_back("FINALK");
    return joinLinesCrLf(lines);
}

struct ImportRun {
    ImportSummary summary;
    std::vector<std::string> status;
};

ImportRun importBytes(const TempWorkspace& ws, std::string_view bytes) {
    ws.write("K000000.TXT", bytes);
    ImportRun run;
    StadiumStats stats;
    run.summary = importRaceResults(ws.file("K000000.TXT"), ws.path(), stats,
                                    [&](std::string_view s) { run.status.emplace_back(s); });
    return run;
}

const std::string kKiryu = sj("桐　生［成績］");
const std::string kToda = sj("戸　田［成績］");

// --- the official files --------------------------------------------------------------------

TEST(ResultsImport, ExcerptsOfOfficialFilesRecordEveryPayoutLine) {
    struct Case {
        const char* fixture;
        std::vector<std::string> stadiums;  // blocks recorded, in file order
        int races;
    };
    const Case cases[] = {
        {"dead_heat_second_and_biwa_kanji.TXT", {"福岡", "びわこ"}, 12 + 1 + 12},
        {"stadium_without_data.TXT", {"徳山", "丸亀"}, 24},
        {"biwako_hiragana.TXT", {"びわこ"}, 12},
        {"dead_heat_first_and_cancelled.TXT", {"蒲郡", "江戸川"}, 12 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TempWorkspace ws;
        createStadiumFiles(ws);
        const std::string bytes = test::fixture(std::string("results/") + c.fixture);
        const ImportRun run = importBytes(ws, bytes);
        EXPECT_EQ(utf8(run.summary.stadiums), c.stadiums);
        EXPECT_EQ(run.summary.races, c.races);
        EXPECT_EQ(run.status.back(), kStatusFinished);
        const auto expected = expectedFromPayoutSummaries(bytes);
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            StadiumStats actual;
            loadAll(actual, stadiumFilePath(ws.path(), s));
            EXPECT_EQ(actual, expected[static_cast<std::size_t>(s.displayPosition - 1)])
                << cp932ToUtf8(s.name);
            expectInvariants(actual, cp932ToUtf8(s.name));
        }
    }
}

TEST(ResultsImport, DeadHeatLineBelongsToItsRaceAndKeepsTheTwelfthRace) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    importBytes(ws, test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"));
    const StadiumStats fukuoka = loadStadium(ws, "福岡");
    // 2R: boats 1 and 3 tied for 2nd; the extra line pays 2-3-1 and the exacta 2-3.
    EXPECT_EQ(trifecta(fukuoka, "2-3-1", Section::TrifectaCount), 1);
    EXPECT_EQ(trifecta(fukuoka, "2-3-1", Section::TrifectaPayoutSum), 2250);
    EXPECT_EQ(exacta(fukuoka, "2-3", Section::ExactaCount), 1);
    EXPECT_EQ(exacta(fukuoka, "2-3", Section::ExactaPayoutSum), 350);
    // 12R (1-2-5, 890) is read as a race, not lost behind the extra line: with 8R, two races.
    EXPECT_EQ(trifecta(fukuoka, "1-2-5", Section::TrifectaCount), 2);
    EXPECT_EQ(trifecta(fukuoka, "1-2-5", Section::TrifectaPayoutSum), 1470 + 890);
    EXPECT_EQ(total(fukuoka, Section::TrifectaCount), 13);
    EXPECT_EQ(total(fukuoka, Section::ExactaCount), 13);

    TempWorkspace ws2;
    createStadiumFiles(ws2);
    importBytes(ws2, test::fixture("results/dead_heat_first_and_cancelled.TXT"));
    const StadiumStats gamagori = loadStadium(ws2, "蒲郡");
    // 4R: boats 1 and 2 tied for 1st: 1-2-4 and 2-1-4, exactas 1-2 and 2-1.
    EXPECT_EQ(trifecta(gamagori, "1-2-4", Section::TrifectaPayoutSum), 370);
    EXPECT_EQ(trifecta(gamagori, "2-1-4", Section::TrifectaPayoutSum), 310);
    EXPECT_EQ(exacta(gamagori, "2-1", Section::ExactaPayoutSum), 170);
    EXPECT_EQ(trifecta(gamagori, "1-4-3", Section::TrifectaPayoutSum), 1070);  // 12R
    EXPECT_EQ(total(gamagori, Section::TrifectaCount), 13);
    // A day of cancelled races is a block that records nothing.
    EXPECT_EQ(loadStadium(ws2, "江戸川"), StadiumStats{});
}

TEST(ResultsImport, BiwakoIsRecognisedByBothItsKeys) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    importBytes(ws, test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"));  // 琵琶湖
    importBytes(ws, test::fixture("results/biwako_hiragana.TXT"));                  // びわこ
    const StadiumStats biwako = loadStadium(ws, "びわこ");
    EXPECT_EQ(total(biwako, Section::TrifectaCount), 24);
    EXPECT_EQ(trifecta(biwako, "6-2-1", Section::TrifectaPayoutSum), 18750);  // 琵琶湖 12R
    EXPECT_EQ(trifecta(biwako, "1-2-3", Section::TrifectaPayoutSum), 890 + 1100);
}

TEST(ResultsImport, AStadiumWithoutDataSkipsItsBlockOnly) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    std::filesystem::remove(stadiumFilePath(ws.path(), stadium("宮島")));  // never opened
    const ImportRun run = importBytes(ws, test::fixture("results/stadium_without_data.TXT"));
    EXPECT_EQ(utf8(run.summary.stadiums), (std::vector<std::string>{"徳山", "丸亀"}));
    EXPECT_EQ(total(loadStadium(ws, "丸亀"), Section::TrifectaCount), 12);
    EXPECT_FALSE(ws.exists("宮島.txt"));
    // The skipped block shows no key of its own (the fixture has no cancelled race, so every
    // status of two bytes or less is a key).
    const std::vector<std::string> keys = {sj("徳"), sj("丸")};
    std::vector<std::string> shownKeys;
    for (const auto& s : run.status) {
        if (s.size() <= 2) {
            shownKeys.push_back(s);
        }
    }
    EXPECT_EQ(shownKeys, keys);
}

TEST(ResultsImport, TheFourOfficialFilesWhole) {
    const std::filesystem::path dir = std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "official";
    TempWorkspace ws;
    createStadiumFiles(ws);
    std::array<StadiumStats, kStadiumCount> expected{};
    StadiumStats shared;
    for (const char* name : {"K191031.TXT", "K200803.TXT", "K201121.TXT", "K231118.TXT"}) {
        SCOPED_TRACE(name);
        const std::string bytes = readFileBytes(dir / name);
        const auto add = expectedFromPayoutSummaries(bytes);
        for (std::size_t k = 0; k < kStadiumCount; ++k) {
            for (std::size_t n = 0; n < kStatsValueCount; ++n) {
                expected[k].values[n] += add[k].values[n];
            }
        }
        // Every block with a payout summary is recorded, in file order.
        std::vector<std::string> blocks;
        const auto lines = splitLines(bytes);
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].ends_with("KBGN") && !lines[i + 1].empty()) {
                blocks.emplace_back(stadiumsInDisplayOrder()[static_cast<std::size_t>(parseInteger(
                                                                 lines[i].substr(0, 2))) -
                                                             1]
                                        .name);
            }
        }
        const ImportSummary summary = importRaceResults(dir / name, ws.path(), shared, {});
        EXPECT_EQ(utf8(summary.stadiums), utf8(blocks));
    }
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        StadiumStats actual;
        loadAll(actual, stadiumFilePath(ws.path(), s));
        EXPECT_EQ(actual, expected[static_cast<std::size_t>(s.displayPosition - 1)])
            << cp932ToUtf8(s.name);
        expectInvariants(actual, cp932ToUtf8(s.name));
    }
    // The blocks after K200803's stadium without data (宮島) are there, びわこ of K201121 too.
    EXPECT_GT(total(loadStadium(ws, "丸亀"), Section::TrifectaCount), 0);
    EXPECT_GT(total(loadStadium(ws, "びわこ"), Section::TrifectaCount), 36);
}

// --- the walk, on small made-up files ----------------------------------------------------

TEST(ResultsImport, StatusTextsInOrder) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    std::vector<std::string> races = twelveRaces();
    races[3] = raceLine("4R", "", "");
    races[3].resize(13);
    races[3] += "  " + sj("中　止");
    const ImportRun run = importBytes(ws, file({blockLines("01", kKiryu, races)}));
    std::vector<std::string> expected = {sj("桐")};
    for (int r = 0; r < 12; ++r) {
        if (r == 3) {
            const std::string cancelled = sj("中　止");
            expected.push_back(cancelled.substr(0, 5));  // bytes 16-20 as they are
            expected.push_back("");
        } else {
            expected.push_back("1-2-3");
            expected.push_back("1-2");
        }
    }
    expected.emplace_back(kStatusSaving);
    expected.emplace_back(kStatusFinished);
    EXPECT_EQ(run.status, expected);
    EXPECT_EQ(run.summary.races, 11);
}

TEST(ResultsImport, BlockStartAndEndMarkers) {
    struct Case {
        const char* what;
        std::vector<std::string> before;  // lines in front of the block's stadium line
        bool recorded;
    };
    const Case cases[] = {
        {"nnKBGN", {"01KBGN"}, true},
        {"BGN alone", {"BGN"}, true},
        {"one byte and BGN", {"xBGN"}, true},
        {"two bytes and BGN", {"xxBGN"}, true},
        {"BGN at bytes 4-6 of a longer line", {"xxxBGNyyy"}, true},
        {"BGN at bytes 5-7", {"xxxxBGN"}, false},
        {"empty stadium line", {"01KBGN", ""}, false},
        {"end line first", {"FINALK", "01KBGN"}, false},
        {"end line with more after it", {"xxxALKzz", "01KBGN"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws);
        std::vector<std::string> lines = c.before;
        lines.push_back(kKiryu);
        for (int i = 0; i < 10; ++i) {
            lines.emplace_back();
        }
        for (const auto& r : twelveRaces()) {
            lines.push_back(r);
        }
        lines.push_back("FINALK");
        if (!c.recorded) {
            // No block found: nothing to import is an error, and nothing changes.
            const auto before = test::snapshot(ws.path());
            EXPECT_EQ(test::errorOf([&] { importBytes(ws, joinLinesCrLf(lines)); }),
                      ws.file("K000000.TXT").string() + " に競走成績が見つかりません");
            auto after = test::snapshot(ws.path());
            after.erase("K000000.TXT");
            EXPECT_EQ(after, before);
            continue;
        }
        const ImportRun run = importBytes(ws, joinLinesCrLf(lines));
        EXPECT_EQ(run.summary.stadiums.size(), 1u);
        EXPECT_EQ(total(loadStadium(ws, "桐生"), Section::TrifectaCount), 12);
        EXPECT_EQ(run.status.back(), kStatusFinished);
    }
}

// Files in which no stadium block is found, kdata.txt among them, are no results: the import
// says so and changes nothing, and "処理が終わりました。" is not shown.
TEST(ResultsImport, FilesWithoutAStadiumBlockAreAnErrorAndChangeNothing) {
    const std::vector<std::string> cases[] = {
        {},
        {"STARTK", "no block here", "FINALK"},
        {"STARTK", "01KBGN"},          // block start as the last line
        {"STARTK", "01KBGN", kKiryu},  // stadium line as the last line
        {"STARTK", "17KBGN", "", sj("ボートレース宮　島"), "", "FINALK"},  // a stadium without data
        {test::fixture("archives/fan2310.txt")},                           // racer data
    };
    for (const auto& lines : cases) {
        TempWorkspace ws;
        createStadiumFiles(ws);
        ws.write("K000000.TXT", joinLinesCrLf(lines));
        const auto before = test::snapshot(ws.path());
        std::vector<std::string> status;
        StadiumStats stats;
        EXPECT_EQ(test::errorOf([&] {
                      importRaceResults(ws.file("K000000.TXT"), ws.path(), stats,
                                        [&](std::string_view s) { status.emplace_back(s); });
                  }),
                  ws.file("K000000.TXT").string() + " に競走成績が見つかりません");
        EXPECT_TRUE(std::find(status.begin(), status.end(), kStatusFinished) == status.end());
        EXPECT_EQ(test::snapshot(ws.path()), before);
    }
}

TEST(ResultsImport, AnEndLineInsideABlockIsAnOrdinaryLine) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    std::vector<std::string> block = blockLines("01", kKiryu, twelveRaces());
    block[5] = "FINALK";  // among the heading lines
    const ImportRun run =
        importBytes(ws, file({block, blockLines("02", kToda, twelveRaces("2-1-3"))}));
    EXPECT_EQ(utf8(run.summary.stadiums), (std::vector<std::string>{"桐生", "戸田"}));
}

TEST(ResultsImport, PayoutLineFields) {
    struct Case {
        const char* what;
        std::string line;
        std::int32_t trifectaSum;  // recorded under 1-2-3
        std::int32_t exactaSum;    // recorded under 1-2
    };
    const Case cases[] = {
        {"regular", raceLine("1R", "1-2-3", "1730", "1-2", "740"), 1730, 740},
        {"trifecta only", raceLine("1R", "1-2-3", "1730", "\x95\x73\x90", "x"), 1730, 0},
        {"exacta only", raceLine("1R", sj("不成立").substr(0, 5), "x", "1-2", "170"), 0, 170},
        {"shorter than 16 bytes", "           1R  ", 0, 0},
        {"blank outcome", raceLine("1R", "     ", "12", "   ", "3"), 0, 0},
        {"full-width hyphen",
         raceLine("1R",
                  "1\x81\x7C"
                  "2-3",
                  "12"),
         0, 0},
        {"signed payout", raceLine("1R", "1-2-3", "+500", "1-2", "-20"), 500, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws);
        std::vector<std::string> races = twelveRaces("4-5-6");
        races[0] = c.line;
        importBytes(ws, file({blockLines("01", kKiryu, races)}));
        const StadiumStats s = loadStadium(ws, "桐生");
        EXPECT_EQ(trifecta(s, "1-2-3", Section::TrifectaPayoutSum), c.trifectaSum);
        EXPECT_EQ(trifecta(s, "1-2-3", Section::TrifectaCount), c.trifectaSum != 0 ? 1 : 0);
        EXPECT_EQ(exacta(s, "1-2", Section::ExactaPayoutSum), c.exactaSum);
        EXPECT_EQ(total(s, Section::TrifectaCount), 11 + (c.trifectaSum != 0 ? 1 : 0));
    }
}

TEST(ResultsImport, ContinuationLines) {
    const std::string extra = raceLine("", "2-1-3", "310", "2-1", "170");
    struct Case {
        const char* what;
        std::size_t after;  // index of the race line the extra line follows
        std::string line;
        bool continuation;
        std::int32_t sum213;  // what 2-1-3 gets
        int races;
    };
    const Case cases[] = {
        {"after 1R", 0, extra, true, 310, 13},
        {"after 12R", 11, extra, true, 310, 13},
        {"tie for 3rd: exacta columns blank", 5, raceLine("", "2-1-3", "310"), true, 310, 13},
        // Not continuation lines: each is read as one of the 12, and 12R is not read.
        {"bytes 16-20 not a trifecta", 0, raceLine("", "2-1", "310", "2-1", "170"), false, 0, 12},
        {"byte 15 not blank", 0, extra.substr(0, 14) + "x" + extra.substr(15), false, 310, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws);
        std::vector<std::string> races = twelveRaces("4-5-6");  // payouts 1000 to 1110
        races.insert(races.begin() + static_cast<std::ptrdiff_t>(c.after) + 1, c.line);
        const ImportRun run = importBytes(ws, file({blockLines("01", kKiryu, races)}));
        const StadiumStats s = loadStadium(ws, "桐生");
        EXPECT_EQ(trifecta(s, "2-1-3", Section::TrifectaPayoutSum), c.sum213);
        EXPECT_EQ(trifecta(s, "4-5-6", Section::TrifectaPayoutSum),
                  c.continuation ? 12 * 990 + 780 : 12 * 990 + 780 - 1110);
        EXPECT_EQ(run.summary.races, c.races);
    }
}

TEST(ResultsImport, KeysAndBlocks) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    const ImportRun run =
        importBytes(ws, file({blockLines("09", sj("　津　［成績］"), twelveRaces("1-2-3")),
                              blockLines("01", kKiryu, twelveRaces("1-2-3")),
                              blockLines("01", kKiryu, twelveRaces("1-2-4"))}));
    EXPECT_EQ(utf8(run.summary.stadiums), (std::vector<std::string>{"津", "桐生", "桐生"}));
    EXPECT_EQ(total(loadStadium(ws, "津"), Section::TrifectaCount), 12);
    // The second 桐生 block loads what the first one saved.
    EXPECT_EQ(total(loadStadium(ws, "桐生"), Section::TrifectaCount), 24);
    // Importing the same file again records it again.
    importBytes(ws, file({blockLines("09", sj("　津　［成績］"), twelveRaces())}));
    EXPECT_EQ(total(loadStadium(ws, "津"), Section::TrifectaCount), 24);
}

TEST(ResultsImport, LfLineEndsAndCtrlZ) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    std::string bytes = file({blockLines("01", kKiryu, twelveRaces())});
    std::string lf;
    for (const char c : bytes) {
        if (c != '\r') {
            lf += c;
        }
    }
    importBytes(ws, lf + "\x1A" + file({blockLines("02", kToda, twelveRaces())}));
    EXPECT_EQ(total(loadStadium(ws, "桐生"), Section::TrifectaCount), 12);
    EXPECT_EQ(total(loadStadium(ws, "戸田"), Section::TrifectaCount), 0);
}

// --- errors ----------------------------------------------------------------------------------

TEST(ResultsImport, AnUnknownStadiumKeyStopsWithAMessageNamingItAndChangesNothing) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    ws.write("K000000.TXT", file({blockLines("01", kKiryu, twelveRaces()),
                                  blockLines("25", sj("東　京［成績］"), twelveRaces()),
                                  blockLines("02", kToda, twelveRaces())}));
    std::vector<std::string> status;
    StadiumStats stats;
    try {
        importRaceResults(ws.file("K000000.TXT"), ws.path(), stats,
                          [&](std::string_view s) { status.emplace_back(s); });
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("'東'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("31 行目"), std::string::npos) << e.what();
    }
    EXPECT_EQ(status.back(), sj("東"));  // the key was shown; the import did not finish
    EXPECT_EQ(total(loadStadium(ws, "桐生"), Section::TrifectaCount), 0);  // all or nothing
    EXPECT_EQ(total(loadStadium(ws, "戸田"), Section::TrifectaCount), 0);
}

// The messages are the runtime's, as the error report shows them; no stadium file changes,
// not even the files of the blocks before the error.
TEST(ResultsImport, AnErrorChangesNoStadiumFile) {
    struct Case {
        const char* what;
        std::vector<std::string> secondBlockRaces;
        bool removeTodaFile;
        const char* message;
    };
    std::vector<std::string> badPayout = twelveRaces();
    badPayout[11] = raceLine("12R", "1-2-3", "  12x");
    std::vector<std::string> blankPayout = twelveRaces();
    blankPayout[4] = raceLine("5R", "1-2-3", "", "1-2", "100");
    const Case cases[] = {
        {"payout not an integer", badPayout, false, "'     12x' は整数ではありません"},
        {"blank payout", blankPayout, false, "'        ' は整数ではありません"},
        {"missing stadium file", twelveRaces(), true, "ファイルが見つかりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkspace ws;
        createStadiumFiles(ws);
        if (c.removeTodaFile) {
            std::filesystem::remove(ws.file("戸田.txt"));
        }
        ws.write("K000000.TXT", file({blockLines("01", kKiryu, twelveRaces()),
                                      blockLines("02", kToda, c.secondBlockRaces),
                                      blockLines("03", sj("江戸川［成績］"), twelveRaces())}));
        StadiumStats stats;
        try {
            importRaceResults(ws.file("K000000.TXT"), ws.path(), stats, {});
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(loadStadium(ws, "桐生"), StadiumStats{});
        if (!c.removeTodaFile) {
            EXPECT_EQ(loadStadium(ws, "戸田"), StadiumStats{});
        }
        EXPECT_EQ(loadStadium(ws, "江戸川"), StadiumStats{});
    }
}

TEST(ResultsImport, AMissingResultsFileChangesNothing) {
    TempWorkspace ws;
    StadiumStats stats;
    std::vector<std::string> status;
    EXPECT_THROW(importRaceResults(ws.file("K991231.TXT"), ws.path(), stats,
                                   [&](std::string_view s) { status.emplace_back(s); }),
                 Error);
    EXPECT_TRUE(status.empty());
    EXPECT_TRUE(ws.listing().empty());
}

TEST(ResultsImport, ASaveThatFailsHalfwayLeavesEveryStadiumFileAsItWas) {
    for (const IoStep failing : {IoStep::Create, IoStep::Write, IoStep::Flush}) {
        TempWorkspace ws;
        createStadiumFiles(ws);
        std::vector<std::string> toda = std::vector<std::string>(370, "0");
        toda[0] = "7";
        toda[300] = "7";
        ws.writeLines("戸田.txt", toda);
        const std::string before = ws.read("戸田.txt");
        ws.write("K000000.TXT", file({blockLines("01", kKiryu, twelveRaces()),
                                      blockLines("02", kToda, twelveRaces())}));
        int saves = 0;
        setIoFaultHook([&](IoStep step) {
            if (step == IoStep::Create) {
                ++saves;
            }
            return saves == 2 && step == failing ? ENOSPC : 0;
        });
        StadiumStats stats;
        std::vector<std::string> status;
        try {
            importRaceResults(ws.file("K000000.TXT"), ws.path(), stats,
                              [&](std::string_view s) { status.emplace_back(s); });
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "I/O エラー (28)");
        }
        setIoFaultHook({});
        EXPECT_NE(status.back(), kStatusFinished);
        EXPECT_EQ(loadStadium(ws, "桐生"), StadiumStats{});
        EXPECT_EQ(ws.read("戸田.txt"), before);
        for (const auto& name : ws.listing()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;  // no temporary left
        }
    }
}

// An official archive is imported as the results files it holds, in name order, with the same
// status texts.
TEST(ResultsImport, AnArchiveIsImportedAsItsResultsFiles) {
    TempWorkspace ws;
    createStadiumFiles(ws);
    ws.write("k.lzh", test::fixture("archives/two_days_and_note.lzh"));
    std::vector<std::string> status;
    StadiumStats stats;
    const ImportSummary summary = importRaceResults(
        ws.file("k.lzh"), ws.path(), stats, [&](std::string_view s) { status.emplace_back(s); });

    TempWorkspace one;
    createStadiumFiles(one);
    const ImportRun first =
        importBytes(one, test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"));
    const ImportRun second = importBytes(one, test::fixture("results/biwako_hiragana.TXT"));
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        const std::string name = cp932ToUtf8(stadiumFileName(s));
        EXPECT_EQ(ws.read(name), one.read(name)) << name;
    }
    EXPECT_EQ(utf8(summary.stadiums), (std::vector<std::string>{"福岡", "びわこ", "びわこ"}));
    EXPECT_EQ(summary.races, first.summary.races + second.summary.races);
    std::vector<std::string> expected = first.status;
    expected.pop_back();  // one "処理が終わりました。", at the end
    expected.insert(expected.end(), second.status.begin(), second.status.end());
    EXPECT_EQ(status, expected);
    EXPECT_EQ(stats, loadStadium(ws, "びわこ"));  // the record of the last block's stadium
}

// --- generated files -----------------------------------------------------------------------

// Replays what the generator drew through the recording operations.
std::array<StadiumStats, kStadiumCount> replay(
    const std::vector<samples::GeneratedResults>& files) {
    std::array<StadiumStats, kStadiumCount> expected{};
    for (const auto& f : files) {
        for (const auto& block : f.blocks) {
            StadiumStats& s =
                expected[static_cast<std::size_t>(block.stadium->displayPosition - 1)];
            for (const auto& p : block.payouts) {
                if (!p.trifecta.empty()) {
                    recordTrifecta(s, p.trifecta, std::to_string(p.trifectaPayout));
                }
                if (!p.exacta.empty()) {
                    recordExacta(s, p.exacta, std::to_string(p.exactaPayout));
                }
            }
        }
    }
    return expected;
}

std::vector<samples::GeneratedResults> eventfulDays() {
    std::vector<samples::GeneratedResults> days;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        samples::ResultsDayOptions o;
        o.seed = seed;
        o.day = static_cast<int>(seed);
        o.stadiums = 24;
        o.cancelledRace = 0.05;
        o.cancelledDay = 0.05;
        o.noValidTrifecta = 0.03;
        o.deadHeat = 0.1;
        o.noData = 0.1;
        days.push_back(samples::generateResultsDay(o));
    }
    // Before 2020-11-21 びわこ is written 琵琶湖.
    samples::ResultsDayOptions old;
    old.year = 2019;
    old.stadiums = 24;
    days.push_back(samples::generateResultsDay(old));
    return days;
}

TEST(ResultsImport, GeneratedFilesRecordWhatWasDrawn) {
    const auto days = eventfulDays();
    TempWorkspace ws;
    createStadiumFiles(ws);
    StadiumStats shared;
    int drawnLines = 0, continuations = 0, noData = 0, races = 0;
    for (const auto& day : days) {
        ws.write(day.fileName, day.bytes);
        const ImportSummary summary =
            importRaceResults(ws.file(day.fileName), ws.path(), shared, {});
        std::vector<std::string> withData;
        for (const auto& b : day.blocks) {
            if (b.hasData) {
                withData.emplace_back(b.stadium->name);
            } else {
                ++noData;
            }
            for (const auto& p : b.payouts) {
                drawnLines += !p.trifecta.empty() || !p.exacta.empty();
                continuations += p.continuation;
            }
        }
        EXPECT_EQ(summary.stadiums, withData);
        races += summary.races;
    }
    ASSERT_GT(continuations, 0);  // the days hold every case they are meant to
    ASSERT_GT(noData, 0);
    const auto expected = replay(days);
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        StadiumStats actual;
        loadAll(actual, stadiumFilePath(ws.path(), s));
        EXPECT_EQ(actual, expected[static_cast<std::size_t>(s.displayPosition - 1)])
            << cp932ToUtf8(s.name);
        expectInvariants(actual, cp932ToUtf8(s.name));
    }
    EXPECT_EQ(races, drawnLines);
}

// The walk into records held in memory, as a batch import uses it: the same records as the
// import through the files.
TEST(ResultsImport, InMemoryRecordsMatchTheFiles) {
    class InMemory final : public ResultsBlockHandler {
      public:
        std::array<StadiumStats, kStadiumCount> records{};
        std::vector<std::string> ended;
        StadiumStats& beginBlock(const Stadium& s) override {
            return records[static_cast<std::size_t>(s.displayPosition - 1)];
        }
        void endBlock(const Stadium& s, StadiumStats&) override { ended.emplace_back(s.name); }
    };
    const auto days = eventfulDays();
    InMemory memory;
    std::vector<std::string> status;
    for (const auto& day : days) {
        const ImportSummary summary = applyRaceResults(
            day.bytes, memory, [&](std::string_view s) { status.emplace_back(s); });
        EXPECT_FALSE(summary.stadiums.empty());
    }
    EXPECT_EQ(memory.records, replay(days));
    // Neither saving nor finishing is announced by the walk itself.
    for (const auto& s : status) {
        EXPECT_NE(s, kStatusSaving);
        EXPECT_NE(s, kStatusFinished);
    }
}

}  // namespace
}  // namespace kyotei
