// The race database: the real days stored and read back, the stadium statistics of any span,
// a day held once, transactions, the card table, the export, and files it must not touch.
#include "races/race_database.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/cp932.h"
#include "races/race_import.h"
#include "races/sqlite.h"
#include "stadiums/results_source.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

// Results archives, each holding one day, given in date order.
const char* const kRealArchives[] = {"k191031.lzh", "k200803.lzh", "k201121.lzh", "k231118.lzh"};

std::filesystem::path archive(std::string_view name) {
    return std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" / std::string(name);
}

// The first unpacked member of the archive is parsed into one day of results.
ResultsDay realDay(std::string_view name) {
    return readRaceDetails(readResultsSource(archive(name)).front().bytes);
}

void store(RaceDatabase& db, const std::vector<ResultsDay>& days) {
    // All days go into one writer transaction. Nothing is kept unless commit is reached, as a
    // later test shows.
    RaceDatabase::Writer writer = db.begin();
    for (const ResultsDay& day : days) {
        writer.writeResultsDay(day, "test");
    }
    writer.commit();
}

std::vector<ResultsDay> realDays() {
    std::vector<ResultsDay> days;
    for (const char* name : kRealArchives) {
        days.push_back(realDay(name));
    }
    return days;
}

std::int64_t countOf(const std::filesystem::path& workspace, std::string_view sql) {
    // A second connection to the same database file is opened straight through SQLite. This lets
    // the tests see exactly what was committed.
    sqlite::Database db(RaceDatabase::fileOf(workspace), sqlite::OpenMode::ReadWrite);
    sqlite::Statement s(db, sql);
    s.step();
    return s.int64(0);
}

// Meetings are compared in order, along with the date. A reordered but otherwise equal day counts
// as different.
bool sameMeetings(const ResultsDay& a, const ResultsDay& b) {
    if (a.date != b.date || a.meetings.size() != b.meetings.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.meetings.size(); ++i) {
        const MeetingResults& x = a.meetings[i];
        const MeetingResults& y = b.meetings[i];
        if (x.stadium != y.stadium || x.hasData != y.hasData || x.title != y.title ||
            x.meetingDay != y.meetingDay || x.races != y.races) {
            return false;
        }
    }
    return true;
}

TEST(RaceDatabase, TheRealDaysComeBackAsTheFilesHoldThem) {
    test::TempWorkspace ws;
    const std::vector<ResultsDay> days = realDays();
    {
        RaceDatabase db(ws.path());
        // The database is closed at the end of this scope, before it is reopened for reading only.
        store(db, days);
    }
    RaceDatabase db(ws.path(), RaceDatabase::Open::ExistingOnly);
    // Days come back sorted by date.
    EXPECT_EQ(db.resultsDays(), (std::vector<RaceDate>{
                                    {2019, 10, 31}, {2020, 8, 3}, {2020, 11, 21}, {2023, 11, 18}}));
    for (const ResultsDay& day : days) {
        SCOPED_TRACE(day.date.iso());
        EXPECT_TRUE(db.holdsResultsDay(day.date));
        // Every race's details and payouts, field by field.
        EXPECT_TRUE(sameMeetings(db.readResultsDay(day.date), day));
    }
    // A day never stored is not an error: holds is false and reading gives no meetings.
    EXPECT_FALSE(db.holdsResultsDay({2020, 8, 4}));
    EXPECT_TRUE(db.readResultsDay({2020, 8, 4}).meetings.empty());
    // 宮島 on 2020-08-03 is held as a meeting without data.
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM meetings WHERE has_data = 0"), 1);
}

