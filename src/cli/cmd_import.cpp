// import FILE|FOLDER... [--again] [--quiet]: the batch import of official results files, race
// cards and their archives into the stadium files and the race database. A results day the
// database holds already refuses the batch unless --again is given. On a terminal a progress
// line is kept up to date on standard error; the summary goes to standard output.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "cli/cli.h"
#include "races/race_import.h"

namespace kyotei::cli {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// "  123/1735 days   61.2 MB  305.9 MB/s  0:01 left", redrawn in place at most ten times a
// second (and for the last day).
class ProgressLine {
  public:
    ProgressLine(std::FILE* err, Clock::time_point start) : err_(err), start_(start) {}

    void update(const BatchProgress& p) {
        const auto now = Clock::now();
        const bool last = p.daysDone == p.daysTotal;
        if (!last && shown_ && now - lastShown_ < std::chrono::milliseconds(100)) {
            return;
        }
        lastShown_ = now;
        shown_ = true;
        const double seconds = secondsSince(start_);
        const double megabytes = static_cast<double>(p.bytesDone) / 1e6;
        std::fprintf(err_, "\r%6zu/%zu days %8.1f MB", p.daysDone, p.daysTotal, megabytes);
        if (seconds > 0.05 && p.bytesDone > 0) {
            const double rate = megabytes / seconds;
            const double left =
                static_cast<double>(p.bytesTotal - p.bytesDone) / 1e6 / (rate > 0 ? rate : 1);
            const auto leftSeconds = static_cast<long>(left + 0.5);
            std::fprintf(err_, " %8.1f MB/s %3ld:%02ld left", rate, leftSeconds / 60,
                         leftSeconds % 60);
        }
        std::fputs("\x1b[K", err_);  // clear what a longer line left
        std::fflush(err_);
    }

    // Ends the line, so that what follows starts on a line of its own.
    void finish() {
        if (shown_) {
            std::fputc('\n', err_);
            std::fflush(err_);
            shown_ = false;
        }
    }

  private:
    std::FILE* err_;
    Clock::time_point start_;
    Clock::time_point lastShown_{};
    bool shown_ = false;
};

}  // namespace

int runImport(Context& ctx) {
    bool quiet = false;
    bool again = false;
    std::vector<std::filesystem::path> inputs;
    for (const std::string& arg : ctx.args) {
        if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--again") {
            again = true;
        } else if (arg.starts_with("--")) {
            throw UsageError("import: unknown option " + arg);
        } else {
            inputs.emplace_back(arg);
        }
    }
    if (inputs.empty()) {
        throw UsageError("import needs at least one results file, race card or folder");
    }
    const auto start = Clock::now();
    ProgressLine progress(ctx.err, start);
    BatchOptions options;
    if (!quiet && ::isatty(::fileno(ctx.err)) == 1) {
        options.progress = [&](const BatchProgress& p) { progress.update(p); };
    }
    const HeldResultsDay held = again ? HeldResultsDay::ImportAgain : HeldResultsDay::Refuse;
    options.heldResultsDay = [held](const RaceDate&) { return held; };
    BatchSummary summary;
    try {
        summary = importBatch(inputs, ctx.workspace, options);
    } catch (HeldDaysError& e) {
        progress.finish();
        e.withNote("(もう一度取り込むには --again を付けてください)");
        throw;
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    if (!quiet) {
        printLine(ctx.out, batchSummaryLine(summary, secondsSince(start)));
    }
    return 0;
}

}  // namespace kyotei::cli
