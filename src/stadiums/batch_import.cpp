/*
 * Keeps one slot per stadium, indexed by display position, and fills it from the stadium's file
 * the first time the walk hands it a block of that stadium. Every later block, across all the days
 * of the batch, goes into the same in-memory record. endBlock marks the slot as recorded and
 * remembers the stadium. After the walk, changedFiles re-serializes each loaded record and
 * compares it with the bytes first read, so only files whose bytes differ become replacements in
 * the commit.
 */
#include "stadiums/batch_import.h"

#include "common/error.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

std::string fileNameText(const std::filesystem::path& p) {
    return p.filename().string();
}

// Compares against the file name each stadium's path has under an empty workspace, so only an
// exact stadium file name matches.
bool isStadiumFileName(std::string_view name) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        if (fileNameText(stadiumFilePath({}, s)) == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

CommitRules stadiumCommitRules() {
    return {std::string(kImportJournalName), isStadiumFileName};
}

StadiumRecords::StadiumRecords(std::filesystem::path workspace, ImportStatus status)
    : workspace_(std::move(workspace)), status_(std::move(status)) {}

// Display positions are taken as 1 through kStadiumCount, so position 1 maps to slot 0.
std::size_t StadiumRecords::index(const Stadium& s) noexcept {
    return static_cast<std::size_t>(s.displayPosition - 1);
}

StadiumStats& StadiumRecords::beginBlock(const Stadium& stadium) {
    Slot& slot = slots_[index(stadium)];
    // A slot is loaded only once, so later blocks of the same stadium add to the record already in
    // memory instead of rereading the file.
    if (!slot.loaded) {
        const std::filesystem::path file = stadiumFilePath(workspace_, stadium);
        try {
            // The bytes as they are, so that a file is rewritten whenever the one-file import
            // would change it (for instance lines after the 370th, or after Ctrl+Z).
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

void StadiumRecords::endBlock(const Stadium& stadium, StadiumStats&) {
    if (status_) {
        status_(kStatusSaving);
    }
    slots_[index(stadium)].recorded = true;
    last_ = &stadium;
}

const StadiumStats& StadiumRecords::record(const Stadium& stadium) const noexcept {
    return slots_[index(stadium)].stats;
}

std::vector<std::string> StadiumRecords::recordedStadiums() const {
    std::vector<std::string> names;
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        if (slots_[index(s)].recorded) {
            names.emplace_back(s.name);
        }
    }
    return names;
}

std::vector<FileReplacement> StadiumRecords::changedFiles() const {
    std::vector<FileReplacement> changed;
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        const Slot& slot = slots_[index(s)];
        if (!slot.loaded) {
            continue;
        }
        std::string bytes = statsFileBytes(slot.stats);
        // The comparison is against the raw bytes, not the parsed contents, so any difference
        // produced by statsFileBytes makes the file a replacement.
        if (bytes != slot.original) {
            changed.push_back({fileNameText(stadiumFilePath({}, s)), std::move(bytes)});
        }
    }
    return changed;
}

}  // namespace kyotei
