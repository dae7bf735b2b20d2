// The import's second store: the real days and cards in kyotei.db as the files hold them, a
// results day never counted twice unless asked, a card day replaced, layouts that break and
// databases that must not be written, and the recovery that asks the database.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/cp932.h"
#include "common/text_file.h"
#include "common/workspace_commit.h"
#include "races/race_card.h"
#include "races/race_database.h"
#include "races/race_details.h"
#include "races/race_import.h"
#include "races/sqlite.h"
#include "samples/lzh_writer.h"
#include "samples/race_card_file.h"
#include "samples/results_file.h"
#include "stadiums/results_source.h"
#include "support/database_content.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::Holding;
using test::holding;
using test::sj;
using test::TempWorkspace;
namespace fs = std::filesystem;

// Path of an archive under the test data's archives folder.
fs::path archive(std::string_view name) {
    return fs::path(KYOTEI_TEST_DATA_DIR) / "archives" / std::string(name);
}

// The three real days of which the tests hold both the results and the race card.
const std::vector<std::string> kRealDays = {"200803", "201121", "231118"};

// Lists each day's results archive (k) followed by its card archive (b), so one batch gets both
// kinds, mixed.
std::vector<fs::path> realArchives() {
    std::vector<fs::path> files;
    for (const std::string& d : kRealDays) {
        files.push_back(archive("k" + d + ".lzh"));
        files.push_back(archive("b" + d + ".lzh"));
    }
    return files;
}

const MeetingResults& meetingAt(const ResultsDay& day, std::string_view utf8Stadium) {
    // Looks up the Stadium entry by name and matches meetings on the pointer, so the meeting must
    // refer to that same table entry.
    const Stadium* stadium = findStadiumByName(sj(utf8Stadium));
    const auto it = std::find_if(day.meetings.begin(), day.meetings.end(),
                                 [&](const MeetingResults& m) { return m.stadium == stadium; });
    // Throwing makes a missing stadium fail the test with its name.
    if (it == day.meetings.end()) {
        throw std::runtime_error("no meeting at " + std::string(utf8Stadium));
    }
    return *it;
}

const RaceDetails& raceOf(const MeetingResults& m, int number) {
    // Expects the meeting to hold the requested number; the result of find_if is dereferenced as
    // found.
    return *std::find_if(m.races.begin(), m.races.end(),
                         [&](const RaceDetails& r) { return r.number == number; });
}

// Pairs each line's combination with its yen, in the file's order and whatever its status, so the
// comparisons below check the order too.
std::vector<std::pair<std::string, std::int32_t>> paid(const RaceDetails& race, BetKind kind) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (const Payout* p : payoutsOf(race, kind)) {
        out.emplace_back(p->combination, p->yen);
    }
    return out;
}

// A fresh workspace with its 24 empty stadium files.
struct Workspace {
    // Creates a temporary workspace and writes the 24 empty stadium files before any import runs.
    TempWorkspace ws;
    Workspace() { test::writeStadiumFiles(ws.path()); }
    const fs::path& path() const { return ws.path(); }
};

// --- the real days ----------------------------------------------------------------------------

