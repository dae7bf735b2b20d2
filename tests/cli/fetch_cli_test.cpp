// End-to-end tests of kyotei-cli fetch against the loopback server: the site's faults, what
// lands on disk, the summary and the exit status, a second run, and --import.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "download/official_archives.h"
#include "support/cli_runner.h"
#include "support/database_content.h"
#include "support/http_server.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using Fault = test::OfficialSiteServer::Fault;
using test::runCli;
using test::TempWorkspace;
namespace fs = std::filesystem;

// Quick pacing (pauses of 40, 80, 160 ms before the retries) and a short time limit.
const std::vector<std::string> kQuick = {"--rate", "50", "--timeout", "0.5"};

// The server's base comes first, then the caller's arguments, then kQuick last, so every fetch
// test gets the short pacing and time limit.
std::vector<std::string> fetchArgs(const test::OfficialSiteServer& site,
                                   std::vector<std::string> args) {
    std::vector<std::string> all = {"fetch", "--base", site.base()};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), kQuick.begin(), kQuick.end());
    return all;
}

// Returns sorted names, or an empty list when the folder does not exist. A run that never created
// downloads therefore compares equal to one with an empty downloads folder.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::exists(folder)) {
        for (const auto& e : fs::directory_iterator(folder)) {
            names.push_back(e.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each case uses a fresh server and workspace and fetches one day twice. The second run must ask
// only for what the first run left missing.
TEST(FetchCli, EachFaultOfTheSiteThenASecondRunThatFetchesNothing) {
    const struct {
        const char* what;
        const char* day;
        std::string file;           // the faulty file, or none
        std::vector<Fault> faults;  // the first requests' faults; one fault alone stays
        int status;
        std::string summary;
        std::string errStart;  // the failure line's start
        std::vector<std::string> files;
    } cases[] = {
        {"both kinds of a day",
         "2023-11-18",
         "",
         {},
         0,
         "取得 2、取得済み 0、未公開 0、失敗 0",
         "",
         {"b231118.lzh", "k231118.lzh"}},
        {"a day the site has no file for",
         "2023-11-17",
         "",
         {},
         0,
         "取得 0、取得済み 0、未公開 2、失敗 0",
         "",
         {}},
        {"503 twice, then the archive",
         "2020-11-21",
         "k201121.lzh",
         {Fault::Unavailable, Fault::Unavailable},
         0,
         "取得 2、取得済み 0、未公開 0、失敗 0",
         "",
         {"b201121.lzh", "k201121.lzh"}},
        {"a body cut short",
         "2020-08-03",
         "k200803.lzh",
         {Fault::Truncated},
         1,
         "取得 1、取得済み 0、未公開 0、失敗 1",
         "2020-08-03 結果 k200803.lzh: 通信エラー: transfer closed with ",
         {"b200803.lzh"}},
        {"an HTML page with status 200",
         "2020-08-03",
         "b200803.lzh",
         {Fault::HtmlPage},
         1,
         "取得 1、取得済み 0、未公開 0、失敗 1",
         "2020-08-03 番組表 b200803.lzh: LZH 書庫ではありません (HTTP 200, text/html",
         {"k200803.lzh"}},
        {"a slow day",
         "2023-11-18",
         "b231118.lzh",
         {Fault::Slow},
         1,
         "取得 1、取得済み 0、未公開 0、失敗 1",
         "2023-11-18 番組表 b231118.lzh: 通信エラー: Operation timed out after ",
         {"k231118.lzh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::OfficialSiteServer site;
        // A single fault is set to repeat on every request, so all four tries fail. The two-fault
        // list of the 503 case covers only the first requests, so the third try gets the archive.
        if (c.faults.size() == 1) {
            site.setFaultForever(c.file, c.faults.front());
        } else if (!c.file.empty()) {
            site.setFaults(c.file, c.faults);
        }
        TempWorkspace ws;
        // Setting --from and --to to the same day asks for both kinds of that day, two files. This
        // is why each summary's four counts add up to 2.
        const auto first = runCli(ws.path(), fetchArgs(site, {"--from", c.day, "--to", c.day}));
        EXPECT_EQ(first.status, c.status) << first.err;
        EXPECT_EQ(first.out, c.summary + "\n");
        if (c.errStart.empty()) {
            EXPECT_EQ(first.err, "");
        } else {
            EXPECT_TRUE(first.err.starts_with(c.errStart)) << first.err;
            // Every failure line ends with the try count. Four tries fit the three pauses of
            // kQuick.
            EXPECT_TRUE(first.err.ends_with(" (4 回試行)\n")) << first.err;
        }
        const fs::path downloads = ws.path() / "downloads";
        // Only whole archives land in downloads. A truncated body, an HTML page or a timed-out
        // transfer leaves no file behind.
        EXPECT_EQ(listing(downloads), c.files);
        for (const std::string& name : c.files) {
            // The bytes on disk must equal what the server serves under that name.
            EXPECT_EQ(ws.read("downloads/" + name), site.archive(name));
        }

        // The second run asks only for what is not there yet; the faulty file is served now.
        if (!c.file.empty()) {
            // The fault list is cleared and NotFound is set to repeat. In the second summary the
            // file that failed before is then counted with the unpublished ones.
            site.setFaults(c.file, {});
            site.setFaultForever(c.file, Fault::NotFound);
        }
        // Requests are counted before the second run, so that only that run's own requests are
        // compared with the number of files still missing.
        const int requestsBefore = static_cast<int>(site.requests().size());
        const auto second = runCli(ws.path(), fetchArgs(site, {"--from", c.day, "--to", c.day}));
        EXPECT_EQ(second.status, 0) << second.err;
        const int there = static_cast<int>(c.files.size());
        // Worked example, the truncated case: there is 1, so the line expected is 取得 0、取得済み 1、未公開
        // 1、失敗 0, and exactly one request is made.
        EXPECT_EQ(second.out, "取得 0、取得済み " + std::to_string(there) + "、未公開 " +
                                  std::to_string(2 - there) + "、失敗 0\n");
        // A file already on disk costs no request; only the 2 - there missing files are asked for.
        EXPECT_EQ(static_cast<int>(site.requests().size()) - requestsBefore, 2 - there);
        EXPECT_EQ(listing(downloads), c.files);
    }
}

// The span's results and race cards in one batch: the stadium files and kyotei.db as importing
// the same archives by hand gives them; fetched again, the days held are skipped.
TEST(FetchCli, ImportFillsBothStoresAsImportingTheArchivesByHand) {
    // The server serves the archives of the test data folder. The raised request limit and
    // lifetime fit a span that makes two requests for each of its days.
    test::OfficialSiteServer site(fs::path(KYOTEI_TEST_DATA_DIR) / "archives",
                                  {.maxRequests = 1000, .lifetime = std::chrono::seconds{120}});
    TempWorkspace viaFetch;
    ASSERT_EQ(runCli(viaFetch.path(), {"init"}).status, 0);
    // 111 days, two of them with results (and race cards) on the site.
    const std::vector<std::string> fetch = {"fetch",      "--base", site.base(),  "--from",
                                            "2020-08-03", "--to",   "2020-11-21", "--import",
                                            "--rate",     "1000"};
    // 111 days of two kinds make 222 files: 4 fetched plus 218 unpublished, as the summary
    // asserts.
    const auto r = runCli(viaFetch.path(), fetch);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string summary = "取得 4、取得済み 0、未公開 218、失敗 0\n";
    // With --import the fetch summary line is followed by the import summary. That summary is
    // compared below, from summary.size() on.
    ASSERT_TRUE(r.out.starts_with(summary)) << r.out;
    EXPECT_EQ(
        listing(viaFetch.path() / "downloads"),
        (std::vector<std::string>{"b200803.lzh", "b201121.lzh", "k200803.lzh", "k201121.lzh"}));

    TempWorkspace byHand;
    ASSERT_EQ(runCli(byHand.path(), {"init"}).status, 0);
    const fs::path archives = fs::path(KYOTEI_TEST_DATA_DIR) / "archives";
    // The same four archives are imported directly into a second initialised workspace, results
    // first and then cards, to give the expected stores.
    const auto imported =
        runCli(byHand.path(),
               {"import", (archives / "k200803.lzh").string(), (archives / "k201121.lzh").string(),
                (archives / "b200803.lzh").string(), (archives / "b201121.lzh").string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The same import summary, but for the time taken.
    const auto withoutTime = [](const std::string& line) {
        // Cuts at the last ", ", which drops the time taken. With no ", " present, rfind gives
        // npos and substr keeps the whole line.
        return line.substr(0, line.rfind(", "));
    };
    EXPECT_EQ(withoutTime(r.out.substr(summary.size())), withoutTime(imported.out));
    // The direct import counts the 2 results days.
    EXPECT_TRUE(imported.out.starts_with("2 days, ")) << imported.out;
    test::Holding fetched = test::holding(viaFetch.path());
    // The fetched workspace holds exactly one extra entry, downloads. It is erased so that the
    // rest of both snapshots can be compared whole.
    EXPECT_EQ(fetched.files.erase("downloads"), 1u);
    const test::Holding expected = test::holding(byHand.path());
    EXPECT_EQ(fetched, expected);
    // Rules out a match in which both databases are simply empty.
    EXPECT_FALSE(expected.database.empty());

    // The same span once more: nothing fetched, the results days skipped (not refused), the
    // cards stored again as they were.
    const auto second = runCli(viaFetch.path(), fetch);
    ASSERT_EQ(second.status, 0) << second.err;
    // All 4 archives are found on disk, so 0 days are imported. The two results days are reported
    // as skipped and the run still exits 0.
    EXPECT_TRUE(second.out.starts_with("取得 0、取得済み 4、未公開 218、失敗 0\n0 days, "))
        << second.out;
    EXPECT_NE(second.out.find(", 2 days skipped, "), std::string::npos) << second.out;
    // After the repeated run both stores must still equal the direct import.
    fetched = test::holding(viaFetch.path());
    fetched.files.erase("downloads");
    EXPECT_EQ(fetched, expected);
}

TEST(FetchCli, WithoutStadiumFilesTheImportFailsAndTheArchivesStay) {
    test::OfficialSiteServer site;
    TempWorkspace ws;
    // No init was run, so there are no stadium files. The download succeeds and counts no failure,
    // but the import fails with exit 1. Only downloads and its one results archive are left in the
    // workspace.
    const auto r = runCli(ws.path(), fetchArgs(site, {"--from", "2023-11-18", "--to", "2023-11-18",
                                                      "--results", "--import"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "取得 1、取得済み 0、未公開 0、失敗 0\n");
    EXPECT_NE(r.err.find("ファイルが見つかりません"), std::string::npos) << r.err;
    EXPECT_EQ(listing(ws.path()), std::vector<std::string>{"downloads"});
    EXPECT_EQ(listing(ws.path() / "downloads"), std::vector<std::string>{"k231118.lzh"});
}

TEST(FetchCli, TheDefaultsTodayBothKindsTheWorkspaceFolderAndTheBaseFromTheEnvironment) {
    test::OfficialSiteServer site;
    TempWorkspace ws;
    ::setenv(download::kBaseVariable, site.base().c_str(), 1);
    // No --base is given, so the base comes from the environment variable set just before. The
    // variable is removed right after, so the later runs do not see it.
    const auto r = runCli(ws.path(), {"fetch"});
    ::unsetenv(download::kBaseVariable);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "取得 0、取得済み 0、未公開 2、失敗 0\n");
    // With no --from or --to the day is today as download::japaneseDay computes it. With no kind
    // option both kinds are asked for, results first, then cards.
    const download::Day today = download::japaneseDay(std::chrono::system_clock::now());
    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].path.ends_with(
        "/" + download::archiveFileName(download::ArchiveKind::Results, today)))
        << requests[0].path;
    EXPECT_TRUE(requests[1].path.ends_with(
        "/" + download::archiveFileName(download::ArchiveKind::Cards, today)))
        << requests[1].path;
    // The downloads folder is created even though nothing was fetched.
    EXPECT_TRUE(fs::is_directory(ws.path() / "downloads"));

    // --into and one kind; --base wins over the environment.
    TempWorkspace elsewhere;
    ::setenv(download::kBaseVariable, "http://127.0.0.1:9/od2", 1);
    // The environment points to another address, yet the run succeeds against site because the
    // --base added by fetchArgs takes precedence. With --into the card archive goes to elsewhere
    // instead of ws.
    const auto into =
        runCli(ws.path(), fetchArgs(site, {"--from", "2023-11-18", "--to", "2023-11-18", "--cards",
                                           "--into", elsewhere.path().string()}));
    ::unsetenv(download::kBaseVariable);
    EXPECT_EQ(into.status, 0) << into.err;
    // --cards limits the fetch to the race card archive of that day.
    EXPECT_EQ(elsewhere.listing(), std::vector<std::string>{"b231118.lzh"});
}

TEST(FetchCli, OnATerminalProgressGoesToStandardError) {
    test::OfficialSiteServer site;
    TempWorkspace ws;
    // The workspace is given with -C ahead of the fetch arguments.
    std::vector<std::string> args = {"-C", ws.path().string()};
    const auto fetch = fetchArgs(site, {"--from", "2023-11-16", "--to", "2023-11-18"});
    args.insert(args.end(), fetch.begin(), fetch.end());
    const auto r = test::runCliOnTerminal(args);
    EXPECT_EQ(r.status, 0);
    // Of the three days only 2023-11-18 has files on the server, so 2 are fetched and the other 4
    // are unpublished.
    EXPECT_EQ(r.out, "取得 2、取得済み 0、未公開 4、失敗 0\n");
    // On a terminal the progress line is redrawn after each carriage return and ended by "\r\n" on
    // standard error. Standard output still holds only the summary.
    EXPECT_EQ(r.err.front(), '\r') << r.err;
    EXPECT_NE(r.err.find("fetch       3/3 days      0.0 MB    0:00 left"), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.err.ends_with("\r\n")) << r.err;
}

TEST(FetchCli, BadArgumentsAreUsageErrors) {
    // Each list is invalid on its own: an impossible date, a wrong date form, from after to, a
    // missing value, rates that are zero, not numbers, have a suffix or are too high, a negative
    // timeout, an empty base, --into without a folder, an unknown option and a stray date.
    const std::vector<std::vector<std::string>> cases = {
        {"--from", "2023-02-29"},
        {"--from", "18.11.2023"},
        {"--to", "2023-11-17", "--from", "2023-11-18"},
        {"--from"},
        {"--rate", "0"},
        {"--rate", "fast"},
        {"--rate", "2x"},
        {"--rate", "5000"},
        {"--timeout", "-1"},
        {"--base", ""},
        {"--into"},
        {"--everything"},
        {"2023-11-18"},
    };
    TempWorkspace ws;
    for (const auto& args : cases) {
        std::vector<std::string> all = {"fetch"};
        all.insert(all.end(), args.begin(), args.end());
        // The trace shows the last argument, which is enough to tell the cases apart.
        SCOPED_TRACE(all.back());
        const auto r = runCli(ws.path(), all);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(r.err.starts_with("kyotei-cli: fetch: ")) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Usage errors are caught before anything is written, so the workspace stays empty, without
    // even a downloads folder.
    EXPECT_EQ(ws.listing(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kyotei
