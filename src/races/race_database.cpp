/*
 * Stores imported results days and race card days in one SQLite file and reads them back for
 * statistics, backtests, racer histories and CSV export. RaceDatabase opens the file through Impl,
 * whose prepare() refuses newer or foreign files and creates or migrates the schema inside a
 * transaction. Every public call runs through guarded, so SQLite's report of a damaged file
 * becomes the program's message. Writing goes through a Writer whose State holds one transaction,
 * prepared statements and a UTF-8 text cache; each day written first deletes that date's rows, and
 * the rows join the file only when commit() commits the transaction. Texts are stored in UTF-8 and
 * converted back to CP932 when read.
 */
#include "races/race_database.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "common/cp932.h"
#include "common/numbers.h"
#include "races/sqlite.h"

namespace kyotei {
namespace {

// "KYOT": the program's mark in PRAGMA application_id.
constexpr std::int64_t kApplicationId = 0x4B594F54;

// Version 1 of the schema. Dates are "YYYY-MM-DD"; stadiums their official codes (the
// stadiums table); times and rates fixed-point integers (hundredths of a second or of a
// percent, tenths of a second for race times). See the README for every column.
constexpr std::string_view kSchemaVersion1 = R"sql(
CREATE TABLE stadiums (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL);
CREATE TABLE bet_kinds (
    code INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    label TEXT NOT NULL);
CREATE TABLE days (
    date TEXT PRIMARY KEY,
    source TEXT NOT NULL,
    imported_at TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE meetings (
    date TEXT NOT NULL,
    stadium INTEGER NOT NULL,
    has_data INTEGER NOT NULL,
    title TEXT NOT NULL,
    meeting_day INTEGER,
    PRIMARY KEY (date, stadium)) WITHOUT ROWID;
CREATE TABLE races (
    id INTEGER PRIMARY KEY,
    date TEXT NOT NULL,
    stadium INTEGER NOT NULL,
    race INTEGER NOT NULL,
    cancelled INTEGER NOT NULL,
    void INTEGER NOT NULL,
    name TEXT,
    distance INTEGER,
    weather TEXT,
    wind_direction TEXT,
    wind_speed INTEGER,
    wave INTEGER,
    fixed_entry INTEGER,
    technique TEXT,
    UNIQUE (date, stadium, race));
CREATE TABLE boats (
    race_id INTEGER NOT NULL,
    boat INTEGER NOT NULL,
    row INTEGER NOT NULL,
    place INTEGER,
    place_code TEXT,
    registration INTEGER NOT NULL,
    name TEXT NOT NULL,
    motor INTEGER NOT NULL,
    boat_number INTEGER NOT NULL,
    exhibition_time INTEGER,
    course INTEGER,
    start_flag TEXT,
    start_timing INTEGER,
    race_time INTEGER,
    PRIMARY KEY (race_id, boat)) WITHOUT ROWID;
CREATE TABLE payouts (
    race_id INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    position INTEGER NOT NULL,
    combination TEXT,
    yen INTEGER NOT NULL,
    popularity INTEGER,
    void INTEGER NOT NULL,
    special INTEGER NOT NULL,
    PRIMARY KEY (race_id, kind, position)) WITHOUT ROWID;
CREATE TABLE card_days (
    date TEXT PRIMARY KEY,
    source TEXT NOT NULL,
    imported_at TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE cards (
    date TEXT NOT NULL,
    stadium INTEGER NOT NULL,
    race INTEGER NOT NULL,
    boat INTEGER NOT NULL,
    registration INTEGER,
    name TEXT NOT NULL,
    age INTEGER,
    branch TEXT NOT NULL,
    weight INTEGER,
    class TEXT NOT NULL,
    national_win_rate INTEGER,
    national_place_rate INTEGER,
    local_win_rate INTEGER,
    local_place_rate INTEGER,
    motor_number INTEGER,
    motor_place_rate_text TEXT NOT NULL,
    motor_place_rate INTEGER,
    boat_number INTEGER,
    boat_place_rate_text TEXT NOT NULL,
    boat_place_rate INTEGER,
    results TEXT NOT NULL,
    early TEXT NOT NULL,
    PRIMARY KEY (date, stadium, race, boat)) WITHOUT ROWID;
CREATE TABLE imports (
    token TEXT PRIMARY KEY,
    committed_at TEXT NOT NULL) WITHOUT ROWID;
)sql";

// The bet kinds' codes in the payouts table: their order in BetKind, from 1.
int kindCode(BetKind kind) noexcept {
    // Codes start at 1, so every stored code is positive; kindOfCode maps back, and a code outside
    // 1 to kBetKindCount reads as Win rather than failing.
    return static_cast<int>(kind) + 1;
}

BetKind kindOfCode(std::int64_t code) noexcept {
    return code >= 1 && code <= static_cast<std::int64_t>(kBetKindCount)
               ? static_cast<BetKind>(code - 1)
               : BetKind::Win;
}

// Creates all tables, then fills the lookup tables: stadiums with each stadium's display position
// as its code and its name in UTF-8, and bet_kinds with each kind's code, name and label. It runs
// inside prepare's transaction.
void migrateToVersion1(sqlite::Database& db) {
    db.exec(kSchemaVersion1);
    sqlite::Statement stadium(db, "INSERT INTO stadiums (code, name) VALUES (?, ?)");
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        stadium.bind(1, s.displayPosition).bind(2, cp932ToUtf8(s.name)).run();
    }
    sqlite::Statement kind(db, "INSERT INTO bet_kinds (code, name, label) VALUES (?, ?, ?)");
    for (std::size_t k = 0; k < kBetKindCount; ++k) {
        const auto bet = static_cast<BetKind>(k);
        kind.bind(1, kindCode(bet))
            .bind(2, betKindName(bet))
            .bind(3, cp932ToUtf8(betKindLabel(bet)))
            .run();
    }
}

// One schema step: apply brings a database from the version before to this version, and prepare
// then writes the version into user_version.
struct Migration {
    int version;
    void (*apply)(sqlite::Database&);
};
// Each step brings the schema from the version before it to its own.
constexpr Migration kMigrations[] = {{1, migrateToVersion1}};
// One step per version, from 1 up: raising kRaceDatabaseVersion without adding its migration stops
// the build.
static_assert(std::size(kMigrations) == kRaceDatabaseVersion);

// Names the file, includes SQLite's own reason and says the file will not be written; guarded
// throws it in place of SQLite's error.
Error damagedError(const sqlite::SqliteError& cause) {
    std::string reason = cause.what();
    return errors::other("kyotei.db は壊れています（" + reason +
                         "）。このファイルには書き込みません。別の名前に変えると、次の取り込みで"
                         "新しく作られます");
}

// Raised when user_version is above the highest version this program knows, before anything is
// written.
Error newerError(std::int64_t version) {
    return errors::other("kyotei.db は新しい版で作られています（データベースの版 " +
                         std::to_string(version) + "、このプログラムが読めるのは版 " +
                         std::to_string(kRaceDatabaseVersion) +
                         " まで）。このファイルには書き込みません。新しい版のプログラムを使って"
                         "ください");
}

Error foreignError() {
    return errors::other(
        "kyotei.db はこのプログラムのデータベースではありません。このファイルには書き込みません。"
        "別の名前に変えてください");
}

// Runs f; SQLite's report of a damaged file becomes the program's message.
template <class F>
auto guarded(F&& f) -> decltype(f()) {
    // Errors that are not damage, and every other exception, pass through unchanged; the return
    // type follows f, so it wraps reads and void writes alike.
    try {
        return f();
    } catch (const sqlite::SqliteError& e) {
        if (e.damaged()) {
            throw damagedError(e);
        }
        throw;
    }
}

std::int64_t pragmaValue(sqlite::Database& db, std::string_view name) {
    sqlite::Statement s(db, "PRAGMA " + std::string(name));
    return s.step() ? s.int64(0) : 0;
}

std::string nowUtc() {
    // The import time in UTC to the second, written YYYY-MM-DDTHH:MM:SSZ; gmtime_r is the
    // reentrant POSIX form, and the twenty characters fit the 32-byte buffer.
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::optional<RaceDate> dateOfIso(std::string_view text) {
    return parseRaceDate(text);
}

// A stored date that does not parse is thrown as an SqliteError with code 11, so it leaves through
// the same paths as SQLite's own failures instead of yielding a default date.
RaceDate requireDate(std::string_view text) {
    const auto date = dateOfIso(text);
    if (!date) {
        throw sqlite::SqliteError(
            errors::other("SQLite: a date that is not YYYY-MM-DD: " + std::string(text)),
            11);  // SQLITE_CORRUPT: the content is not ours
    }
    return *date;
}

const Stadium* stadiumOfCode(std::int64_t code) {
    // Stored codes are display positions, as written by migrateToVersion1 and the writers; a code
    // outside the table is thrown like a bad date instead of indexing past it.
    if (code < 1 || code > static_cast<std::int64_t>(kStadiumCount)) {
        throw sqlite::SqliteError(
            errors::other("SQLite: a stadium code outside 1 to 24: " + std::to_string(code)), 11);
    }
    return &stadiumsInDisplayOrder()[static_cast<std::size_t>(code - 1)];
}

std::string utf8(std::string_view cp932) {
    return cp932ToUtf8(cp932);
}

std::string cp932(std::string_view utf8Text) {
    return utf8ToCp932(utf8Text);
}

// Negative values stand for a missing figure and become NULL; zero is a real value and is kept.
// readResultsDay turns NULL back into -1.
std::optional<std::int64_t> positive(int value) {
    return value >= 0 ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::string registrationText(std::int64_t number) {
    // Left-pads with zeros to four digits: 47 gives "0047", while 3527 stays "3527"; longer
    // numbers are left as they are.
    std::string text = std::to_string(number);
    if (text.size() < 4) {
        text.insert(0, 4 - text.size(), '0');
    }
    return text;
}

// Digits of a card figure, padding allowed ("  35", "52").
std::optional<std::int64_t> cardWhole(std::string_view text) {
    // Both ends are trimmed; the rest must be one to nine ASCII digits. "  35" gives 35, while "3
    // 5" and a blank field give nothing.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (digits.size() > 9) {
        return std::nullopt;
    }
    std::int64_t value = 0;  // at most nine digits: no overflow
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// A card rate with two decimals ("6.52", " 45.21") as hundredths; nothing when it is no such
// number.
std::optional<std::int64_t> cardHundredths(std::string_view text) {
    // After trimming, the point must have exactly two characters after it and one to six before
    // it, and both sides must be digits. " 45.21" gives 45*100+21 = 4521; "6.5" gives nothing, as
    // does "6. 5", which the last check catches because cardWhole alone would accept the padded
    // fraction " 5".
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    const std::size_t dot = t.find('.');
    if (dot == std::string_view::npos || dot == 0 || t.size() - dot != 3 || dot > 6) {
        return std::nullopt;
    }
    const auto whole = cardWhole(t.substr(0, dot));
    const auto fraction = cardWhole(t.substr(dot + 1));
    if (!whole || !fraction || t[dot + 1] == ' ') {
        return std::nullopt;
    }
    return *whole * 100 + *fraction;
}

// The text without its padding (ASCII and full-width spaces at either end).
std::string unpadded(std::string_view cp932Text) {
    // Leading ASCII spaces go first, then leading full-width blanks. For the tail, end marks the
    // end of the last character that is neither padding kind; a lead byte in 0x81-0x9F or 0xE0 and
    // above carries its next byte with it.
    std::string_view t = cp932Text;
    while (!t.empty() && t.front() == ' ') {
        t.remove_prefix(1);
    }
    while (t.size() >= 2 && t.substr(0, 2) == "\x81\x40") {
        t.remove_prefix(2);
    }
    std::string out(t);
    // Trailing padding, walked by characters so a trail byte is never cut.
    std::size_t end = 0;
    for (std::size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        const std::size_t w = ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) && i + 1 < out.size() ? 2 : 1;
        const std::string_view ch(out.data() + i, w);
        if (ch != " " && ch != "\x81\x40") {
            end = i + w;
        }
        i += w;
    }
    out.resize(end);
    return out;
}

// CSV: a field quoted when it holds a comma, a quote or a line break.
std::string csvField(std::string_view text) {
    // Fields without a comma, quote, CR or LF are written as they are; others are quoted with
    // inner quotes doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
    return out;
}

// Fixed-point integers as decimal texts in SQL: hundredths "6.86", tenths "110.1".
std::string hundredthsSql(std::string_view column) {
    // Built as SQL around a column name, so NULL stays NULL and a value prints with two decimals:
    // 686 gives 6.86, and 5 gives 0.05.
    const std::string c(column);
    return "CASE WHEN " + c + " IS NULL THEN NULL ELSE printf('%d.%02d', " + c + " / 100, " + c +
           " % 100) END";
}

// The same for tenths: 1101 gives 110.1, and 7 gives 0.7.
std::string tenthsSql(std::string_view column) {
    const std::string c(column);
    return "CASE WHEN " + c + " IS NULL THEN NULL ELSE printf('%d.%d', " + c + " / 10, " + c +
           " % 10) END";
}

}  // namespace

// --- the database ----------------------------------------------------------------------------

struct RaceDatabase::Impl {
    std::filesystem::path file;
    sqlite::Database db;

