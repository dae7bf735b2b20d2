#include "races/race_import.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

#include "common/cp932.h"
#include "common/text_file.h"
#include "common/workspace_commit.h"
#include "races/race_card.h"
#include "races/race_database.h"
#include "races/race_details.h"
#include "races/sqlite.h"
#include "stadiums/results_source.h"

namespace kyotei {
namespace {

// "K191031.TXT" or "k191031.lzh (k191031.txt)": a day as errors name it.
std::string dayName(const std::filesystem::path& source, std::string_view member) {
    std::string name = source.string();
    if (!member.empty()) {
        name += " (" + cp932ToUtf8(member) + ")";
    }
    return name;
}

bool isPresent(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
}

std::uint64_t sizeOf(const std::filesystem::path& source) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(source, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// A race-detail section or a race card that breaks its layout, placed in its file, member and
// line. The one-file import keeps its place (the runtime's own errors it shows without one).
class LayoutError final : public Error {
  public:
    explicit LayoutError(const Error& placed) : Error(placed) {}
};

// The choice HeldResultsDay::GiveUp, on its way out of the batch.
struct GivenUp {};

// The card's boats as the database stores them (the card's texts are moved into them).
std::vector<CardEntryRow> cardRows(RaceCard& card, int& races) {
    std::vector<CardEntryRow> rows;
    races = 0;
    for (CardStadium& s : card.stadiums) {
        rows.reserve(rows.size() + s.races.size() * kCardBoats);
        for (CardRace& r : s.races) {
            ++races;
            for (std::size_t b = 0; b < r.entries.size(); ++b) {
                CardEntry& e = r.entries[b];
                CardEntryRow& row = rows.emplace_back();
                row.stadium = s.stadium;
                row.race = r.number.value;
                row.boat = static_cast<int>(b) + 1;
                row.registration = std::move(e.registration.text);
                row.name = std::move(e.name);
                row.age = std::move(e.age.text);
                row.branch = std::move(e.branch);
                row.weight = std::move(e.weight.text);
                row.racerClass = std::move(e.racerClass);
                row.nationalWinRate = std::move(e.nationalWinRate.text);
                row.nationalPlaceRate = std::move(e.nationalTwoPlaceRate.text);
                row.localWinRate = std::move(e.localWinRate.text);
                row.localPlaceRate = std::move(e.localTwoPlaceRate.text);
                row.motorNumber = std::move(e.motorNumber.text);
                row.motorPlaceRate = std::move(e.motorTwoPlaceRate.text);
                row.boatNumber = std::move(e.boatNumber.text);
                row.boatPlaceRate = std::move(e.boatTwoPlaceRate.text);
                row.results = std::move(e.meetingResults);
                row.early = std::move(e.earlyRace.text);
            }
        }
    }
    return rows;
}

// A day text read ahead, with the walk that needs nothing of the other days done already: the
// race details of a results day, or the race card. A walk's error waits for the day's turn.
struct ReadDay {
    DayText text;
    ResultsDay details;
    RaceCard card;                       // its date; the texts of its boats are in cardRows
    std::vector<CardEntryRow> cardRows;  // the card's boats as the database stores them
    int cardRaces = 0;
    std::exception_ptr walkError;
};

std::vector<ReadDay> readSource(const std::filesystem::path& source) {
    std::vector<DayText> texts = importDayTexts(readRawFileBytes(source), source.string());
    std::vector<ReadDay> days;
    days.reserve(texts.size());
    for (DayText& text : texts) {
        ReadDay& day = days.emplace_back();
        day.text = std::move(text);
        try {
            if (day.text.kind == DayKind::Results) {
                day.details = readRaceDetails(day.text.bytes);
            } else {
                day.card = parseRaceCard(day.text.bytes);
                day.cardRows = cardRows(day.card, day.cardRaces);
            }
        } catch (const Error&) {
            day.walkError = std::current_exception();
        }
    }
    return days;
}

[[noreturn]] void throwWalkError(const ReadDay& day, const std::filesystem::path& source) {
    try {
        std::rethrow_exception(day.walkError);
    } catch (const RaceDetailsError& e) {
        Error placed(e);
        placed.atLine(e.line()).inFile(source.string()).inMember(cp932ToUtf8(day.text.member));
        throw LayoutError(placed);
    } catch (const Error& e) {
        Error placed(e);
        placed.inFile(source.string()).inMember(cp932ToUtf8(day.text.member));
        throw LayoutError(placed);
    }
}

// The sources read and walked ahead, in order, by a few threads of their own while the days
// before them are applied: at most `window` sources are held at once. A source's error waits
// for its turn.
class ReadAhead {
  public:
    ReadAhead(const std::vector<std::filesystem::path>& sources, std::size_t threads,
              std::size_t window)
        : sources_(sources), slots_(sources.size()), window_(std::max<std::size_t>(window, 1)) {
        threads = std::min(threads, sources.size());
        try {
            for (std::size_t t = 0; t < threads; ++t) {
                workers_.emplace_back([this] { work(); });
            }
        } catch (...) {
            stop();  // the threads that did start
            throw;
        }
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() { stop(); }

    // The days of the i-th source (taken in order, each once); its read's error is thrown.
    std::vector<ReadDay> take(std::size_t i) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slots_[i].done; });
        Slot slot = std::move(slots_[i]);
        slots_[i] = Slot{};
        taken_ = i + 1;
        lock.unlock();
        changed_.notify_all();
        if (slot.error) {
            std::rethrow_exception(slot.error);
        }
        return std::move(slot.days);
    }

