/*
 * Downloads the archives for a span of days into span.into: a Results file and a Cards file per
 * day, as the span chooses. Fetcher checks the span and options and lists one Item per file in its
 * constructor. run() settles every file already on disk without a defect, then fetches the rest in
 * order, one request at a time, spaced by the interval from options.rate and retried after growing
 * pauses. Each settle() updates the day counts and the progress handed to options.progress.
 * finish() gathers the settled results, so a cancelled run reports only those.
 */
#include "download/fetch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>

#include "common/error.h"
#include "common/text_file.h"

namespace kyotei::download {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// With kLongestPause, this bounds the waiting for one file to nine pauses of at most 600 s each.
constexpr int kMostAttempts = 10;
constexpr double kLongestInterval = 3600.0;                   // seconds
constexpr Seconds kLongestPause{600.0};                       // a retry never waits longer
constexpr auto kPauseSlice = std::chrono::milliseconds(100);  // how often a pause reads cancel
// A span of at most a million days keeps the day count well inside int for daysTotal.
constexpr long long kMostDays = 1'000'000;
// The days the official names can stand for (four-digit years); checked before any day
// arithmetic, which then cannot overflow.
constexpr Day kFirstDay = std::chrono::sys_days{std::chrono::year{0} / 1 / 1};
constexpr Day kLastDay = std::chrono::sys_days{std::chrono::year{9999} / 12 / 31};

class SystemClock final : public FetchClock {
  public:
    Clock::time_point now() override { return Clock::now(); }
    void sleepFor(Clock::duration duration) override { std::this_thread::sleep_for(duration); }
};

Clock::duration toDuration(Seconds s) {
    return std::chrono::duration_cast<Clock::duration>(s);
}

struct Item {
    Day day;
    std::size_t dayIndex;  // days since the span's first
    ArchiveKind kind;
    std::filesystem::path path;
    std::optional<FileResult> result;
};

// 408, 429 and any 5xx are worth another try; any other status that is neither 2xx nor 404 fails
// the file at once.
bool retryableStatus(int status) {
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

std::string bodyDescription(const HttpResponse& r) {
    std::string text = "HTTP " + std::to_string(r.status);
    if (!r.contentType.empty()) {
        text += ", " + r.contentType;
    }
    return text + ", " + std::to_string(r.body.size()) + " バイト";
}

class Fetcher {
  public:
    Fetcher(const FetchSpan& span, HttpClient& http, const FetchOptions& options)
        : span_(span),
          http_(http),
          options_(options),
          clock_(options.clock != nullptr ? *options.clock : systemClock()) {
        // !(rate > 0) also refuses NaN, for which every comparison is false, and isfinite refuses
        // infinity.
        if (!(options.rate > 0) || !std::isfinite(options.rate)) {
            throw errors::other("取得の速さは 0 より大きい数で指定します");
        }
        if (options.attempts < 1 || options.attempts > kMostAttempts) {
            throw errors::other("試行回数は 1 から " + std::to_string(kMostAttempts) +
                                " で指定します");
        }
        for (const Day d : {span.from, span.to}) {
            if (d < kFirstDay || d > kLastDay) {
                throw errors::other("期間の日付は 0000-01-01 から 9999-12-31 の間で指定します");
            }
        }
        if (span.to < span.from) {
            throw errors::other("期間の始め " + formatDay(span.from) + " が終わり " +
                                formatDay(span.to) + " より後です");
        }
        // Both ends lie in the checked range, so this cannot overflow; a single-day span gives 1.
        const long long dayCount = (span.to - span.from).count() + 1;
        if (dayCount > kMostDays) {
            throw errors::other("期間が長すぎます (" + std::to_string(dayCount) + " 日)");
        }
        // The spacing between requests: rate 0.5 gives 2 s, and any rate below 1/3600 is held to
        // 3600 s.
        interval_ = Seconds(std::min(1.0 / options.rate, kLongestInterval));
        progress_.daysTotal = static_cast<int>(dayCount);
        unsettledOfDay_.assign(static_cast<std::size_t>(dayCount), 0);
        std::size_t dayIndex = 0;
        for (Day day = span.from; day <= span.to; day += std::chrono::days{1}, ++dayIndex) {
            for (const ArchiveKind kind : {ArchiveKind::Results, ArchiveKind::Cards}) {
                if ((kind == ArchiveKind::Results && span.results) ||
                    (kind == ArchiveKind::Cards && span.cards)) {
                    items_.push_back(
                        {day, dayIndex, kind, span.into / archiveFileName(kind, day), {}});
                    ++unsettledOfDay_[dayIndex];
                }
            }
            // A day with no kind chosen is done from the start, so daysDone can still reach
            // daysTotal.
            if (unsettledOfDay_[dayIndex] == 0) {
                ++progress_.daysDone;  // no kind chosen: nothing to do for the day
            }
        }
        // Every file counts as needing a request until settled; files found on disk are taken off
        // in run().
        requestsLeft_ = static_cast<long long>(items_.size());
    }

    FetchSummary run() {
        std::error_code ec;
        std::filesystem::create_directories(span_.into, ec);
        if (ec) {
            throw errors::fromErrno(ec.value());
        }
        // The first report comes before any file is checked, with the days that need nothing
        // already counted.
        report();
        std::vector<Item*> toFetch;
        for (Item& item : items_) {
            if (cancelled()) {
                return finish(true);
            }
            if (alreadyThere(item.path)) {
                // Taken off here, since settle() with zero attempts leaves requestsLeft_ alone.
                --requestsLeft_;
                settle(item, FileOutcome::AlreadyThere, 0, {});
            } else {
                toFetch.push_back(&item);
            }
        }
        // The time estimate starts after the disk checks, so reading existing files does not
        // inflate it.
        fetchStart_ = clock_.now();
        for (Item* item : toFetch) {
            if (cancelled() || !fetch(*item)) {
                return finish(true);
            }
        }
        return finish(false);
    }

  private:
    bool cancelled() const {
        return options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed);
    }

    // Waits, reading the cancel flag now and then; false when cancelled.
    bool pause(Clock::duration duration) {
        // Sleeps in slices of at most kPauseSlice, so a cancel is noticed within about that time:
        // a 250 ms pause sleeps 100, 100 and 50 ms.
        const Clock::time_point until = clock_.now() + duration;
        for (;;) {
            if (cancelled()) {
                return false;
            }
            const Clock::time_point now = clock_.now();
            if (now >= until) {
                return true;
            }
            clock_.sleepFor(std::min<Clock::duration>(until - now, kPauseSlice));
        }
    }

    // A file on disk counts only if archiveDefect finds nothing in it; a defective file is fetched
    // again and overwritten. A read error on an existing file propagates as the file error.
    static bool alreadyThere(const std::filesystem::path& path) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            return false;
        }
        const std::string bytes = readRawFileBytes(path);
        return !archiveDefect(bytes, path.filename().string()).has_value();
    }

    // One file, tried up to `attempts` times; false when cancelled before it was settled.
    bool fetch(Item& item) {
        const std::string url = archiveUrl(span_.base, item.kind, item.day);
        const std::string name = item.path.filename().string();
        std::string reason;
        for (int attempt = 1; attempt <= options_.attempts; ++attempt) {
            if (attempt > 1) {
                // The pause doubles with each attempt from the interval: with a 2 s interval,
                // attempts 2, 3 and 4 wait 4, 8 and 16 s, never more than kLongestPause.
                const Seconds wait =
                    std::min(interval_ * std::pow(2.0, attempt - 1), kLongestPause);
                if (!pause(toDuration(wait))) {
                    return false;
                }
            }
            // On top of that pause, no two requests start closer together than the interval,
            // across files as well.
            if (const Clock::time_point now = clock_.now(); now < nextRequest_) {
                if (!pause(nextRequest_ - now)) {
                    return false;
                }
            }
            // The next slot is counted from when this request starts, not from when it ends.
            nextRequest_ = clock_.now() + toDuration(interval_);
            const HttpResponse response = http_.get(url);
            if (!response.transportError.empty()) {
                reason = "通信エラー: " + response.transportError;
                continue;
            }
            if (response.status == 404) {
                settle(item, FileOutcome::NotPublished, attempt, {});
                return true;
            }
            if (response.status >= 200 && response.status <= 299) {
                // A 2xx body with a defect is retried like a transport error, with the defect and
                // a summary of the body as the reason.
                if (auto defect = archiveDefect(response.body, name)) {
                    reason = *defect + " (" + bodyDescription(response) + ")";
                    continue;
                }
                // Written atomically, so the file is replaced only by a whole body that passed
                // archiveDefect.
                writeFileAtomic(item.path, response.body,
                                options_.files != nullptr ? *options_.files : systemFileSystem());
                progress_.bytes += response.body.size();
                settle(item, FileOutcome::Fetched, attempt, {});
                return true;
            }
            reason = "HTTP " + std::to_string(response.status);
            if (!retryableStatus(response.status)) {
                settle(item, FileOutcome::Failed, attempt, reason);
                return true;
            }
        }
        // The attempts ran out on transport errors, defective bodies or retryable statuses, and
        // the last reason is kept.
        settle(item, FileOutcome::Failed, options_.attempts, reason);
        return true;
    }

    // Zero attempts marks a file settled without a request; only settles from requests count in
    // filesRequested_ for the time estimate.
    void settle(Item& item, FileOutcome outcome, int attempts, std::string reason) {
        item.result =
            FileResult{item.day, item.kind, outcome, item.path, attempts, std::move(reason)};
        if (attempts > 0) {
            --requestsLeft_;
            ++filesRequested_;
        }
        // The day is done when its last chosen kind settles, whatever the outcome.
        if (--unsettledOfDay_[item.dayIndex] == 0) {
            ++progress_.daysDone;
        }
        report();
    }

    void report() {
        if (!options_.progress) {
            return;
        }
        // The time per file is the longer of the interval and the measured average. With a 2 s
        // interval and 10 files requested in 30 s, it is 3 s, so 20 requests left give 60 s.
        Seconds perFile = interval_;
        if (filesRequested_ > 0) {
            perFile =
                std::max(perFile, std::chrono::duration_cast<Seconds>(clock_.now() - fetchStart_) /
                                      static_cast<double>(filesRequested_));
        }
        progress_.secondsLeft = perFile.count() * static_cast<double>(requestsLeft_);
        options_.progress(progress_);
    }

    FetchSummary finish(bool cancelled) {
        FetchSummary summary;
        summary.cancelled = cancelled;
        summary.bytes = progress_.bytes;
        for (Item& item : items_) {
            // Items never settled, as after a cancel, are left out of the summary.
            if (!item.result) {
                continue;
            }
            switch (item.result->outcome) {
                case FileOutcome::Fetched:
                    ++summary.fetched;
                    break;
                case FileOutcome::AlreadyThere:
                    ++summary.alreadyThere;
                    break;
                case FileOutcome::NotPublished:
                    ++summary.notPublished;
                    break;
                case FileOutcome::Failed:
                    ++summary.failed;
                    break;
            }
            summary.files.push_back(std::move(*item.result));
        }
        return summary;
    }

    const FetchSpan& span_;
    HttpClient& http_;
    const FetchOptions& options_;
    FetchClock& clock_;
    Seconds interval_{0};
    std::vector<Item> items_;
    FetchProgress progress_;
    Clock::time_point fetchStart_{};
    Clock::time_point nextRequest_{};
    std::vector<int> unsettledOfDay_;  // kinds of each day not settled yet
    long long requestsLeft_ = 0;       // files that may still need a request
    long long filesRequested_ = 0;     // files settled by requests
};

}  // namespace