// The statistics of any span equal those of importing the same days into empty stadium files.
TEST(RaceDatabase, StadiumStatisticsOfASpanAreThoseOfTheImport) {
    struct Span {
        // from is inclusive and before is exclusive, judging by the spans below; nullopt leaves
        // that side open.
        std::optional<RaceDate> from, before;
        std::vector<const char*> archives;
    };
    const std::vector<Span> spans = {
        {std::nullopt,
         std::nullopt,
         {kRealArchives[0], kRealArchives[1], kRealArchives[2], kRealArchives[3]}},
        {RaceDate{2020, 8, 3}, RaceDate{2020, 11, 22}, {kRealArchives[1], kRealArchives[2]}},
        {std::nullopt, RaceDate{2020, 8, 3}, {kRealArchives[0]}},
        {RaceDate{2023, 11, 18}, std::nullopt, {kRealArchives[3]}},
        {RaceDate{2021, 1, 1}, RaceDate{2022, 1, 1}, {}},
    };
    test::TempWorkspace dbSpace;
    RaceDatabase db(dbSpace.path());
    store(db, realDays());
    for (const Span& span : spans) {
        SCOPED_TRACE(span.archives.size());
        test::TempWorkspace files;
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            // Every span starts from fresh empty stadium files. These then receive only that
            // span's archives.
            createEmptyStatsFile(stadiumFilePath(files.path(), s));
        }
        std::vector<std::filesystem::path> inputs;
        for (const char* name : span.archives) {
            inputs.push_back(archive(name));
        }
        importBatch(inputs, files.path());
        const auto stats = db.stadiumStats(span.from, span.before);
        for (const Stadium* s : stadiumsInFileOrder()) {
            StadiumStats imported;
            loadAll(imported, stadiumFilePath(files.path(), *s));
            // The database gives statistics indexed by file position minus one, while the loop
            // walks stadiums in file order.
            EXPECT_EQ(stats[static_cast<std::size_t>(s->filePosition - 1)], imported)
                << cp932ToUtf8(s->name);
        }
    }
}

TEST(RaceDatabase, ADayImportedAgainIsHeldOnce) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    ResultsDay day = realDay("k191031.lzh");
    store(db, {day});
    const std::int64_t boats = countOf(ws.path(), "SELECT count(*) FROM boats");
    const std::int64_t payouts = countOf(ws.path(), "SELECT count(*) FROM payouts");
    // Storing the same day again must leave every table count unchanged.
    store(db, {day});
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM boats"), boats);
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM payouts"), payouts);
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM days"), 1);

    // The day as imported the second time replaces the first, whole.
    day.meetings.erase(day.meetings.begin());
    // The day is changed before the third store: its first meeting is removed and one race is
    // renamed.
    day.meetings.front().races.front().name = sj("優勝戦");
    store(db, {day});
    // The stored day now equals the changed one, so the removed meeting's rows are gone.
    EXPECT_TRUE(sameMeetings(db.readResultsDay(day.date), day));
    // No boat row is left pointing at a race that no longer exists.
    EXPECT_EQ(countOf(ws.path(),
                      "SELECT count(*) FROM boats WHERE race_id NOT IN "
                      "(SELECT id FROM races)"),
              0);
}

TEST(RaceDatabase, NothingIsWrittenUntilCommitAndTheTokenTellsWhatWasDecided) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    {
        RaceDatabase::Writer writer = db.begin();
        writer.writeResultsDay(realDay("k200803.lzh"), "k200803.lzh");
        // The commit token is part of the same transaction and is lost with it.
        writer.recordCommit("batch-1");
        // No commit: the writer goes and takes everything with it.
    }
    EXPECT_TRUE(db.resultsDays().empty());
    EXPECT_FALSE(db.holdsCommit("batch-1"));
    {
        RaceDatabase::Writer writer = db.begin();
        writer.writeResultsDay(realDay("k200803.lzh"), "k200803.lzh");
        writer.recordCommit("batch-2");
        writer.commit();
        // After commit the writer refuses further writes instead of starting a new transaction.
        EXPECT_EQ(test::errorOf([&] { writer.writeResultsDay(realDay("k191031.lzh"), "x"); }),
                  "kyotei.db への書き込みは、その取り込みの確定の後にはできません");
    }
    EXPECT_TRUE(db.holdsCommit("batch-2"));
    EXPECT_EQ(db.resultsDays(), (std::vector<RaceDate>{{2020, 8, 3}}));
    // Another connection sees the committed day.
    EXPECT_TRUE(
        RaceDatabase(ws.path(), RaceDatabase::Open::ExistingOnly).holdsResultsDay({2020, 8, 3}));
}

