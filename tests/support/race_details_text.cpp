/*
 * Rewrites a results text so that each stadium block gains detailed race sections. withRaceDetails
 * splits the text into lines and copies each block's start line, its stadium line and up to ten
 * heading lines. Among these, the sixth is replaced by a day line that carries the given date, and
 * a tenth that is not the payout heading is replaced by one. It then copies the summary lines and
 * collects each race's number, cancellation, trifecta and exacta. Everything after the summary up
 * to the block's end line is dropped. appendDetails puts a section in its place for each race that
 * was not cancelled, and the lines are joined with CR LF.
 */
#include "support/race_details_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/byte_text.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "support/workspace.h"

namespace kyotei::test {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Six bytes, two digits then KBGN, such as "01KBGN".
bool isBlockStart(std::string_view line) {
    return line.size() == 6 && isDigit(line[0]) && isDigit(line[1]) && line.substr(2) == "KBGN";
}

// Unlike the start line, the first two bytes of the end line are not checked.
bool isBlockEnd(std::string_view line) {
    return line.size() == 6 && line.substr(2) == "KEND";
}

// The cut bytes with their leading and trailing spaces trimmed; a field that is all spaces gives
// "".
std::string field(std::string_view line, std::size_t first, std::size_t last) {
    std::string text(cutBytes(line, first, last));
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// "1-2-3" as its boats, or nothing when it is no combination of distinct boats 1 to 6.
std::vector<int> boatsOf(const std::string& combination, std::size_t boats) {
    std::vector<int> out;
    // The length must be 2 * boats - 1, such as 5 for "1-2-3". Digits 1 to 6 go at even positions
    // with '-' between them, and a repeat such as "1-1-3" gives an empty result.
    if (combination.size() != 2 * boats - 1) {
        return {};
    }
    for (std::size_t i = 0; i < combination.size(); i += 2) {
        const char c = combination[i];
        if (c < '1' || c > '6' || (i + 1 < combination.size() && combination[i + 1] != '-') ||
            std::find(out.begin(), out.end(), c - '0') != out.end()) {
            return {};
        }
        out.push_back(c - '0');
    }
    return out;
}

struct SummaryRace {
    int number = 0;
    bool cancelled = false;
    std::string trifecta, trifectaPayout, exacta, exactaPayout;
};

std::string payoutLine(std::string_view label, const std::string& combination,
                       const std::string& payout, std::size_t width, std::size_t boats) {
    std::string line = "        " + sj(label) + "   ";
    // An invalid combination or an empty payout gives the sj("不成立") text in place of both.
    if (boatsOf(combination, boats).empty() || payout.empty()) {
        return line + sj("不成立");
    }
    std::string entry = combination;
    // With the calls below, a valid combination already fills width, so nothing is padded. The
    // payout is right-aligned in 14 - width columns: 11 for an exacta, 9 for a trifecta.
    entry.append(width - combination.size(), ' ');
    return line + entry + rightAlign(payout, 14 - width);
}

void appendDetails(std::vector<std::string>& lines, const SummaryRace& race) {
    // The finishing order is the trifecta's boats, or the exacta's when the trifecta is invalid,
    // then the remaining boats in ascending order. "3-1-5" gives 3, 1, 5, 2, 4, 6.
    std::vector<int> order = boatsOf(race.trifecta, 3);
    if (order.empty()) {
        order = boatsOf(race.exacta, 2);
    }
    for (int b = 1; b <= 6; ++b) {
        if (std::find(order.begin(), order.end(), b) == order.end()) {
            order.push_back(b);
        }
    }
    // The race number is right-aligned in five columns, as in "  12R", followed by a fixed
    // heading.
    lines.push_back(
        rightAlign(std::to_string(race.number) + "R", 5) +
        sj("       予　選　　　                 H1800m  晴　  風  北　　 3m  波　  2cm"));
    lines.push_back(sj("  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ 逃げ"));
    lines.push_back(std::string(79, '-'));
    // Each row is made up from its boat and place: boat 3 in first place gets "  01  3 4003" and a
    // race time of "1.50.0".
    for (std::size_t place = 0; place < order.size(); ++place) {
        const std::string boat = std::to_string(order[place]);
        lines.push_back("  0" + std::to_string(place + 1) + "  " + boat + " " +
                        std::to_string(4000 + order[place]) + " " + sj("青　波　　一　郎") + " 1" +
                        boat + "  10" + boat + "  6.7" + boat + "   " + boat + "    0.1" + boat +
                        "     1.5" + std::to_string(place) + ".0");
    }
    lines.emplace_back();
    lines.push_back(payoutLine("２連単", race.exacta, race.exactaPayout, 3, 2));
    lines.push_back(payoutLine("３連単", race.trifecta, race.trifectaPayout, 5, 3));
    lines.emplace_back();
}

}  // namespace

std::string withRaceDetails(std::string_view resultsText, std::string_view date) {
    std::vector<std::string> in;
    for (LineReader reader(resultsText); !reader.eof();) {
        in.emplace_back(reader.next());
    }
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < in.size()) {
        out.push_back(in[i]);
        // Any line that is not a block start, or a start with no following line or an empty one,
        // is copied by itself.
        if (!isBlockStart(in[i]) || i + 1 >= in.size() || in[i + 1].empty()) {
            ++i;
            continue;
        }
        out.push_back(in[i + 1]);  // the stadium line
        i += 2;
        // Up to ten heading lines follow the stadium line; the loop stops early at the end of the
        // input.
        for (std::size_t heading = 1; heading <= 10 && i < in.size(); ++heading, ++i) {
            if (heading == 6) {
                out.push_back("   " + sj("第 1日") + "          " + std::string(date));
            } else if (heading == 10 && field(in[i], 4, 11) != sj("[払戻金]")) {
                out.push_back(sj("   [払戻金]       ３連単"));
            } else {
                out.push_back(in[i]);
            }
        }
        std::vector<SummaryRace> races;
        // The summary ends at an empty line, at the block's end line or at the next block's start
        // line.
        while (i < in.size() && !in[i].empty() && !isBlockEnd(in[i]) && !isBlockStart(in[i])) {
            const std::string& line = in[i];
            out.push_back(line);
            ++i;
            // A label ending in R starts a race; any other line is copied without being parsed.
            const std::string label = field(line, 1, 13);
            if (label.size() < 2 || label.back() != 'R') {
                continue;  // a continuation line
            }
            SummaryRace race;
            // The number comes from the label, so "3R" gives 3; an unparsable label takes its
            // position, races.size() + 1.
            race.number = static_cast<int>(tryParseInteger(label.substr(0, label.size() - 1))
                                               .value_or(static_cast<int>(races.size()) + 1));
            // A cancelled race stays in the summary but gets no details.
            race.cancelled = cutBytes(line, 16, 21) == sj("中　止");
            race.trifecta = field(line, 16, 20);
            race.trifectaPayout = field(line, 21, 28);
            race.exacta = field(line, 50, 52);
            race.exactaPayout = field(line, 53, 60);
            races.push_back(race);
        }
        // What stood between the summary and the end line gives way to the details.
        while (i < in.size() && !isBlockEnd(in[i]) && !isBlockStart(in[i])) {
            // The loop stops on the end or start line without copying it, so the outer loop copies
            // it next.
            ++i;
        }
        // The empty line is added even when every race was cancelled.
        out.emplace_back();
        for (const SummaryRace& race : races) {
            if (!race.cancelled) {
                appendDetails(out, race);
            }
        }
    }
    return joinLinesCrLf(out);
}

}  // namespace kyotei::test
