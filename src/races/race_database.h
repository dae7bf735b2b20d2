// The race database: kyotei.db in the workspace, an SQLite file that keeps every race of the
// imported results days (meetings, races, boats, payouts) and the race cards, for the backtest,
// the racer's latest races, the export and any user with the sqlite3 shell or pandas. Its
// tables are described in the README ("Race database").
//
// The schema carries its version in PRAGMA user_version and the program's mark in PRAGMA
// application_id. Opening a database of an older version brings it up to date, step by step,
// in one transaction; a file that is damaged, of a newer version, or not this program's is an
// error and is never written to.
//
// Writing goes through one transaction at a time (Writer): begin, write days, commit. The
// commit is the single point at which a whole batch becomes visible, so an import that also
// renames stadium files can make it its point of decision: record a token of the batch in the
// same transaction (recordCommit) and, after a crash, ask holdsCommit(token) whether the batch
// was decided.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "races/race_date.h"
#include "races/race_details.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

inline constexpr std::string_view kRaceDatabaseName = "kyotei.db";
// The schema version this program writes (PRAGMA user_version).
inline constexpr int kRaceDatabaseVersion = 1;

// One boat of one race of a race card, as plain values: the texts as the card writes them
// (CP932, padding allowed); the database keeps the texts of the 2-place rates and the numbers
// of every figure that reads as one.
struct CardEntryRow {
    const Stadium* stadium = nullptr;
    int race = 0;                   // 1 to 12
    int boat = 0;                   // 1 to 6
    std::string registration;       // four digits
    std::string name;               // CP932
    std::string age;                // "35"
    std::string branch;             // CP932 ("福岡")
    std::string weight;             // "52"
    std::string racerClass;         // "A1"
    std::string nationalWinRate;    // "6.52"
    std::string nationalPlaceRate;  // "45.21"
    std::string localWinRate;
    std::string localPlaceRate;
    std::string motorNumber;
    std::string motorPlaceRate;  // "35.20": the motor figure of the sheet
    std::string boatNumber;
    std::string boatPlaceRate;  // the boat figure of the sheet
    std::string results;        // this meeting's results so far (CP932)
    std::string early;          // the early-race mark
};

// A race of a span as the backtest needs it.
struct StoredBoat {
    int boat = 0;
    int place = 0;          // 1 to 6; 0 for a code
    std::string placeText;  // "01" ... "06", or the code ("F", "K0", ...)
    std::string registration;
    int course = 0;  // 0 when the boat has none
};

struct StoredRace {
    RaceDate date;
    const Stadium* stadium = nullptr;
    int number = 0;
    std::array<StoredBoat, 6> boats{};  // by boat number
    std::vector<Payout> payouts;        // of the pools asked for
    // The card's motor and boat 2-place rate texts, by boat; none when no card is held.
    std::array<std::optional<std::string>, 6> motorRate{};
    std::array<std::optional<std::string>, 6> boatRate{};
};

// A race of a racer, latest first.
struct RacerRaceRow {
    RaceDate date;
    const Stadium* stadium = nullptr;
    int race = 0;
    int boat = 0;
    int course = 0;         // 0 when none
    char startFlag = ' ';   // ' ', 'F', 'L', 'K'
    int startTiming = -1;   // hundredths of a second; -1 when none
    std::string placeText;  // "01" ... or the code
};

enum class ExportTable { Races, Boats, Payouts, Cards };

class RaceDatabase {
  public:
    enum class Open {
        CreateIfMissing,  // for the import: a missing kyotei.db is created
        ExistingOnly,     // for readers: a missing kyotei.db is an error
    };

    // `vfs` names the SQLite VFS the file is reached through (empty: SQLite's default; tests
    // hand in one that stops at any step of a write).
    explicit RaceDatabase(const std::filesystem::path& workspace, Open mode = Open::CreateIfMissing,
                          const std::string& vfs = {});
    ~RaceDatabase();
    RaceDatabase(RaceDatabase&&) noexcept;
    RaceDatabase& operator=(RaceDatabase&&) noexcept;

    static std::filesystem::path fileOf(const std::filesystem::path& workspace);

    // The days whose results it holds, ascending.
    std::vector<RaceDate> resultsDays() const;
    bool holdsResultsDay(const RaceDate& date) const;
    // The days whose race cards it holds, ascending.
    std::vector<RaceDate> cardDays() const;
    // Whether a transaction that recorded the token was committed.
    bool holdsCommit(std::string_view token) const;

    // One transaction. Destroying it without commit() leaves the database as it was.
    class Writer {
      public:
        ~Writer();
        Writer(Writer&&) noexcept;
        Writer& operator=(Writer&&) = delete;

        // Stores the day (replacing the day of that date if it is held). A day without a date
        // (no block had data) or with one stadium twice is an Error. `source` names the file
        // it came from (UTF-8).
        void writeResultsDay(const ResultsDay& day, std::string_view source);
        // Stores the card of a day (replacing the card of that date if it is held).
        void writeCardDay(const RaceDate& date, const std::vector<CardEntryRow>& entries,
                          std::string_view source);
        // Records the token with the transaction (see holdsCommit).
        void recordCommit(std::string_view token);
        // Makes everything written visible at once and durable; the point of decision.
        void commit();

      private:
        friend class RaceDatabase;
        struct State;
        explicit Writer(std::unique_ptr<State> state);
        std::unique_ptr<State> state_;
    };
    // Takes the database's write lock (waiting for another writer up to 10 s).
    Writer begin();

    // The stadium statistics (trifecta and exacta counts and payout sums, with their boxes)
    // that importing exactly the held days from `from` (inclusive) up to `before` (exclusive)
    // into empty stadium files gives; by the stadium table's file order. A sum beyond the
    // 32-bit range is an Error, as in the import.
    std::array<StadiumStats, kStadiumCount> stadiumStats(std::optional<RaceDate> from,
                                                         std::optional<RaceDate> before) const;

    // The races of the days from `from` to `to` (both inclusive) that were run (neither
    // cancelled nor void), at one stadium or all (nullptr), ordered by date, stadium code and
    // race; with the payouts of the pools asked for and the day's card figures when held.
    std::vector<StoredRace> runRaces(const RaceDate& from, const RaceDate& to,
                                     const Stadium* stadium,
                                     const std::vector<BetKind>& pools) const;

    // A stored day read back, as readRaceDetails gave it (stadiums by their blocks' order of
    // stadium code, descending, as the files write them).
    ResultsDay readResultsDay(const RaceDate& date) const;

    // The latest races of a racer (registration number), at most `count`, latest first.
    std::vector<RacerRaceRow> latestRacesOf(std::string_view registration, int count) const;

    // A table as UTF-8 CSV text with a header line (CR LF line ends): dates "YYYY-MM-DD",
    // stadiums by name, figures in their units (6.86 seconds, 45.21 percent).
    std::string csvOf(ExportTable table) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kyotei