  private:
    // Lets a thread finish the source it reads, then ends them all.
    void stop() noexcept {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& w : workers_) {
            w.join();
        }
    }

    struct Slot {
        bool done = false;
        std::vector<ReadDay> days;
        std::exception_ptr error;
    };

    void work() {
        while (true) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] {
                    return stopping_ || next_ >= sources_.size() || next_ < taken_ + window_;
                });
                if (stopping_ || next_ >= sources_.size()) {
                    return;
                }
                i = next_++;
            }
            Slot slot;
            try {
                slot.days = readSource(sources_[i]);
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.done = true;
            {
                const std::lock_guard lock(mutex_);
                slots_[i] = std::move(slot);
            }
            changed_.notify_all();
        }
    }

    const std::vector<std::filesystem::path>& sources_;
    std::vector<Slot> slots_;
    const std::size_t window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;   // the next source to read
    std::size_t taken_ = 0;  // the sources taken so far
    bool stopping_ = false;
    std::vector<std::thread> workers_;  // last: they start once everything else is ready
};

Error sameDayTwice(std::string_view what, const std::string& first, const std::string& second) {
    return errors::other("同じ日の" + std::string(what) + "が 2 度あります: '" + first + "' と '" +
                         second + "'");
}

int racesOf(const ResultsDay& day) {
    std::size_t races = 0;
    for (const MeetingResults& m : day.meetings) {
        races += m.races.size();
    }
    return static_cast<int>(races);  // at most 24 blocks of 12 races
}

// A name no earlier decision had: the time and 128 random bits.
std::string freshToken() {
    std::random_device random;
    std::string token = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
    for (int i = 0; i < 4; ++i) {
        char part[16];
        std::snprintf(part, sizeof part, "-%08" PRIx32, static_cast<std::uint32_t>(random()));
        token += part;
    }
    return token;
}

// SQLite's own errors of the file (access, I/O, disk full) as errors in kyotei.db.
template <class F>
auto inDatabase(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (sqlite::SqliteError& e) {
        throw e.inFile(std::string(kRaceDatabaseName));
    }
}

// The point of decision of an import's commit: the database transaction that holds its days,
// committed together with the commit's token. Recovery asks the database for the token.
class DatabaseDecision final : public CommitDecision {
  public:
    DatabaseDecision(RaceDatabase& db, RaceDatabase::Writer* writer) : db_(db), writer_(writer) {}