TEST(ImportStore, TheRealDaysAndCardsAreStoredAsTheFilesHoldThem) {
    // Imports the six archives of three days in a single batch.
    Workspace w;
    const BatchSummary summary = importBatch(realArchives(), w.path());
    ASSERT_EQ(summary.days.size(), 3u);
    ASSERT_EQ(summary.cardDays.size(), 3u);

    // Opens with ExistingOnly, so the test fails if the batch did not create kyotei.db.
    const RaceDatabase db(w.path(), RaceDatabase::Open::ExistingOnly);
    const std::vector<RaceDate> days = {{2020, 8, 3}, {2020, 11, 21}, {2023, 11, 18}};
    // The days come back in ascending date order for both the results and the cards.
    EXPECT_EQ(db.resultsDays(), days);
    EXPECT_EQ(db.cardDays(), days);

    // Every race of every day, field by field, as the details walk reads the file.
    int races = 0;
    for (const std::string& d : kRealDays) {
        const ResultsDay fromFile =
            readRaceDetails(readResultsSource(archive("k" + d + ".lzh")).front().bytes);
        // Each stored day is compared with a fresh read of the same archive, meeting by meeting:
        // stadium, title and every race field.
        const ResultsDay stored = db.readResultsDay(fromFile.date);
        ASSERT_EQ(stored.meetings.size(), fromFile.meetings.size());
        for (std::size_t m = 0; m < stored.meetings.size(); ++m) {
            SCOPED_TRACE(d + " " + cp932ToUtf8(fromFile.meetings[m].stadium->name));
            EXPECT_EQ(stored.meetings[m].stadium, fromFile.meetings[m].stadium);
            EXPECT_EQ(stored.meetings[m].title, fromFile.meetings[m].title);
            EXPECT_EQ(stored.meetings[m].races, fromFile.meetings[m].races);
            // Counts every race listed, including cancelled ones, since racesStored must equal
            // this total.
            races += static_cast<int>(fromFile.meetings[m].races.size());
        }
    }
    EXPECT_EQ(summary.racesStored, races);

    // Chosen races, against the lines of the official files.
    const ResultsDay nov18 = db.readResultsDay({2023, 11, 18});
    {
        // 蒲郡 4R: boats 1 and 2 dead-heated for first; both win tickets paid.
        const RaceDetails& r = raceOf(meetingAt(nov18, "蒲郡"), 4);
        ASSERT_EQ(r.boats.size(), 6u);
        EXPECT_EQ(r.boats[0].placeText, "01");
        EXPECT_EQ(r.boats[1].placeText, "01");
        EXPECT_EQ(r.boats[1].boat, 2);
        EXPECT_EQ(r.boats[1].registration, "4926");
        EXPECT_EQ(r.boats[2].place, 3);
        EXPECT_EQ(r.windDirection, sj("北西"));
        EXPECT_EQ(r.windSpeed, 2);
        EXPECT_EQ(r.technique, sj("抜き"));
        using P = std::vector<std::pair<std::string, std::int32_t>>;
        EXPECT_EQ(paid(r, BetKind::Win), (P{{"1", 110}, {"2", 100}}));
        EXPECT_EQ(paid(r, BetKind::Exacta), (P{{"1-2", 190}, {"2-1", 170}}));
        EXPECT_EQ(paid(r, BetKind::Trifecta), (P{{"1-2-4", 370}, {"2-1-4", 310}}));
        EXPECT_EQ(paid(r, BetKind::Trio), (P{{"1-2-4", 200}}));
        // The second trifecta line, 2-1-4, was the most popular (popularity 1).
        EXPECT_EQ(payoutsOf(r, BetKind::Trifecta)[1]->popularity, 1);
    }
    {
        // 江戸川: every race of the day cancelled; nothing but the cancellation is known.
        const MeetingResults& edogawa = meetingAt(nov18, "江戸川");
        ASSERT_EQ(edogawa.races.size(), 12u);
        const RaceDetails& r = raceOf(edogawa, 1);
        EXPECT_TRUE(r.cancelled);
        EXPECT_TRUE(r.boats.empty());
        EXPECT_TRUE(r.payouts.empty());
    }
    const ResultsDay nov21 = db.readResultsDay({2020, 11, 21});
    {
        // 芦屋 11R: boat 2 absent (K0): no exhibition, no course, no start.
        const RaceDetails& r = raceOf(meetingAt(nov21, "芦屋"), 11);
        const BoatResult& absent = r.boats[5];
        EXPECT_EQ(absent.placeText, "K0");
        EXPECT_EQ(absent.place, 0);
        EXPECT_EQ(absent.boat, 2);
        // A boat absent after the exhibition is stored with -1 for the exhibition time and 0 for
        // the course.
        EXPECT_EQ(absent.exhibitionTime, -1);
        EXPECT_EQ(absent.course, 0);
        EXPECT_EQ(absent.startFlag, 'K');
        EXPECT_EQ(r.name, sj("準優勝戦"));
        EXPECT_EQ(paid(r, BetKind::Trifecta),
                  (std::vector<std::pair<std::string, std::int32_t>>{{"1-5-3", 1750}}));
        // 若松 2R: boat 1 started flying (F0.02).
        const BoatResult& flying = raceOf(meetingAt(nov21, "若松"), 2).boats[5];
        EXPECT_EQ(flying.placeText, "F");
        EXPECT_EQ(flying.startFlag, 'F');
        // The start timing "F0.02" is stored as 2, with the 'F' kept in startFlag.
        EXPECT_EQ(flying.startTiming, 2);
        EXPECT_EQ(flying.course, 1);
    }
    // 宮島 on 2020-08-03: a block without data.
    EXPECT_FALSE(meetingAt(db.readResultsDay({2020, 8, 3}), "宮島").hasData);

    // The card of 大村 1R on 2020-11-21, beside its race.
    const std::vector<StoredRace> omura =
        db.runRaces({2020, 11, 21}, {2020, 11, 21}, findStadiumByName(sj("大村")), {});
    ASSERT_FALSE(omura.empty());
    EXPECT_EQ(omura[0].number, 1);
    // Motor and boat rates are kept as text, one entry per boat in an array indexed from 0.
    EXPECT_EQ(omura[0].motorRate[0], std::optional<std::string>("25.51"));
    EXPECT_EQ(omura[0].boatRate[0], std::optional<std::string>("23.40"));
    EXPECT_EQ(omura[0].motorRate[5], std::optional<std::string>("39.33"));
    int cardRaces = 0;
    for (const std::string& d : kRealDays) {
        const RaceCard card = readRaceCard(archive("b" + d + ".lzh"));
        for (const CardStadium& s : card.stadiums) {
            cardRaces += static_cast<int>(s.races.size());
        }
    }
    EXPECT_EQ(summary.cardsStored, cardRaces);
    const std::string cards = db.csvOf(ExportTable::Cards);
    // The CSV has one header line plus one row for each boat of each card race, six per race.
    EXPECT_EQ(std::count(cards.begin(), cards.end(), '\n'), 1 + 6 * cardRaces);

    // The two stores agree: the statistics of the stored days are the stadium files'.
    const auto stats = db.stadiumStats(std::nullopt, std::nullopt);
    for (const Stadium* s : stadiumsInFileOrder()) {
        StadiumStats file;
        loadAll(file, stadiumFilePath(w.path(), *s));
        EXPECT_EQ(stats[static_cast<std::size_t>(s->filePosition - 1)], file)
            << cp932ToUtf8(s->name);
    }
}

