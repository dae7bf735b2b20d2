#include "stadiums/batch_import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

#include "common/cp932.h"
#include "common/lzh_archive.h"
#include "common/text_file.h"
#include "stadiums/results_source.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {
namespace {

// True when the file begins as an LZH archive does (a failure to look is left to the read).
bool startsLikeArchive(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[8] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n > 0 && looksLikeLzhArchive(std::string_view(head, static_cast<std::size_t>(n)));
}

constexpr std::string_view kJournalHeading = "kyotei import journal 1";
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 6;  // the XXXXXX of mkostemp

std::function<void(CommitStep)>& commitHook() {
    static std::function<void(CommitStep)> hook;
    return hook;
}

void reached(CommitStep step) {
    if (const auto& hook = commitHook()) {
        hook(step);
    }
}

char upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

// The workspace folder opened and locked (flock) for the life of the object: imports of one
// workspace take turns. The lock goes with the process, so a killed import leaves none.
class WorkspaceLock {
  public:
    explicit WorkspaceLock(const std::filesystem::path& workspace)
        : fd_(::open(workspace.empty() ? "." : workspace.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) {
            throw errors::fromErrno(errno);
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int err = errno;
                ::close(fd_);
                throw errors::fromErrno(err);
            }
        }
    }
    WorkspaceLock(const WorkspaceLock&) = delete;
    WorkspaceLock& operator=(const WorkspaceLock&) = delete;
    ~WorkspaceLock() { ::close(fd_); }  // closing releases the lock

    // Makes the renames and removals in the folder durable (best effort, as flushFolder).
    void syncFolder() const noexcept { ::fsync(fd_); }

  private:
    int fd_;
};

std::string fileNameText(const std::filesystem::path& p) {
    return p.filename().string();
}

// "K191031.TXT" or "k191031.lzh (k191031.txt)": a day as the refusal of a day seen twice names
// it.
std::string dayName(const std::filesystem::path& source, std::string_view member) {
    std::string name = source.string();
    if (!member.empty()) {
        name += " (" + cp932ToUtf8(member) + ")";
    }
    return name;
}

// --- the journal ---------------------------------------------------------------------------

struct PendingRename {
    std::string temporary;  // file names in the workspace (UTF-8)
    std::string target;
};

const Stadium* stadiumOfFileName(std::string_view name) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        if (fileNameText(stadiumFilePath({}, s)) == name) {
            return &s;
        }
    }
    return nullptr;
}

// True for the name writeTemporaryBeside gives a temporary file of `target`.
bool isTemporaryOf(std::string_view name, std::string_view target) {
    const std::string prefix = "." + std::string(target) + std::string(kTemporaryMark);
    return name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix) &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string journalText(const std::vector<PendingRename>& renames) {
    std::string text = std::string(kJournalHeading) + "\n";
    for (const PendingRename& r : renames) {
        text += r.temporary + "\t" + r.target + "\n";
    }
    text += "end " + std::to_string(renames.size()) + "\n";
    return text;
}

Error unreadableJournal() {
    return Error::namingItsPlace(
        ErrorKind::Other,
        "取り込みの記録 '" + std::string(kImportJournalName) +
            "' はこのプログラムが書いたものではありません。中身を確かめて取り除いてください",
        std::string(kImportJournalName));
}

// The renames a journal lists. Only temporary files of stadium files beside their stadium
// files are accepted, so a journal can never rename anything else.
std::vector<PendingRename> parseJournal(std::string_view text) {
    LineReader reader(text);
    if (reader.next() != kJournalHeading) {
        throw unreadableJournal();
    }
    std::vector<PendingRename> renames;
    while (!reader.eof()) {
        const std::string_view line = reader.next();
        if (line.starts_with("end ")) {
            if (line.substr(4) != std::to_string(renames.size()) || !reader.eof()) {
                throw unreadableJournal();
            }
            return renames;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            throw unreadableJournal();
        }
        PendingRename r{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))};
        if (stadiumOfFileName(r.target) == nullptr || !isTemporaryOf(r.temporary, r.target)) {
            throw unreadableJournal();
        }
        renames.push_back(std::move(r));
    }
    throw unreadableJournal();  // no end line
}