    std::string name() override {
        token_ = freshToken();
        return token_;
    }
    void decide() override {
        if (writer_ == nullptr) {
            throw errors::other("kyotei.db に確定する取り込みがありません");
        }
        inDatabase([&] {
            writer_->recordCommit(token_);
            writer_->commit();
        });
        taken_ = true;
    }
    bool wasTaken(std::string_view name) override {
        return inDatabase([&] { return db_.holdsCommit(name); });
    }
    bool taken() const noexcept { return taken_; }

  private:
    RaceDatabase& db_;
    RaceDatabase::Writer* writer_;
    std::string token_;
    bool taken_ = false;
};

// The decision as recovery alone asks it: kyotei.db is opened only for a journal that names a
// decision; without kyotei.db no decision was taken.
class RecoveryDecision final : public CommitDecision {
  public:
    explicit RecoveryDecision(std::filesystem::path workspace) : workspace_(std::move(workspace)) {}

    std::string name() override { throw errors::other("復旧では取り込みを確定しません"); }
    void decide() override { throw errors::other("復旧では取り込みを確定しません"); }
    bool wasTaken(std::string_view name) override {
        if (!isPresent(RaceDatabase::fileOf(workspace_))) {
            return false;
        }
        return inDatabase([&] {
            const RaceDatabase db(workspace_, RaceDatabase::Open::ExistingOnly);
            return db.holdsCommit(name);
        });
    }

  private:
    std::filesystem::path workspace_;
};

// The days of a batch, applied in order: the results walk into the stadium records, the race
// details and the cards into one transaction of the database.
class Batch {
  public:
    Batch(const std::filesystem::path& workspace, const BatchOptions& options, RaceDatabase& db)
        : options_(options), records_(workspace, options.status), db_(db), writer_(db.begin()) {}

    void apply(const std::filesystem::path& source, ReadDay& day) {
        const std::string name = dayName(source, day.text.member);
        const bool results = day.text.kind == DayKind::Results;
        // The same day twice in one batch is a mistake (an archive beside its unpacked file,
        // say): it would be counted twice.
        if (const auto [it, fresh] =
                dayNames_.emplace(resultsDayKey(source, day.text.member), name);
            !fresh) {
            throw sameDayTwice(results ? "競走成績" : "番組表", it->second, name);
        }
        if (results) {
            applyResults(source, day, name);
        } else {
            applyCard(source, day, name);
        }
    }

    // The days held already when the batch is refused for them; the commit otherwise.
    void finish() {
        if (!refused_.empty()) {
            throw HeldDaysError(std::move(refused_));
        }
    }

    bool storesAnything() const noexcept {
        return !summary_.days.empty() || !summary_.cardDays.empty();
    }

    StadiumRecords& records() noexcept { return records_; }
    RaceDatabase::Writer& writer() noexcept { return writer_; }
    BatchSummary& summary() noexcept { return summary_; }

  private:
    void applyResults(const std::filesystem::path& source, ReadDay& day, const std::string& name) {
        const std::string member = cp932ToUtf8(day.text.member);
        const RaceDate date = day.details.date;
        if (!day.walkError && date != RaceDate{}) {
            if (const auto [it, fresh] = resultsDates_.emplace(date, name); !fresh) {
                throw sameDayTwice("競走成績", it->second, name);
            }
            if (db_.holdsResultsDay(date)) {
                switch (options_.heldResultsDay ? options_.heldResultsDay(date)
                                                : HeldResultsDay::Refuse) {
                    case HeldResultsDay::Refuse:
                        refused_.push_back({date, name});
                        return;
                    case HeldResultsDay::Skip:
                        summary_.skippedDays.push_back(date);
                        return;
                    case HeldResultsDay::GiveUp:
                        throw GivenUp{};
                    case HeldResultsDay::ImportAgain:
                        break;
                }
            }
        }
        if (!refused_.empty()) {
            return;  // refused already: the rest of the batch is only searched for held days
        }
        DayImport imported{source, day.text.member, date, {}, 0};
        try {
            imported.summary = applyRaceResults(day.text.bytes, records_, options_.status);
        } catch (Error& e) {
            throw e.inFile(source.string()).inMember(member);
        }
        // A text in which no stadium's block was found is no results file (kdata.txt chosen by
        // mistake, say): taking it for an empty day would report success for nothing.
        if (imported.summary.stadiums.empty()) {
            throw Error::namingItsPlace(ErrorKind::Other, name + " に競走成績が見つかりません",
                                        source.string(), member);
        }
        if (day.walkError) {
            throwWalkError(day, source);
        }
        inDatabase([&] { writer_.writeResultsDay(day.details, name); });
        imported.races = racesOf(day.details);
        summary_.blocks += static_cast<int>(imported.summary.stadiums.size());
        summary_.races += imported.summary.races;
        summary_.racesStored += imported.races;
        summary_.days.push_back(std::move(imported));
    }

