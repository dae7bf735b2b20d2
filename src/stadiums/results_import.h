// The walk of one official race results file: its bytes in, each block's stadium and payout
// lines out to a handler. No file is read or written here (batch_import.h reads the sources and
// writes the stadium files).
//
// A results file is CP932 text: "STARTK", then one block per stadium ("nnKBGN", the stadium
// line, 10 heading lines, the payout summary of the 12 races, the race details, "nnKEND"),
// then "FINALK". From each block the import records the trifecta and the exacta of every payout
// line (the fields of payout_line below) into that stadium's record.
//
// Beyond the plain 12-line window the walk knows three things of the real files:
// - びわこ's stadium line begins with "琵" in older files and with "び" in newer ones;
// - a dead heat adds an unlabelled payout line right after its race's line (bytes 1-15 blank,
//   a trifecta at 16-20): it is recorded like a race line and is not one of the 12;
// - a stadium whose results were never registered has an empty stadium line: its block is
//   skipped and the walk goes on with the next block.
// A stadium line whose key names none of the 24 stadiums stops the walk with an error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/layouts.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

// The fields of a payout line that the walk reads (the payouts right-aligned).
namespace payout_line {
inline constexpr FixedField kTrifecta = textField("３連単", 16, 5);
inline constexpr FixedField kTrifectaPayout = textField("３連単の払戻金", 21, 8);
inline constexpr FixedField kExacta = textField("２連単", 50, 3);
inline constexpr FixedField kExactaPayout = textField("２連単の払戻金", 53, 8);
}  // namespace payout_line

struct ImportSummary {
    std::vector<std::string> stadiums;  // CP932 names of blocks recorded, in order
    int races = 0;  // race lines recorded incl. continuation lines (lines that recorded an outcome)
};

// Status texts are CP932 bytes, exactly as the import shows them: the walk reports the stadium
// key of each block and the trifecta and exacta field of each payout line.
using ImportStatus = std::function<void(std::string_view cp932Status)>;

// Where the races of each block go. The walk calls beginBlock once the block's stadium is
// known and records the block's payout lines into the record it returns; endBlock follows when
// the last payout line of the block has been recorded. An error thrown by either ends the walk.
class ResultsBlockHandler {
  public:
    virtual ~ResultsBlockHandler() = default;
    virtual StadiumStats& beginBlock(const Stadium& stadium) = 0;
    virtual void endBlock(const Stadium& stadium, StadiumStats& stats) = 0;
};

// Walks the bytes of one results file and records every block through the handler. Reports
// the stadium key of each block and the trifecta and exacta field of each payout line through
// `status` (may be empty); the final "処理が終わりました。" is left to the caller. The summary
// counts the blocks that reached endBlock. An error (a payout that is no integer, a sum that
// would overflow, an unknown stadium key, the handler's own) is thrown with the number of the
// line being read (from 1) as its place's line.
ImportSummary applyRaceResults(std::string_view resultsBytes, ResultsBlockHandler& handler,
                               const ImportStatus& status);

}  // namespace kyotei
