// The tendency report of one stadium: for every trifecta, trifecta box, exacta and exacta box
// outcome its occurrence rate, average payout and expected amount, and per section the outcomes
// with the highest rate and the highest average payout.
//
// For an outcome with count c and payout sum p in a section whose counts add up to T:
//   rate           = c x 1000 / T  (tenths of a percent)
//   average payout = p / c         (yen; none when c is 0)
//   expected       = p / T         (yen)
// every quotient cut toward zero. c x 1000 and the totals are formed in 64 bits, so no count a
// file can hold overflows. A section total of 0 is the floating-point division error of its
// first row ("不正な浮動小数点数演算命令" for 0 / 0, "0 による浮動小数点数除算" otherwise).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

enum class ReportKind { Trifecta, TrifectaBox, Exacta, ExactaBox };

struct ReportRow {
    std::string outcome;  // "1-2-3" or "1-2"; a box as its boats in ascending order
    std::int32_t count = 0;
    std::int32_t payoutSum = 0;
    std::int64_t rate = 0;  // tenths of a percent
    std::optional<std::int64_t> averagePayout;
    std::int64_t expectedAmount = 0;
};

struct ReportSection {
    ReportKind kind;
    std::int64_t total = 0;
    std::vector<ReportRow> rows;
    // The first row with the greatest rate above 0 (empty text and 0 when none is above 0).
    std::string highestRateOutcome;
    std::int64_t highestRate = 0;
    // The first row with a count and the greatest average above 0 (empty and 0 when none).
    std::string highestAverageOutcome;
    std::int64_t highestAverage = 0;
};

struct TendencyReport {
    std::vector<ReportSection> sections;  // the completed sections, in computation order
};

// Computes the sections in the order trifecta, trifecta box, exacta, exacta box, appending
// each to `report` when complete and calling onSection (may be empty) right after. A zero
// section total throws the floating-point error; sections before it stay in `report`.
// `report` is emptied first.
void BuildTendencyReport(const StadiumStats& stats, TendencyReport& report,
                         const std::function<void(const ReportSection&)>& onSection = {});

// True when the record holds a recorded race: some count of its four count sections is not 0.
// A stadium file that records none (a new workspace's) has no report to compute: its callers
// show noRecordedRaceText instead of running BuildTendencyReport into a division by zero.
bool recordsAnyRace(const StadiumStats& stats) noexcept;
// UTF-8: "<競艇場名> のデータがありません。競走成績を取り込んでください。" for the stadium's CP932
// name.
std::string noRecordedRaceText(std::string_view cp932StadiumName);
// The report of a stadium as the report screen and the command line make it, in two steps so
// that a front can show something between them:
// The stadium named by the CP932 text. A name that is none of the 24 is the file error
// "ファイルが見つかりません", as opening the file of that name would be.
const Stadium& reportedStadium(std::string_view cp932Name);
// Loads the stadium's file of the workspace into `stats` (the load's error, `report` emptied),
// then, when it records a race, builds its report (BuildTendencyReport, with onSection) and
// returns true; a stadium without a recorded race gives false, its report empty.
bool buildStadiumReport(const Stadium& stadium, const std::filesystem::path& workspace,
                        StadiumStats& stats, TendencyReport& report,
                        const std::function<void(const ReportSection&)>& onSection = {});

// UTF-8: "３連短", "３連短ボックス", "２連短", "２連短ボックス".
std::string sectionCaption(ReportKind kind);
// The rate as a percentage with at most one decimal: 130 gives "13", 123 "12.3", 5 "0.5".
std::string rateText(std::int64_t tenthsOfPercent);
// UTF-8, the list entry: outcome, two spaces, rate (5 wide) "％", space, average (8 wide, or
// "       0" without one) "円", space, expected amount (8 wide) "円".
std::string rowText(const ReportRow& row);
// UTF-8 label texts: "1-2-3  13%" and "1-2-3  190円".
std::string highestRateText(const ReportSection& s);
std::string highestAverageText(const ReportSection& s);

}  // namespace kyotei
