/*
 * Tests the functions that decide which files and archive members hold a race day and read their
 * texts. They check which names count as results or race cards, and how a folder expands into its
 * downloaded day files in case-blind name order. They also check how a source's bytes are told
 * apart as an LZH archive or plain text, how texts are cut at Ctrl-Z, and the exact errors for
 * empty, damaged or missing inputs. Inputs come from fixtures, stored archives built in memory, or
 * a temporary workspace.
 */
#include "stadiums/results_source.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "samples/lzh_writer.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::errorOf;
using test::fixture;
using test::TempWorkspace;

// From these cases, a results member starts with K in either case, has something between the K and
// a .TXT extension of any case, and has nothing after the extension. "K.TXT" fails only for
// lacking that middle part, and B names, .LZH names and backups are not results.
TEST(ResultsSource, MemberNames) {
    struct Case {
        const char* name;
        bool results;
    };
    const Case cases[] = {
        {"K191031.TXT", true},      {"k191031.txt", true},
        {"K191031.txt", true},      {"KX.TXT", true},
        {"K.TXT", false},           {"fan2310.txt", false},
        {"K191031.LZH", false},     {"B191031.TXT", false},
        {"K191031.TXT.bak", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isResultsMemberName(c.name), c.results) << c.name;
    }
}

// Each name is checked against both kinds, so a B name is a card and never a results member, and a
// K name the reverse. A bare "B.TXT" fails for both, like "K.TXT".
TEST(ResultsSource, EachKindOfDayFileHasItsOwnMembers) {
    struct Case {
        const char* name;
        bool results;
        bool card;
    };
    const Case cases[] = {
        {"K200803.TXT", true, false}, {"B200803.TXT", false, true},  {"b200803.txt", false, true},
        {"B.TXT", false, false},      {"b200803.lzh", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDayMemberName(c.name, kResultsFiles), c.results) << c.name;
        EXPECT_EQ(isDayMemberName(c.name, kRaceCardFiles), c.card) << c.name;
    }
    // An official card archive holds no results file, and a results archive no card.
    const auto card = dayTexts(fixture("archives/b231118.lzh"), "b231118.lzh", kRaceCardFiles);
    // The official card archive yields exactly one card text, its member name reported in lower
    // case and its bytes beginning with the card start line.
    ASSERT_EQ(card.size(), 1u);
    EXPECT_EQ(card[0].member, "b231118.txt");
    EXPECT_TRUE(card[0].bytes.starts_with("STARTB\r\n"));
    // Asking the same card archive for results raises the no-results error, naming the archive by
    // the display name passed in rather than by the fixture path.
    EXPECT_EQ(errorOf([] { resultsTexts(fixture("archives/b231118.lzh"), "b.lzh"); }),
              "LZH 書庫 'b.lzh' に競走成績ファイル (K*.TXT) がありません");
}

// The folder mixes day names with decoys: other prefixes, names without a date, a hidden name, a
// non-ASCII name, mixed-case extensions, and a directory named like a results file.
TEST(ResultsSource, AFolderStandsForItsDownloadedNamesInDateOrder) {
    TempWorkspace folder;
    for (const char* name :
         {"k191101.lzh", "K191102.TXT", "K191031.TXT", "kdata.txt", "fan2310.lzh", "K191103.txt",
          "k191104.LZH", "b191105.lzh", "B191031.TXT", "B191106.txt", "K.TXT", "b.lzh",
          ".K191106.TXT", "桐生.txt", "bonus.lzh"}) {
        folder.write(name, "x");
    }
    // A directory that carries a results name must not be listed, so only regular files of the
    // right shape are taken from a folder.
    std::filesystem::create_directory(folder.file("K191107.TXT"));
    TempWorkspace other;
    other.write("my results.dat", "x");
    // A file given by its own path is listed whatever its name, while the folder contributes only
    // its downloaded-style day names.
    const auto sources = listDaySources({folder.path(), other.file("my results.dat")});
    // The race cards before the results: the order is the names', letter case ignored.
    const std::vector<std::filesystem::path> expected = {
        folder.file("B191031.TXT"),  folder.file("b191105.lzh"), folder.file("bonus.lzh"),
        folder.file("K191031.TXT"),  folder.file("k191101.lzh"), folder.file("K191102.TXT"),
        other.file("my results.dat")};
    // In this folder, the kept names are an upper-case K or B name with .TXT or a lower-case k or
    // b name with .lzh (bonus.lzh included), and the mixed-case K191103.txt, B191106.txt and
    // k191104.LZH are dropped. Sorting ignores case, so every B or b name precedes every K or k
    // name.
    EXPECT_EQ(sources, expected);
    for (const char* name : {"B191031.TXT", "b191105.lzh", "K191031.TXT", "k191101.lzh"}) {
        EXPECT_TRUE(isDownloadedDayName(name)) << name;
    }
    for (const char* name : {"B191106.txt", "b.lzh", "K.TXT", "kdata.txt", "k191104.LZH"}) {
        EXPECT_FALSE(isDownloadedDayName(name)) << name;
    }
}

