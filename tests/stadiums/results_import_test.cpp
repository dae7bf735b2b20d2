// The walk of one results file, in memory: bytes in, records and status texts out, no file.
#include "stadiums/results_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "results_text.h"
#include "samples/results_file.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::blockLines;
using test::raceLine;
using test::sj;
using test::twelveRaces;

// --- helpers -----------------------------------------------------------------------------

std::string file(const std::vector<std::vector<std::string>>& blocks) {
    return test::resultsFile(blocks);
}

const Stadium& stadium(std::string_view utf8Name) {
    const Stadium* s = findStadiumByName(sj(utf8Name));
    if (s == nullptr) {
        throw std::runtime_error("no such stadium in the test");
    }
    return *s;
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

// What walks recorded: the 24 records (by display position, empty at first), the stadiums
// whose blocks began and ended, the last walk's summary and every status text.
class Walked final : public ResultsBlockHandler {
  public:
    std::array<StadiumStats, kStadiumCount> records{};
    std::vector<std::string> begun;  // CP932 names, in order
    std::vector<std::string> ended;
    ImportSummary summary;
    std::vector<std::string> status;

    StadiumStats& beginBlock(const Stadium& s) override {
        begun.emplace_back(s.name);
        return records[static_cast<std::size_t>(s.displayPosition - 1)];
    }
    void endBlock(const Stadium& s, StadiumStats&) override { ended.emplace_back(s.name); }

    // Walks the text into the records, after whatever earlier walks recorded.
    Walked& walk(std::string_view bytes) {
        summary = applyRaceResults(bytes, *this,
                                   [this](std::string_view text) { status.emplace_back(text); });
        return *this;
    }
    const StadiumStats& of(std::string_view utf8Name) const {
        return records[static_cast<std::size_t>(stadium(utf8Name).displayPosition - 1)];
    }
};

Walked walked(std::string_view bytes) {
    Walked w;
    w.walk(bytes);
    return w;
}

const std::string kKiryu = sj("桐　生［成績］");
const std::string kToda = sj("戸　田［成績］");

// --- the official files --------------------------------------------------------------------

TEST(ResultsWalk, ExcerptsOfOfficialFilesRecordEveryPayoutLine) {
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
        const std::string bytes = test::fixture(std::string("results/") + c.fixture);
        const Walked w = walked(bytes);
        EXPECT_EQ(utf8(w.summary.stadiums), c.stadiums);
        EXPECT_EQ(utf8(w.ended), c.stadiums);
        EXPECT_EQ(w.summary.races, c.races);
        EXPECT_EQ(w.records, expectedFromPayoutSummaries(bytes));
        for (const StadiumStats& s : w.records) {
            expectInvariants(s, c.fixture);
        }
    }
}

