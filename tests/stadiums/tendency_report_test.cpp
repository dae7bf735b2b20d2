#include "stadiums/tendency_report.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

Section sumSectionOf(Section counts) {
    switch (counts) {
        case Section::TrifectaCount:
            return Section::TrifectaPayoutSum;
        case Section::ExactaCount:
            return Section::ExactaPayoutSum;
        case Section::TrifectaBoxCount:
            return Section::TrifectaBoxPayoutSum;
        default:
            return Section::ExactaBoxPayoutSum;
    }
}

struct Entry {
    Section counts;
    std::size_t index;
    std::int32_t count;
    std::int32_t sum = 0;
};

// A record holding the entries; a count section left without entries gets one race at its
// first outcome, so that only the sections a test is about matter.
StadiumStats statsWith(std::initializer_list<Entry> entries, bool fillOthers = true) {
    StadiumStats stats;
    for (const auto& e : entries) {
        stats.section(e.counts)[e.index] = e.count;
        stats.section(sumSectionOf(e.counts))[e.index] = e.sum;
    }
    if (fillOthers) {
        for (const Section s : {Section::TrifectaCount, Section::TrifectaBoxCount,
                                Section::ExactaCount, Section::ExactaBoxCount}) {
            bool any = false;
            for (const auto& e : entries) {
                any = any || e.counts == s;
            }
            if (!any) {
                stats.section(s)[0] = 1;
            }
        }
    }
    return stats;
}

TendencyReport build(const StadiumStats& stats) {
    TendencyReport report;
    BuildTendencyReport(stats, report);
    return report;
}

TEST(TendencyReport, WorkedExample) {
    // 1-2-3: 52 of 400 races, payouts 9,880 yen; twelve other outcomes 29 times each.
    StadiumStats stats = statsWith({{Section::TrifectaCount, 0, 52, 9880}});
    for (std::size_t i = 1; i <= 12; ++i) {
        stats.section(Section::TrifectaCount)[i] = 29;
    }
    const TendencyReport report = build(stats);
    ASSERT_EQ(report.sections.size(), 4u);
    const ReportSection& s = report.sections[0];
    EXPECT_EQ(s.total, 400);
    const ReportRow& row = s.rows[0];
    EXPECT_EQ(row.rate, 130);
    EXPECT_EQ(row.averagePayout, 190);
    EXPECT_EQ(row.expectedAmount, 24);
    EXPECT_EQ(rowText(row),
              "1-2-3  "
              "   13"
              "％"
              " "
              "     190"
              "円"
              " "
              "      24"
              "円");
    EXPECT_EQ(highestRateText(s), "1-2-3  13%");
    EXPECT_EQ(highestAverageText(s), "1-2-3  190円");
}

TEST(TendencyReport, RatesAreCutNeverRounded) {
    struct Case {
        std::int32_t count, total;
        std::int64_t rate;
        const char* shown;  // the rate part of the row text, 5 wide
    };
    const Case cases[] = {
        {1, 3, 333, " 33.3"},  {2, 3, 666, " 66.6"},  {1, 8, 125, " 12.5"},
        {1, 2000, 0, "    0"}, {1, 10, 100, "   10"}, {5, 5, 1000, "  100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " of " + std::to_string(c.total));
        StadiumStats stats = statsWith({{Section::TrifectaCount, 0, c.count, 0}});
        if (c.total > c.count) {
            stats.section(Section::TrifectaCount)[119] = c.total - c.count;
        }
        const ReportRow row = build(stats).sections[0].rows[0];
        EXPECT_EQ(row.rate, c.rate);
        EXPECT_EQ(rowText(row).substr(7, 5), c.shown);
    }
}

TEST(TendencyReport, RateTexts) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {130, "13"},   {123, "12.3"}, {5, "0.5"},    {0, "0"},
        {1000, "100"}, {-5, "-0.5"},  {-15, "-1.5"}, {-10, "-1"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(rateText(rate), text) << rate;
    }
}

TEST(TendencyReport, RowsWithoutCountAndLongNumbers) {
    const StadiumStats stats = statsWith({
        {Section::ExactaCount, 0, 400, 80000},
        {Section::ExactaCount, 1, 0, 0},
        {Section::ExactaCount, 2, 0, 500},  // a damaged file: a sum without a count
    });
    const ReportSection exacta = build(stats).sections[2];
    ASSERT_EQ(exacta.kind, ReportKind::Exacta);
    EXPECT_EQ(rowText(exacta.rows[0]), "1-2    100％      200円      200円");
    EXPECT_FALSE(exacta.rows[1].averagePayout.has_value());
    EXPECT_EQ(rowText(exacta.rows[1]), "1-3      0％        0円        0円");
    EXPECT_EQ(rowText(exacta.rows[2]), "1-4      0％        0円        1円");

    // More than eight digits: only the last eight are shown.
    const StadiumStats big = statsWith({{Section::TrifectaCount, 5, 1, 2000000000}});
    EXPECT_EQ(rowText(build(big).sections[0].rows[5]), "1-3-4    100％ 00000000円 00000000円");
}