// One missing path among otherwise valid inputs fails the whole listing with a FileNotFound error
// whose place is that path, even though the folder next to it exists.
TEST(ResultsSource, AMissingInputIsTheFileErrorInIt) {
    TempWorkspace ws;
    const auto e = test::errorOf([&] { listDaySources({ws.path(), ws.file("K991231.TXT")}); });
    EXPECT_EQ(e, ws.file("K991231.TXT").string() + ": ファイルが見つかりません");
    EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(e.place().file, ws.file("K991231.TXT").string());
}

// What an import takes from a source: results and race cards, told apart by content (an
// archive's members by their names, a plain text by its first line).
TEST(ResultsSource, AnImportTellsResultsFromRaceCardsByContent) {
    const std::string results = fixture("results/biwako_hiragana.TXT");
    const std::string card = "STARTB\r\n24BBGN\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<DayKind> kinds;
        std::vector<std::string> members;
    };
    // A plain text gives one entry with an empty member name, and it is a card only when its first
    // line is exactly the card start line, with CR LF or LF endings. "STARTBX" therefore falls
    // back to results.
    const Case cases[] = {
        {"a results file", results, {DayKind::Results}, {""}},
        {"a race card", card, {DayKind::RaceCard}, {""}},
        {"a race card with LF line ends", "STARTB\n", {DayKind::RaceCard}, {""}},
        {"anything else is read as results", "STARTBX\r\n", {DayKind::Results}, {""}},
        {"an archive of both, in name order",
         samples::storedLzhArchive(
             {{"K241001.TXT", results}, {"INFO.TXT", "note"}, {"B241001.TXT", card}}),
         {DayKind::RaceCard, DayKind::Results},
         {"b241001.txt", "k241001.txt"}},
        {"an official card archive",
         fixture("archives/b231118.lzh"),
         {DayKind::RaceCard},
         {"b231118.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DayText> texts = importDayTexts(c.bytes, "x");
        std::vector<DayKind> kinds;
        std::vector<std::string> members;
        for (const DayText& t : texts) {
            kinds.push_back(t.kind);
            members.push_back(t.member);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(members, c.members);
    }
    // An archive of neither is refused as an archive without results always was.
    EXPECT_EQ(errorOf([] {
                  importDayTexts(samples::storedLzhArchive({{"INFO.TXT", "note"}}), "n.lzh");
              }),
              "LZH 書庫 'n.lzh' に競走成績ファイル (K*.TXT) がありません");
}

TEST(ResultsSource, TheDayKeyIgnoresTheLetterCaseAndTheArchive) {
    // The key is the member name when there is one, else the file's own name, upper-cased. So the
    // plain K191031.TXT and the member k191031.txt of k191031.lzh name the same day.
    EXPECT_EQ(resultsDayKey("/d/K191031.TXT", ""), "K191031.TXT");
    EXPECT_EQ(resultsDayKey("/d/k191031.lzh", "k191031.txt"), "K191031.TXT");
    // The key follows the member, not the archive: an archive named for one day that holds another
    // day's member is keyed as that other day.
    EXPECT_NE(resultsDayKey("/d/k191031.lzh", "k191101.txt"), resultsDayKey("/d/K191031.TXT", ""));
}

// Archive bytes saved as .TXT and results text saved as .lzh are read by their bytes. The first
// still yields its two results members, and the second yields one text with an empty member and
// its bytes as written.
TEST(ResultsSource, TheKindIsToldByContentNotByName) {
    TempWorkspace ws;
    const std::string text = fixture("results/biwako_hiragana.TXT");
    const std::string archive = fixture("archives/two_days_and_note.lzh");
    ws.write("archive.TXT", archive);
    ws.write("text.lzh", text);

    const auto fromArchive = readResultsSource(ws.file("archive.TXT"));
    ASSERT_EQ(fromArchive.size(), 2u);
    const auto fromText = readResultsSource(ws.file("text.lzh"));
    ASSERT_EQ(fromText.size(), 1u);
    EXPECT_EQ(fromText[0].member, "");
    EXPECT_EQ(fromText[0].bytes, text);
}

TEST(ResultsSource, ResultsMembersInNameOrder) {
    // Stored in the order K201121, K191031, INFO: read K191031 first, INFO not at all.
    const auto texts = resultsTexts(fixture("archives/two_days_and_note.lzh"), "a.lzh");
    ASSERT_EQ(texts.size(), 2u);
    // k191031.txt comes first though stored second, and the member names come back in lower case.
    EXPECT_EQ(texts[0].member, "k191031.txt");
    EXPECT_EQ(texts[0].bytes, fixture("results/dead_heat_second_and_biwa_kanji.TXT"));
    EXPECT_EQ(texts[1].member, "k201121.txt");
    EXPECT_EQ(texts[1].bytes, fixture("results/biwako_hiragana.TXT"));

    // Names compare without regard to letter case, as the archivers store them differently.
    const auto mixed = resultsTexts(
        samples::storedLzhArchive({{"k3.txt", "3"}, {"K2.TXT", "2"}, {"K1.txt", "1"}}), "b.lzh");
    ASSERT_EQ(mixed.size(), 3u);
    // The stored order is k3, K2, K1, yet the texts come back as 1, 2, 3, so the order is by name
    // and not by position in the archive.
    EXPECT_EQ(mixed[0].bytes + mixed[1].bytes + mixed[2].bytes, "123");
}

// A 0x1A byte ends a text: it and everything after it are dropped, both in a plain file and in an
// archive member, leaving only the line before it.
TEST(ResultsSource, CtrlZEndsEveryText) {
    const auto plain = resultsTexts(std::string("STARTK\r\n\x1A"
                                                "01KBGN\r\n"),
                                    "K1.TXT");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].bytes, "STARTK\r\n");
    const auto member =
        resultsTexts(samples::storedLzhArchive({{"K1.TXT", std::string("FINALK\r\n\x1A"
                                                                       "junk")}}),
                     "a.lzh");
    ASSERT_EQ(member.size(), 1u);
    EXPECT_EQ(member[0].bytes, "FINALK\r\n");
}

// An archive without any K member, whether it holds only a README or is the fan2310 fixture,
// raises the no-results error. A damaged member raises a CRC error naming the archive and the
// lower-cased member, so the whole read fails.
TEST(ResultsSource, ArchivesThatHoldNoDayAreErrors) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {samples::storedLzhArchive({{"README.TXT", "hello"}}),
         "LZH 書庫 'x/a.lzh' に競走成績ファイル (K*.TXT) がありません"},
        {fixture("archives/fan2310.lzh"),
         "LZH 書庫 'x/a.lzh' に競走成績ファイル (K*.TXT) がありません"},
        {fixture("archives/k200803_damaged.lzh"),
         "LZH 書庫 'x/a.lzh' の 'k200803.txt' が壊れています (CRC が合いません)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(test::errorOf([&] { resultsTexts(c.bytes, "x/a.lzh"); }), c.message);
    }
    TempWorkspace ws;
    // Reading a missing path directly is expected to give the bare not-found text, without the
    // path prefix seen in the listing error above.
    EXPECT_EQ(test::errorOf([&] { readResultsSource(ws.file("K999999.TXT")); }),
              "ファイルが見つかりません");
}

}  // namespace
}  // namespace kyotei
