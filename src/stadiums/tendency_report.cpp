/*
 * Turns a stadium's counters into the tendency report and formats the report's texts. kSources
 * pairs each report kind with its count section, its payout-sum section and the function that
 * names an outcome by index. buildSection walks those two sections in step. For each outcome it
 * derives a rate in tenths of a percent, an average payout and an expected amount, and it keeps
 * the outcomes with the highest rate and the highest average. buildStadiumReport loads the stadium
 * file and returns false when no count is non-zero. Otherwise it builds the four sections in
 * kSources order and passes each to the caller's callback as soon as it is stored.
 */
#include "stadiums/tendency_report.h"

#include <iterator>
#include <span>

#include "common/cp932.h"
#include "common/error.h"
#include "common/numbers.h"

namespace kyotei {
namespace {

struct SectionSource {
    ReportKind kind;
    Section counts;
    Section payoutSums;
    std::string (*outcomeText)(std::size_t index);
};

constexpr SectionSource kSources[] = {
    {ReportKind::Trifecta, Section::TrifectaCount, Section::TrifectaPayoutSum, trifectaText},
    {ReportKind::TrifectaBox, Section::TrifectaBoxCount, Section::TrifectaBoxPayoutSum,
     trifectaBoxText},
    {ReportKind::Exacta, Section::ExactaCount, Section::ExactaPayoutSum, exactaText},
    {ReportKind::ExactaBox, Section::ExactaBoxCount, Section::ExactaBoxPayoutSum, exactaBoxText},
};

// Summed in 64 bits, so many large 32-bit counts cannot overflow the total.
std::int64_t totalOf(std::span<const std::int32_t> counts) noexcept {
    std::int64_t total = 0;
    for (const std::int32_t c : counts) {
        total += c;
    }
    return total;
}

ReportSection buildSection(const StadiumStats& stats, const SectionSource& source,
                           std::int64_t total) {
    ReportSection section;
    section.kind = source.kind;
    section.total = total;
    const auto counts = stats.section(source.counts);
    const auto sums = stats.section(source.payoutSums);
    section.rows.reserve(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        ReportRow row;
        row.outcome = source.outcomeText(i);
        row.count = counts[i];
        row.payoutSum = sums[i];
        // Rate in tenths of a percent: a count of 3 out of 40 races gives 3000/40 = 75, which
        // rateText shows as 7.5.
        row.rate = truncatedDivide(std::int64_t{row.count} * 1000, total);
        if (row.count != 0) {
            // Left empty for an outcome never seen; rowText shows it as 0.
            row.averagePayout = truncatedDivide(row.payoutSum, row.count);
        }
        // The payout sum spread over all races of the section: 12000 yen over 40 races gives 300.
        row.expectedAmount = truncatedDivide(row.payoutSum, total);
        // The strict comparison keeps the earliest outcome when rates tie.
        if (row.rate > section.highestRate) {
            section.highestRate = row.rate;
            section.highestRateOutcome = row.outcome;
        }
        if (row.averagePayout && *row.averagePayout > section.highestAverage) {
            section.highestAverage = *row.averagePayout;
            section.highestAverageOutcome = row.outcome;
        }
        section.rows.push_back(std::move(row));
    }
    return section;
}

}  // namespace

void BuildTendencyReport(const StadiumStats& stats, TendencyReport& report,
                         const std::function<void(const ReportSection&)>& onSection) {
    // Cleared first, so a reused report holds only this call's four sections.
    report.sections.clear();
    std::int64_t totals[std::size(kSources)];
    for (std::size_t k = 0; k < std::size(kSources); ++k) {
        totals[k] = totalOf(stats.section(kSources[k].counts));
    }
    for (std::size_t k = 0; k < std::size(kSources); ++k) {
        report.sections.push_back(buildSection(stats, kSources[k], totals[k]));
        // The callback is optional; an empty std::function is skipped.
        if (onSection) {
            onSection(report.sections.back());
        }
    }
}

bool recordsAnyRace(const StadiumStats& stats) noexcept {
    for (const SectionSource& source : kSources) {
        // Any non-zero count in any of the four count sections counts as a recorded race; payout
        // sums are not checked.
        for (const std::int32_t c : stats.section(source.counts)) {
            if (c != 0) {
                return true;
            }
        }
    }
    return false;
}

std::string noRecordedRaceText(std::string_view cp932StadiumName) {
    return cp932ToUtf8(cp932StadiumName) + " のデータがありません。競走成績を取り込んでください。";
}

const Stadium& reportedStadium(std::string_view cp932Name) {
    const Stadium* stadium = findStadiumByName(cp932Name);
    if (stadium == nullptr) {
        throw errors::fileNotFound();  // no stadium has that name, so it has no file
    }
    return *stadium;
}

bool buildStadiumReport(const Stadium& stadium, const std::filesystem::path& workspace,
                        StadiumStats& stats, TendencyReport& report,
                        const std::function<void(const ReportSection&)>& onSection) {
    // Cleared before loading, so after a false return or a load error the report is empty.
    report.sections.clear();
    // Overwrites the caller's stats record; loadAll throws on a missing file or a line that is not
    // an integer.
    loadAll(stats, stadiumFilePath(workspace, stadium));
    if (!recordsAnyRace(stats)) {
        return false;
    }
    BuildTendencyReport(stats, report, onSection);
    return true;
}

std::string sectionCaption(ReportKind kind) {
    switch (kind) {
        case ReportKind::Trifecta:
            return "３連短";
        case ReportKind::TrifectaBox:
            return "３連短ボックス";
        case ReportKind::Exacta:
            return "２連短";
        case ReportKind::ExactaBox:
            return "２連短ボックス";
    }
    // Reached only for a value outside the four kinds.
    return {};
}

std::string rateText(std::int64_t tenthsOfPercent) {
    // Example 75: whole 7 and tenth 5 give "7.5", while 70 gives "7". Integer division truncates
    // toward zero, so -5 has whole 0 and needs the "-0" below to keep its sign.
    const std::int64_t whole = tenthsOfPercent / 10;
    const std::int64_t tenth = tenthsOfPercent % 10;
    if (tenth == 0) {
        return integerText(whole);
    }
    std::string text = tenthsOfPercent < 0 && whole == 0 ? "-0" : integerText(whole);
    text += '.';
    // For negative rates the tenth digit is negative, so its magnitude is printed.
    text += static_cast<char>('0' + (tenth < 0 ? -tenth : tenth));
    return text;
}

std::string rowText(const ReportRow& row) {
    std::string text = row.outcome;
    text += "  ";
    text += rightAlign(rateText(row.rate), 5);
    text += "％ ";
    // A missing average is written as eight characters, the same width that rightAlign gives the
    // other values.
    text += row.averagePayout ? rightAlign(integerText(*row.averagePayout), 8) : "       0";
    text += "円 ";
    text += rightAlign(integerText(row.expectedAmount), 8);
    text += "円";
    return text;
}

std::string highestRateText(const ReportSection& s) {
    return s.highestRateOutcome + "  " + rateText(s.highestRate) + "%";
}

std::string highestAverageText(const ReportSection& s) {
    return s.highestAverageOutcome + "  " + integerText(s.highestAverage) + "円";
}

}  // namespace kyotei
