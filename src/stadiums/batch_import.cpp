#include "stadiums/batch_import.h"

#include <algorithm>
#include <array>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "common/cp932.h"
#include "common/error.h"
#include "common/text_file.h"
#include "common/workspace_commit.h"
#include "stadiums/results_source.h"
#include "stadiums/stadium_table.h"

namespace kyotei {
namespace {

std::string fileNameText(const std::filesystem::path& p) {
    return p.filename().string();
}

bool isStadiumFileName(std::string_view name) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        if (fileNameText(stadiumFilePath({}, s)) == name) {
            return true;
        }
    }
    return false;
}

// The commits of the import: its journal, and the stadium files as the only files it replaces.
CommitRules importRules() {
    return {std::string(kImportJournalName), isStadiumFileName};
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

// The stadium records of a batch: each stadium file is read when its first block comes and
// stays in memory until the commit.
class BatchRecords final : public ResultsBlockHandler {
  public:
    BatchRecords(const std::filesystem::path& workspace, const ImportStatus& status)
        : workspace_(workspace), status_(status) {}

    StadiumStats& beginBlock(const Stadium& stadium) override {
        Slot& slot = slotOf(stadium);
        if (!slot.loaded) {
            const std::filesystem::path file = stadiumFilePath(workspace_, stadium);
            try {
                // The bytes as they are, so that a file is rewritten whenever the one-file
                // import would change it (for instance lines after the 370th, or after Ctrl+Z).
                slot.original = readRawFileBytes(file);
                loadAllFromBytes(slot.stats, slot.original);
            } catch (Error& e) {
                e.whileReading(fileNameText(file));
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

    // The stadium files whose bytes change, in display order.
    std::vector<FileReplacement> changedFiles() const {
        std::vector<FileReplacement> changed;
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            const Slot& slot = slots_[index(s)];
            if (!slot.loaded) {
                continue;
            }
            std::string bytes = statsFileBytes(slot.stats);
            if (bytes != slot.original) {
                changed.push_back({fileNameText(stadiumFilePath({}, s)), std::move(bytes)});
            }
        }
        return changed;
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

std::uint64_t sizeOf(const std::filesystem::path& source) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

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

    std::optional<WorkspaceCommit> commit;
    try {
        commit.emplace(workspace, importRules(), *options.files);
    } catch (Error& e) {
        throw e.inFile(workspace.string());
    }
    try {
        commit->recover();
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
            if (const auto [it, fresh] = dayNames.emplace(resultsDayKey(source, text.member), name);
                !fresh) {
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

    summary.filesWritten = commit->commit(records.changedFiles());
    summary.stadiums = records.recordedStadiums();
    if (lastRecord != nullptr && records.lastStadium() != nullptr) {
        *lastRecord = records.record(*records.lastStadium());
    }
    if (options.status) {
        options.status(kStatusFinished);
    }
    return summary;
}

ImportSummary importRaceResults(const std::filesystem::path& resultsFile,
                                const std::filesystem::path& workspace, StadiumStats& stats,
                                const ImportStatus& status, FileSystem& files) {
    BatchOptions options;
    options.status = status;
    options.files = &files;
    try {
        BatchSummary batch = importResultsBatch({resultsFile}, workspace, options, &stats);
        ImportSummary summary;
        for (DayImport& day : batch.days) {
            summary.stadiums.insert(summary.stadiums.end(),
                                    std::make_move_iterator(day.summary.stadiums.begin()),
                                    std::make_move_iterator(day.summary.stadiums.end()));
            summary.races += day.summary.races;
        }
        return summary;
    } catch (const Error& e) {
        throw e.withoutPlace();
    }
}

bool recoverPendingImport(const std::filesystem::path& workspace, FileSystem& files) {
    WorkspaceCommit commit(workspace, importRules(), files);
    return commit.recover();
}

}  // namespace kyotei
