// The fetch of a span against a scripted client in virtual time: what is asked, when, what is
// written, what is reported.
#include "download/fetch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <map>

#include "common/error.h"
#include "common/text_file.h"
#include "download/fetch_import.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/database_content.h"
#include "support/faulty_file_system.h"
#include "support/workspace.h"

namespace kyotei::download {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using test::TempWorkspace;
using Clock = steady_clock;

// Turns a calendar date into a Day through sys_days.
Day ymd(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}};
}

// Time that passes only when the fetch sleeps.
class VirtualClock final : public FetchClock {
  public:
    Clock::time_point now() override { return now_; }
    // Sleeping is the only way time moves; onSleep runs after the clock has advanced, so a test
    // can act in the middle of a pause.
    void sleepFor(Clock::duration d) override {
        now_ += d;
        slept += d;
        if (onSleep) {
            onSleep();
        }
    }
    Clock::duration elapsed() const { return now_ - start_; }
    Clock::duration slept{0};
    std::function<void()> onSleep;

  private:
    // Starts 1000 hours past the epoch; elapsed() measures from here, so recorded call times do
    // not depend on this start.
    Clock::time_point start_ = Clock::time_point{} + hours{1000};
    Clock::time_point now_ = start_;
};

struct Call {
    std::string url;
    Clock::duration at;  // virtual time since the start
};

// Answers by address: each address its responses in turn, the last one repeated; any other
// address a 404.
class ScriptedHttp final : public HttpClient {
  public:
    explicit ScriptedHttp(VirtualClock& clock) : clock_(clock) {}
    // Records each address with the virtual time it was asked at, so the gaps between calls can be
    // checked.
    HttpResponse get(const std::string& url) override {
        calls.push_back({url, clock_.elapsed()});
        auto it = script.find(url);
        if (it == script.end()) {
            return {.status = 404,
                    .body = "not here",
                    .contentType = "text/html",
                    .transportError = ""};
        }
        // Copied before the erase below, which would invalidate front(); with {503, ok} the
        // answers are 503, then ok, then ok again.
        const HttpResponse r = it->second.front();
        if (it->second.size() > 1) {
            it->second.erase(it->second.begin());
        }
        return r;
    }
    std::map<std::string, std::vector<HttpResponse>> script;
    std::vector<Call> calls;

  private:
    VirtualClock& clock_;
};

const std::string kBase = "http://site.test/od2";

HttpResponse ok(std::string body) {
    return {.status = 200,
            .body = std::move(body),
            .contentType = "application/octet-stream",
            .transportError = ""};
}
HttpResponse status(int code) {
    return {.status = code,
            .body = "<html>" + std::to_string(code) + "</html>",
            .contentType = "text/html",
            .transportError = ""};
}
HttpResponse unreachable() {
    return {.status = 0, .body = "", .contentType = "", .transportError = "Connection refused"};
}

std::string archiveOf(const char* day) {
    return test::fixture(std::string("archives/k") + day + ".lzh");
}

// Hands the virtual clock to the options, so every pause of the fetch only advances virtual time.
struct Bench {
    VirtualClock clock;
    ScriptedHttp http{clock};
    TempWorkspace folder;
    FetchOptions options;
    Bench() { options.clock = &clock; }

    // Keyed by archiveUrl, so cases need not spell out addresses.
    void serve(ArchiveKind kind, Day d, std::vector<HttpResponse> responses) {
        http.script[archiveUrl(kBase, kind, d)] = std::move(responses);
    }
    FetchSummary fetch(Day from, Day to, bool results = true, bool cards = false) {
        return fetchSpan({.from = from,
                          .to = to,
                          .results = results,
                          .cards = cards,
                          .into = folder.path(),
                          .base = kBase},
                         http, options);
    }
    // Differences between consecutive calls: n calls give n-1 gaps.
    std::vector<Clock::duration> gaps() const {
        std::vector<Clock::duration> g;
        for (std::size_t i = 1; i < http.calls.size(); ++i) {
            g.push_back(http.calls[i].at - http.calls[i - 1].at);
        }
        return g;
    }
};

