// fetch [--from DATE] [--to DATE] [--results] [--cards] [--into DIR] [--import] [--base URL]
//       [--rate N] [--timeout SECONDS]: the official archives of a span of days, fetched into a
// folder and, with --import, imported in one batch. On a terminal a progress line is kept up to
// date on standard error; the summary goes to standard output, each failed day to standard
// error. The exit status is 1 when a day failed, 130 when Ctrl+C stopped the fetch.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/cli.h"
#include "download/curl_http_client.h"
#include "download/fetch.h"
#include "download/fetch_import.h"

namespace kyotei::cli {
namespace {

using Clock = std::chrono::steady_clock;
using namespace download;

// Set by onInterrupt and handed to fetchSpan as options.cancel. It must be lock-free, because
// storing to it from a signal handler is only allowed then.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The handler only sets the flag, and runFetch learns of the stop through summary.cancelled.
extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// "     3/30 days    0.1 MB   0:14 left", redrawn in place at most ten times a second (and
// for the last day).
class ProgressLine {
  public:
    // err_ is only written to and is not closed here.
    explicit ProgressLine(std::FILE* err) : err_(err) {}

    // A call within 100 ms of the last drawing is skipped unless done equals total, so the final
    // count always shows. A negative secondsLeft leaves the time out, as the import phase passes
    // -1.
    void update(const char* what, int done, int total, double megabytes, double secondsLeft) {
        const auto now = Clock::now();
        if (done != total && shown_ && now - lastShown_ < std::chrono::milliseconds(100)) {
            return;
        }
        lastShown_ = now;
        shown_ = true;
        std::fprintf(err_, "\r%s %6d/%d days %8.1f MB", what, done, total, megabytes);
        if (secondsLeft >= 0) {
            // The seconds are capped at 1e7 and rounded before they are split into minutes and
            // seconds: 125.6 gives 126, shown as "   2:06 left".
            const auto left = static_cast<long>(std::min(secondsLeft, 1e7) + 0.5);
            std::fprintf(err_, " %4ld:%02ld left", left / 60, left % 60);
        }
        // ESC [K clears the rest of the terminal line, so a shorter line leaves nothing of a
        // longer earlier one.
        std::fputs("\x1b[K", err_);
        std::fflush(err_);
    }

    // Writes the newline only when a line was drawn, so later output starts on a line of its own.
    // A second call prints nothing.
    void finish() {
        if (shown_) {
            std::fputc('\n', err_);
            std::fflush(err_);
            shown_ = false;
        }
    }

  private:
    std::FILE* err_;
    Clock::time_point lastShown_{};
    bool shown_ = false;
};

// Turns the text into a Day with parseDay, or throws a usage error that names the option and the
// text.
Day dayArgument(const std::string& option, const std::string& text) {
    if (const auto day = parseDay(text)) {
        return *day;
    }
    throw UsageError("fetch: " + option + " needs a day written YYYY-MM-DD, not '" + text + "'");
}

// A number of more than 0 (and at most `most`).
double positiveArgument(const std::string& option, const std::string& text, double most) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // end must reach the end of the text, so "5x" is refused. !(value > 0) also refuses NaN, and
    // !(value <= most) refuses infinity. "--rate 0" fails, while "--rate 2.5" gives 2.5.
    if (text.empty() || end != text.c_str() + text.size() || !(value > 0) || !(value <= most)) {
        throw UsageError("fetch: " + option + " needs a number above 0 and at most " +
                         std::to_string(static_cast<long>(most)) + ", not '" + text + "'");
    }
    return value;
}

}  // namespace