TEST(RaceDatabase, DaysThatCannotBeStoredAreRefused) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    RaceDatabase::Writer writer = db.begin();
    // A default ResultsDay has no meeting with data and therefore no date, so it cannot be stored.
    EXPECT_EQ(test::errorOf([&] { writer.writeResultsDay(ResultsDay{}, "x"); }),
              "日付の分からない競走成績 (データのある場がない) は取り込めません");
    ResultsDay twice = realDay("k191031.lzh");
    // The same stadium's block twice in one day is refused, naming the date and the stadium.
    twice.meetings.push_back(twice.meetings.front());
    EXPECT_EQ(test::errorOf([&] { writer.writeResultsDay(twice, "x"); }),
              "2019-10-31 の競走成績に 福岡 のブロックが 2 つあります");
}

// The card of a day: stored with its texts and numbers, replaced whole, and given with the
// races of a span.
TEST(RaceDatabase, CardsAreHeldByDateStadiumRaceAndBoat) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    store(db, {realDay("k191031.lzh")});
    const Stadium* fukuoka = findStadiumByName(sj("福岡"));
    // Every row shares the same racer and equipment texts; only race, boat and motor rate vary.
    auto entry = [&](int race, int boat, std::string motorRate) {
        CardEntryRow e;
        e.stadium = fukuoka;
        e.race = race;
        e.boat = boat;
        e.registration = "4506";
        e.name = sj("稗田　聖也　　　");
        e.age = "28";
        e.branch = sj("福岡");
        e.weight = "52";
        e.racerClass = "A2";
        e.nationalWinRate = "6.52";
        e.nationalPlaceRate = "45.21";
        e.localWinRate = " 0.00";
        e.localPlaceRate = "  0.00";
        e.motorNumber = "44";
        e.motorPlaceRate = std::move(motorRate);
        e.boatNumber = "124";
        e.boatPlaceRate = "28.10";
        e.results = "1 2 3";
        return e;
    };
    {
        RaceDatabase::Writer writer = db.begin();
        writer.writeCardDay({2019, 10, 31}, {entry(1, 1, "35.20"), entry(1, 2, " 0.00")}, "b");
        writer.commit();
    }
    {
        RaceDatabase::Writer writer = db.begin();
        // The second write of the same day replaces its cards whole. Only race 1 boat 1 and race 2
        // boat 3 remain, hence a count of 2.
        writer.writeCardDay({2019, 10, 31}, {entry(1, 1, "41.50"), entry(2, 3, "  ")}, "b");
        writer.commit();
    }
    EXPECT_EQ(db.cardDays(), (std::vector<RaceDate>{{2019, 10, 31}}));
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM cards"), 2);
    // The rate text is also stored as hundredths: "41.50" becomes 4150.
    EXPECT_EQ(countOf(ws.path(), "SELECT motor_place_rate FROM cards WHERE race = 1 AND boat = 1"),
              4150);
    // A blank rate text has no number and is stored as NULL.
    EXPECT_EQ(countOf(ws.path(), "SELECT motor_place_rate IS NULL FROM cards WHERE race = 2"), 1);

    const std::vector<StoredRace> races =
        db.runRaces({2019, 10, 31}, {2019, 10, 31}, fukuoka, {BetKind::Trifecta});
    ASSERT_EQ(races.size(), 12u);
    EXPECT_EQ(races[0].motorRate[0], std::optional<std::string>("41.50"));
    EXPECT_EQ(races[0].boatRate[0], std::optional<std::string>("28.10"));
    // Boat 2 of race 1 lost its card row in the replacement, so it has no rate.
    EXPECT_EQ(races[0].motorRate[1], std::nullopt);
    // A blank rate keeps a text, the empty string, even though its number is NULL. Race 3 has no
    // card row at all and gives nullopt.
    EXPECT_EQ(races[1].motorRate[2], std::optional<std::string>(""));
    EXPECT_EQ(races[2].motorRate[0], std::nullopt);

    const std::string csv = db.csvOf(ExportTable::Cards);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "date,stadium,stadium_code,race,boat,registration,name,age,branch,weight,class,"
              "national_win_rate,national_place_rate,local_win_rate,local_place_rate,"
              "motor_number,motor_place_rate,boat_number,boat_place_rate,results,early");
    // Exported texts are UTF-8 and trimmed: the name loses its trailing full-width blanks but
    // keeps the inner one, " 0.00" becomes "0.00", and the blank early-race column ends the row
    // empty.
    EXPECT_NE(csv.find("2019-10-31,福岡,22,1,1,4506,稗田　聖也,28,福岡,52,A2,6.52,45.21,0.00,0.00,"
                       "44,41.50,124,28.10,1 2 3,\r\n"),
              std::string::npos)
        << csv;
}