    Impl(const std::filesystem::path& f, sqlite::OpenMode mode, const std::string& vfs)
        : file(f), db(f, mode, 10000, vfs) {
        // Up to 64 MB of pages in memory, so a batch of many days is written once, at commit.
        db.exec("PRAGMA cache_size = -65536");
        // A commit is durable when it returns, the removal of its rollback journal included
        // (the folder is flushed too): an import renames the stadium files only after it.
        db.exec("PRAGMA synchronous = EXTRA");
    }

    // Checks the mark and the version; creates or migrates the schema when needed.
    void prepare() {
        // The version is checked before the mark, so a newer file is reported as newer. A foreign
        // mark is tolerated only for a version-0 file with no schema object, a new or empty file
        // about to be claimed.
        const std::int64_t version = pragmaValue(db, "user_version");
        if (version > kRaceDatabaseVersion) {
            throw newerError(version);
        }
        const std::int64_t application = pragmaValue(db, "application_id");
        if (application != kApplicationId && !(version == 0 && isEmpty())) {
            throw foreignError();
        }
        if (version == kRaceDatabaseVersion) {
            return;
        }
        // The checks are repeated inside the transaction, since the state read above may be out of
        // date. Example: a new file reads version 0 and empty, gets the mark, runs step 1, is set
        // to version 1 and commits.
        sqlite::Transaction tx(db);
        // Another process may have migrated it meanwhile.
        const std::int64_t current = pragmaValue(db, "user_version");
        if (current > kRaceDatabaseVersion) {
            throw newerError(current);
        }
        if (current == 0) {
            if (!isEmpty()) {
                throw foreignError();
            }
            db.exec("PRAGMA application_id = " + std::to_string(kApplicationId));
        }
        // Steps above the current version run in order, each followed by its own user_version, all
        // within this one transaction.
        for (const Migration& m : kMigrations) {
            if (m.version > current) {
                m.apply(db);
                db.exec("PRAGMA user_version = " + std::to_string(m.version));
            }
        }
        tx.commit();
    }

