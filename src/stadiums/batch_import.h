// The batch import: many days of official results at once, all or nothing.
//
// The inputs are files and folders. A file is a results source (results_source.h: a results
// file or an LZH archive of them, told by content). A folder stands for its results files
// "K*.TXT" and its archives "k*.lzh", the names the official downloads have; the letter case
// must be as written, so a workspace folder's kdata.txt or fanYYMM.lzh is never taken. They are
// taken in name order, letter case ignored (so K191031.TXT and k191101.lzh go by date).
//
// Each stadium file is loaded once, when its first block comes; every day is applied in order
// with the walk of the one-file import (applyRaceResults); the changed stadium files are
// written at the end. The final files equal those of importing the same days one by one.
// Nothing is written until every day has been applied, so an unreadable source, a damaged
// archive, a conversion error, an unknown stadium key or a counter overflow changes no file.
// Neither does a day in which no stadium block is found (a file that holds no results, such
// as kdata.txt): it is the error "<file> に競走成績が見つかりません".
//
// The commit survives a crash at any moment: every new stadium file is written to a temporary
// file beside it and flushed; then the journal ".kyotei-import-journal" in the workspace lists
// the pending renames (written atomically and flushed); then the temporaries are renamed over
// the stadium files and the journal is removed. Every import first completes a journal left by
// an interrupted commit (recoverPendingImport), so after the next import starts the workspace
// holds either none or all of an interrupted batch. Imports of one workspace take turns: each
// holds a lock on the workspace folder from its recovery to the end of its commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "stadiums/results_import.h"

namespace kyotei {

// The journal of a commit in progress, in the workspace.
inline constexpr std::string_view kImportJournalName = ".kyotei-import-journal";

struct BatchProgress {
    std::size_t daysDone = 0;
    std::size_t daysTotal = 0;     // grows when an archive holds more than one day
    std::uint64_t bytesDone = 0;   // bytes of the sources read so far (archives as stored)
    std::uint64_t bytesTotal = 0;  // bytes of all sources
};

struct BatchOptions {
    // The status texts of the walk, "処理中です。しばらくお待ちください。" after each block and
    // "処理が終わりました。" after the commit (the texts the import screen shows).
    ImportStatus status;
    // Called once before the first day and after each day.
    std::function<void(const BatchProgress&)> progress;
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

// The sources the inputs stand for, in import order: a file as given, a folder as its
// "K*.TXT" and "k*.lzh" files (regular files, not hidden) in name order, letter case ignored.
// An input that does not exist is an Error in that file.
std::vector<std::filesystem::path> listResultsSources(
    const std::vector<std::filesystem::path>& inputs);

// Imports the days of all inputs into the stadium files of the workspace, all or nothing (see
// above). An error keeps where it happened as its place: the source (and archive member) and
// the line with the stadium file being read, or the stadium file or journal being written.
// When `lastRecord` is given it receives the record of the last block's stadium (the shared
// record of the one-file import).
BatchSummary importResultsBatch(const std::vector<std::filesystem::path>& inputs,
                                const std::filesystem::path& workspace,
                                const BatchOptions& options = {},
                                StadiumStats* lastRecord = nullptr);

// Completes the commit of an interrupted import: when the journal exists, renames each of its
// temporary files that still exists over its stadium file, then removes the journal; then
// removes temporary files of stadium files that no journal names. Returns whether a journal
// was completed. A journal that is not one this program wrote is an Error and is left alone.
bool recoverPendingImport(const std::filesystem::path& workspace);

// A seam for tests: called after each step of a commit.
enum class CommitStep { TemporariesWritten, JournalWritten, FileRenamed, JournalRemoved };
void setCommitStepHook(std::function<void(CommitStep)> hook);

}  // namespace kyotei