TEST(RaceDatabase, RacesOfASpanForTheBacktest) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    store(db, realDays());
    // 2023-11-18: 11 blocks, three of them all cancelled.
    const auto day = db.runRaces({2023, 11, 18}, {2023, 11, 18}, nullptr,
                                 {BetKind::Win, BetKind::Exacta, BetKind::Trifecta});
    // Blocks whose races were all cancelled give no races, so 8 of the 11 blocks give 12 each.
    EXPECT_EQ(day.size(), 8u * 12u);
    // An empty set of bet kinds is accepted.
    const auto all = db.runRaces({2019, 1, 1}, {2024, 12, 31}, nullptr, {});
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](const StoredRace& a, const StoredRace& b) {
            // Races are ordered by date, then stadium display position, then race number.
            return std::tuple(a.date, a.stadium->displayPosition, a.number) <
                   std::tuple(b.date, b.stadium->displayPosition, b.number);
        }));
    // 蒲郡 4R of 2023-11-18, the dead heat for 1st.
    const Stadium* gamagori = findStadiumByName(sj("蒲郡"));
    const auto races =
        db.runRaces({2023, 11, 18}, {2023, 11, 18}, gamagori, {BetKind::Win, BetKind::Trifecta});
    ASSERT_EQ(races.size(), 12u);
    // Index 3 is race 4, since all 12 races of the stadium are returned in order.
    const StoredRace& r = races[3];
    EXPECT_EQ(r.number, 4);
    EXPECT_EQ(r.boats[0].place, 1);
    // Boats 1 and 2 share first place in the dead heat, while the place text of boat 4 keeps its
    // leading zero.
    EXPECT_EQ(r.boats[1].place, 1);
    EXPECT_EQ(r.boats[3].placeText, "03");
    EXPECT_EQ(r.boats[0].registration, "5166");
    EXPECT_EQ(r.boats[5].course, 6);  // boat 6 entered from course 6
    // With the dead heat there are four payouts across the two kinds asked for; the last is the
    // trifecta 2-1-4.
    ASSERT_EQ(r.payouts.size(), 4u);
    EXPECT_EQ(r.payouts[3].combination, "2-1-4");
    EXPECT_EQ(r.payouts[3].yen, 310);
}

TEST(RaceDatabase, LatestRacesOfARacer) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    store(db, realDays());
    // At most 10 rows come back for the registration, newest first.
    const auto rows = db.latestRacesOf("4420", 10);  // K1 in 津 9R of 2019-10-31
    const auto found = std::find_if(rows.begin(), rows.end(), [](const RacerRaceRow& r) {
        return r.date == RaceDate{2019, 10, 31} && r.race == 9;
    });
    ASSERT_NE(found, rows.end());
    const RacerRaceRow& k1 = *found;
    EXPECT_EQ(k1.date, (RaceDate{2019, 10, 31}));
    EXPECT_EQ(k1.stadium, findStadiumByName(sj("津")));
    EXPECT_EQ(k1.race, 9);
    EXPECT_EQ(k1.boat, 2);
    // A K1 boat has no course, so it reads as 0, and its start flag is the letter K.
    EXPECT_EQ(k1.course, 0);
    EXPECT_EQ(k1.startFlag, 'K');
    EXPECT_EQ(k1.placeText, "K1");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Rows are in descending date, and descending race number within a date.
        EXPECT_GE(std::tuple(rows[i - 1].date, rows[i - 1].race),
                  std::tuple(rows[i].date, rows[i].race));
    }
    EXPECT_EQ(db.latestRacesOf("4420", 1).size(), 1u);
    EXPECT_TRUE(db.latestRacesOf("9999", 5).empty());
    // An unknown or non-numeric registration gives no rows rather than an error.
    EXPECT_TRUE(db.latestRacesOf("44x0", 5).empty());
}