TEST(ResultsWalk, DeadHeatLineBelongsToItsRaceAndKeepsTheTwelfthRace) {
    const Walked first = walked(test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"));
    const StadiumStats& fukuoka = first.of("福岡");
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

    const Walked second = walked(test::fixture("results/dead_heat_first_and_cancelled.TXT"));
    const StadiumStats& gamagori = second.of("蒲郡");
    // 4R: boats 1 and 2 tied for 1st: 1-2-4 and 2-1-4, exactas 1-2 and 2-1.
    EXPECT_EQ(trifecta(gamagori, "1-2-4", Section::TrifectaPayoutSum), 370);
    EXPECT_EQ(trifecta(gamagori, "2-1-4", Section::TrifectaPayoutSum), 310);
    EXPECT_EQ(exacta(gamagori, "2-1", Section::ExactaPayoutSum), 170);
    EXPECT_EQ(trifecta(gamagori, "1-4-3", Section::TrifectaPayoutSum), 1070);  // 12R
    EXPECT_EQ(total(gamagori, Section::TrifectaCount), 13);
    // A day of cancelled races is a block that records nothing.
    EXPECT_EQ(second.of("江戸川"), StadiumStats{});
}

TEST(ResultsWalk, BiwakoIsRecognisedByBothItsKeys) {
    Walked w;
    w.walk(test::fixture("results/dead_heat_second_and_biwa_kanji.TXT"));  // 琵琶湖
    w.walk(test::fixture("results/biwako_hiragana.TXT"));                  // びわこ
    const StadiumStats& biwako = w.of("びわこ");
    EXPECT_EQ(total(biwako, Section::TrifectaCount), 24);
    EXPECT_EQ(trifecta(biwako, "6-2-1", Section::TrifectaPayoutSum), 18750);  // 琵琶湖 12R
    EXPECT_EQ(trifecta(biwako, "1-2-3", Section::TrifectaPayoutSum), 890 + 1100);
}

TEST(ResultsWalk, AStadiumWithoutDataSkipsItsBlockOnly) {
    const Walked w = walked(test::fixture("results/stadium_without_data.TXT"));
    EXPECT_EQ(utf8(w.summary.stadiums), (std::vector<std::string>{"徳山", "丸亀"}));
    EXPECT_EQ(utf8(w.begun), (std::vector<std::string>{"徳山", "丸亀"}));  // 宮島 never begun
    EXPECT_EQ(total(w.of("丸亀"), Section::TrifectaCount), 12);
    // The skipped block shows no key of its own (the fixture has no cancelled race, so every
    // status of two bytes or less is a key).
    const std::vector<std::string> keys = {sj("徳"), sj("丸")};
    std::vector<std::string> shownKeys;
    for (const auto& s : w.status) {
        if (s.size() <= 2) {
            shownKeys.push_back(s);
        }
    }
    EXPECT_EQ(shownKeys, keys);
}

TEST(ResultsWalk, TheFourOfficialFilesWhole) {
    const std::filesystem::path dir = std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "official";
    std::array<StadiumStats, kStadiumCount> expected{};
    Walked w;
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
        w.walk(bytes);
        EXPECT_EQ(utf8(w.summary.stadiums), utf8(blocks));
    }
    EXPECT_EQ(w.records, expected);
    for (const StadiumStats& s : w.records) {
        expectInvariants(s, "official");
    }
    // The blocks after K200803's stadium without data (宮島) are there, びわこ of K201121 too.
    EXPECT_GT(total(w.of("丸亀"), Section::TrifectaCount), 0);
    EXPECT_GT(total(w.of("びわこ"), Section::TrifectaCount), 36);
}

// --- the walk, on small made-up files ----------------------------------------------------

TEST(ResultsWalk, StatusTextsInOrder) {
    std::vector<std::string> races = twelveRaces();
    races[3] = raceLine("4R", "", "");
    races[3].resize(13);
    races[3] += "  " + sj("中　止");
    const Walked w = walked(file({blockLines("01", kKiryu, races)}));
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
    // Neither saving nor finishing is announced by the walk itself.
    EXPECT_EQ(w.status, expected);
    EXPECT_EQ(w.summary.races, 11);
}

TEST(ResultsWalk, BlockStartAndEndMarkers) {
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
        std::vector<std::string> lines = c.before;
        lines.push_back(kKiryu);
        for (int i = 0; i < 10; ++i) {
            lines.emplace_back();
        }
        for (const auto& r : twelveRaces()) {
            lines.push_back(r);
        }
        lines.push_back("FINALK");
        const Walked w = walked(joinLinesCrLf(lines));
        EXPECT_EQ(w.summary.stadiums.size(), c.recorded ? 1u : 0u);
        EXPECT_EQ(total(w.of("桐生"), Section::TrifectaCount), c.recorded ? 12 : 0);
    }
}