// Cards are told from results by content: a plain card by its first line, whatever its name; a
// folder stands for its card files too.
TEST(ImportStore, CardsAreToldByContentAndFoldersHoldThem) {
    // The folder holds a results day, a plain card, a card inside an LZH archive, and notes.txt.
    // notes.txt is neither results nor a card.
    TempWorkspace downloads;
    const auto results = samples::generateResultsDay({.seed = 1, .day = 1, .stadiums = 4});
    const auto card1 = samples::generateRaceCardDay({.seed = 1, .day = 1, .stadiums = 4});
    const auto card2 = samples::generateRaceCardDay({.seed = 2, .day = 2, .stadiums = 3});
    downloads.write(results.fileName, results.bytes);
    downloads.write(card1.fileName, card1.bytes);
    downloads.write("b241002.lzh", samples::storedLzhArchive({{card2.fileName, card2.bytes}}));
    downloads.write("notes.txt", "not taken");

    Workspace byFolder;
    const BatchSummary summary = importBatch({downloads.path()}, byFolder.path());
    EXPECT_EQ(summary.days.size(), 1u);
    // Both card days are taken from the folder: the plain file and the archive's member.
    ASSERT_EQ(summary.cardDays.size(), 2u);
    EXPECT_EQ(summary.cardDays[0].date, (RaceDate{2024, 10, 1}));
    EXPECT_EQ(summary.cardDays[1].member, "b241002.txt");  // as liblhasa reads a level-0 name
    // 12 races for each stadium: 4 stadiums on the first card and 3 on the second, 84 races.
    EXPECT_EQ(summary.cardsStored, 4 * 12 + 3 * 12);

    // The same card under a results file's name is still a card.
    Workspace byName;
    // Writes the first card under a name of the K…TXT form, the form results files take.
    downloads.write("K999999.TXT", card1.bytes);
    importBatch({downloads.file(results.fileName), downloads.file("K999999.TXT"),
                 downloads.file("b241002.lzh")},
                byName.path());
    // Importing the same content by name must leave the same database and stadium files as
    // importing the folder.
    EXPECT_EQ(holding(byName.path()).database, holding(byFolder.path()).database);
    EXPECT_EQ(test::stadiumFiles(byName.path()), test::stadiumFiles(byFolder.path()));
}