    void applyCard(const std::filesystem::path& source, ReadDay& day, const std::string& name) {
        if (!refused_.empty()) {
            return;
        }
        if (day.walkError) {
            throwWalkError(day, source);
        }
        const CardDate& d = day.card.date;
        if (!isValidDate(d.year, d.month, d.day)) {
            // No stadium of the card has races yet.
            throw Error::namingItsPlace(ErrorKind::Other, name + " に番組表のレースがありません",
                                        source.string(), cp932ToUtf8(day.text.member));
        }
        const RaceDate date{d.year, d.month, d.day};
        if (const auto [it, fresh] = cardDates_.emplace(date, name); !fresh) {
            throw sameDayTwice("番組表", it->second, name);
        }
        DayImport imported{source, day.text.member, date, {}, day.cardRaces};
        inDatabase([&] { writer_.writeCardDay(date, day.cardRows, name); });
        summary_.cardsStored += imported.races;
        summary_.cardDays.push_back(std::move(imported));
    }

    const BatchOptions& options_;
    StadiumRecords records_;
    RaceDatabase& db_;
    RaceDatabase::Writer writer_;
    BatchSummary summary_;
    std::map<std::string, std::string> dayNames_;  // day key -> the day as errors name it
    std::map<RaceDate, std::string> resultsDates_;
    std::map<RaceDate, std::string> cardDates_;
    std::vector<HeldDaysError::Day> refused_;
};

std::string heldDaysMessage(const std::vector<HeldDaysError::Day>& days) {
    constexpr std::size_t kNamed = 10;
    std::string list;
    for (std::size_t i = 0; i < days.size() && i < kNamed; ++i) {
        list += (i == 0 ? "" : "、") + days[i].date.japanese() + " (" + days[i].source + ")";
    }
    if (days.size() > kNamed) {
        list += "、ほか " + std::to_string(days.size() - kNamed) + " 日";
    }
    return "次の日の競走成績は取り込み済みです: " + list + "。何も取り込んでいません";
}

}  // namespace

HeldDaysError::HeldDaysError(std::vector<Day> days)
    : Error(ErrorKind::Other, heldDaysMessage(days)), days_(std::move(days)) {}

namespace {

// The days of the sources applied in order and committed (see importBatch).
BatchSummary runBatch(const std::vector<std::filesystem::path>& sources,
                      const std::filesystem::path& workspace, const BatchOptions& options,
                      RaceDatabase& db, WorkspaceCommit& commit, bool& committed,
                      StadiumStats* lastRecord) {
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

    // Sources are read and walked a few ahead on other threads while the days before them are
    // applied here, in order.
    const std::size_t threads = std::max(2u, std::thread::hardware_concurrency());
    ReadAhead reading(sources, threads, 4 * threads);

    Batch batch(workspace, options, db);
    std::uint64_t bytesBefore = 0;
    report();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::filesystem::path& source = sources[i];
        std::vector<ReadDay> days;
        try {
            days = reading.take(i);
        } catch (Error& e) {
            throw e.inFile(source.string());
        }
        progress.daysTotal += days.size() - 1;
        for (std::size_t k = 0; k < days.size(); ++k) {
            batch.apply(source, days[k]);
            ++progress.daysDone;
            progress.bytesDone = bytesBefore + sizes[i] * (k + 1) / days.size();
            report();
        }
        bytesBefore += sizes[i];
    }
    batch.finish();

