// Results texts made line by line for the tests of the walk and the import: payout lines with
// their fields at their byte columns, blocks and whole files (CP932, CR LF).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kyotei::test {

// A payout summary line with the fields at their byte columns (payout_line): the race label
// right-aligned at 11-13, the outcomes and their right-aligned payouts (75 bytes).
std::string raceLine(std::string_view label, std::string_view trifecta,
                     std::string_view trifectaPayout, std::string_view exacta = "",
                     std::string_view exactaPayout = "");

// A block: the start line, the stadium line, 10 heading lines, the payout lines, the rest.
std::vector<std::string> blockLines(std::string_view code, std::string_view stadiumLine,
                                    const std::vector<std::string>& payoutLines,
                                    const std::vector<std::string>& tail = {"", "", ""});

// Twelve race lines whose trifecta is `first` with payouts 1000, 1010, ... and exacta its
// first two boats paying 100.
std::vector<std::string> twelveRaces(std::string_view first = "1-2-3");

// "STARTK", the blocks, "FINALK", each line ended by CR LF.
std::string resultsFile(const std::vector<std::vector<std::string>>& blocks);

}  // namespace kyotei::test