    bool isEmpty() {
        // sqlite_schema lists every table, index, view and trigger, so zero rows means no schema
        // at all; a step that returns no row counts as not empty.
        sqlite::Statement s(db, "SELECT count(*) FROM sqlite_schema");
        return s.step() && s.int64(0) == 0;
    }

    // The table name is pasted into the SQL, and callers pass only fixed names; every stored date
    // must parse, or requireDate throws.
    std::vector<RaceDate> dates(std::string_view table) {
        std::vector<RaceDate> out;
        sqlite::Statement s(db, "SELECT date FROM " + std::string(table) + " ORDER BY date");
        while (s.step()) {
            out.push_back(requireDate(s.text(0)));
        }
        return out;
    }
};

RaceDatabase::RaceDatabase(const std::filesystem::path& workspace, Open mode,
                           const std::string& vfs) {
    const std::filesystem::path file = fileOf(workspace);
    // ExistingOnly checks for the file first, so a missing file gets a plain message instead of
    // SQLite's open error; a check that itself fails also counts as missing.
    if (mode == Open::ExistingOnly) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            throw errors::other("kyotei.db がありません。競走成績を取り込むと作られます");
        }
    }
    // Opening and preparing both run under guarded, so a damaged file found at either point gives
    // the damaged-file message.
    guarded([&] {
        impl_ =
            std::make_unique<Impl>(file,
                                   mode == Open::CreateIfMissing ? sqlite::OpenMode::ReadWriteCreate
                                                                 : sqlite::OpenMode::ReadWrite,
                                   vfs);
        impl_->prepare();
    });
}

// Destruction and moves are defaulted here, where Impl is a complete type.
RaceDatabase::~RaceDatabase() = default;
RaceDatabase::RaceDatabase(RaceDatabase&&) noexcept = default;
RaceDatabase& RaceDatabase::operator=(RaceDatabase&&) noexcept = default;

std::filesystem::path RaceDatabase::fileOf(const std::filesystem::path& workspace) {
    return workspace / std::string(kRaceDatabaseName);
}

// Imported results days in ascending date order; cardDays gives the same for card days.
std::vector<RaceDate> RaceDatabase::resultsDays() const {
    return guarded([&] { return impl_->dates("days"); });
}

bool RaceDatabase::holdsResultsDay(const RaceDate& date) const {
    return guarded([&] {
        sqlite::Statement s(impl_->db, "SELECT 1 FROM days WHERE date = ?");
        s.bind(1, date.iso());
        return s.step();
    });
}

std::vector<RaceDate> RaceDatabase::cardDays() const {
    return guarded([&] { return impl_->dates("card_days"); });
}

// True when the imports table holds the token, as recordCommit writes it.
bool RaceDatabase::holdsCommit(std::string_view token) const {
    return guarded([&] {
        sqlite::Statement s(impl_->db, "SELECT 1 FROM imports WHERE token = ?");
        s.bind(1, token);
        return s.step();
    });
}

// --- writing ---------------------------------------------------------------------------------