TEST(ImportStore, ACardDayImportedAgainReplacesTheCardHeld) {
    TempWorkspace downloads;
    // Both cards are generated with the same default day, so the second card's day is the one the
    // first card already holds.
    const auto first = samples::generateRaceCardDay({.seed = 1, .stadiums = 5});
    const auto second = samples::generateRaceCardDay({.seed = 2, .stadiums = 2});
    downloads.write("first.TXT", first.bytes);
    downloads.write("second.TXT", second.bytes);

    Workspace w;
    const Holding before = holding(w.path());
    importBatch({downloads.file("first.TXT")}, w.path());
    importBatch({downloads.file("second.TXT")}, w.path());
    // The stadium files are unchanged by both card imports.
    EXPECT_EQ(holding(w.path()).files, before.files);  // cards change no stadium file

    Workspace secondOnly;
    importBatch({downloads.file("second.TXT")}, secondOnly.path());
    // After replacement the database holds only the second card: the same as a workspace that
    // imported only the second card.
    EXPECT_EQ(holding(w.path()).database, holding(secondOnly.path()).database);
}

// --- a results day twice ----------------------------------------------------------------------

struct TwoDays {
    // The first day is stored inside an LZH archive named k241001.lzh; the second is the plain
    // text. They give 2024-10-01 and 2024-10-02.
    TempWorkspace downloads;
    fs::path first, second;
    TwoDays() {
        const auto a = samples::generateResultsDay({.seed = 1, .day = 1, .stadiums = 6});
        const auto b = samples::generateResultsDay({.seed = 2, .day = 2, .stadiums = 6});
        downloads.write("k241001.lzh", samples::storedLzhArchive({{a.fileName, a.bytes}}));
        downloads.write(b.fileName, b.bytes);
        first = downloads.file("k241001.lzh");
        second = downloads.file(b.fileName);
    }
};

// Builds options whose heldResultsDay callback always returns the given answer. If asked is given,
// the callback also appends each date it is asked about. The vector is captured by pointer, so it
// must outlive the batch.
BatchOptions answering(HeldResultsDay answer, std::vector<RaceDate>* asked = nullptr) {
    BatchOptions options;
    options.heldResultsDay = [answer, asked](const RaceDate& d) {
        if (asked != nullptr) {
            asked->push_back(d);
        }
        return answer;
    };
    return options;
}