FetchClock& systemClock() {
    static SystemClock clock;
    return clock;
}

// The paths of files of that kind now on disk: those fetched and those already there.
std::vector<std::filesystem::path> FetchSummary::held(ArchiveKind kind) const {
    std::vector<std::filesystem::path> paths;
    for (const FileResult& f : files) {
        if (f.kind == kind &&
            (f.outcome == FileOutcome::Fetched || f.outcome == FileOutcome::AlreadyThere)) {
            paths.push_back(f.path);
        }
    }
    return paths;
}

// The Fetcher lives only for this call and holds references to span, http and options, which
// outlive it.
FetchSummary fetchSpan(const FetchSpan& span, HttpClient& http, const FetchOptions& options) {
    return Fetcher(span, http, options).run();
}

std::string summaryText(const FetchSummary& s) {
    std::string text = "取得 " + std::to_string(s.fetched) + "、取得済み " +
                       std::to_string(s.alreadyThere) + "、未公開 " +
                       std::to_string(s.notPublished) + "、失敗 " + std::to_string(s.failed);
    if (s.cancelled) {
        text += "、中止";
    }
    return text;
}

std::string failureText(const FileResult& file) {
    return formatDay(file.day) + " " + std::string(kindName(file.kind)) + " " +
           file.path.filename().string() + ": " + file.reason + " (" +
           std::to_string(file.attempts) + " 回試行)";
}

}  // namespace kyotei::download
