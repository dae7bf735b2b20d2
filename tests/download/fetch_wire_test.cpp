// The fetch through libcurl against the loopback server: the real wire with the site's faults.
#include <gtest/gtest.h>

#include "download/curl_http_client.h"
#include "download/fetch.h"
#include "support/http_server.h"
#include "support/workspace.h"

namespace kyotei::download {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;
using Fault = test::OfficialSiteServer::Fault;
using test::TempWorkspace;

Day ymd(int y, unsigned m, unsigned d) {
    return sys_days{year{y} / month{m} / day{d}};
}

// Pauses take no time here; the requests take the time they take.
class NoPauses final : public FetchClock {
  public:
    // Reports real time plus every pause the fetch asked for, so a retry that waits sees its wait
    // as passed without the test sleeping.
    steady_clock::time_point now() override { return steady_clock::now() + skipped_; }
    // Returns at once; the pause is only added to the total that now() reports.
    void sleepFor(steady_clock::duration d) override { skipped_ += d; }

  private:
    // Sum of all pauses skipped so far; it starts at zero, so now() begins as the real clock.
    steady_clock::duration skipped_{0};
};

// One loopback site, a libcurl client, the pause-free clock and an empty folder; a fresh Wire per
// case keeps request counts and folder contents from carrying over between cases.
struct Wire {
    test::OfficialSiteServer site;
    // The 400 ms transfer limit is what a Slow reply runs into, giving the "Operation timed out"
    // reason the cases expect; connecting may take up to 2 s.
    std::unique_ptr<HttpClient> http = makeCurlHttpClient(
        {.userAgent = defaultUserAgent(), .connectTimeout = 2000ms, .timeout = 400ms});
    NoPauses clock;
    TempWorkspace folder;

    // Fetches results only by default, from this Wire's site into its folder, with the pause-free
    // clock.
    FetchSummary fetch(Day from, Day to, bool results = true, bool cards = false) {
        FetchOptions options;
        options.clock = &clock;
        return fetchSpan({.from = from,
                          .to = to,
                          .results = results,
                          .cards = cards,
                          .into = folder.path(),
                          .base = site.base()},
                         *http, options);
    }
};

// Every case fetches one results archive for one day and checks the outcome, the request count on
// both sides, the start of the reason and what landed in the folder.
TEST(FetchWire, EachFaultOfTheSiteOnTheWire) {
    // A lasting fault ends after four attempts, so four is the most tries per file; a missing day
    // costs one request, and two 503s followed by the archive cost three.
    const struct {
        const char* what;
        Day day;
        std::vector<Fault> faults;  // for the first requests
        bool forever;               // the fault stays
        FileOutcome outcome;
        int requests;
        std::string reasonStart;
    } cases[] = {
        {"the archive", ymd(2023, 11, 18), {}, false, FileOutcome::Fetched, 1, ""},
        {"a day without a file", ymd(2023, 11, 17), {}, false, FileOutcome::NotPublished, 1, ""},
        {"503 twice, then the archive",
         ymd(2020, 11, 21),
         {Fault::Unavailable, Fault::Unavailable},
         false,
         FileOutcome::Fetched,
         3,
         ""},
        {"a body shorter than its Content-Length",
         ymd(2020, 8, 3),
         {Fault::Truncated},
         true,
         FileOutcome::Failed,
         4,
         "通信エラー: transfer closed with "},
        {"an HTML error page with status 200",
         ymd(2019, 10, 31),
         {Fault::HtmlPage},
         true,
         FileOutcome::Failed,
         4,
         "LZH 書庫ではありません (HTTP 200, text/html; charset=Shift_JIS, "},
        {"a slow day",
         ymd(2023, 11, 18),
         {Fault::Slow},
         true,
         FileOutcome::Failed,
         4,
         "通信エラー: Operation timed out after "},
        {"slow once, then in time",
         ymd(2023, 11, 18),
         {Fault::Slow},
         false,
         FileOutcome::Fetched,
         2,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Wire w;
        const std::string name = archiveFileName(ArchiveKind::Results, c.day);
        // A lasting fault uses only the first listed fault; otherwise the listed faults answer the
        // first requests in order and the real archive follows.
        if (c.forever) {
            w.site.setFaultForever(name, c.faults.front());
        } else {
            w.site.setFaults(name, c.faults);
        }
        const FetchSummary s = w.fetch(c.day, c.day);
        ASSERT_EQ(s.files.size(), 1u);
        EXPECT_EQ(s.files[0].outcome, c.outcome);
        // The server's count and the client's attempt count must agree, so no attempt goes
        // unreported.
        EXPECT_EQ(w.site.requestsOf(name), c.requests);
        EXPECT_EQ(s.files[0].attempts, c.requests);
        // An empty expected start matches any reason, as in the fetched and unpublished cases.
        EXPECT_TRUE(s.files[0].reason.starts_with(c.reasonStart)) << s.files[0].reason;
        if (c.outcome == FileOutcome::Fetched) {
            // Only the archive itself, with the same bytes the site serves; no partial or
            // temporary file remains.
            EXPECT_EQ(w.folder.listing(), std::vector<std::string>{name});
            EXPECT_EQ(w.folder.read(name), w.site.archive(name));
        } else {
            // A failed or unpublished file leaves nothing at all in the folder.
            EXPECT_EQ(w.folder.listing(), std::vector<std::string>{});
        }
    }
}

TEST(FetchWire, ASpanOfBothKindsThenASecondRunFetchesNothing) {
    Wire w;
    w.site.setFaults("k200803.lzh", {Fault::Unavailable, Fault::Unavailable});
    w.site.setFaultForever("b200803.lzh", Fault::HtmlPage);
    const FetchSummary first = w.fetch(ymd(2020, 8, 2), ymd(2020, 8, 4), true, true);
    EXPECT_EQ(summaryText(first), "取得 1、取得済み 0、未公開 4、失敗 1");
    EXPECT_EQ(w.folder.listing(), std::vector<std::string>{"k200803.lzh"});
    EXPECT_EQ(w.folder.read("k200803.lzh"), w.site.archive("k200803.lzh"));
    ASSERT_EQ(first.failed, 1);
    for (const FileResult& f : first.files) {
        if (f.outcome == FileOutcome::Failed) {
            EXPECT_EQ(f.path.filename(), "b200803.lzh");
        }
    }
    // Every request named the program and its version.
    const auto requests = w.site.requests();
    // Six files over three days and two kinds: four unpublished ones at one request each, three
    // for the results archive after its two 503s, and four for the card archive that fails every
    // try.
    ASSERT_EQ(requests.size(), 4u + 3u + 4u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.userAgent, defaultUserAgent());
    }
    EXPECT_TRUE(defaultUserAgent().starts_with("kyotei/")) << defaultUserAgent();

    // A 404 now makes the card archive count as unpublished, so 4 + 1 = 5; the results archive
    // already on disk counts as fetched before.
    w.site.setFaultForever("b200803.lzh", Fault::NotFound);
    const FetchSummary second = w.fetch(ymd(2020, 8, 2), ymd(2020, 8, 4), true, true);
    EXPECT_EQ(summaryText(second), "取得 0、取得済み 1、未公開 5、失敗 0");
    EXPECT_EQ(w.site.requestsOf("k200803.lzh"), 3);  // not asked for again
    EXPECT_EQ(w.folder.listing(), std::vector<std::string>{"k200803.lzh"});
}

}  // namespace
}  // namespace kyotei::download