TEST(ImportStore, ADayHeldAlreadyRefusesTheBatchNamingTheDays) {
    const TwoDays days;
    Workspace w;
    importBatch({days.first}, w.path());
    const Holding before = holding(w.path());
    // Refuse is what an import does unless told otherwise.
    for (const BatchOptions& options : {BatchOptions{}, answering(HeldResultsDay::Refuse)}) {
        try {
            // The day not yet held is listed first, yet it is not imported either: the refusal
            // covers the whole batch.
            importBatch({days.second, days.first}, w.path(), options);
            ADD_FAILURE() << "not refused";
        } catch (const HeldDaysError& e) {
            EXPECT_EQ(std::string(e.what()), "次の日の競走成績は取り込み済みです: 2024年10月1日 (" +
                                                 days.first.string() +
                                                 " (k241001.txt))。何も取り込んでいません");
            ASSERT_EQ(e.days().size(), 1u);
            EXPECT_EQ(e.days()[0].date, (RaceDate{2024, 10, 1}));
        }
        // Files and database are unchanged after each refusal.
        EXPECT_EQ(holding(w.path()), before);
    }
}

TEST(ImportStore, ManyDaysHeldAreNamedUpToTen) {
    TempWorkspace downloads;
    std::vector<fs::path> files;
    samples::ResultsDayOptions o{.seed = 1, .day = 1, .stadiums = 3};
    // Twelve consecutive days, each with a new seed so the contents differ.
    for (int d = 0; d < 12; ++d) {
        const auto day = samples::generateResultsDay(o);
        downloads.write(day.fileName, day.bytes);
        files.push_back(downloads.file(day.fileName));
        samples::advanceDay(o);
        ++o.seed;
    }
    Workspace w;
    importBatch(files, w.path());
    // A second import of the same twelve days finds all of them held. The message names ten of
    // them and counts the last two as "ほか 2 日".
    const std::string message = test::errorOf([&] { importBatch(files, w.path()); });
    EXPECT_NE(message.find("2024年10月10日 ("), std::string::npos) << message;
    EXPECT_EQ(message.find("2024年10月11日"), std::string::npos) << message;
    EXPECT_NE(message.find("、ほか 2 日。何も取り込んでいません"), std::string::npos) << message;
}

TEST(ImportStore, ADayImportedAgainIsCountedAgainAndHeldOnce) {
    const TwoDays days;
    Workspace w;
    importBatch({days.first}, w.path());
    std::vector<RaceDate> asked;
    const BatchSummary summary = importBatch({days.first, days.second}, w.path(),
                                             answering(HeldResultsDay::ImportAgain, &asked));
    // The callback is asked only about the day already held, never about the new one.
    EXPECT_EQ(asked, (std::vector<RaceDate>{{2024, 10, 1}}));
    EXPECT_EQ(summary.days.size(), 2u);

    // The stadium files: the first day twice, as two one-file imports count it.
    Workspace oneByOne;
    StadiumStats shared;
    // Three one-file imports that share one StadiumStats: the first day twice, then the second.
    // The batch's stadium files must equal the result, so the held day is counted a second time.
    for (const fs::path& f : {days.first, days.first, days.second}) {
        importRaceResults(f, oneByOne.path(), shared, answering(HeldResultsDay::ImportAgain));
    }
    EXPECT_EQ(test::stadiumFiles(w.path()), test::stadiumFiles(oneByOne.path()));
    // The database: each day once.
    Workspace once;
    importBatch({days.first, days.second}, once.path());
    // The database still holds each day once, exactly as a fresh import of both days.
    EXPECT_EQ(holding(w.path()).database, holding(once.path()).database);
}

TEST(ImportStore, ADaySkippedIsNeitherCountedNorStored) {
    const TwoDays days;
    Workspace w;
    importBatch({days.first}, w.path());
    const BatchSummary summary =
        importBatch({days.first, days.second}, w.path(), answering(HeldResultsDay::Skip));
    EXPECT_EQ(summary.skippedDays, (std::vector<RaceDate>{{2024, 10, 1}}));
    ASSERT_EQ(summary.days.size(), 1u);
    EXPECT_EQ(summary.days[0].date, (RaceDate{2024, 10, 2}));

    Workspace once;
    importBatch({days.first, days.second}, once.path());
    // Skipping the held day leaves everything exactly as a single fresh import of both days would.
    EXPECT_EQ(holding(w.path()), holding(once.path()));
}