bool isPresent(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

// Temporary files of stadium files and of the journal that no commit will rename any more.
void removeStrayTemporaries(const std::filesystem::path& workspace) {
    std::error_code ec;
    std::vector<std::filesystem::path> stray;
    for (std::filesystem::directory_iterator it(workspace, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = fileNameText(it->path());
        if (name.size() < 2 || name.front() != '.') {
            continue;
        }
        const std::size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos) {
            continue;
        }
        const std::string target = name.substr(1, mark - 1);
        if ((stadiumOfFileName(target) != nullptr || target == kImportJournalName) &&
            isTemporaryOf(name, target)) {
            stray.push_back(it->path());
        }
    }
    for (const auto& p : stray) {
        ::unlink(p.c_str());
    }
}

bool recoverLocked(const std::filesystem::path& workspace, const WorkspaceLock& lock) {
    const std::filesystem::path journal = workspace / std::string(kImportJournalName);
    bool completed = false;
    if (isPresent(journal)) {
        const std::vector<PendingRename> renames = parseJournal(readRawFileBytes(journal));
        for (const PendingRename& r : renames) {
            const std::filesystem::path temporary = workspace / r.temporary;
            if (isPresent(temporary)) {  // else renamed before the interruption
                renameFile(temporary, workspace / r.target);
            }
        }
        if (::unlink(journal.c_str()) != 0) {
            throw errors::fromErrno(errno);
        }
        lock.syncFolder();
        completed = true;
    }
    removeStrayTemporaries(workspace);
    return completed;
}

// --- the records -----------------------------------------------------------------------------

// The stadium records of a batch: each stadium file is read when its first block comes and
// stays in memory until the commit.
class BatchRecords final : public ResultsBlockHandler {
  public:
    BatchRecords(const std::filesystem::path& workspace, const ImportStatus& status)
        : workspace_(workspace), status_(status) {}

    StadiumStats& beginBlock(const Stadium& stadium) override {
        Slot& slot = slotOf(stadium);
        if (!slot.loaded) {
            try {
                // The bytes as they are, so that a file is rewritten whenever the one-file
                // import would change it (for instance lines after the 370th, or after Ctrl+Z).
                slot.original = readRawFileBytes(stadiumFilePath(workspace_, stadium));
                loadAllFromBytes(slot.stats, slot.original);
            } catch (Error& e) {
                e.whileReading(fileNameText(stadiumFilePath({}, stadium)));
                throw;
            }
            slot.loaded = true;
        }
        return slot.stats;
    }

    void endBlock(const Stadium& stadium, StadiumStats&) override {
        if (status_) {
            status_(kStatusSaving);
        }
        slotOf(stadium).recorded = true;
        last_ = &stadium;
    }

    const Stadium* lastStadium() const noexcept { return last_; }
    const StadiumStats& record(const Stadium& stadium) { return slotOf(stadium).stats; }

    std::vector<std::string> recordedStadiums() const {
        std::vector<std::string> names;
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            if (slots_[index(s)].recorded) {
                names.emplace_back(s.name);
            }
        }
        return names;
    }

    // Writes every stadium file whose bytes change, crash-safely (see the header). Returns the
    // number of files written.
    int commit(const WorkspaceLock& lock) {
        std::vector<PendingRename> renames;
        std::vector<std::filesystem::path> temporaries;
        auto removeTemporaries = [&] {
            for (const auto& t : temporaries) {
                ::unlink(t.c_str());
            }
        };
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            const Slot& slot = slots_[index(s)];
            if (!slot.loaded) {
                continue;
            }
            const std::string bytes = statsFileBytes(slot.stats);
            if (bytes == slot.original) {
                continue;
            }
            const std::filesystem::path target = stadiumFilePath(workspace_, s);
            try {
                temporaries.push_back(writeTemporaryBeside(target, bytes));
            } catch (Error& e) {
                removeTemporaries();
                throw e.inFile(fileNameText(target));
            }
            renames.push_back({fileNameText(temporaries.back()), fileNameText(target)});
        }
        if (renames.empty()) {
            return 0;
        }
        reached(CommitStep::TemporariesWritten);

        const std::filesystem::path journal = workspace_ / std::string(kImportJournalName);
        try {
            writeFileAtomic(journal, journalText(renames));
        } catch (Error& e) {
            removeTemporaries();
            throw e.inFile(kImportJournalName);
        }
        reached(CommitStep::JournalWritten);

        for (const PendingRename& r : renames) {
            try {
                renameFileUnflushed(workspace_ / r.temporary, workspace_ / r.target);
            } catch (Error& e) {
                // The journal stays: the next import completes the commit.
                lock.syncFolder();
                throw e.inFile(r.target).withNote("(取り込みは次の取り込みの始めに完了します)");
            }
            reached(CommitStep::FileRenamed);
        }
        // The renames are made durable at once, before the journal goes. Its removal need not
        // be: should the journal come back, the next import finds nothing left to rename.
        lock.syncFolder();
        ::unlink(journal.c_str());
        reached(CommitStep::JournalRemoved);
        return static_cast<int>(renames.size());
    }

  private:
    struct Slot {
        bool loaded = false;
        bool recorded = false;
        StadiumStats stats;
        std::string original;
    };

    static std::size_t index(const Stadium& s) noexcept {
        return static_cast<std::size_t>(s.displayPosition - 1);
    }
    Slot& slotOf(const Stadium& s) noexcept { return slots_[index(s)]; }

    const std::filesystem::path& workspace_;
    const ImportStatus& status_;
    std::array<Slot, kStadiumCount> slots_{};
    const Stadium* last_ = nullptr;
};