struct RaceDatabase::Writer::State {
    // Members are initialized in declaration order: db first, then tx, then importedAt and the
    // statements, which all need db. One timestamp is taken per writer and stamped on every day
    // and token it writes.
    sqlite::Database& db;
    sqlite::Transaction tx;
    std::string importedAt = nowUtc();
    // The boat and payout deletes find their rows through races by date, so they must run before
    // deleteRaces; removeDay keeps that order.
    sqlite::Statement deleteBoats{db,
                                  "DELETE FROM boats WHERE race_id IN "
                                  "(SELECT id FROM races WHERE date = ?1)"};
    sqlite::Statement deletePayouts{db,
                                    "DELETE FROM payouts WHERE race_id IN "
                                    "(SELECT id FROM races WHERE date = ?1)"};
    sqlite::Statement deleteRaces{db, "DELETE FROM races WHERE date = ?1"};
    sqlite::Statement deleteMeetings{db, "DELETE FROM meetings WHERE date = ?1"};
    sqlite::Statement deleteDay{db, "DELETE FROM days WHERE date = ?1"};
    sqlite::Statement insertDay{db,
                                "INSERT INTO days (date, source, imported_at) VALUES (?, ?, ?)"};
    sqlite::Statement insertMeeting{db,
                                    "INSERT INTO meetings (date, stadium, has_data, title, "
                                    "meeting_day) VALUES (?, ?, ?, ?, ?)"};
    sqlite::Statement insertRace{
        db,
        "INSERT INTO races (date, stadium, race, cancelled, void, name, distance, weather, "
        "wind_direction, wind_speed, wave, fixed_entry, technique) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    // Multi-row inserts take up to twelve rows each; one statement per row count from 1 to 12 is
    // prepared on first use and reused. The column counts give each row's parameter offset: row i
    // starts after i times the count.
    static constexpr std::size_t kRowsPerInsert = 12;
    static constexpr int kBoatColumns = 14;
    static constexpr int kPayoutColumns = 8;
    std::array<std::unique_ptr<sqlite::Statement>, kRowsPerInsert> boatInserts;
    std::array<std::unique_ptr<sqlite::Statement>, kRowsPerInsert> payoutInserts;
    sqlite::Statement deleteCards{db, "DELETE FROM cards WHERE date = ?1"};
    sqlite::Statement deleteCardDay{db, "DELETE FROM card_days WHERE date = ?1"};
    sqlite::Statement insertCardDay{
        db, "INSERT INTO card_days (date, source, imported_at) VALUES (?, ?, ?)"};
    static constexpr int kCardColumns = 22;
    std::array<std::unique_ptr<sqlite::Statement>, kRowsPerInsert> cardInserts;
    sqlite::Statement insertToken{db,
                                  "INSERT OR REPLACE INTO imports (token, committed_at) "
                                  "VALUES (?, ?)"};

    // Texts repeat (racers' names, weather, winds): each is converted to UTF-8 once.
    std::unordered_map<std::string, std::string> utf8Texts;

    explicit State(sqlite::Database& d) : db(d), tx(d) {}

    // Writing after the commit would write outside any transaction.
    void requireOpen() const;

    // Returns the cached UTF-8 form of a CP932 text, converting it on first sight. The cache is
    // emptied whole once it exceeds 100000 entries, which bounds memory over large batches.
    const std::string& text(const std::string& cp932Text) {
        constexpr std::size_t kMostTexts = 100000;
        if (utf8Texts.size() > kMostTexts) {
            utf8Texts.clear();
        }
        auto it = utf8Texts.find(cp932Text);
        if (it == utf8Texts.end()) {
            it = utf8Texts.emplace(cp932Text, utf8(cp932Text)).first;
        }
        return it->second;
    }

    // Clears every results row of a date in the order boats, payouts, races, meetings, days, so
    // the subselects on races still find their ids.
    void removeDay(const std::string& date) {
        for (sqlite::Statement* s :
             {&deleteBoats, &deletePayouts, &deleteRaces, &deleteMeetings, &deleteDay}) {
            s->bind(1, date);
            s->run();
        }
    }

    // Parameters 1 to 5 are bound for every race; a cancelled race stores NULL in 6 to 13,
    // whatever its fields hold.
    void writeRace(const std::string& date, int stadium, const RaceDetails& r) {
        insertRace.bind(1, date)
            .bind(2, stadium)
            .bind(3, r.number)
            .bind(4, r.cancelled ? 1 : 0)
            .bind(5, r.isVoid ? 1 : 0);
        if (r.cancelled) {
            for (int i = 6; i <= 13; ++i) {
                insertRace.bindNull(i);
            }
        } else {
            insertRace.bind(6, text(r.name))
                .bind(7, r.distance)
                .bind(8, text(r.weather))
                .bind(9, text(r.windDirection))
                .bind(10, r.windSpeed)
                .bind(11, r.wave)
                .bind(12, r.fixedEntry ? 1 : 0)
                .bind(13, text(r.technique));
        }
        insertRace.run();
        // The new row's id links the race's boats and payouts.
        const std::int64_t raceId = db.lastInsertRowid();
        // Rows go in a few at a time: one statement for all the boats, one for all payouts.
        for (std::size_t first = 0; first < r.boats.size(); first += kRowsPerInsert) {
            // Example: six boats go in one 6-row insert; fourteen payouts go in a 12-row insert
            // and then a 2-row one.
            const std::size_t n = std::min(kRowsPerInsert, r.boats.size() - first);
            sqlite::Statement& insert = boatInsert(n);
            for (std::size_t i = 0; i < n; ++i) {
                bindBoat(insert, static_cast<int>(i) * kBoatColumns, raceId,
                         static_cast<int>(first + i) + 1, r.boats[first + i]);
            }
            insert.run();
        }
        std::array<int, kBetKindCount> positions{};
        for (std::size_t first = 0; first < r.payouts.size(); first += kRowsPerInsert) {
            const std::size_t n = std::min(kRowsPerInsert, r.payouts.size() - first);
            sqlite::Statement& insert = payoutInsert(n);
            for (std::size_t i = 0; i < n; ++i) {
                const Payout& p = r.payouts[first + i];
                // Positions count from 1 within each bet kind, in the order the payouts are
                // listed: two trifecta payouts get 1 and 2, while the race's first exacta payout
                // still gets 1.
                const int position = ++positions[static_cast<std::size_t>(p.kind)];
                bindPayout(insert, static_cast<int>(i) * kPayoutColumns, raceId, position, p);
            }
            insert.run();
        }
    }

    void bindBoat(sqlite::Statement& s, int base, std::int64_t raceId, int row,
                  const BoatResult& b) {
        // base is the row's offset in the multi-row statement, so row i's columns are base+1 to
        // base+14. A place of 0 stores NULL and keeps placeText in place_code instead;
        // readResultsDay rebuilds both from that.
        s.bind(base + 1, raceId).bind(base + 2, b.boat).bind(base + 3, row);
        if (b.place != 0) {
            s.bind(base + 4, b.place).bindNull(base + 5);
        } else {
            s.bindNull(base + 4).bind(base + 5, b.placeText);
        }
        // A registration that is not an integer is stored as 0; an unset course (0) and a blank
        // start flag store NULL.
        s.bind(base + 6, std::int64_t{tryParseInteger(b.registration).value_or(0)})
            .bind(base + 7, text(b.name))
            .bind(base + 8, b.motor)
            .bind(base + 9, b.boatNumber)
            .bind(base + 10, positive(b.exhibitionTime))
            .bind(base + 11, b.course != 0 ? std::optional<std::int64_t>(b.course) : std::nullopt);
        if (b.startFlag != ' ') {
            s.bind(base + 12, std::string_view(&b.startFlag, 1));
        } else {
            s.bindNull(base + 12);
        }
        s.bind(base + 13, positive(b.startTiming)).bind(base + 14, positive(b.raceTime));
    }

    void bindPayout(sqlite::Statement& s, int base, std::int64_t raceId, int position,
                    const Payout& p) {
        // An empty combination and a popularity of 0 or less store NULL; the status becomes two
        // flags, void and special, of which at most one is 1.
        s.bind(base + 1, raceId).bind(base + 2, kindCode(p.kind)).bind(base + 3, position);
        if (p.combination.empty()) {
            s.bindNull(base + 4);
        } else {
            s.bind(base + 4, p.combination);
        }
        s.bind(base + 5, p.yen)
            .bind(base + 6,
                  p.popularity > 0 ? std::optional<std::int64_t>(p.popularity) : std::nullopt)
            .bind(base + 7, p.status == PayoutStatus::Void ? 1 : 0)
            .bind(base + 8, p.status == PayoutStatus::Special ? 1 : 0);
    }

    // "INSERT INTO table (columns) VALUES (?, ...), (?, ...)" for n rows.
    static std::string multiRowInsert(std::string_view head, int columns, std::size_t n) {
        // Example: columns 2 and n 3 give the head followed by " VALUES (?, ?), (?, ?), (?, ?)";
        // parameters are numbered left to right, matching the base offsets of bindBoat, bindPayout
        // and bindCard.
        std::string values = "(";
        for (int c = 0; c < columns; ++c) {
            values += c == 0 ? "?" : ", ?";
        }
        values += ")";
        std::string sql(head);
        for (std::size_t i = 0; i < n; ++i) {
            sql += (i == 0 ? " VALUES " : ", ") + values;
        }
        return sql;
    }

    sqlite::Statement& cardInsert(std::size_t n) {
        // Indexed by row count minus one, so n must be 1 to 12; each count's statement is made on
        // first use and kept for the writer's life.
        std::unique_ptr<sqlite::Statement>& s = cardInserts[n - 1];
        if (!s) {
            s = std::make_unique<sqlite::Statement>(
                db, multiRowInsert(
                        "INSERT INTO cards (date, stadium, race, boat, registration, name, age, "
                        "branch, weight, class, national_win_rate, national_place_rate, "
                        "local_win_rate, local_place_rate, motor_number, motor_place_rate_text, "
                        "motor_place_rate, boat_number, boat_place_rate_text, boat_place_rate, "
                        "results, early)",
                        kCardColumns, n));
        }
        return *s;
    }

    // Binds the padding-free text of a card field in UTF-8: ASCII as it is, other texts
    // converted once per distinct text.
    void bindCardText(sqlite::Statement& s, int index, std::string_view cp932Text) {
        // Only ASCII spaces are trimmed for the test: an all-ASCII field is bound directly,
        // skipping conversion and the cache. Any other text is stripped of both padding kinds by
        // unpadded and converted once per distinct text.
        std::string_view t = cp932Text;
        while (!t.empty() && t.front() == ' ') {
            t.remove_prefix(1);
        }
        while (!t.empty() && t.back() == ' ') {
            t.remove_suffix(1);
        }
        if (std::all_of(t.begin(), t.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            s.bind(index, t);
        } else {
            s.bind(index, text(unpadded(cp932Text)));
        }
    }

    void bindCard(sqlite::Statement& s, int base, const std::string& day, const CardEntryRow& e) {
        // Numbers are parsed from the card's texts; a figure that does not parse comes out as an
        // empty optional. The motor and boat place rates are stored twice, as their text (16, 19)
        // and in hundredths (17, 20); the text columns are bound after the numbers.
        s.bind(base + 1, day)
            .bind(base + 2, e.stadium->displayPosition)
            .bind(base + 3, e.race)
            .bind(base + 4, e.boat)
            .bind(base + 5, cardWhole(e.registration))
            .bind(base + 7, cardWhole(e.age))
            .bind(base + 9, cardWhole(e.weight))
            .bind(base + 11, cardHundredths(e.nationalWinRate))
            .bind(base + 12, cardHundredths(e.nationalPlaceRate))
            .bind(base + 13, cardHundredths(e.localWinRate))
            .bind(base + 14, cardHundredths(e.localPlaceRate))
            .bind(base + 15, cardWhole(e.motorNumber))
            .bind(base + 17, cardHundredths(e.motorPlaceRate))
            .bind(base + 18, cardWhole(e.boatNumber))
            .bind(base + 20, cardHundredths(e.boatPlaceRate));
        bindCardText(s, base + 6, e.name);
        bindCardText(s, base + 8, e.branch);
        bindCardText(s, base + 10, e.racerClass);
        bindCardText(s, base + 16, e.motorPlaceRate);
        bindCardText(s, base + 19, e.boatPlaceRate);
        bindCardText(s, base + 21, e.results);
        bindCardText(s, base + 22, e.early);
    }

    sqlite::Statement& boatInsert(std::size_t n) {
        // The same lazy cache for boat rows, fourteen parameters per row; payoutInsert below does
        // this for eight-column payout rows.
        std::unique_ptr<sqlite::Statement>& s = boatInserts[n - 1];
        if (!s) {
            s = std::make_unique<sqlite::Statement>(
                db, multiRowInsert("INSERT INTO boats (race_id, boat, row, place, place_code, "
                                   "registration, name, motor, boat_number, exhibition_time, "
                                   "course, start_flag, start_timing, race_time)",
                                   kBoatColumns, n));
        }
        return *s;
    }

    sqlite::Statement& payoutInsert(std::size_t n) {
        std::unique_ptr<sqlite::Statement>& s = payoutInserts[n - 1];
        if (!s) {
            s = std::make_unique<sqlite::Statement>(
                db, multiRowInsert("INSERT INTO payouts (race_id, kind, position, combination, "
                                   "yen, popularity, void, special)",
                                   kPayoutColumns, n));
        }
        return *s;
    }
};

// The Writer owns its State, so destroying a Writer destroys the statements and the transaction
// with it.
RaceDatabase::Writer::Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
RaceDatabase::Writer::~Writer() = default;
RaceDatabase::Writer::Writer(Writer&&) noexcept = default;

RaceDatabase::Writer RaceDatabase::begin() {
    // The Writer's State starts its transaction on the shared connection as it is built, under
    // guarded like every other call.
    return guarded([&] { return Writer(std::make_unique<Writer::State>(impl_->db)); });
}

void RaceDatabase::Writer::State::requireOpen() const {
    // tx stops being active once commit() has run, which turns any later write into this error.
    if (!tx.active()) {
        throw errors::other("kyotei.db への書き込みは、その取り込みの確定の後にはできません");
    }
}

void RaceDatabase::Writer::writeResultsDay(const ResultsDay& day, std::string_view source) {
    state_->requireOpen();
    // A day without a date is refused, as is a stadium appearing in two meetings; both checks run
    // before any row is deleted or written.
    if (day.date == RaceDate{}) {
        throw errors::other("日付の分からない競走成績 (データのある場がない) は取り込めません");
    }
    std::set<const Stadium*> stadiums;
    for (const MeetingResults& m : day.meetings) {
        if (!stadiums.insert(m.stadium).second) {
            throw errors::other(day.date.iso() + " の競走成績に " + utf8(m.stadium->name) +
                                " のブロックが 2 つあります");
        }
    }
    guarded([&] {
        State& s = *state_;
        const std::string date = day.date.iso();
        // The date's old rows go first, so importing a day again replaces it instead of colliding
        // with its keys.
        s.removeDay(date);
        s.insertDay.bind(1, date).bind(2, source).bind(3, s.importedAt).run();
        for (const MeetingResults& m : day.meetings) {
            // Meetings and races are keyed by the stadium's display position, the code of the
            // stadiums table; meeting_day is NULL for a meeting without data.
            const int stadium = m.stadium->displayPosition;
            s.insertMeeting.bind(1, date)
                .bind(2, stadium)
                .bind(3, m.hasData ? 1 : 0)
                .bind(4, utf8(m.title))
                .bind(5, m.hasData ? std::optional<std::int64_t>(m.meetingDay) : std::nullopt)
                .run();
            for (const RaceDetails& r : m.races) {
                s.writeRace(date, stadium, r);
            }
        }
    });
}

void RaceDatabase::Writer::writeCardDay(const RaceDate& date,
                                        const std::vector<CardEntryRow>& entries,
                                        std::string_view source) {
    state_->requireOpen();
    // All rows are checked before anything is deleted, so a bad row leaves the stored card day
    // untouched.
    for (const CardEntryRow& e : entries) {
        if (e.stadium == nullptr || e.race < 1 || e.race > 12 || e.boat < 1 || e.boat > 6) {
            throw errors::other(date.iso() + " の出走表の行の場・レース・艇番が正しくありません");
        }
    }
    guarded([&] {
        State& s = *state_;
        const std::string day = date.iso();
        // The date's earlier card rows and its card_days row go first, so writing a card day again
        // replaces it.
        for (sqlite::Statement* st : {&s.deleteCards, &s.deleteCardDay}) {
            st->bind(1, day);
            st->run();
        }
        s.insertCardDay.bind(1, day).bind(2, source).bind(3, s.importedAt).run();
        // In the order of the table's key, so that its pages fill as they are written.
        std::vector<const CardEntryRow*> rows;
        rows.reserve(entries.size());
        for (const CardEntryRow& e : entries) {
            rows.push_back(&e);
        }
        // Sorting pointers leaves the caller's vector unchanged; stable_sort keeps input order
        // among rows with equal keys.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CardEntryRow* a, const CardEntryRow* b) {
                             return std::tuple(a->stadium->displayPosition, a->race, a->boat) <
                                    std::tuple(b->stadium->displayPosition, b->race, b->boat);
                         });
        // Rows go in chunks of twelve: 2000 rows make 166 full inserts and one of 8.
        for (std::size_t first = 0; first < rows.size(); first += State::kRowsPerInsert) {
            const std::size_t n = std::min(State::kRowsPerInsert, rows.size() - first);
            sqlite::Statement& insert = s.cardInsert(n);
            for (std::size_t i = 0; i < n; ++i) {
                s.bindCard(insert, static_cast<int>(i) * State::kCardColumns, day,
                           *rows[first + i]);
            }
            insert.run();
        }
    });
}