TEST(TendencyReport, HighestRateAndAverageNameTheFirstOfEqualRows) {
    const StadiumStats stats = statsWith({
        {Section::TrifectaBoxCount, 2, 3, 300},   // rate 300, average 100
        {Section::TrifectaBoxCount, 7, 3, 900},   // rate 300, average 300
        {Section::TrifectaBoxCount, 9, 1, 300},   // average 300 again
        {Section::TrifectaBoxCount, 12, 3, 600},  // rate 300
    });
    const ReportSection box = build(stats).sections[1];
    ASSERT_EQ(box.kind, ReportKind::TrifectaBox);
    EXPECT_EQ(box.highestRateOutcome, "1-2-5");
    EXPECT_EQ(box.highestRate, 300);
    EXPECT_EQ(box.highestAverageOutcome, "1-4-5");
    EXPECT_EQ(box.highestAverage, 300);
    EXPECT_EQ(highestRateText(box), "1-2-5  30%");
    EXPECT_EQ(highestAverageText(box), "1-4-5  300円");
}

TEST(TendencyReport, LabelsWithoutAnyRowAboveZero) {
    // Payout sums of 0 everywhere: no average above 0.
    const ReportSection s = build(statsWith({{Section::ExactaBoxCount, 4, 7, 0}})).sections[3];
    EXPECT_EQ(highestAverageText(s), "  0円");
    EXPECT_EQ(highestRateText(s), "1-6  100%");
    // A section where no rate is above 0 names no outcome.
    ReportSection none;
    none.kind = ReportKind::Exacta;
    EXPECT_EQ(highestRateText(none), "  0%");
    EXPECT_EQ(highestAverageText(none), "  0円");
}