TEST(ImportStore, GivingUpChangesNothing) {
    const TwoDays days;
    Workspace w;
    importBatch({days.first}, w.path());
    const Holding before = holding(w.path());
    std::vector<std::string> status;
    BatchOptions options = answering(HeldResultsDay::GiveUp);
    options.status = [&](std::string_view s) { status.emplace_back(s); };
    // The day not yet held is listed first; giving up still stores nothing, not even that day.
    const BatchSummary summary = importBatch({days.second, days.first}, w.path(), options);
    EXPECT_TRUE(summary.givenUp);
    EXPECT_TRUE(summary.days.empty());
    EXPECT_EQ(holding(w.path()), before);
    // The finished status is never reported when the batch gives up.
    EXPECT_TRUE(std::find(status.begin(), status.end(), kStatusFinished) == status.end());
}

TEST(ImportStore, TheSameDateTwiceInOneBatchIsRefused) {
    TempWorkspace downloads;
    // Same-date duplicates are found by content: copy.TXT has another name but the same date. The
    // same holds for the two cards.
    const auto day = samples::generateResultsDay({.seed = 1, .stadiums = 3});
    downloads.write("K241001.TXT", day.bytes);
    downloads.write("copy.TXT", day.bytes);
    const auto card = samples::generateRaceCardDay({.seed = 1, .stadiums = 3});
    downloads.write("B241001.TXT", card.bytes);
    downloads.write("card copy.TXT", card.bytes);
    Workspace w;
    const Holding before = holding(w.path());
    // The error names both paths in the order they were given.
    EXPECT_EQ(
        test::errorOf([&] {
            importBatch({downloads.file("K241001.TXT"), downloads.file("copy.TXT")}, w.path());
        }),
        "同じ日の競走成績が 2 度あります: '" + downloads.file("K241001.TXT").string() + "' と '" +
            downloads.file("copy.TXT").string() + "'");
    EXPECT_EQ(
        test::errorOf([&] {
            importBatch({downloads.file("B241001.TXT"), downloads.file("card copy.TXT")}, w.path());
        }),
        "同じ日の番組表が 2 度あります: '" + downloads.file("B241001.TXT").string() + "' と '" +
            downloads.file("card copy.TXT").string() + "'");
    EXPECT_EQ(holding(w.path()), before);
}

// --- bad input --------------------------------------------------------------------------------

// The n-th line (from 1) of a CR LF text replaced.
std::string withLine(std::string text, std::size_t n, std::string_view line) {
    // Splits into lines, replaces line n (counted from 1), and joins again with CR LF. at() throws
    // for an n past the end, and for 0, which wraps round.
    std::vector<std::string> lines;
    for (LineReader r(text); !r.eof();) {
        lines.emplace_back(r.next());
    }
    lines.at(n - 1) = std::string(line);
    return joinLinesCrLf(lines);
}

// The number (from 1) of the first line of the text that starts with `head`.
std::size_t lineStarting(const std::string& text, std::string_view head) {
    // Counts lines from 1 and returns the first match; a text without a match throws.
    std::size_t n = 0;
    for (LineReader r(text); !r.eof();) {
        ++n;
        if (r.next().starts_with(head)) {
            return n;
        }
    }
    throw std::runtime_error("no such line");
}