void RaceDatabase::Writer::recordCommit(std::string_view token) {
    state_->requireOpen();
    // INSERT OR REPLACE lets the same token be recorded again, updating its time.
    guarded([&] { state_->insertToken.bind(1, token).bind(2, state_->importedAt).run(); });
}

void RaceDatabase::Writer::commit() {
    state_->requireOpen();
    // After this the transaction is no longer active, and every later call on this writer fails in
    // requireOpen.
    guarded([&] { state_->tx.commit(); });
}

// --- reading ---------------------------------------------------------------------------------

std::array<StadiumStats, kStadiumCount> RaceDatabase::stadiumStats(
    std::optional<RaceDate> from, std::optional<RaceDate> before) const {
    return guarded([&] {
        // Counts and payout sums by stadium (file order) and outcome, summed in 64 bits first.
        struct Sums {
            std::array<std::int64_t, kTrifectaCount> trifectaCount{}, trifectaSum{};
            std::array<std::int64_t, kExactaCount> exactaCount{}, exactaSum{};
        };
        // Indexed by file position minus one; trifecta and exacta counts and sums are kept per
        // outcome index.
        std::vector<Sums> sums(kStadiumCount);
        sqlite::Statement s(impl_->db,
                            "SELECT r.stadium, p.kind, p.combination, p.yen "
                            "FROM races r JOIN payouts p ON p.race_id = r.id "
                            "WHERE r.date >= ?3 AND r.date < ?4 AND p.kind IN (?1, ?2) "
                            "AND p.void = 0 AND p.special = 0");
        s.bind(1, kindCode(BetKind::Exacta)).bind(2, kindCode(BetKind::Trifecta));
        // Missing bounds become texts that sort before and after every stored YYYY-MM-DD date, so
        // from is inclusive, before is exclusive, and either may be left open. Void and special
        // payouts are left out.
        s.bind(3, from ? from->iso() : std::string("0000-00-00"));
        s.bind(4, before ? before->iso() : std::string("9999-99-99"));
        while (s.step()) {
            const Stadium* stadium = stadiumOfCode(s.int64(0));
            // The stored code is a display position, while sums and stats are arranged by file
            // position.
            Sums& st = sums[static_cast<std::size_t>(stadium->filePosition - 1)];
            // Any kind other than Trifecta is taken as exacta, the only other kind the query
            // returns; a combination with no outcome index is skipped.
            const bool trifecta = kindOfCode(s.int64(1)) == BetKind::Trifecta;
            const std::string combination = s.text(2);
            const std::int64_t yen = s.int64(3);
            if (trifecta) {
                if (const auto index = trifectaIndexOf(combination)) {
                    st.trifectaCount[*index] += 1;
                    st.trifectaSum[*index] += yen;
                }
            } else if (const auto index = exactaIndexOf(combination)) {
                st.exactaCount[*index] += 1;
                st.exactaSum[*index] += yen;
            }
        }
        std::array<StadiumStats, kStadiumCount> stats{};
        for (const Stadium* stadium : stadiumsInFileOrder()) {
            const auto f = static_cast<std::size_t>(stadium->filePosition - 1);
            StadiumStats& st = stats[f];
            // Adds a 64-bit sum into an int32 cell and fails, naming the stadium and outcome, if
            // the total leaves the int32 range. Box sections add several outcomes into the cell
            // given by trifectaBoxOf or exactaBoxOf, so their totals can grow past any single
            // outcome's.
            auto add = [&](Section section, std::size_t i, std::int64_t value, std::size_t outcome,
                           bool trifecta) {
                std::int32_t& cell = st.section(section)[i];
                const std::int64_t total = std::int64_t{cell} + value;
                if (total > std::numeric_limits<std::int32_t>::max() ||
                    total < std::numeric_limits<std::int32_t>::min()) {
                    throw errors::other(utf8(stadium->name) + " の " +
                                        (trifecta ? trifectaText(outcome) : exactaText(outcome)) +
                                        " の回数か払戻金の合計が整数の範囲 (-2147483648 から "
                                        "2147483647) を超えます");
                }
                cell = static_cast<std::int32_t>(total);
            };
            for (std::size_t i = 0; i < kTrifectaCount; ++i) {
                add(Section::TrifectaCount, i, sums[f].trifectaCount[i], i, true);
                add(Section::TrifectaPayoutSum, i, sums[f].trifectaSum[i], i, true);
                add(Section::TrifectaBoxCount, trifectaBoxOf(i), sums[f].trifectaCount[i], i, true);
                add(Section::TrifectaBoxPayoutSum, trifectaBoxOf(i), sums[f].trifectaSum[i], i,
                    true);
            }
            for (std::size_t i = 0; i < kExactaCount; ++i) {
                add(Section::ExactaCount, i, sums[f].exactaCount[i], i, false);
                add(Section::ExactaPayoutSum, i, sums[f].exactaSum[i], i, false);
                add(Section::ExactaBoxCount, exactaBoxOf(i), sums[f].exactaCount[i], i, false);
                add(Section::ExactaBoxPayoutSum, exactaBoxOf(i), sums[f].exactaSum[i], i, false);
            }
        }
        return stats;
    });
}