    BatchSummary& summary = batch.summary();
    if (batch.storesAnything()) {
        DatabaseDecision decision(db, &batch.writer());
        try {
            summary.filesWritten = commit.commit(batch.records().changedFiles(), &decision);
        } catch (...) {
            committed = decision.taken();
            throw;
        }
        committed = true;
    }
    summary.stadiums = batch.records().recordedStadiums();
    if (lastRecord != nullptr && batch.records().lastStadium() != nullptr) {
        *lastRecord = batch.records().record(*batch.records().lastStadium());
    }
    return std::move(summary);
}

}  // namespace

BatchSummary importBatch(const std::vector<std::filesystem::path>& inputs,
                         const std::filesystem::path& workspace, const BatchOptions& options,
                         StadiumStats* lastRecord) {
    const std::vector<std::filesystem::path> sources = listDaySources(inputs);
    std::optional<WorkspaceCommit> commit;
    try {
        commit.emplace(workspace, stadiumCommitRules(), *options.files);
    } catch (Error& e) {
        throw e.inFile(workspace.string());
    }

    // A kyotei.db that this import creates is removed again unless the import commits to it.
    const std::filesystem::path databaseFile = RaceDatabase::fileOf(workspace);
    const bool databaseWasThere = isPresent(databaseFile);
    std::optional<RaceDatabase> db;
    bool committed = false;
    auto removeNewDatabase = [&] {
        if (!databaseWasThere && !committed) {
            db.reset();
            std::error_code ec;
            std::filesystem::remove(databaseFile, ec);
        }
    };
    BatchSummary summary;
    try {
        inDatabase([&] {
            db.emplace(workspace, RaceDatabase::Open::CreateIfMissing, options.databaseVfs);
        });
        DatabaseDecision asked(*db, nullptr);
        try {
            commit->recover(&asked);
        } catch (Error& e) {
            throw e.inFile((workspace / std::string(kImportJournalName)).string());
        }
        summary = runBatch(sources, workspace, options, *db, *commit, committed, lastRecord);
    } catch (const GivenUp&) {
        removeNewDatabase();
        summary = {};
        summary.givenUp = true;
        return summary;
    } catch (...) {
        removeNewDatabase();
        throw;
    }
    removeNewDatabase();
    if (options.status) {
        options.status(kStatusFinished);
    }
    return summary;
}

ImportSummary importRaceResults(const std::filesystem::path& file,
                                const std::filesystem::path& workspace, StadiumStats& stats,
                                const BatchOptions& options) {
    try {
        BatchSummary batch = importBatch({file}, workspace, options, &stats);
        ImportSummary summary;
        for (DayImport& day : batch.days) {
            summary.stadiums.insert(summary.stadiums.end(),
                                    std::make_move_iterator(day.summary.stadiums.begin()),
                                    std::make_move_iterator(day.summary.stadiums.end()));
            summary.races += day.summary.races;
        }
        return summary;
    } catch (const LayoutError&) {
        throw;  // where the layout breaks is the message's point
    } catch (const Error& e) {
        throw e.withoutPlace();
    }
}

bool recoverPendingImport(const std::filesystem::path& workspace, FileSystem& files) {
    WorkspaceCommit commit(workspace, stadiumCommitRules(), files);
    RecoveryDecision decision(workspace);
    return commit.recover(&decision);
}

std::string batchSummaryLine(const BatchSummary& summary, double seconds) {
    std::string line =
        std::to_string(summary.days.size()) + " days, " + std::to_string(summary.blocks) +
        " blocks, " + std::to_string(summary.stadiums.size()) + " stadiums, " +
        std::to_string(summary.races) + " races, " + std::to_string(summary.filesWritten) +
        " files written, " + std::to_string(summary.racesStored) + " races stored, " +
        std::to_string(summary.cardsStored) + " cards stored, ";
    if (!summary.skippedDays.empty()) {
        line += std::to_string(summary.skippedDays.size()) + " days skipped, ";
    }
    char time[32];
    std::snprintf(time, sizeof time, "%.3f s", seconds);
    return line + time;
}

}  // namespace kyotei