// Three days of both kinds make six requests spaced 500 ms apart at the default pace; only three
// are served, so the other three are 404s counted as not published, and only fetched archives are
// saved, under their lower-case names.
TEST(Fetch, OneRequestPerFileAtMostTwoASecondIntoTheOfficialNames) {
    Bench b;
    const std::string archive = archiveOf("231118");
    b.serve(ArchiveKind::Results, ymd(2023, 11, 17), {ok(archive)});
    b.serve(ArchiveKind::Cards, ymd(2023, 11, 17), {ok(test::fixture("archives/b231118.lzh"))});
    b.serve(ArchiveKind::Results, ymd(2023, 11, 18), {ok(archive)});
    const FetchSummary s = b.fetch(ymd(2023, 11, 16), ymd(2023, 11, 18), true, true);

    std::vector<std::string> urls;
    for (const Call& c : b.http.calls) {
        urls.push_back(c.url);
    }
    EXPECT_EQ(urls, (std::vector<std::string>{
                        kBase + "/K/202311/k231116.lzh", kBase + "/B/202311/b231116.lzh",
                        kBase + "/K/202311/k231117.lzh", kBase + "/B/202311/b231117.lzh",
                        kBase + "/K/202311/k231118.lzh", kBase + "/B/202311/b231118.lzh"}));
    EXPECT_EQ(b.gaps(), std::vector<Clock::duration>(5, 500ms));
    EXPECT_EQ(s.fetched, 3);
    EXPECT_EQ(s.notPublished, 3);
    EXPECT_EQ(s.alreadyThere + s.failed, 0);
    EXPECT_FALSE(s.cancelled);
    EXPECT_EQ(s.bytes, 2 * archive.size() + test::fixture("archives/b231118.lzh").size());
    EXPECT_EQ(b.folder.listing(),
              (std::vector<std::string>{"b231117.lzh", "k231117.lzh", "k231118.lzh"}));
    EXPECT_EQ(b.folder.read("k231118.lzh"), archive);
    EXPECT_EQ(summaryText(s), "取得 3、取得済み 0、未公開 3、失敗 0");
    // held() lists, per kind and in date order, the archives the folder holds after the fetch.
    EXPECT_EQ(s.held(ArchiveKind::Results),
              (std::vector<std::filesystem::path>{b.folder.file("k231117.lzh"),
                                                  b.folder.file("k231118.lzh")}));
    EXPECT_EQ(s.held(ArchiveKind::Cards),
              (std::vector<std::filesystem::path>{b.folder.file("b231117.lzh")}));

    // Another rate paces the same way.
    Bench fast;
    // Eight a second gives 1/8 s = 125 ms; results alone are three requests, so two gaps.
    fast.options.rate = 8;
    fast.fetch(ymd(2023, 11, 16), ymd(2023, 11, 18));
    EXPECT_EQ(fast.gaps(), std::vector<Clock::duration>(2, 125ms));
}