std::vector<StoredRace> RaceDatabase::runRaces(const RaceDate& from, const RaceDate& to,
                                               const Stadium* stadium,
                                               const std::vector<BetKind>& pools) const {
    return guarded([&] {
        std::vector<StoredRace> races;
        std::vector<std::int64_t> ids;
        // Both dates are inclusive; a null stadium binds 0, which ?3 = 0 turns into all stadiums.
        // Cancelled and void races are left out.
        const std::string where =
            "r.date >= ?1 AND r.date <= ?2 AND r.cancelled = 0 AND r.void = 0 "
            "AND (?3 = 0 OR r.stadium = ?3)";
        auto bindSpan = [&](sqlite::Statement& s) {
            s.bind(1, from.iso()).bind(2, to.iso()).bind(3, stadium ? stadium->displayPosition : 0);
        };
        {
            // A count first sizes both vectors, so the rows are read without reallocation.
            sqlite::Statement count(impl_->db, "SELECT count(*) FROM races r WHERE " + where);
            bindSpan(count);
            if (count.step()) {
                const auto n = static_cast<std::size_t>(std::max<std::int64_t>(count.int64(0), 0));
                races.reserve(n);
                ids.reserve(n);
            }
        }
        {
            sqlite::Statement s(impl_->db,
                                "SELECT r.id, r.date, r.stadium, r.race FROM races r "
                                "WHERE " +
                                    where + " ORDER BY r.date, r.stadium, r.race");
            bindSpan(s);
            while (s.step()) {
                StoredRace race;
                race.date = requireDate(s.text(1));
                race.stadium = stadiumOfCode(s.int64(2));
                race.number = s.int32(3);
                // Boat numbers are preset 1 to 6, so a race whose boat rows are missing still has
                // its slots numbered.
                for (int b = 1; b <= 6; ++b) {
                    race.boats[static_cast<std::size_t>(b - 1)].boat = b;
                }
                ids.push_back(s.int64(0));
                races.push_back(std::move(race));
            }
        }
        if (races.empty()) {
            return races;
        }
        // The index of each race by its id, in a table from the least id to the greatest.
        const auto [least, greatest] = std::minmax_element(ids.begin(), ids.end());
        const std::int64_t firstId = *least;
        const std::int64_t lastId = *greatest;
        // A dense table from the least selected id to the greatest: each slot holds the race's
        // index or -1. Example: ids 100, 102 and 105 give a six-slot table with 101, 103 and 104
        // at -1.
        std::vector<std::int32_t> indexOfId(static_cast<std::size_t>(lastId - firstId + 1), -1);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            indexOfId[static_cast<std::size_t>(ids[i] - firstId)] = static_cast<std::int32_t>(i);
        }
        auto raceOfId = [&](std::int64_t id) -> StoredRace* {
            if (id < firstId || id - firstId >= static_cast<std::int64_t>(indexOfId.size())) {
                return nullptr;
            }
            const std::int32_t i = indexOfId[static_cast<std::size_t>(id - firstId)];
            return i < 0 ? nullptr : &races[static_cast<std::size_t>(i)];
        };
        {
            sqlite::Statement s(impl_->db,
                                "SELECT race_id, boat, place, place_code, registration, course "
                                "FROM boats WHERE race_id BETWEEN ?1 AND ?2");
            // One pass over the boats of the races' ids; rows of other races are passed over.
            s.bind(1, firstId).bind(2, lastId);
            while (s.step()) {
                StoredRace* race = raceOfId(s.int64(0));
                const std::int64_t boat = s.int64(1);
                // Rows of races not selected, and boat numbers outside 1 to 6, are skipped.
                if (race == nullptr || boat < 1 || boat > 6) {
                    continue;
                }
                StoredBoat& b = race->boats[static_cast<std::size_t>(boat - 1)];
                b.place = s.isNull(2) ? 0 : s.int32(2);
                // A NULL place keeps its stored code; a numbered place is written back with a
                // leading zero, so place 1 gives "01".
                b.placeText = s.isNull(2) ? s.text(3) : "0" + std::to_string(b.place);
                b.registration = registrationText(s.int64(4));
                b.course = s.isNull(5) ? 0 : s.int32(5);
            }
        }
        if (!pools.empty()) {
            // The kind codes are integers joined into the SQL, so codes 3 and 5 give "3,5".
            std::string kinds;
            for (const BetKind k : pools) {
                kinds += (kinds.empty() ? "" : ",") + std::to_string(kindCode(k));
            }
            sqlite::Statement s(impl_->db,
                                "SELECT race_id, kind, combination, yen, void, special "
                                "FROM payouts WHERE race_id BETWEEN ?1 AND ?2 AND kind IN (" +
                                    kinds + ")");
            s.bind(1, firstId).bind(2, lastId);
            // The order of a race's payouts does not matter to the backtest.
            while (s.step()) {
                StoredRace* race = raceOfId(s.int64(0));
                if (race == nullptr) {
                    continue;
                }
                Payout p;
                p.kind = kindOfCode(s.int64(1));
                p.combination = s.text(2);
                // The yen is clamped to the range 0 to the int32 maximum before narrowing.
                p.yen = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                    s.int64(3), 0, std::numeric_limits<std::int32_t>::max()));
                // Void wins over special when both flags are set; neither flag gives Paid.
                p.status = s.int64(4) != 0   ? PayoutStatus::Void
                           : s.int64(5) != 0 ? PayoutStatus::Special
                                             : PayoutStatus::Paid;
                race->payouts.push_back(std::move(p));
            }
        }
        {
            // Card rows are matched to races by date, stadium and race; the cards query uses the
            // same span and stadium filter but not the cancelled and void tests, so some cards
            // have no race and are skipped.
            sqlite::Statement s(impl_->db,
                                "SELECT c.date, c.stadium, c.race, c.boat, "
                                "c.motor_place_rate_text, c.boat_place_rate_text FROM cards c "
                                "WHERE c.date >= ?1 AND c.date <= ?2 AND (?3 = 0 OR "
                                "c.stadium = ?3) ORDER BY c.date, c.stadium, c.race");
            bindSpan(s);
            // Races are ordered as the cards are: walk both together.
            std::size_t i = 0;
            while (s.step()) {
                const RaceDate date = requireDate(s.text(0));
                const std::int64_t code = s.int64(1);
                const int number = s.int32(2);
                const std::int64_t boat = s.int64(3);
                auto key = [](const RaceDate& d, std::int64_t c, int n) {
                    return std::tuple(d, c, n);
                };
                // Both lists rise by date, stadium and race, so i only moves forward: it passes
                // races with no cards, and once races run out, no later card can match.
                while (i < races.size() && key(races[i].date, races[i].stadium->displayPosition,
                                               races[i].number) < key(date, code, number)) {
                    ++i;
                }
                if (i == races.size()) {
                    break;
                }
                StoredRace& r = races[i];
                // A card of a race not in the list finds a later race or none and is skipped; the
                // six boats of one race all match the same i.
                if (key(r.date, r.stadium->displayPosition, r.number) != key(date, code, number) ||
                    boat < 1 || boat > 6) {
                    continue;
                }
                // The stored rate texts are converted back to CP932.
                r.motorRate[static_cast<std::size_t>(boat - 1)] = cp932(s.text(4));
                r.boatRate[static_cast<std::size_t>(boat - 1)] = cp932(s.text(5));
            }
        }
        return races;
    });
}

