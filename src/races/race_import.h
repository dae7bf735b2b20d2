// The import of official day files into the workspace, many days at once, all or nothing: the
// results days into the 24 stadium files (counted exactly as the one-file import counts them)
// and, with their race details, into the race database kyotei.db; the race card days into
// kyotei.db.
//
// The inputs are files and folders (stadiums/results_source.h): results files, race cards and
// LZH archives of them, told apart by content; a folder stands for its "K*.TXT", "k*.lzh",
// "B*.TXT" and "b*.lzh" files in name order. Every day is walked in order into the stadium
// records (stadiums/batch_import.h) and written into one transaction of the database; nothing
// is visible until every day has been applied, so an unreadable source, a damaged archive, a
// conversion error, an unknown stadium key, a counter overflow, a race-detail section or a
// card that breaks its layout, a damaged database or one of a newer version changes nothing.
//
// The commit (common/workspace_commit.h): the new stadium files are written to temporary files
// and the journal lists their renames with the name of the database decision (a fresh token);
// the database transaction, which records that token, is the point of decision; then the
// renames. Recovery, at the start of every import, at the start of the screens and before the
// commands that read the stadium files, makes the stadium files agree with the database: the
// renames of a journal whose token the database holds are completed, those of a journal whose
// token it does not hold are undone. So after a kill at any moment, once recovered, both stores
// hold either none or all of the batch.
//
// A results day is known by the date in its file, and the database knows which days it holds:
// a day held already is refused, imported again, skipped or the batch given up, as the caller
// chooses (HeldResultsDay). A race card day imported again replaces the card held.
//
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

#include "common/error.h"
#include "common/file_system.h"
#include "races/race_date.h"
#include "stadiums/batch_import.h"
#include "stadiums/results_import.h"
#include "stadiums/stadium_stats.h"

namespace kyotei {

struct BatchProgress {
    std::size_t daysDone = 0;
    std::size_t daysTotal = 0;     // grows when an archive holds more than one day
    std::uint64_t bytesDone = 0;   // bytes of the sources read so far (archives as stored)
    std::uint64_t bytesTotal = 0;  // bytes of all sources
};

// What the import does with a results day whose date the race database holds already.
enum class HeldResultsDay {
    Refuse,       // the batch is refused, naming every such day (HeldDaysError)
    ImportAgain,  // the stadium files count the day again; the database holds it once
    Skip,         // the day is left out: imported before, it is neither counted nor stored
    GiveUp,       // the batch is given up: nothing changes, and the summary says so
};

struct BatchOptions {
    // The status texts: those of the walk, "処理中です。しばらくお待ちください。" after each block
    // and "処理が終わりました。" after the commit (the texts the import screen shows).
    ImportStatus status;
    // Called once before the first day and after each day.
    std::function<void(const BatchProgress&)> progress;
    // Asked, in the order of the days, for each results day the database holds; Refuse when
    // not given.
    std::function<HeldResultsDay(const RaceDate&)> heldResultsDay;
    // Where the stadium files and the journal are written.
    FileSystem* files = &systemFileSystem();
    // The SQLite VFS kyotei.db is written through (empty: SQLite's own).
    std::string databaseVfs;
};

struct DayImport {
    std::filesystem::path source;  // the file as found
    std::string member;            // the archive member, empty for a plain file
    RaceDate date;
    ImportSummary summary;  // of the results walk; empty for a race card
    int races = 0;          // races stored in the database (cancelled ones included)
};

struct BatchSummary {
    std::vector<DayImport> days;        // results days, in the order applied
    std::vector<DayImport> cardDays;    // race card days, in the order stored
    std::vector<RaceDate> skippedDays;  // results days held already and skipped
    int blocks = 0;                     // blocks recorded
    int races = 0;                      // payout lines recorded
    std::vector<std::string> stadiums;  // CP932 names of the stadiums recorded, display order
    int filesWritten = 0;               // stadium files whose bytes changed
    int racesStored = 0;                // races of the results days stored in the database
    int cardsStored = 0;                // races of the race cards stored in the database
    bool givenUp = false;               // HeldResultsDay::GiveUp was chosen: nothing changed
};

// The refusal of a batch holding results days that the database holds already (Refuse). The
// message names the days (by date and file, the first ten).
class HeldDaysError : public Error {
  public:
    struct Day {
        RaceDate date;
        std::string source;  // the file (and archive member) as errors name it
    };
    explicit HeldDaysError(std::vector<Day> days);
    const std::vector<Day>& days() const noexcept { return days_; }

  private:
    std::vector<Day> days_;
};

// Imports the days of all inputs into the stadium files and the race database of the workspace,
// all or nothing (see above). An error keeps where it happened as its place: the source (and
// archive member) and the line, with the stadium file being read, or the stadium file or
// journal being written. When `lastRecord` is given it receives the record of the last block's
// stadium (the shared record of the one-file import).
BatchSummary importBatch(const std::vector<std::filesystem::path>& inputs,
                         const std::filesystem::path& workspace, const BatchOptions& options = {},
                         StadiumStats* lastRecord = nullptr);

// Imports one source (a results file, a race card or an LZH archive of them, told by content):
// the batch of that one source. The status texts are those of a block-by-block import: for each
// block its key, the trifecta and exacta field of each payout line and "処理中です。しばらくお待ち
// ください。", then "処理が終わりました。" once the stadium files are written. All or nothing: an
// error changes nothing and is thrown without its place (the message of the runtime, as the
// error report shows it). `stats` is left holding the record of the last block's stadium. The
// summary is that of the walks of its results days (none when the batch was given up).
ImportSummary importRaceResults(const std::filesystem::path& file,
                                const std::filesystem::path& workspace, StadiumStats& stats,
                                const BatchOptions& options = {});

// Makes the stadium files agree with the database after an interrupted import (see above).
// Returns whether a journal was found. A journal that is not one this program wrote, or one
// whose decision cannot be asked (kyotei.db damaged, say), is an Error and is left alone.
bool recoverPendingImport(const std::filesystem::path& workspace,
                          FileSystem& files = systemFileSystem());

// The summary line of an import, as kyotei-cli prints it:
// "4 days, 52 blocks, 20 stadiums, 640 races, 20 files written, 624 races stored, 540 cards
// stored, 0.512 s", with ", N days skipped" before the time when days were skipped.
std::string batchSummaryLine(const BatchSummary& summary, double seconds);

}  // namespace kyotei