TEST(RaceDatabase, TablesExportAsCsvWithAHeaderLine) {
    test::TempWorkspace ws;
    RaceDatabase db(ws.path());
    store(db, {realDay("k191031.lzh")});
    auto firstLines = [](const std::string& csv, int n) {
        std::size_t end = 0;
        for (int i = 0; i < n; ++i) {
            // end moves past the n-th CRLF, so the substring holds n whole lines.
            end = csv.find("\r\n", end) + 2;
        }
        return csv.substr(0, end);
    };
    // The rows go by date, stadium code and race: 戸田 (02) 1R first.
    const std::string technique =
        cp932ToUtf8(db.readResultsDay({2019, 10, 31}).meetings.back().races.front().technique);
    EXPECT_EQ(firstLines(db.csvOf(ExportTable::Races), 2),
              "date,stadium,stadium_code,race,cancelled,void,name,distance,weather,"
              "wind_direction,wind_speed,wave,fixed_entry,technique\r\n"
              "2019-10-31,戸田,2,1,0,0,予選,1800,曇り,無風,0,0,0," +
                  technique + "\r\n");
    const std::string boats = db.csvOf(ExportTable::Boats);
    EXPECT_EQ(firstLines(boats, 1),
              "date,stadium,stadium_code,race,boat,row,place,place_code,registration,name,motor,"
              "boat_number,exhibition_time,course,start_flag,start_timing,race_time\r\n");
    // Boat names keep their inner full-width blanks. Fields with no value, such as a place code or
    // a course, export as empty.
    EXPECT_NE(boats.find("2019-10-31,福岡,22,1,1,1,1,,4506,稗　田　　聖　也,44,124,6.86,1,,0.21,"
                         "110.1\r\n"),
              std::string::npos);
    EXPECT_NE(boats.find("2019-10-31,津,9,9,2,6,,K1,4420,津久井　　拓　也,43,19,,,K,,\r\n"),
              std::string::npos);
    const std::string payouts = db.csvOf(ExportTable::Payouts);
    EXPECT_NE(payouts.find("2019-10-31,福岡,22,2,trifecta,３連単,2,2-3-1,2250,20,0,0\r\n"),
              std::string::npos);
    const std::string cards = db.csvOf(ExportTable::Cards);  // a header and no row
    // With no card stored, the export is the header line alone.
    EXPECT_EQ(cards, firstLines(cards, 1));
}

// --- files it must not touch -----------------------------------------------------------------

TEST(RaceDatabase, ANewFileGetsTheSchemaOnceAndAMissingOneIsNotCreatedForReaders) {
    test::TempWorkspace ws;
    // Opening for reading only fails on a missing file and does not create it.
    EXPECT_EQ(test::errorOf([&] { RaceDatabase(ws.path(), RaceDatabase::Open::ExistingOnly); }),
              "kyotei.db がありません。競走成績を取り込むと作られます");
    EXPECT_FALSE(ws.exists("kyotei.db"));

    // An empty file is taken as a new database and gets the schema.
    ws.write("kyotei.db", "");  // an empty file is an empty database
    {
        RaceDatabase db(ws.path());
        store(db, {realDay("k200803.lzh")});
    }
    EXPECT_EQ(countOf(ws.path(), "PRAGMA user_version"), kRaceDatabaseVersion);
    // The file is stamped with a fixed application id and the current schema version. This is what
    // later opens check to tell this program's files from others.
    EXPECT_EQ(countOf(ws.path(), "PRAGMA application_id"), 0x4B594F54);
    // The reference tables are filled when the schema is created: 24 stadiums and 7 bet kinds.
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM stadiums"), 24);
    EXPECT_EQ(countOf(ws.path(), "SELECT count(*) FROM bet_kinds"), 7);
    // Opening again keeps what it holds.
    EXPECT_EQ(RaceDatabase(ws.path()).resultsDays().size(), 1u);
}