ResultsDay RaceDatabase::readResultsDay(const RaceDate& date) const {
    return guarded([&] {
        ResultsDay day;
        const std::string iso = date.iso();
        {
            // A date never imported returns an empty ResultsDay with the default date, the value
            // writeResultsDay refuses.
            sqlite::Statement s(impl_->db, "SELECT 1 FROM days WHERE date = ?");
            s.bind(1, iso);
            if (!s.step()) {
                return day;
            }
        }
        day.date = date;
        std::map<int, std::size_t> meetingOf;  // stadium code -> index
        {
            // Meetings come back in descending stadium code; meetingOf lets each race find its
            // meeting's index by code.
            sqlite::Statement s(impl_->db,
                                "SELECT stadium, has_data, title, meeting_day FROM meetings "
                                "WHERE date = ? ORDER BY stadium DESC");
            s.bind(1, iso);
            while (s.step()) {
                MeetingResults m;
                m.stadium = stadiumOfCode(s.int64(0));
                m.hasData = s.int64(1) != 0;
                m.title = cp932(s.text(2));
                m.meetingDay = s.isNull(3) ? 0 : s.int32(3);
                meetingOf[s.int32(0)] = day.meetings.size();
                day.meetings.push_back(std::move(m));
            }
        }
        // Races by id: the meeting's index and the race's index in it.
        std::map<std::int64_t, std::pair<std::size_t, std::size_t>> raceIndex;
        {
            // Races are ordered by stadium and race number; a race whose stadium has no meeting
            // row is skipped. The text fields of a cancelled race are not read, matching the NULLs
            // written for it.
            sqlite::Statement s(impl_->db,
                                "SELECT id, stadium, race, cancelled, void, name, distance, "
                                "weather, wind_direction, wind_speed, wave, fixed_entry, "
                                "technique FROM races WHERE date = ? ORDER BY stadium, race");
            s.bind(1, iso);
            while (s.step()) {
                const auto m = meetingOf.find(s.int32(1));
                if (m == meetingOf.end()) {
                    continue;
                }
                RaceDetails r;
                r.number = s.int32(2);
                r.cancelled = s.int64(3) != 0;
                r.isVoid = s.int64(4) != 0;
                if (!r.cancelled) {
                    r.name = cp932(s.text(5));
                    r.distance = s.int32(6);
                    r.weather = cp932(s.text(7));
                    r.windDirection = cp932(s.text(8));
                    r.windSpeed = s.int32(9);
                    r.wave = s.int32(10);
                    r.fixedEntry = s.int64(11) != 0;
                    r.technique = cp932(s.text(12));
                }
                auto& races = day.meetings[m->second].races;
                raceIndex[s.int64(0)] = {m->second, races.size()};
                races.push_back(std::move(r));
            }
        }
        // Finds a race's slot by its id; ids not read above, such as those skipped for a missing
        // meeting, give nullptr.
        auto raceOf = [&](std::int64_t id) -> RaceDetails* {
            const auto it = raceIndex.find(id);
            if (it == raceIndex.end()) {
                return nullptr;
            }
            return &day.meetings[it->second.first].races[it->second.second];
        };
        {
            // Ordering by row restores each race's boats in the order they were written.
            sqlite::Statement s(impl_->db,
                                "SELECT b.race_id, b.boat, b.place, b.place_code, b.registration, "
                                "b.name, b.motor, b.boat_number, b.exhibition_time, b.course, "
                                "b.start_flag, b.start_timing, b.race_time FROM boats b JOIN "
                                "races r ON r.id = b.race_id WHERE r.date = ? "
                                "ORDER BY b.race_id, b.row");
            s.bind(1, iso);
            while (s.step()) {
                RaceDetails* race = raceOf(s.int64(0));
                if (race == nullptr) {
                    continue;
                }
                BoatResult b;
                b.boat = s.int32(1);
                b.place = s.isNull(2) ? 0 : s.int32(2);
                b.placeText = s.isNull(2) ? s.text(3) : "0" + std::to_string(b.place);
                b.registration = registrationText(s.int64(4));
                b.name = cp932(s.text(5));
                b.motor = s.int32(6);
                b.boatNumber = s.int32(7);
                // NULL times become -1, and a NULL or empty flag becomes a blank, undoing what
                // bindBoat stored.
                b.exhibitionTime = s.isNull(8) ? -1 : s.int32(8);
                b.course = s.isNull(9) ? 0 : s.int32(9);
                const std::string flag = s.text(10);
                b.startFlag = flag.empty() ? ' ' : flag[0];
                b.startTiming = s.isNull(11) ? -1 : s.int32(11);
                b.raceTime = s.isNull(12) ? -1 : s.int32(12);
                race->boats.push_back(std::move(b));
            }
        }
        {
            // Ordered by kind and position, so each kind's payouts come back in their written
            // order.
            sqlite::Statement s(impl_->db,
                                "SELECT p.race_id, p.kind, p.combination, p.yen, p.popularity, "
                                "p.void, p.special FROM payouts p JOIN races r ON r.id = "
                                "p.race_id WHERE r.date = ? ORDER BY p.race_id, p.kind, "
                                "p.position");
            s.bind(1, iso);
            while (s.step()) {
                RaceDetails* race = raceOf(s.int64(0));
                if (race == nullptr) {
                    continue;
                }
                Payout p;
                p.kind = kindOfCode(s.int64(1));
                p.combination = s.text(2);
                p.yen = s.int32(3);
                p.popularity = s.isNull(4) ? 0 : s.int32(4);
                p.status = s.int64(5) != 0   ? PayoutStatus::Void
                           : s.int64(6) != 0 ? PayoutStatus::Special
                                             : PayoutStatus::Paid;
                race->payouts.push_back(std::move(p));
            }
        }
        return day;
    });
}

