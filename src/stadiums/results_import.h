// Import of the official race results files into the stadium tendency files.
//
// A results file is CP932 text: "STARTK", then one block per stadium ("nnKBGN", the stadium
// line, 10 heading lines, the payout summary of the 12 races, the race details, "nnKEND"),
// then "FINALK". From each block the import records the trifecta (bytes 16-20, payout 21-28)
// and the exacta (bytes 50-52, payout 53-60) of every payout line into that stadium's record.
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
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

struct ImportSummary {
    std::vector<std::string> stadiums;  // CP932 names of blocks recorded, in order
    int races = 0;  // race lines recorded incl. continuation lines (lines that recorded an outcome)
};

// Status texts are CP932 bytes, exactly as the import shows them.
using ImportStatus = std::function<void(std::string_view cp932Status)>;

// Status texts of the import (CP932).
inline constexpr std::string_view kStatusSaving =
    "\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91"
    "\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";  // 処理中です。しばらくお待ちください。
inline constexpr std::string_view kStatusFinished =
    "\x8F\x88\x97\x9D\x82\xAA\x8F\x49\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42";  // 処理が終わりました。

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

// Imports one results source (a results file, or an LZH archive of them, told by content) into
// the stadium tendency files of the workspace: the batch import (batch_import.h) of that one
// source. The status texts are those of a block-by-block import: for each block its key, the
// trifecta and exacta field of each payout line and "処理中です。しばらくお待ちください。",
// then "処理が終わりました。" once the stadium files are written. A source in which no stadium
// block is found is the error "<file> に競走成績が見つかりません". All or nothing: an error
// changes no stadium file and is thrown with the message of its cause (the message of the
// runtime, as the error report shows it). `stats` is left holding the record of the last
// block's stadium.
ImportSummary importRaceResults(const std::filesystem::path& resultsFile,
                                const std::filesystem::path& workspace, StadiumStats& stats,
                                const ImportStatus& status);

}  // namespace kyotei
