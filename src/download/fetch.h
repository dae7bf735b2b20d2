// The fetch of a span of days: every day's archive of the chosen kinds, from the official site
// (or another base) into a folder, under the official names.
//
// - First every file already in the folder is checked; one that reads as a whole, valid archive
//   is kept ("already there"), a damaged one is fetched again.
// - Then the others are requested one at a time, at most `rate` requests a second. A 404 means
//   the site has no file for the day (no races, or not published yet): reported, not an error.
//   A network error, a 408, 429 or 5xx status, or a body that is not a whole valid LZH archive
//   (an error page sent with status 200, a body cut short) is tried again after a pause that
//   doubles each time (2, 4, 8 ... request intervals: 1 s, 2 s, 4 s at two a second), up to
//   `attempts` tries; then the day is reported failed with the reason and the span goes on.
//   Any other status fails the day at once.
// - A fetched archive is checked in memory, written to a temporary file beside its name and
//   renamed over it: a killed fetch leaves no file that looks complete.
// - The cancel flag is read before each file and during pauses: a cancel stops after the
//   current file, and what is complete stays.
// A failure of the folder itself (it cannot be made, a file cannot be read or written) is the
// file Error and ends the fetch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "download/http_client.h"
#include "download/official_archives.h"

namespace kyotei::download {

// The clock and the pauses of a fetch: a seam, so tests run the pacing and the retries in
// virtual time.
class FetchClock {
  public:
    virtual ~FetchClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::steady_clock::duration duration) = 0;
};
// The steady clock and real sleeps.
FetchClock& systemClock();

struct FetchSpan {
    Day from;
    Day to;  // included; not before `from`
    bool results = true;
    bool cards = true;
    std::filesystem::path into;  // made when missing
    std::string base{kDefaultBase};
};

struct FetchProgress {
    int daysDone = 0;  // days whose every kind has been handled
    int daysTotal = 0;
    std::uint64_t bytes = 0;  // bytes fetched so far
    double secondsLeft = 0;   // an estimate from the requests still to make
};

struct FetchOptions {
    double rate = 2.0;  // requests a second at most; more than 0
    int attempts = 4;   // tries of a file before it is reported failed; 1 or more
    const std::atomic<bool>* cancel = nullptr;
    // Called before the first file and after each file.
    std::function<void(const FetchProgress&)> progress;
    FetchClock* clock = nullptr;  // nullptr: systemClock()
    FileSystem* files = nullptr;  // where the archives are written; nullptr: systemFileSystem()
};

enum class FileOutcome { Fetched, AlreadyThere, NotPublished, Failed };

struct FileResult {
    Day day;
    ArchiveKind kind;
    FileOutcome outcome;
    std::filesystem::path path;  // where the archive is (or would be)
    int attempts = 0;            // requests made for it
    std::string reason;          // why it failed (UTF-8); empty otherwise
};

struct FetchSummary {
    int fetched = 0;
    int alreadyThere = 0;
    int notPublished = 0;
    int failed = 0;
    std::uint64_t bytes = 0;        // bytes of the archives fetched
    bool cancelled = false;         // stopped by the cancel flag before the end of the span
    std::vector<FileResult> files;  // every file handled, by day, results before cards

    // The archives of the kind that the folder now holds for the span (fetched or already
    // there), in day order.
    std::vector<std::filesystem::path> held(ArchiveKind kind) const;
};

FetchSummary fetchSpan(const FetchSpan& span, HttpClient& http, const FetchOptions& options = {});

// The summary as the user reads it: "取得 3、取得済み 1、未公開 1、失敗 2" (and "、中止" when
// cancelled).
std::string summaryText(const FetchSummary& summary);
// One failed file: "2023-11-18 結果 k231118.lzh: HTTP 503 (4 回試行)".
std::string failureText(const FileResult& file);

}  // namespace kyotei::download