std::vector<RacerRaceRow> RaceDatabase::latestRacesOf(std::string_view registration,
                                                      int count) const {
    return guarded([&] {
        std::vector<RacerRaceRow> rows;
        // Only an all-digit registration that parses is searched, so "0047" finds the racer stored
        // as 47; a count of 0 or less gives no rows.
        const auto number = tryParseInteger(registration);
        if (!number || count <= 0 ||
            registration.find_first_not_of("0123456789") != std::string_view::npos) {
            return rows;
        }
        // Newest first: by date, then race number, then stadium code, each descending; LIMIT keeps
        // the first count rows.
        sqlite::Statement s(impl_->db,
                            "SELECT r.date, r.stadium, r.race, b.boat, b.course, b.start_flag, "
                            "b.start_timing, b.place, b.place_code FROM boats b JOIN races r ON "
                            "r.id = b.race_id WHERE b.registration = ? "
                            "ORDER BY r.date DESC, r.race DESC, r.stadium DESC LIMIT ?");
        s.bind(1, std::int64_t{*number}).bind(2, count);
        while (s.step()) {
            RacerRaceRow row;
            row.date = requireDate(s.text(0));
            row.stadium = stadiumOfCode(s.int64(1));
            row.race = s.int32(2);
            row.boat = s.int32(3);
            row.course = s.isNull(4) ? 0 : s.int32(4);
            const std::string flag = s.text(5);
            row.startFlag = flag.empty() ? ' ' : flag[0];
            row.startTiming = s.isNull(6) ? -1 : s.int32(6);
            // The place text is rebuilt as in runRaces: a stored place 2 gives "02", and a NULL
            // place gives its code.
            row.placeText = s.isNull(7) ? s.text(8) : "0" + std::to_string(s.int32(7));
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

std::string RaceDatabase::csvOf(ExportTable table) const {
    std::string sql;
    switch (table) {
        case ExportTable::Races:
            // Each export joins the stadiums table for the stadium's name beside its code.
            sql =
                "SELECT r.date, s.name AS stadium, r.stadium AS stadium_code, r.race, "
                "r.cancelled, r.void, r.name, r.distance, r.weather, r.wind_direction, "
                "r.wind_speed, r.wave, r.fixed_entry, r.technique FROM races r JOIN stadiums s "
                "ON s.code = r.stadium ORDER BY r.date, r.stadium, r.race";
            break;
        case ExportTable::Boats:
            // Fixed-point times are printed as decimals through the SQL helpers, and registrations
            // are padded to four digits.
            sql =
                "SELECT r.date, s.name AS stadium, r.stadium AS stadium_code, r.race, b.boat, "
                "b.row, b.place, b.place_code, printf('%04d', b.registration) AS registration, "
                "b.name, b.motor, b.boat_number, " +
                hundredthsSql("b.exhibition_time") +
                " AS exhibition_time, b.course, b.start_flag, " + hundredthsSql("b.start_timing") +
                " AS start_timing, " + tenthsSql("b.race_time") +
                " AS race_time FROM boats b JOIN races r ON r.id = b.race_id JOIN stadiums s "
                "ON s.code = r.stadium ORDER BY r.date, r.stadium, r.race, b.row";
            break;
        case ExportTable::Payouts:
            sql =
                "SELECT r.date, s.name AS stadium, r.stadium AS stadium_code, r.race, k.name AS "
                "kind, k.label, p.position, p.combination, p.yen, p.popularity, p.void, "
                "p.special FROM payouts p JOIN races r ON r.id = p.race_id JOIN stadiums s ON "
                "s.code = r.stadium JOIN bet_kinds k ON k.code = p.kind "
                "ORDER BY r.date, r.stadium, r.race, p.kind, p.position";
            break;
        case ExportTable::Cards:
            // The motor and boat place rates are exported as their stored texts, the other rates
            // as decimals from their hundredths.
            sql =
                "SELECT c.date, s.name AS stadium, c.stadium AS stadium_code, c.race, c.boat, "
                "printf('%04d', c.registration) AS registration, c.name, c.age, c.branch, "
                "c.weight, c.class, " +
                hundredthsSql("c.national_win_rate") + " AS national_win_rate, " +
                hundredthsSql("c.national_place_rate") + " AS national_place_rate, " +
                hundredthsSql("c.local_win_rate") + " AS local_win_rate, " +
                hundredthsSql("c.local_place_rate") +
                " AS local_place_rate, c.motor_number, c.motor_place_rate_text AS "
                "motor_place_rate, c.boat_number, c.boat_place_rate_text AS boat_place_rate, "
                "c.results, c.early FROM cards c JOIN stadiums s ON s.code = c.stadium "
                "ORDER BY c.date, c.stadium, c.race, c.boat";
            break;
    }
    return guarded([&] {
        sqlite::Statement s(impl_->db, sql);
        const int columns = s.columnCount();
        std::string out;
        bool header = false;
        while (true) {
            // The header is written after the first step, whether or not it found a row, so an
            // empty table still gives its header line.
            const bool row = s.step();
            if (!header) {
                for (int c = 0; c < columns; ++c) {
                    out += (c > 0 ? "," : "") + csvField(s.columnName(c));
                }
                out += "\r\n";
                header = true;
            }
            if (!row) {
                break;
            }
            for (int c = 0; c < columns; ++c) {
                if (c > 0) {
                    out += ',';
                }
                // A NULL becomes an empty field; every line, the header included, ends in CR LF.
                if (!s.isNull(c)) {
                    out += csvField(s.text(c));
                }
            }
            out += "\r\n";
        }
        return out;
    });
}

}  // namespace kyotei