TEST(ResultsWalk, FilesThatEndEarlyRecordNothing) {
    const std::vector<std::string> cases[] = {
        {},
        {"STARTK", "no block here", "FINALK"},
        {"STARTK", "01KBGN"},          // block start as the last line
        {"STARTK", "01KBGN", kKiryu},  // stadium line as the last line
        {"STARTK", "17KBGN", "", sj("ボートレース宮　島"), "", "FINALK"},  // a stadium without data
        {test::fixture("archives/fan2310.txt")},                           // racer data
    };
    for (const auto& lines : cases) {
        const Walked w = walked(joinLinesCrLf(lines));
        EXPECT_TRUE(w.summary.stadiums.empty());
        EXPECT_TRUE(w.begun.empty());
        EXPECT_EQ(w.records, (std::array<StadiumStats, kStadiumCount>{}));
    }
}

TEST(ResultsWalk, AnEndLineInsideABlockIsAnOrdinaryLine) {
    std::vector<std::string> block = blockLines("01", kKiryu, twelveRaces());
    block[5] = "FINALK";  // among the heading lines
    const Walked w = walked(file({block, blockLines("02", kToda, twelveRaces("2-1-3"))}));
    EXPECT_EQ(utf8(w.summary.stadiums), (std::vector<std::string>{"桐生", "戸田"}));
}

TEST(ResultsWalk, PayoutLineFields) {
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
        std::vector<std::string> races = twelveRaces("4-5-6");
        races[0] = c.line;
        const Walked w = walked(file({blockLines("01", kKiryu, races)}));
        const StadiumStats& s = w.of("桐生");
        EXPECT_EQ(trifecta(s, "1-2-3", Section::TrifectaPayoutSum), c.trifectaSum);
        EXPECT_EQ(trifecta(s, "1-2-3", Section::TrifectaCount), c.trifectaSum != 0 ? 1 : 0);
        EXPECT_EQ(exacta(s, "1-2", Section::ExactaPayoutSum), c.exactaSum);
        EXPECT_EQ(total(s, Section::TrifectaCount), 11 + (c.trifectaSum != 0 ? 1 : 0));
    }
}

TEST(ResultsWalk, ContinuationLines) {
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
        std::vector<std::string> races = twelveRaces("4-5-6");  // payouts 1000 to 1110
        races.insert(races.begin() + static_cast<std::ptrdiff_t>(c.after) + 1, c.line);
        const Walked w = walked(file({blockLines("01", kKiryu, races)}));
        const StadiumStats& s = w.of("桐生");
        EXPECT_EQ(trifecta(s, "2-1-3", Section::TrifectaPayoutSum), c.sum213);
        EXPECT_EQ(trifecta(s, "4-5-6", Section::TrifectaPayoutSum),
                  c.continuation ? 12 * 990 + 780 : 12 * 990 + 780 - 1110);
        EXPECT_EQ(w.summary.races, c.races);
    }
}

TEST(ResultsWalk, KeysAndBlocks) {
    Walked w;
    w.walk(file({blockLines("09", sj("　津　［成績］"), twelveRaces("1-2-3")),
                 blockLines("01", kKiryu, twelveRaces("1-2-3")),
                 blockLines("01", kKiryu, twelveRaces("1-2-4"))}));
    EXPECT_EQ(utf8(w.summary.stadiums), (std::vector<std::string>{"津", "桐生", "桐生"}));
    EXPECT_EQ(utf8(w.begun), utf8(w.summary.stadiums));
    EXPECT_EQ(total(w.of("津"), Section::TrifectaCount), 12);
    // The second 桐生 block records into what the first one recorded.
    EXPECT_EQ(total(w.of("桐生"), Section::TrifectaCount), 24);
    // Walking the same file again records it again.
    w.walk(file({blockLines("09", sj("　津　［成績］"), twelveRaces())}));
    EXPECT_EQ(total(w.of("津"), Section::TrifectaCount), 24);
}