// One day per case. 503, 429, a transport error, a non-archive page and a cut or damaged body are
// retried after pauses of 1 s, 2 s and 4 s, up to four attempts; 404 ends at once as not published
// and 403 as a failure.
TEST(Fetch, EachAnswerOfTheSiteGivesItsOutcome) {
    const std::string archive = archiveOf("201121");
    const auto html = HttpResponse{.status = 200,
                                   .body = "<html><body>メンテナンス中</body></html>",
                                   .contentType = "text/html",
                                   .transportError = ""};
    const struct {
        const char* what;
        std::vector<HttpResponse> answers;
        FileOutcome outcome;
        int attempts;
        std::string reason;
        std::vector<Clock::duration> gaps;  // between the requests of the file
    } cases[] = {
        {"the archive", {ok(archive)}, FileOutcome::Fetched, 1, "", {}},
        {"not published", {status(404)}, FileOutcome::NotPublished, 1, "", {}},
        {"503 twice, then the archive",
         {status(503), status(503), ok(archive)},
         FileOutcome::Fetched,
         3,
         "",
         {1s, 2s}},
        {"busy throughout", {status(503)}, FileOutcome::Failed, 4, "HTTP 503", {1s, 2s, 4s}},
        {"too many requests, then the archive",
         {status(429), ok(archive)},
         FileOutcome::Fetched,
         2,
         "",
         {1s}},
        {"forbidden: no second try", {status(403)}, FileOutcome::Failed, 1, "HTTP 403", {}},
        {"no connection",
         {unreachable()},
         FileOutcome::Failed,
         4,
         "通信エラー: Connection refused",
         {1s, 2s, 4s}},
        {"an error page with status 200",
         {html},
         FileOutcome::Failed,
         4,
         "LZH 書庫ではありません (HTTP 200, text/html, " + std::to_string(html.body.size()) +
             " バイト)",
         {1s, 2s, 4s}},
        {"a body cut short, then whole",
         {ok(archive.substr(0, 20000)), ok(archive)},
         FileOutcome::Fetched,
         2,
         "",
         {1s}},
        {"a damaged archive",
         {ok(test::fixture("archives/k200803_damaged.lzh"))},
         FileOutcome::Failed,
         4,
         "LZH 書庫 'k201121.lzh' の 'k200803.txt' が壊れています (CRC が合いません) (HTTP 200, "
         "application/octet-stream, 932 バイト)",
         {1s, 2s, 4s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        const Day d = ymd(2020, 11, 21);
        b.serve(ArchiveKind::Results, d, c.answers);
        const FetchSummary s = b.fetch(d, d);
        ASSERT_EQ(s.files.size(), 1u);
        const FileResult& f = s.files[0];
        EXPECT_EQ(f.outcome, c.outcome);
        EXPECT_EQ(f.attempts, c.attempts);
        EXPECT_EQ(f.reason, c.reason);
        EXPECT_EQ(b.gaps(), c.gaps);
        // The path is set whatever the outcome, even when nothing was written.
        EXPECT_EQ(f.path, b.folder.file("k201121.lzh"));
        if (c.outcome == FileOutcome::Fetched) {
            EXPECT_EQ(b.folder.listing(), std::vector<std::string>{"k201121.lzh"});
            EXPECT_EQ(b.folder.read("k201121.lzh"), archive);
        } else {
            EXPECT_EQ(b.folder.listing(), std::vector<std::string>{});  // no temporary either
        }
        EXPECT_EQ(s.fetched, c.outcome == FileOutcome::Fetched ? 1 : 0);
        EXPECT_EQ(s.notPublished, c.outcome == FileOutcome::NotPublished ? 1 : 0);
        EXPECT_EQ(s.failed, c.outcome == FileOutcome::Failed ? 1 : 0);
        if (c.outcome == FileOutcome::Failed) {
            // A failure line gives date, kind, saved file name, reason and the number of attempts.
            EXPECT_EQ(failureText(f), "2020-11-21 結果 k201121.lzh: " + c.reason + " (" +
                                          std::to_string(c.attempts) + " 回試行)");
        }
    }
}

// The 500 on the first day uses all four attempts, so the gaps are the three retry pauses and then
// two 500 ms paces for the following days.
TEST(Fetch, AFailedDayDoesNotStopTheSpan) {
    Bench b;
    const std::string archive = archiveOf("200803");
    b.serve(ArchiveKind::Results, ymd(2020, 8, 2), {status(500)});
    b.serve(ArchiveKind::Results, ymd(2020, 8, 3), {ok(archive)});
    const FetchSummary s = b.fetch(ymd(2020, 8, 2), ymd(2020, 8, 4));
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(s.fetched, 1);
    EXPECT_EQ(s.notPublished, 1);
    EXPECT_EQ(summaryText(s), "取得 1、取得済み 0、未公開 1、失敗 1");
    EXPECT_EQ(b.folder.listing(), std::vector<std::string>{"k200803.lzh"});
    // The retries' pauses, then the pace of two a second.
    EXPECT_EQ(b.gaps(), (std::vector<Clock::duration>{1s, 2s, 4s, 500ms, 500ms}));
}

// A whole archive already in the folder counts as already there with no attempt and no request; a
// cut one or a non-archive file under the same name is asked for again, and a 404 then leaves the
// old file untouched.
TEST(Fetch, AWholeArchiveAlreadyThereStaysAndADamagedOneIsFetchedAgain) {
    Bench b;
    const std::string k191031 = archiveOf("191031");
    const std::string k200803 = archiveOf("200803");
    b.folder.write("k191031.lzh", k191031);                                // whole
    b.folder.write("k200803.lzh", k200803.substr(0, k200803.size() - 7));  // cut short
    b.folder.write("k201121.lzh", "<html>saved by a browser</html>");
    b.folder.write("notes.txt", "mine");
    b.serve(ArchiveKind::Results, ymd(2019, 10, 31), {ok(k191031)});
    b.serve(ArchiveKind::Results, ymd(2020, 8, 3), {ok(k200803)});
    // Three days apart from each other in the calendar: three spans.
    FetchSummary first = b.fetch(ymd(2019, 10, 31), ymd(2019, 10, 31));
    FetchSummary second = b.fetch(ymd(2020, 8, 3), ymd(2020, 8, 3));
    FetchSummary third = b.fetch(ymd(2020, 11, 21), ymd(2020, 11, 21));
    EXPECT_EQ(first.alreadyThere, 1);
    EXPECT_EQ(first.files[0].attempts, 0);
    EXPECT_EQ(second.fetched, 1);
    EXPECT_EQ(third.notPublished, 1);
    // Two calls: the cut archive and the saved page; the whole archive never leads to a request.
    ASSERT_EQ(b.http.calls.size(), 2u);  // the whole one was never asked for
    EXPECT_EQ(b.folder.read("k191031.lzh"), k191031);
    EXPECT_EQ(b.folder.read("k200803.lzh"), k200803);
    // A file the site no longer has stays as it was: nothing better replaces it.
    EXPECT_EQ(b.folder.read("k201121.lzh"), "<html>saved by a browser</html>");
    EXPECT_EQ(b.folder.read("notes.txt"), "mine");

    // A second run fetches nothing and asks only for what was not there.
    b.http.calls.clear();
    const FetchSummary again = b.fetch(ymd(2019, 10, 31), ymd(2019, 10, 31));
    EXPECT_EQ(again.alreadyThere, 1);
    EXPECT_EQ(again.fetched, 0);
    EXPECT_TRUE(b.http.calls.empty());
}

// Five days of both kinds: the results archive of the 14th is already there, the 15th to 18th are
// served, and all five cards give 404, so 4 are fetched and 5 are not published.
TEST(Fetch, ProgressCountsDaysBytesAndTimeLeft) {
    Bench b;
    const std::string archive = archiveOf("231118");
    b.folder.write("k231114.lzh", archive);
    for (unsigned d = 15; d <= 18; ++d) {
        b.serve(ArchiveKind::Results, ymd(2023, 11, d), {ok(archive)});
    }
    std::vector<FetchProgress> seen;
    b.options.progress = [&](const FetchProgress& p) { seen.push_back(p); };
    const FetchSummary s = b.fetch(ymd(2023, 11, 14), ymd(2023, 11, 18), true, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().daysDone, 0);
    EXPECT_EQ(seen.front().daysTotal, 5);
    // Ten files, nine of them asked for at two a second.
    EXPECT_DOUBLE_EQ(seen.front().secondsLeft, 5.0);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // Progress never goes back: days and bytes only grow and the time left only shrinks.
        EXPECT_GE(seen[i].daysDone, seen[i - 1].daysDone);
        EXPECT_GE(seen[i].bytes, seen[i - 1].bytes);
        EXPECT_LE(seen[i].secondsLeft, seen[i - 1].secondsLeft);
    }
    EXPECT_EQ(seen.back().daysDone, 5);
    EXPECT_EQ(seen.back().bytes, 4 * archive.size());
    EXPECT_EQ(seen.back().secondsLeft, 0.0);
    EXPECT_EQ(s.bytes, 4 * archive.size());
    EXPECT_EQ(s.fetched, 4);
    EXPECT_EQ(s.notPublished, 5);
}

TEST(Fetch, ACancelStopsAfterTheCurrentFileAndKeepsWhatIsComplete) {
    const std::string archive = archiveOf("231118");
    {
        SCOPED_TRACE("between files");
        Bench b;
        for (unsigned d = 10; d <= 18; ++d) {
            b.serve(ArchiveKind::Results, ymd(2023, 11, d), {ok(archive)});
        }
        std::atomic<bool> cancel{false};
        b.options.cancel = &cancel;
        // The flag is raised once two days are done, so the fetch stops before asking for the
        // third day.
        b.options.progress = [&](const FetchProgress& p) {
            if (p.daysDone == 2) {
                cancel = true;
            }
        };
        const FetchSummary s = b.fetch(ymd(2023, 11, 10), ymd(2023, 11, 18));
        EXPECT_TRUE(s.cancelled);
        EXPECT_EQ(s.fetched, 2);
        EXPECT_EQ(s.files.size(), 2u);
        EXPECT_EQ(b.http.calls.size(), 2u);
        EXPECT_EQ(b.folder.listing(), (std::vector<std::string>{"k231110.lzh", "k231111.lzh"}));
        // A cancelled span adds a trailing mark to its summary.
        EXPECT_EQ(summaryText(s), "取得 2、取得済み 0、未公開 0、失敗 0、中止");
    }
    {
        SCOPED_TRACE("during the pause before a retry");
        Bench b;
        b.serve(ArchiveKind::Results, ymd(2023, 11, 18), {status(503), ok(archive)});
        std::atomic<bool> cancel{false};
        b.options.cancel = &cancel;
        // The flag is raised at the first sleep, inside the 1 s pause before the retry.
        b.clock.onSleep = [&] { cancel = true; };
        const FetchSummary s = b.fetch(ymd(2023, 11, 18), ymd(2023, 11, 20));
        EXPECT_TRUE(s.cancelled);
        // The day was not settled, so it is not in the files and no file was written.
        EXPECT_TRUE(s.files.empty());  // the day was not settled
        EXPECT_EQ(b.http.calls.size(), 1u);
        EXPECT_LE(b.clock.slept, 100ms);  // the pause ended at the first look at the flag
        EXPECT_EQ(b.folder.listing(), std::vector<std::string>{});
    }
}

// Every argument is checked before any request: a reversed span, a rate that is not greater than 0
// (NaN included, since it fails every comparison), dates outside years 0000 to 9999 and attempt
// counts outside 1 to 10.
TEST(Fetch, ABadRequestOrAFolderThatFailsIsAnError) {
    Bench b;
    const Day d = ymd(2023, 11, 18);
    EXPECT_EQ(test::errorOf([&] { b.fetch(d, d - days{1}); }),
              "期間の始め 2023-11-18 が終わり 2023-11-17 より後です");
    for (const double rate : {0.0, -1.0, std::nan("")}) {
        b.options.rate = rate;
        EXPECT_EQ(test::errorOf([&] { b.fetch(d, d); }), "取得の速さは 0 より大きい数で指定します");
    }
    b.options.rate = 2;
    EXPECT_EQ(test::errorOf([&] { b.fetch(ymd(-1, 12, 31), d); }),
              "期間の日付は 0000-01-01 から 9999-12-31 の間で指定します");
    EXPECT_EQ(test::errorOf([&] { b.fetch(d, Day::max()); }),
              "期間の日付は 0000-01-01 から 9999-12-31 の間で指定します");
    b.options.attempts = 0;
    EXPECT_EQ(test::errorOf([&] { b.fetch(d, d); }), "試行回数は 1 から 10 で指定します");
    b.options.attempts = 4;
    // None of the refused calls reached the client.
    EXPECT_TRUE(b.http.calls.empty());

    // The folder is a file.
    b.folder.write("downloads", "");
    EXPECT_EQ(test::errorOf([&] {
                  fetchSpan({.from = d, .to = d, .into = b.folder.file("downloads"), .base = kBase},
                            b.http, b.options);
              }),
              "ファイルが見つかりません");  // what a path through a file gives (ENOTDIR)

    // A write that fails ends the fetch with its error and leaves nothing behind.
    b.serve(ArchiveKind::Results, d, {ok(archiveOf("231118"))});
    // A failing write is not a per-file failure: it ends the whole fetch with its error.
    test::FaultyFileSystem full([](FileStep step) { return step == FileStep::Write ? ENOSPC : 0; });
    b.options.files = &full;
    const std::string error = test::errorOf([&] { b.fetch(d, d); });
    // Reset so the shared bench is left without the faulty file system.
    b.options.files = nullptr;
    EXPECT_EQ(error, "I/O エラー (28)");
    // Only the file made above remains: the failed write left no temporary.
    EXPECT_EQ(b.folder.listing(), std::vector<std::string>{"downloads"});
}

// --- the import after a fetch ---------------------------------------------------------------

TEST(FetchImport, ImportsWhatTheSpanHoldsAsTheBatchImportDoesAndSkipsDaysHeld) {
    // The 18th is already there, the 17th fails and the 20th is served with an archive of
    // 2020-11-21, so the held results are the 18th and the 20th, plus the card of the 18th.
    Bench b;
    b.folder.write("k231118.lzh", archiveOf("231118"));  // already there
    b.serve(ArchiveKind::Results, ymd(2023, 11, 17), {status(503)});
    b.serve(ArchiveKind::Results, ymd(2023, 11, 20), {ok(archiveOf("201121"))});
    b.serve(ArchiveKind::Cards, ymd(2023, 11, 18), {ok(test::fixture("archives/b231118.lzh"))});
    const FetchSummary s = b.fetch(ymd(2023, 11, 17), ymd(2023, 11, 20), true, true);
    EXPECT_EQ(s.held(ArchiveKind::Results),
              (std::vector<std::filesystem::path>{b.folder.file("k231118.lzh"),
                                                  b.folder.file("k231120.lzh")}));
    EXPECT_EQ(s.held(ArchiveKind::Cards),
              std::vector<std::filesystem::path>{b.folder.file("b231118.lzh")});

    // A workspace whose stadium files all hold empty statistics, as an import expects to find.
    auto freshWorkspace = [] {
        auto ws = std::make_unique<TempWorkspace>();
        for (const Stadium& st : stadiumsInDisplayOrder()) {
            saveAll(StadiumStats{}, stadiumFilePath(ws->path(), st));
        }
        return ws;
    };
    // Results and cards in one batch, as importing the same archives by hand.
    const auto viaFetch = freshWorkspace();
    // Importing the fetched span must give the same races and the same stored data as a batch
    // import of the held result archives followed by the card.
    const BatchSummary imported = importFetched(s, viaFetch->path());
    const auto byHand = freshWorkspace();
    std::vector<std::filesystem::path> archives = s.held(ArchiveKind::Results);
    archives.push_back(b.folder.file("b231118.lzh"));
    const BatchSummary expected = importBatch(archives, byHand->path());
    EXPECT_EQ(imported.days.size(), 2u);
    EXPECT_EQ(imported.cardDays.size(), 1u);
    EXPECT_EQ(imported.races, expected.races);
    EXPECT_EQ(test::holding(viaFetch->path()), test::holding(byHand->path()));

    // The same span again: its results days are held, so they are skipped, not refused; the
    // card is stored again as it was.
    const BatchSummary again = importFetched(s, viaFetch->path());
    // Skipped days are the race dates read from the archives, not from their file names, so the
    // archive saved as k231120.lzh is skipped as 2020-11-21.
    EXPECT_EQ(again.skippedDays, (std::vector<RaceDate>{{2023, 11, 18}, {2020, 11, 21}}));
    EXPECT_TRUE(again.days.empty());
    EXPECT_EQ(again.filesWritten, 0);
    EXPECT_EQ(test::holding(viaFetch->path()), test::holding(byHand->path()));

    // A span that holds no archive imports nothing.
    const auto untouched = freshWorkspace();
    const test::Snapshot before = test::snapshot(untouched->path());
    // An empty summary holds no archive, so nothing in the folder changes.
    const BatchSummary none = importFetched(FetchSummary{}, untouched->path());
    EXPECT_TRUE(none.days.empty());
    EXPECT_EQ(test::snapshot(untouched->path()), before);
}

}  // namespace
}  // namespace kyotei::download
