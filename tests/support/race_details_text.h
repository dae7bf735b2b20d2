// Race details for results texts made by hand (or cut from the official files without their
// detail sections): the import reads every race's details, so a day made for the tests of the
// stadium files gets the sections its payout summary implies.
#pragma once

#include <string>
#include <string_view>

namespace kyotei::test {

// The results text (CP932, CR LF) with, in every block that has data: the date "YYYY/MM/DD"
// and the meeting's day in the heading line 6 lines below the stadium line, "[払戻金]" in the
// heading 10 lines below it, and a detail section for every race of the payout summary that was
// not cancelled, after the summary and before the block's end line. The boats finish in the
// order of the race's trifecta (or its exacta) and then by boat number; the section lists the
// trifecta and exacta with the summary's payouts (or "不成立" where the summary holds no
// combination). Other lines are kept as they are.
std::string withRaceDetails(std::string_view resultsText, std::string_view date);

}  // namespace kyotei::test