bool isFolderResultsName(std::string_view name) noexcept {
    auto has = [&](char first, std::string_view extension) {
        return name.size() > extension.size() + 1 && name.front() == first &&
               name.ends_with(extension);
    };
    return has('K', ".TXT") || has('k', ".lzh");
}

std::uint64_t sizeOf(const std::filesystem::path& source) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

std::vector<std::filesystem::path> listResultsSources(
    const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> sources;
    for (const auto& input : inputs) {
        std::error_code ec;
        const auto status = std::filesystem::status(input, ec);
        if (!std::filesystem::exists(status)) {
            throw errors::fromErrno(ec && ec.value() != ENOENT ? ec.value() : ENOENT)
                .inFile(input.string());
        }
        if (!std::filesystem::is_directory(status)) {
            sources.push_back(input);
            continue;
        }
        struct Found {
            std::string key;   // the name in capitals: the order
            std::string name;  // then the name itself
            std::filesystem::path path;
        };
        std::vector<Found> found;
        std::filesystem::directory_iterator it(input, ec);
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::string name = fileNameText(it->path());
            std::error_code typeError;
            if (isFolderResultsName(name) && it->is_regular_file(typeError)) {
                found.push_back({upperText(name), std::move(name), it->path()});
            }
        }
        if (ec) {
            throw errors::fromErrno(ec.value()).inFile(input.string());
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return std::tie(a.key, a.name) < std::tie(b.key, b.name);
        });
        for (Found& f : found) {
            sources.push_back(std::move(f.path));
        }
    }
    return sources;
}

