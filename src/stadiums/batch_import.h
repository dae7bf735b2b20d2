// The import of official race results into the stadium tendency files: many days at once, all
// or nothing.
//
// The inputs are files and folders (results_source.h: a results file or an LZH archive of
// them, told by content; a folder stands for its "K*.TXT" and "k*.lzh" files in date order).
// Each stadium file is loaded once, when its first block comes; every day is walked in order
// (results_import.h) into these records; the changed stadium files are written at the end, as
// one commit of the workspace (common/workspace_commit.h). The final files equal those of
// importing the same days one by one. Nothing is written until every day has been applied, so
// an unreadable source, a damaged archive, a conversion error, an unknown stadium key or a
// counter overflow changes no file; and the commit survives a crash at any moment.
//
// A day in which no stadium block is found (a file that holds no results, such as kdata.txt) is
// the error "<file> に競走成績が見つかりません" and changes nothing.
//
// Every import first completes the commit of an interrupted one (recoverPendingImport), so after
// the next import starts the workspace holds either none or all of an interrupted batch.
// Imports of one workspace take turns: each holds the workspace's lock from its recovery to the
// end of its commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "stadiums/results_import.h"
#include "stadiums/stadium_stats.h"

namespace kyotei {

// The journal of a commit in progress, in the workspace.
inline constexpr std::string_view kImportJournalName = ".kyotei-import-journal";

// Status texts of the import (CP932).
inline constexpr std::string_view kStatusSaving =
    "\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91"
    "\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";  // 処理中です。しばらくお待ちください。
inline constexpr std::string_view kStatusFinished =
    "\x8F\x88\x97\x9D\x82\xAA\x8F\x49\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42";  // 処理が終わりました。

struct BatchProgress {
    std::size_t daysDone = 0;
    std::size_t daysTotal = 0;     // grows when an archive holds more than one day
    std::uint64_t bytesDone = 0;   // bytes of the sources read so far (archives as stored)
    std::uint64_t bytesTotal = 0;  // bytes of all sources
};

struct BatchOptions {
    // The status texts: those of the walk, "処理中です。しばらくお待ちください。" after each block
    // and "処理が終わりました。" after the commit (the texts the import screen shows).
    ImportStatus status;
    // Called once before the first day and after each day.
    std::function<void(const BatchProgress&)> progress;
    // Where the stadium files and the journal are written.
    FileSystem* files = &systemFileSystem();
};

struct DayImport {
    std::filesystem::path source;  // the file as found
    std::string member;            // the archive member, empty for a plain results file
    ImportSummary summary;
};

struct BatchSummary {
    std::vector<DayImport> days;        // in the order applied
    int blocks = 0;                     // blocks recorded
    int races = 0;                      // payout lines recorded
    std::vector<std::string> stadiums;  // CP932 names of the stadiums recorded, display order
    int filesWritten = 0;               // stadium files whose bytes changed
};

// Imports the days of all inputs into the stadium files of the workspace, all or nothing (see
// above). An error keeps where it happened as its place: the source (and archive member) and the
// line with the stadium file being read, or the stadium file or journal being written. When
// `lastRecord` is given it receives the record of the last block's stadium (the shared record
// of the one-file import).
BatchSummary importResultsBatch(const std::vector<std::filesystem::path>& inputs,
                                const std::filesystem::path& workspace,
                                const BatchOptions& options = {},
                                StadiumStats* lastRecord = nullptr);

// Imports one results source (a results file, or an LZH archive of them, told by content) into
// the stadium tendency files of the workspace: the batch import of that one source. The status
// texts are those of a block-by-block import: for each block its key, the trifecta and exacta
// field of each payout line and "処理中です。しばらくお待ちください。", then "処理が終わりました。"
// once the stadium files are written. All or nothing: an error changes no stadium file and is
// thrown without its place (the message of the runtime, as the error report shows it). `stats`
// is left holding the record of the last block's stadium.
ImportSummary importRaceResults(const std::filesystem::path& resultsFile,
                                const std::filesystem::path& workspace, StadiumStats& stats,
                                const ImportStatus& status, FileSystem& files = systemFileSystem());

// Completes the commit of an interrupted import (WorkspaceCommit::recover with the import's
// journal and stadium files). Returns whether a journal was found. A journal that is not one
// this program wrote is an Error and is left alone.
bool recoverPendingImport(const std::filesystem::path& workspace,
                          FileSystem& files = systemFileSystem());

}  // namespace kyotei