// Pages damaged behind an intact first page: found by the first read that meets them.
TEST(RaceDatabase, DamageFoundWhileReadingIsReportedAsDamage) {
    test::TempWorkspace ws;
    {
        RaceDatabase db(ws.path());
        store(db, realDays());
    }
    std::string bytes = ws.read("kyotei.db");
    // The database is taken to have 4096-byte pages. The first page is left intact so opening
    // succeeds and the damage surfaces only on a read.
    constexpr std::size_t kPage = 4096;
    ASSERT_GT(bytes.size(), 4 * kPage);
    for (std::size_t i = kPage; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
    }
    ws.write("kyotei.db", bytes);
    RaceDatabase db(ws.path(), RaceDatabase::Open::ExistingOnly);
    const std::string message = test::errorOf([&] { db.readResultsDay({2019, 10, 31}); });
    EXPECT_EQ(message.rfind("kyotei.db は壊れています（SQLite: ", 0), 0u) << message;
    // Reporting the damage must not rewrite the file.
    EXPECT_EQ(ws.read("kyotei.db"), bytes);
}

struct Unusable {
    const char* what;
    // Creates the unusable database file at the given path.
    void (*make)(const std::filesystem::path& file);
    // The error message must start with this text.
    const char* messageStart;
};

class UnusableFile : public ::testing::TestWithParam<Unusable> {};

TEST_P(UnusableFile, IsReportedAndNeverWritten) {
    test::TempWorkspace ws;
    GetParam().make(RaceDatabase::fileOf(ws.path()));
    // The whole workspace is snapshotted, so any file created, changed or removed by a failed open
    // is caught.
    const test::Snapshot before = test::snapshot(ws.path());
    for (const auto mode :
         {RaceDatabase::Open::CreateIfMissing, RaceDatabase::Open::ExistingOnly}) {
        // Both open modes must refuse the file with the same message start.
        const std::string message = test::errorOf([&] { RaceDatabase db(ws.path(), mode); });
        EXPECT_EQ(message.rfind(GetParam().messageStart, 0), 0u) << message;
    }
    EXPECT_EQ(test::snapshot(ws.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableFile,
    ::testing::Values(
        Unusable{"damaged",
                 [](const std::filesystem::path& f) {
                     std::string bytes(8192, '\0');
                     for (std::size_t i = 0; i < bytes.size(); ++i) {
                         // The pattern never forms a SQLite header, so SQLite rejects the file as
                         // not a database.
                         bytes[i] = static_cast<char>(i * 7);
                     }
                     FILE* out = std::fopen(f.c_str(), "wb");
                     std::fwrite(bytes.data(), 1, bytes.size(), out);
                     std::fclose(out);
                 },
                 "kyotei.db は壊れています（SQLite: file is not a database）。このファイルには"
                 "書き込みません。"},
        Unusable{"newer",
                 [](const std::filesystem::path& f) {
                     { RaceDatabase db(f.parent_path()); }
                     // A valid database is created first, then its schema version is raised past
                     // the one this program reads.
                     sqlite::Database db(f, sqlite::OpenMode::ReadWrite);
                     db.exec("PRAGMA user_version = 7");
                 },
                 "kyotei.db は新しい版で作られています（データベースの版 7、このプログラムが読める"
                 "のは版 1 まで）。"},
        Unusable{"foreign",
                 [](const std::filesystem::path& f) {
                     // A SQLite database made by other means: it has a table of its own and lacks
                     // the stamps this program checks.
                     sqlite::Database db(f, sqlite::OpenMode::ReadWriteCreate);
                     db.exec("CREATE TABLE notes (text TEXT)");
                 },
                 "kyotei.db はこのプログラムのデータベースではありません。"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kyotei
