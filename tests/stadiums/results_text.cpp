/*
 * Builds synthetic results texts for tests. raceLine lays one payout line out at fixed byte
 * columns, twelveRaces makes a day's twelve such lines, blockLines wraps payout lines into a
 * stadium block, and resultsFile joins blocks between STARTK and FINALK with CR LF line ends.
 */
#include "results_text.h"

#include "common/numbers.h"
#include "common/text_file.h"
#include "stadiums/results_import.h"
#include "support/workspace.h"

namespace kyotei::test {

std::string raceLine(std::string_view label, std::string_view trifecta,
                     std::string_view trifectaPayout, std::string_view exacta,
                     std::string_view exactaPayout) {
    // The line starts as 75 spaces, and each field overwrites exactly its own bytes at a 1-based
    // column, so the length stays 75 while fields fit.
    std::string line(75, ' ');
    auto place = [&](std::size_t column, std::string_view text) {
        line.replace(column - 1, text.size(), text);
    };
    namespace layout = payout_line;
    // The label is right-aligned in 3 bytes from column 11, so "1R" lands in columns 12 and 13.
    place(11, rightAlign(label, 3));
    place(layout::kTrifecta.first, trifecta);
    place(layout::kTrifectaPayout.first, rightAlign(trifectaPayout, layout::kTrifectaPayout.width));
    place(layout::kExacta.first, exacta);
    place(layout::kExactaPayout.first, rightAlign(exactaPayout, layout::kExactaPayout.width));
    return line;
}

std::vector<std::string> blockLines(std::string_view code, std::string_view stadiumLine,
                                    const std::vector<std::string>& payoutLines,
                                    const std::vector<std::string>& tail) {
    std::vector<std::string> lines = {std::string(code) + "KBGN", std::string(stadiumLine)};
    for (int i = 0; i < 10; ++i) {
        // Only the tenth of the ten heading lines carries the payout heading; the first nine stay
        // empty.
        lines.push_back(i == 9 ? sj("   [払戻金]       ３連単") : std::string());
    }
    lines.insert(lines.end(), payoutLines.begin(), payoutLines.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    lines.push_back(std::string(code) + "KEND");
    return lines;
}

std::vector<std::string> twelveRaces(std::string_view first) {
    std::vector<std::string> lines;
    for (int r = 1; r <= 12; ++r) {
        // Race r's trifecta pays 990 + 10r, so race 1 pays 1000 and race 12 pays 1110. The exacta
        // is the first three bytes of the trifecta, "1-2" from "1-2-3".
        lines.push_back(raceLine(std::to_string(r) + "R", first, std::to_string(990 + 10 * r),
                                 first.substr(0, 3), "100"));
    }
    return lines;
}

std::string resultsFile(const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> lines = {"STARTK"};
    for (const auto& b : blocks) {
        lines.insert(lines.end(), b.begin(), b.end());
    }
    lines.push_back("FINALK");
    return joinLinesCrLf(lines);
}

}  // namespace kyotei::test