TEST(ImportStore, ADetailOrCardThatBreaksItsLayoutIsNamedAndChangesNothing) {
    TempWorkspace downloads;
    const auto good = samples::generateResultsDay({.seed = 1, .day = 1, .stadiums = 4});
    const auto results = samples::generateResultsDay({.seed = 2, .day = 2, .stadiums = 4});
    const auto card = samples::generateRaceCardDay({.seed = 3, .day = 3, .stadiums = 2});
    // A boat row whose registration number is no number, in the results' details.
    const std::size_t boatRow = lineStarting(results.bytes, "  01  ");
    const std::string badResults =
        withLine(results.bytes, boatRow,
                 "  01  1 43x0 " + sj("青　波　　一　郎 12  123  6.71   1    0.15     1.52.3"));
    // A racer line cut short, in the card.
    const std::size_t racerLine = lineStarting(card.bytes, "1 ");
    // The racer line "1 4919" is cut to 6 bytes; the error below reports that length.
    const std::string badCard = withLine(card.bytes, racerLine, "1 4919");
    downloads.write(good.fileName, good.bytes);
    downloads.write("k241002.lzh", samples::storedLzhArchive({{results.fileName, badResults}}));
    downloads.write("b241003.lzh", samples::storedLzhArchive({{card.fileName, badCard}}));

    struct Case {
        fs::path bad;
        std::string member;
        std::size_t line;
        std::string message;
    };
    // The expected error text is the path, then the archive member in brackets, then the line
    // number, then the message.
    const Case cases[] = {
        {downloads.file("k241002.lzh"), "k241002.txt", boatRow,
         "競走成績の明細の形が崩れています: 登録番号 '43x0' が数字 4 桁ではありません"},
        {downloads.file("b241003.lzh"), "b241003.txt", racerLine,
         "1号艇の行が 79 バイトではありません (6 バイト)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Workspace w;
        const Holding before = holding(w.path());
        const test::ThrownError e = test::errorOf([&] {
            // A good file comes first in the batch, yet the bad one stops everything: nothing is
            // written, not even the good day.
            importBatch({downloads.file(good.fileName), c.bad}, w.path());
        });
        EXPECT_EQ(e, c.bad.string() + " (" + c.member + ") の " + std::to_string(c.line) +
                         " 行目: " + c.message);
        EXPECT_EQ(holding(w.path()), before);
        EXPECT_FALSE(fs::exists(RaceDatabase::fileOf(w.path())));  // not even a new kyotei.db
        // The one-file import of the screen names the place of a broken layout too.
        StadiumStats stats;
        // The one-file import must report the same text for the same broken file.
        EXPECT_EQ(test::errorOf([&] { importRaceResults(c.bad, w.path(), stats); }), e.text());
    }
}

TEST(ImportStore, ADatabaseDamagedOrOfANewerVersionIsNeverWritten) {
    const TwoDays days;
    struct Case {
        const char* what;
        std::function<void(const fs::path& workspace)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"damaged",
         [](const fs::path& ws) {
             // Fills kyotei.db with 8192 bytes of 'x', so it no longer reads as a database.
             writeFileAtomic(RaceDatabase::fileOf(ws), std::string(8192, 'x'));
         },
         "kyotei.db は壊れています"},
        {"newer",
         [](const fs::path& ws) {
             { RaceDatabase db(ws); }
             // The inner braces destroy the RaceDatabase before this raw connection opens. Setting
             // user_version to 99 makes the file look as if a newer version created it.
             sqlite::Database raw(RaceDatabase::fileOf(ws), sqlite::OpenMode::ReadWrite);
             raw.exec("PRAGMA user_version = 99");
         },
         "kyotei.db は新しい版で作られています"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        c.spoil(w.path());
        const test::Snapshot before = test::snapshot(w.path());
        const std::string message = test::errorOf([&] { importBatch({days.first}, w.path()); });
        EXPECT_TRUE(message.starts_with(c.message)) << message;
        // The snapshot compares every file byte for byte, so even opening the database must not
        // change it.
        EXPECT_EQ(test::snapshot(w.path()), before);  // kyotei.db byte for byte, the files too
    }
}

// --- recovery ---------------------------------------------------------------------------------

// A journal whose decision the database holds is completed; one whose decision it does not
// hold (or with no kyotei.db at all) is undone; one whose decision cannot be asked is left.
TEST(ImportStore, RecoveryMakesTheStadiumFilesAgreeWithTheDatabase) {
    struct Case {
        const char* what;
        // Whether the database records the journal's token, token-1. The not-decided case records
        // token-2, so the database exists but does not hold the decision.
        bool databaseHoldsIt;
        // Whether kyotei.db is created before recovery.
        bool database;
        // Whether kyotei.db is then overwritten with bytes that are not a database.
        bool damaged;
    };
    const Case cases[] = {
        {"decided", true, true, false},
        {"not decided", false, true, false},
        {"no kyotei.db", false, false, false},
        {"kyotei.db damaged", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace w;
        if (c.database) {
            RaceDatabase db(w.path());
            RaceDatabase::Writer writer = db.begin();
            writer.recordCommit(c.databaseHoldsIt ? "token-1" : "token-2");
            writer.commit();
        }
        if (c.damaged) {
            writeFileAtomic(RaceDatabase::fileOf(w.path()), std::string(8192, 'x'));
        }
        // Writes a pending temporary file and a journal under token-1 that would rename it onto
        // 桐生.txt.
        w.ws.write(".桐生.txt.tmp-aaaaaa", "new 桐生\r\n");
        w.ws.write(".kyotei-import-journal",
                   encodeJournal({"token-1", {{".桐生.txt.tmp-aaaaaa", "桐生.txt"}}}));
        const test::Snapshot before = test::snapshot(w.path());
        if (c.damaged) {
            // A database that cannot be read is an error, and neither the journal nor the
            // temporary file is touched.
            EXPECT_TRUE(test::errorOf([&] { recoverPendingImport(w.path()); })
                            .text()
                            .starts_with("kyotei.db は壊れています"));
            EXPECT_EQ(test::snapshot(w.path()), before);
            // And no import goes on.
            EXPECT_TRUE(test::errorOf([&] { importBatch({}, w.path()); })
                            .text()
                            .starts_with("kyotei.db は壊れています"));
            EXPECT_EQ(test::snapshot(w.path()), before);
            continue;
        }
        EXPECT_TRUE(recoverPendingImport(w.path()));
        // In every remaining case, recovery removes the journal and the temporary file. Only when
        // the database holds the decision is 桐生.txt replaced by the new text.
        test::Snapshot expected = before;
        expected.erase(".桐生.txt.tmp-aaaaaa");
        expected.erase(".kyotei-import-journal");
        if (c.databaseHoldsIt) {
            expected["桐生.txt"] = "new 桐生\r\n";
        }
        EXPECT_EQ(test::snapshot(w.path()), expected);
        // Recovery must not create a kyotei.db where there was none.
        EXPECT_FALSE(fs::exists(RaceDatabase::fileOf(w.path())) && !c.database);
    }
}

// --- the summary ------------------------------------------------------------------------------

TEST(ImportStore, TheSummaryLineCountsWhatWasStored) {
    // The counts are filled in by hand; no import runs.
    BatchSummary s;
    s.days.resize(4);
    s.blocks = 52;
    s.stadiums.resize(20);
    s.races = 640;
    s.filesWritten = 20;
    s.racesStored = 624;
    s.cardsStored = 540;
    // Seconds are printed with three decimals, so 0.5124 becomes "0.512". "days skipped" appears
    // only when skippedDays is not empty.
    EXPECT_EQ(batchSummaryLine(s, 0.5124),
              "4 days, 52 blocks, 20 stadiums, 640 races, 20 files written, 624 races stored, "
              "540 cards stored, 0.512 s");
    s.skippedDays.resize(3);
    // An integer duration of 2 is still printed with three decimals, as "2.000 s".
    EXPECT_EQ(batchSummaryLine(s, 2),
              "4 days, 52 blocks, 20 stadiums, 640 races, 20 files written, 624 races stored, "
              "540 cards stored, 3 days skipped, 2.000 s");
    // The Japanese form of the date does not zero-pad the month or the day.
    EXPECT_EQ((RaceDate{2020, 8, 3}).japanese(), "2020年8月3日");
    EXPECT_EQ((RaceDate{2020, 11, 21}).japanese(), "2020年11月21日");
}

}  // namespace
}  // namespace kyotei
