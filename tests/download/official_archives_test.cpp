/*
 * Checks the naming rules of the official daily archives. A day is read from text only as an
 * exact, real YYYY-MM-DD and is written back the same way. Each day and kind maps to one file name
 * and one address under a base, and the current day is taken on Japanese time. The base comes from
 * the argument, then an environment variable, then the site's default. archiveDefect accepts only
 * a whole LZH archive and names the fault otherwise; the environment test changes a process-wide
 * variable, so it leaves it unset at the end.
 */
#include "download/official_archives.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/workspace.h"

namespace kyotei::download {
namespace {

using namespace std::chrono;

Day ymd(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}};
}

// Anything but four digits, dash, two digits, dash, two digits forming a real calendar day gives
// nullopt: short fields, other separators, a sign, full-width digits, a trailing space and the
// empty string all fail.
TEST(OfficialArchives, DaysAreReadOnlyAsRealYyyyMmDd) {
    const struct {
        const char* text;
        std::optional<Day> day;
    } cases[] = {
        {"2023-11-18", ymd(2023, 11, 18)},
        {"2000-02-29", ymd(2000, 2, 29)},  // a leap day of a century divisible by 400
        {"2019-12-31", ymd(2019, 12, 31)},
        {"1900-02-29", std::nullopt},  // no leap day in 1900
        {"2023-02-29", std::nullopt},
        {"2023-13-01", std::nullopt},
        {"2023-00-10", std::nullopt},
        {"2023-11-31", std::nullopt},
        {"2023-11-00", std::nullopt},
        {"2023-1-18", std::nullopt},
        {"2023/11/18", std::nullopt},
        {"2023-11-18 ", std::nullopt},
        {"+023-11-18", std::nullopt},
        {"２０２３-11-18", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDay(c.text), c.day);
        if (c.day) {
            // Each valid day formats back to exactly its text, so parsing and formatting undo each
            // other on valid input.
            EXPECT_EQ(formatDay(*c.day), c.text);
        }
    }
}

// The name is the kind's letter (k for results, b for cards), then yymmdd and .lzh; the path adds
// the capital letter and yyyymm, so the results of 1999-12-31 are k991231.lzh under /K/199912/.
TEST(OfficialArchives, NamesAndAddressesFollowTheOfficialLayout) {
    const struct {
        Day day;
        ArchiveKind kind;
        const char* name;
        const char* path;
    } cases[] = {
        {ymd(2023, 11, 18), ArchiveKind::Results, "k231118.lzh", "/K/202311/k231118.lzh"},
        {ymd(2023, 11, 18), ArchiveKind::Cards, "b231118.lzh", "/B/202311/b231118.lzh"},
        {ymd(2020, 1, 5), ArchiveKind::Results, "k200105.lzh", "/K/202001/k200105.lzh"},
        {ymd(2009, 9, 9), ArchiveKind::Cards, "b090909.lzh", "/B/200909/b090909.lzh"},
        {ymd(1999, 12, 31), ArchiveKind::Results, "k991231.lzh", "/K/199912/k991231.lzh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(archiveFileName(c.kind, c.day), c.name);
        EXPECT_EQ(archiveUrl("http://www1.mbrace.or.jp/od2", c.kind, c.day),
                  std::string("http://www1.mbrace.or.jp/od2") + c.path);
        // A final "/" of the base makes no double one.
        EXPECT_EQ(archiveUrl("http://127.0.0.1:8080/od2//", c.kind, c.day),
                  std::string("http://127.0.0.1:8080/od2") + c.path);
    }
}

TEST(OfficialArchives, TheDayIsTheJapaneseOne) {
    // 2023-11-17 14:59:59 UTC is 23:59:59 in Japan; a second later it is the 18th there.
    const auto before = sys_days{year{2023} / 11 / 17} + hours{14} + minutes{59} + seconds{59};
    EXPECT_EQ(japaneseDay(before), ymd(2023, 11, 17));
    EXPECT_EQ(japaneseDay(before + seconds{1}), ymd(2023, 11, 18));
    // New Year's Eve in UTC is already New Year's Day in Japan after 15:00.
    EXPECT_EQ(japaneseDay(sys_days{year{2023} / 12 / 31} + hours{15}), ymd(2024, 1, 1));
}

// An empty argument counts as none given and an empty variable as unset; a given base wins over
// the variable.
TEST(OfficialArchives, TheBaseIsTheGivenOneThenTheEnvironmentsThenTheSites) {
    ::unsetenv(kBaseVariable);
    EXPECT_EQ(chooseBase(""), "http://www1.mbrace.or.jp/od2");
    EXPECT_EQ(chooseBase("http://mirror.example/od2"), "http://mirror.example/od2");
    ::setenv(kBaseVariable, "", 1);
    EXPECT_EQ(chooseBase(""), "http://www1.mbrace.or.jp/od2");
    ::setenv(kBaseVariable, "http://127.0.0.1:9/od2", 1);
    EXPECT_EQ(chooseBase(""), "http://127.0.0.1:9/od2");
    EXPECT_EQ(chooseBase("http://mirror.example/od2"), "http://mirror.example/od2");
    ::unsetenv(kBaseVariable);
}

// nullopt means the bytes are a complete, valid archive; the name is not checked against the
// contents and is only quoted in messages, so "x.lzh" for a two-day archive still passes.
TEST(OfficialArchives, OnlyAWholeValidArchivePasses) {
    const std::string results = test::fixture("archives/k231118.lzh");
    const std::string card = test::fixture("archives/b231118.lzh");
    EXPECT_EQ(archiveDefect(results, "k231118.lzh"), std::nullopt);
    EXPECT_EQ(archiveDefect(card, "b231118.lzh"), std::nullopt);
    EXPECT_EQ(archiveDefect(test::fixture("archives/two_days_and_note.lzh"), "x.lzh"),
              std::nullopt);

    // Bytes that do not start as an archive, a lone zero end byte among them, are refused
    // outright; a member cut short reports its length, a missing final byte blames the whole
    // archive, and a changed byte reports the member's CRC.
    const struct {
        const char* what;
        std::string bytes;
        std::string defect;
    } cases[] = {
        {"empty", "", "LZH 書庫ではありません"},
        {"an error page", "<html><head><title>Error</title></head><body>busy</body></html>",
         "LZH 書庫ではありません"},
        {"the end mark alone", std::string(1, '\0'), "LZH 書庫ではありません"},
        {"cut in the middle", results.substr(0, results.size() / 2),
         "LZH 書庫 'k231118.lzh' の 'k231118.txt' が壊れています (長さが合いません)"},
        {"without its end mark", results.substr(0, results.size() - 1),
         "LZH 書庫 'k231118.lzh' が壊れています"},
        {"a byte changed", test::fixture("archives/k200803_damaged.lzh"),
         "LZH 書庫 'k231118.lzh' の 'k200803.txt' が壊れています (CRC が合いません)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each message quotes the given archive name and the member's own name, so the damaged
        // fixture shows "k231118.lzh" together with "k200803.txt".
        EXPECT_EQ(archiveDefect(c.bytes, "k231118.lzh"), c.defect);
    }
}

}  // namespace
}  // namespace kyotei::download