TEST(ResultsWalk, LfLineEndsAndCtrlZ) {
    std::string bytes = file({blockLines("01", kKiryu, twelveRaces())});
    std::string lf;
    for (const char c : bytes) {
        if (c != '\r') {
            lf += c;
        }
    }
    const Walked w = walked(lf + "\x1A" + file({blockLines("02", kToda, twelveRaces())}));
    EXPECT_EQ(total(w.of("桐生"), Section::TrifectaCount), 12);
    EXPECT_EQ(total(w.of("戸田"), Section::TrifectaCount), 0);
}

// --- errors ----------------------------------------------------------------------------------

// An error stops the walk with the line being read as its place; the blocks before it stay
// recorded (the import keeps them from the files).
TEST(ResultsWalk, AnErrorStopsTheWalkAtItsLine) {
    std::vector<std::string> badPayout = twelveRaces();
    badPayout[11] = raceLine("12R", "1-2-3", "  12x");
    std::vector<std::string> blankPayout = twelveRaces();
    blankPayout[4] = raceLine("5R", "1-2-3", "", "1-2", "100");
    struct Case {
        const char* what;
        std::vector<std::string> secondBlock;
        std::size_t line;
        const char* message;
    };
    // Lines: STARTK (1), the first block (2-29), the second block's start (30) and stadium
    // line (31), its headings (32-41) and races (42-53).
    const Case cases[] = {
        {"payout not an integer", blockLines("02", kToda, badPayout), 53,
         "'     12x' は整数ではありません"},
        {"blank payout", blockLines("02", kToda, blankPayout), 46,
         "'        ' は整数ではありません"},
        {"unknown stadium key", blockLines("25", sj("東　京［成績］"), twelveRaces()), 31,
         "競走成績ファイルの 31 行目の競艇場 '東' は 24 場のどれにも当たりません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w;
        const std::string bytes = file({blockLines("01", kKiryu, twelveRaces()), c.secondBlock,
                                        blockLines("03", sj("江戸川［成績］"), twelveRaces())});
        const auto e = test::errorOf([&] { w.walk(bytes); });
        EXPECT_EQ(e, c.message);  // no file named: the message alone
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.place().line, c.line);
        EXPECT_EQ(utf8(w.ended), std::vector<std::string>{"桐生"});
        EXPECT_EQ(total(w.of("桐生"), Section::TrifectaCount), 12);
        EXPECT_EQ(total(w.of("江戸川"), Section::TrifectaCount), 0);
    }
    // The unknown key was shown before the walk stopped.
    Walked w;
    EXPECT_THROW(w.walk(file({blockLines("25", sj("東　京［成績］"), twelveRaces())})), Error);
    EXPECT_EQ(w.status.back(), sj("東"));
}

// The handler's own error (a stadium file that cannot be loaded, say) stops the walk at the
// block's stadium line.
TEST(ResultsWalk, TheHandlersErrorStopsTheWalkAtTheStadiumLine) {
    class Refusing final : public ResultsBlockHandler {
      public:
        StadiumStats& beginBlock(const Stadium&) override { throw errors::fileNotFound(); }
        void endBlock(const Stadium&, StadiumStats&) override {}
    };
    Refusing refusing;
    const auto e = test::errorOf(
        [&] { applyRaceResults(file({blockLines("02", kToda, twelveRaces())}), refusing, {}); });
    EXPECT_EQ(e, "ファイルが見つかりません");
    EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(e.place().line, 3u);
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

TEST(ResultsWalk, GeneratedFilesRecordWhatWasDrawn) {
    const auto days = eventfulDays();
    Walked w;
    int drawnLines = 0, continuations = 0, noData = 0, races = 0;
    for (const auto& day : days) {
        w.walk(day.bytes);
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
        EXPECT_EQ(w.summary.stadiums, withData);
        races += w.summary.races;
    }
    ASSERT_GT(continuations, 0);  // the days hold every case they are meant to
    ASSERT_GT(noData, 0);
    EXPECT_EQ(w.records, replay(days));
    for (const StadiumStats& s : w.records) {
        expectInvariants(s, "generated");
    }
    EXPECT_EQ(races, drawnLines);
}

}  // namespace
}  // namespace kyotei
