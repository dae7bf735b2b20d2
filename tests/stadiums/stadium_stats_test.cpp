#include "stadiums/stadium_stats.h"

#include <gtest/gtest.h>

#include <numeric>

#include "common/error.h"
#include "common/text_file.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::TempWorkspace;

std::vector<std::string> zeros(std::size_t n) {
    return std::vector<std::string>(n, "0");
}

TEST(StadiumStats, OutcomeIndexesAndTexts) {
    struct Case {
        const char* text;
        std::optional<std::size_t> trifecta;
    };
    const Case cases[] = {
        {"1-2-3", 0},
        {"1-2-4", 1},
        {"1-3-2", 4},
        {"2-1-3", 20},
        {"4-6-2", 77},
        {"6-5-4", 119},
        {"1-1-2", std::nullopt},
        {"1-2-7", std::nullopt},
        {"0-1-2", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1-2-3 ", std::nullopt},
        {"1-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trifectaIndexOf(c.text), c.trifecta) << c.text;
    }
    EXPECT_EQ(exactaIndexOf("1-2"), 0u);
    EXPECT_EQ(exactaIndexOf("4-6"), 19u);
    EXPECT_EQ(exactaIndexOf("6-5"), 29u);
    EXPECT_EQ(exactaIndexOf("3-3"), std::nullopt);
    EXPECT_EQ(exactaIndexOf("\x82\x50-2"), std::nullopt);  // full-width digit
    for (std::size_t i = 0; i < kTrifectaCount; ++i) {
        EXPECT_EQ(trifectaIndexOf(trifectaText(i)), i);
    }
    for (std::size_t i = 0; i < kExactaCount; ++i) {
        EXPECT_EQ(exactaIndexOf(exactaText(i)), i);
    }
    EXPECT_EQ(trifectaBoxText(0), "1-2-3");
    EXPECT_EQ(trifectaBoxText(10), "2-3-4");
    EXPECT_EQ(trifectaBoxText(19), "4-5-6");
    EXPECT_EQ(exactaBoxText(8), "2-6");
    EXPECT_EQ(exactaBoxText(14), "5-6");
}

TEST(StadiumStats, RecordingChangesExactlyFourLines) {
    StadiumStats stats;
    ASSERT_TRUE(recordTrifecta(stats, "2-1-3", "   1000"));
    for (std::size_t n = 0; n < kStatsValueCount; ++n) {
        const std::size_t line = n + 1;
        const std::int32_t expected = line == 21 || line == 301    ? 1
                                      : line == 171 || line == 336 ? 1000
                                                                   : 0;
        EXPECT_EQ(stats.values[n], expected) << "line " << line;
    }
    StadiumStats ex;
    ASSERT_TRUE(recordExacta(ex, "4-6", "740"));
    EXPECT_EQ(ex.values[139], 1);    // line 140
    EXPECT_EQ(ex.values[289], 740);  // line 290
    EXPECT_EQ(ex.values[333], 1);    // {4,6}: line 334
    EXPECT_EQ(ex.values[368], 740);  // line 369
}

TEST(StadiumStats, TextsThatAreNoOutcomeRecordNothingAndConvertNoPayout) {
    StadiumStats stats;
    for (const char* text : {"1-1-2", "1-2-7", "     ", "", "1-2-3x"}) {
        EXPECT_FALSE(recordTrifecta(stats, text, "not a number"));
    }
    EXPECT_FALSE(recordExacta(stats, "\x95\x73\x90\xAC", "x"));  // 不成
    EXPECT_EQ(stats, StadiumStats{});
    EXPECT_THROW(recordTrifecta(stats, "1-2-3", "  12x"), Error);
    EXPECT_EQ(stats, StadiumStats{});
}

TEST(StadiumStats, ASumBeyondThirtyTwoBitsChangesNothing) {
    StadiumStats stats;
    stats.section(Section::TrifectaPayoutSum)[0] = 2147483000;
    const StadiumStats before = stats;
    const auto e = test::errorOf([&] { recordTrifecta(stats, "1-2-3", "1000"); });
    EXPECT_NE(e.text().find("1-2-3"), std::string::npos) << e;
    EXPECT_EQ(stats, before);
}

TEST(StadiumStats, BoxesAddUpTheOrderedOutcomes) {
    StadiumStats stats;
    for (std::size_t i = 0; i < kTrifectaCount; ++i) {
        recordTrifecta(stats, trifectaText(i), std::to_string(100 + i));
    }
    const auto counts = stats.section(Section::TrifectaBoxCount);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0), 120);
    for (const std::int32_t c : counts) {
        EXPECT_EQ(c, 6);
    }
    // {1,2,3} collects 1-2-3, 1-3-2, 2-1-3, 2-3-1, 3-1-2, 3-2-1.
    std::int32_t expected = 0;
    for (const char* t : {"1-2-3", "1-3-2", "2-1-3", "2-3-1", "3-1-2", "3-2-1"}) {
        expected += 100 + static_cast<std::int32_t>(*trifectaIndexOf(t));
    }
    EXPECT_EQ(stats.section(Section::TrifectaBoxPayoutSum)[0], expected);
}