BatchSummary importResultsBatch(const std::vector<std::filesystem::path>& inputs,
                                const std::filesystem::path& workspace, const BatchOptions& options,
                                StadiumStats* lastRecord) {
    const std::vector<std::filesystem::path> sources = listResultsSources(inputs);
    BatchProgress progress;
    progress.daysTotal = sources.size();
    std::vector<std::uint64_t> sizes;
    for (const auto& s : sources) {
        sizes.push_back(sizeOf(s));
        progress.bytesTotal += sizes.back();
    }
    auto report = [&] {
        if (options.progress) {
            options.progress(progress);
        }
    };

    std::optional<WorkspaceLock> lock;
    try {
        lock.emplace(workspace);
    } catch (Error& e) {
        throw e.inFile(workspace.string());
    }
    try {
        recoverLocked(workspace, *lock);
    } catch (Error& e) {
        throw e.inFile((workspace / std::string(kImportJournalName)).string());
    }

    // Archives are unpacked a few ahead on other threads while the days before them are
    // applied here, in order; plain files are read here when their turn comes. Either way a
    // source's error surfaces at its turn.
    const std::size_t ahead = std::max(2u, std::thread::hardware_concurrency());
    std::deque<std::future<std::vector<ResultsText>>> reading;
    std::size_t nextToRead = 0;
    auto readAhead = [&] {
        while (nextToRead < sources.size() && reading.size() < ahead) {
            const std::filesystem::path& next = sources[nextToRead];
            const auto policy =
                startsLikeArchive(next) ? std::launch::async : std::launch::deferred;
            reading.push_back(std::async(policy, readResultsSource, std::cref(next)));
            ++nextToRead;
        }
    };

    BatchRecords records(workspace, options.status);
    BatchSummary summary;
    std::map<std::string, std::string> dayNames;  // day key -> the day as errors name it
    std::uint64_t bytesBefore = 0;
    report();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::filesystem::path& source = sources[i];
        std::vector<ResultsText> texts;
        try {
            readAhead();
            std::future<std::vector<ResultsText>> next = std::move(reading.front());
            reading.pop_front();
            texts = next.get();
        } catch (Error& e) {
            throw e.inFile(source.string());
        }
        progress.daysTotal += texts.size() - 1;
        for (std::size_t k = 0; k < texts.size(); ++k) {
            const ResultsText& text = texts[k];
            const std::string name = dayName(source, text.member);
            // The same day twice in one batch is a mistake (an archive beside its unpacked
            // file, say): it would be counted twice.
            const std::string key =
                upperText(text.member.empty() ? fileNameText(source) : text.member);
            if (const auto [it, fresh] = dayNames.emplace(key, name); !fresh) {
                throw errors::other("同じ日の競走成績が 2 度あります: '" + it->second + "' と '" +
                                    name + "'");
            }
            DayImport day{source, text.member, {}};
            try {
                day.summary = applyRaceResults(text.bytes, records, options.status);
            } catch (Error& e) {
                throw e.inFile(source.string()).inMember(cp932ToUtf8(text.member));
            }
            // A text in which no stadium's block was found is no results file (kdata.txt chosen
            // by mistake, say): taking it for an empty day would report success for nothing.
            if (day.summary.stadiums.empty()) {
                throw Error::namingItsPlace(ErrorKind::Other, name + " に競走成績が見つかりません",
                                            source.string(), cp932ToUtf8(text.member));
            }
            summary.blocks += static_cast<int>(day.summary.stadiums.size());
            summary.races += day.summary.races;
            summary.days.push_back(std::move(day));
            ++progress.daysDone;
            progress.bytesDone = bytesBefore + sizes[i] * (k + 1) / texts.size();
            report();
        }
        bytesBefore += sizes[i];
    }

    summary.filesWritten = records.commit(*lock);
    summary.stadiums = records.recordedStadiums();
    if (lastRecord != nullptr && records.lastStadium() != nullptr) {
        *lastRecord = records.record(*records.lastStadium());
    }
    if (options.status) {
        options.status(kStatusFinished);
    }
    return summary;
}

bool recoverPendingImport(const std::filesystem::path& workspace) {
    const WorkspaceLock lock(workspace);
    return recoverLocked(workspace, lock);
}

void setCommitStepHook(std::function<void(CommitStep)> hook) {
    commitHook() = std::move(hook);
}

}  // namespace kyotei