int runFetch(Context& ctx) {
    std::optional<Day> from;
    std::optional<Day> to;
    FetchSpan span;
    span.results = false;
    span.cards = false;
    span.into = ctx.workspace / "downloads";
    std::string base;
    bool import = false;
    FetchOptions options;
    CurlClientOptions http;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& arg = ctx.args[i];
        // value() takes the next argument and advances i so the loop skips it. At the end of the
        // list it throws a usage error that names the option.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= ctx.args.size()) {
                throw UsageError("fetch: " + arg + " needs a value");
            }
            return ctx.args[++i];
        };
        if (arg == "--from") {
            from = dayArgument(arg, value());
        } else if (arg == "--to") {
            to = dayArgument(arg, value());
        } else if (arg == "--results") {
            span.results = true;
        } else if (arg == "--cards") {
            span.cards = true;
        } else if (arg == "--into") {
            span.into = value();
        } else if (arg == "--import") {
            import = true;
        } else if (arg == "--base") {
            base = value();
            if (base.empty()) {
                throw UsageError("fetch: --base needs an address");
            }
        } else if (arg == "--rate") {
            options.rate = positiveArgument(arg, value(), 1000);
        } else if (arg == "--timeout") {
            const double seconds = positiveArgument(arg, value(), 3600);
            // The seconds become whole milliseconds: 1.5 gives 1500 ms.
            http.timeout = std::chrono::milliseconds(std::lround(seconds * 1000));
        } else {
            throw UsageError("fetch: unknown argument " + arg);
        }
    }
    // Without --to the span ends on the day japaneseDay gives for now. Without --from it starts on
    // that same end day, so a bare fetch covers one day.
    span.to = to.value_or(japaneseDay(std::chrono::system_clock::now()));
    span.from = from.value_or(span.to);
    if (span.to < span.from) {
        throw UsageError("fetch: --from " + formatDay(span.from) + " is after --to " +
                         formatDay(span.to));
    }
    // Naming neither --results nor --cards means both.
    if (!span.results && !span.cards) {
        span.results = true;
        span.cards = true;
    }
    // chooseBase receives an empty string when --base was not given.
    span.base = chooseBase(base);

    ProgressLine progress(ctx.err);
    // Progress is drawn only when standard error is a terminal, so redirected output gets only the
    // failure lines.
    const bool onTerminal = ::isatty(::fileno(ctx.err)) == 1;
    if (onTerminal) {
        options.progress = [&](const FetchProgress& p) {
            progress.update("fetch ", p.daysDone, p.daysTotal, static_cast<double>(p.bytes) / 1e6,
                            p.secondsLeft);
        };
    }
    interrupted = false;
    options.cancel = &interrupted;
    // With SA_RESETHAND the default action comes back after the first SIGINT. previous is kept so
    // the earlier action can be restored after the fetch.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program at once
    struct sigaction previous {};
    ::sigaction(SIGINT, &action, &previous);
    FetchSummary summary;
    // On any exception the earlier SIGINT action is restored and the progress line is ended before
    // the rethrow, as on the normal path.
    try {
        const auto client = makeCurlHttpClient(http);
        summary = fetchSpan(span, *client, options);
    } catch (...) {
        ::sigaction(SIGINT, &previous, nullptr);
        progress.finish();
        throw;
    }
    ::sigaction(SIGINT, &previous, nullptr);
    progress.finish();
    for (const FileResult& f : summary.files) {
        if (f.outcome == FileOutcome::Failed) {
            printLine(ctx.err, failureText(f));
        }
    }
    printLine(ctx.out, summaryText(summary));
    // A cancelled fetch returns 130 before the import step, so nothing is imported even with
    // --import.
    if (summary.cancelled) {
        return 130;
    }

    if (import) {
        BatchOptions batch;
        if (onTerminal) {
            batch.progress = [&](const BatchProgress& p) {
                progress.update("import", static_cast<int>(p.daysDone),
                                static_cast<int>(p.daysTotal),
                                static_cast<double>(p.bytesDone) / 1e6, -1);
            };
        }
        const auto importStart = Clock::now();
        BatchSummary imported;
        try {
            imported = importFetched(summary, ctx.workspace, batch);
        } catch (...) {
            progress.finish();
            throw;
        }
        progress.finish();
        printLine(ctx.out, batchSummaryLine(imported, secondsSince(importStart)));
    }
    // The status is 1 when any day failed, even after a successful import.
    return summary.failed > 0 ? 1 : 0;
}

}  // namespace kyotei::cli