TEST(StadiumStats, LoadSaveRoundTripAndLineRules) {
    TempWorkspace ws;
    std::vector<std::string> lines = zeros(370);
    lines[0] = "  5";  // leading spaces load
    lines[1] = "-3";   // negatives load and are written back
    lines[369] = "42";
    lines.push_back("999");  // beyond line 370: ignored, gone after a save
    ws.writeLines("s.txt", lines);
    StadiumStats stats;
    loadAll(stats, ws.file("s.txt"));
    EXPECT_EQ(stats.values[0], 5);
    EXPECT_EQ(stats.values[1], -3);
    EXPECT_EQ(stats.values[369], 42);
    saveAll(stats, ws.file("s.txt"));
    const auto saved = readLines(ws.file("s.txt"));
    ASSERT_EQ(saved.size(), 370u);
    EXPECT_EQ(saved[0], "5");
    EXPECT_EQ(saved[1], "-3");
    EXPECT_EQ(ws.read("s.txt").substr(0, 7), "5\r\n-3\r\n");
}

TEST(StadiumStats, LoadErrorsKeepWhatWasReadBefore) {
    struct Case {
        std::vector<std::string> lines;
        const char* message;
        std::size_t failingLine;
    };
    std::vector<std::string> trailing = zeros(370);
    trailing[9] = "7 ";
    const Case cases[] = {
        {zeros(120), "'' は整数ではありません", 121},
        {trailing, "'7 ' は整数ではありません", 10},
    };
    for (const auto& c : cases) {
        TempWorkspace ws;
        auto lines = c.lines;
        lines[0] = "1";
        ws.writeLines("s.txt", lines);
        StadiumStats stats;
        stats.values.fill(9);
        EXPECT_EQ(test::errorOf([&] { loadAll(stats, ws.file("s.txt")); }), c.message);
        EXPECT_EQ(stats.values[0], 1);
        EXPECT_EQ(stats.values[c.failingLine - 1], 9);  // untouched from the failing line on
    }
}

TEST(StadiumStats, TrifectaCountsNeedOnly120Lines) {
    TempWorkspace ws;
    auto lines = zeros(120);
    lines[119] = "8";
    ws.writeLines("s.txt", lines);
    StadiumStats stats;
    stats.values[200] = 77;
    loadTrifectaCounts(stats, ws.file("s.txt"));
    EXPECT_EQ(stats.values[119], 8);
    EXPECT_EQ(stats.values[200], 77);
    EXPECT_THROW(loadAll(stats, ws.file("s.txt")), Error);
    EXPECT_THROW(loadAll(stats, ws.file("missing.txt")), Error);
}

}  // namespace
}  // namespace kyotei