TEST(TendencyReport, ZeroTotalStopsAtItsSectionAndKeepsTheEarlierOnes) {
    struct Case {
        const char* what;
        StadiumStats stats;
        std::size_t completed;
        const char* message;
    };
    StadiumStats noBoxes = statsWith({{Section::TrifectaCount, 0, 5, 500}}, false);
    StadiumStats negativeBoxes = noBoxes;
    negativeBoxes.section(Section::TrifectaBoxCount)[0] = 1;
    negativeBoxes.section(Section::TrifectaBoxCount)[1] = -1;
    StadiumStats noExacta = noBoxes;
    noExacta.section(Section::TrifectaBoxCount)[0] = 5;
    const Case cases[] = {
        {"all zero", StadiumStats{}, 0, "不正な浮動小数点数演算命令"},
        {"trifecta box total 0", noBoxes, 1, "不正な浮動小数点数演算命令"},
        {"a count over a zero total", negativeBoxes, 1, "0 による浮動小数点数除算"},
        {"exacta total 0", noExacta, 2, "不正な浮動小数点数演算命令"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TendencyReport report;
        std::vector<ReportKind> seen;
        EXPECT_EQ(test::errorOf([&] {
                      BuildTendencyReport(c.stats, report,
                                          [&](const ReportSection& s) { seen.push_back(s.kind); });
                  }),
                  c.message);
        ASSERT_EQ(report.sections.size(), c.completed);
        EXPECT_EQ(seen.size(), c.completed);
        const ReportKind order[] = {ReportKind::Trifecta, ReportKind::TrifectaBox};
        for (std::size_t i = 0; i < c.completed; ++i) {
            EXPECT_EQ(report.sections[i].kind, order[i]);
            EXPECT_EQ(seen[i], order[i]);
        }
        if (c.completed > 0) {
            EXPECT_EQ(report.sections[0].rows.size(), kTrifectaCount);
            EXPECT_EQ(highestRateText(report.sections[0]), "1-2-3  100%");
        }
    }
}

TEST(TendencyReport, AStadiumRecordsARaceWhenAnyCountIsNotZero) {
    EXPECT_FALSE(recordsAnyRace(StadiumStats{}));
    StadiumStats sumsOnly;  // payout sums without counts record no race
    for (const Section s : {Section::TrifectaPayoutSum, Section::ExactaPayoutSum,
                            Section::TrifectaBoxPayoutSum, Section::ExactaBoxPayoutSum}) {
        sumsOnly.section(s)[0] = 1000;
    }
    EXPECT_FALSE(recordsAnyRace(sumsOnly));
    for (const Section s : {Section::TrifectaCount, Section::ExactaCount, Section::TrifectaBoxCount,
                            Section::ExactaBoxCount}) {
        for (const std::int32_t count : {1, -1}) {
            StadiumStats one;
            one.section(s).back() = count;
            EXPECT_TRUE(recordsAnyRace(one)) << static_cast<int>(s) << " " << count;
        }
    }
    EXPECT_EQ(noRecordedRaceText(test::sj("桐生")),
              "桐生 のデータがありません。競走成績を取り込んでください。");
}

TEST(TendencyReport, SectionsInOrderWithTheirOwnTotalsAndRows) {
    // A damaged file: the box counts do not add up the ordered counts.
    const StadiumStats stats = statsWith({
        {Section::TrifectaCount, 0, 10, 0},
        {Section::TrifectaBoxCount, 0, 1, 0},
        {Section::TrifectaBoxCount, 19, 3, 0},
        {Section::ExactaCount, 29, 2, 0},
        {Section::ExactaBoxCount, 14, 8, 0},
    });
    TendencyReport report;
    report.sections.resize(3);  // emptied first
    BuildTendencyReport(stats, report);
    ASSERT_EQ(report.sections.size(), 4u);
    struct Expect {
        ReportKind kind;
        std::size_t rows;
        std::int64_t total;
        const char* first;
        const char* last;
        const char* caption;
    };
    const Expect expected[] = {
        {ReportKind::Trifecta, 120, 10, "1-2-3", "6-5-4", "３連短"},
        {ReportKind::TrifectaBox, 20, 4, "1-2-3", "4-5-6", "３連短ボックス"},
        {ReportKind::Exacta, 30, 2, "1-2", "6-5", "２連短"},
        {ReportKind::ExactaBox, 15, 8, "1-2", "5-6", "２連短ボックス"},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const ReportSection& s = report.sections[k];
        EXPECT_EQ(s.kind, expected[k].kind);
        EXPECT_EQ(sectionCaption(s.kind), expected[k].caption);
        EXPECT_EQ(s.total, expected[k].total);
        ASSERT_EQ(s.rows.size(), expected[k].rows);
        EXPECT_EQ(s.rows.front().outcome, expected[k].first);
        EXPECT_EQ(s.rows.back().outcome, expected[k].last);
    }
    EXPECT_EQ(report.sections[1].rows[0].rate, 250);  // 1 of the box total 4, not of 10
    EXPECT_EQ(report.sections[1].rows[19].rate, 750);
}

TEST(TendencyReport, CountsBeyondWhatThirtyTwoBitsCanMultiply) {
    const StadiumStats stats = statsWith({
        {Section::TrifectaCount, 0, 2000000000, 2000000000},
        {Section::TrifectaCount, 1, 2000000000, 0},
        {Section::TrifectaCount, 2, 3000000, 0},
    });
    const ReportSection s = build(stats).sections[0];
    EXPECT_EQ(s.total, 4003000000);
    EXPECT_EQ(s.rows[0].rate, 499);
    EXPECT_EQ(s.rows[2].rate, 0);
    EXPECT_EQ(s.rows[0].averagePayout, 1);
    EXPECT_EQ(s.rows[0].expectedAmount, 0);
    EXPECT_EQ(highestRateText(s), "1-2-3  49.9%");
}

// The report as both fronts make it: the stadium by its name, then its file loaded and built.
TEST(TendencyReport, AStadiumsReportFromItsFile) {
    EXPECT_EQ(test::errorOf([] { reportedStadium(test::sj("東京")); }), "ファイルが見つかりません");
    EXPECT_EQ(test::errorOf([] { reportedStadium(""); }), "ファイルが見つかりません");
    const Stadium& toda = reportedStadium(test::sj("戸田"));
    EXPECT_EQ(toda.name, test::sj("戸田"));

    test::TempWorkspace ws;
    const StadiumStats stats = statsWith({{Section::TrifectaCount, 0, 3, 3000}});
    saveAll(stats, stadiumFilePath(ws.path(), toda));
    StadiumStats loaded;
    TendencyReport report;
    int shown = 0;
    buildStadiumReport(toda, ws.path(), loaded, report, [&](const ReportSection&) { ++shown; });
    EXPECT_EQ(loaded, stats);
    TendencyReport expected;
    BuildTendencyReport(stats, expected);
    ASSERT_EQ(report.sections.size(), expected.sections.size());
    EXPECT_EQ(shown, 4);
    for (std::size_t k = 0; k < expected.sections.size(); ++k) {
        EXPECT_EQ(report.sections[k].highestRateOutcome, expected.sections[k].highestRateOutcome);
        EXPECT_EQ(report.sections[k].total, expected.sections[k].total);
    }
    // A stadium without its file: the load's error, and no section.
    EXPECT_EQ(test::errorOf([&] {
                  buildStadiumReport(reportedStadium(test::sj("桐生")), ws.path(), loaded, report);
              }),
              "ファイルが見つかりません");
    EXPECT_TRUE(report.sections.empty());
}

}  // namespace
}  // namespace kyotei
