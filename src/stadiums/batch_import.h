// The stadium side of an import batch: the records of the 24 stadium files while many days are
// walked into them, and the rules of the commit that writes them.
//
// Each stadium file is loaded once, when its first block comes, and stays in memory; every day
// is walked in order (results_import.h) into these records; the stadium files whose bytes
// changed are then written as one commit of the workspace (common/workspace_commit.h), under
// the import's journal. The final files equal those of importing the same days one by one.
// The batch itself (the sources, the race database beside the stadium files, the point of
// decision and the recovery) is races/race_import.h.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/workspace_commit.h"
#include "stadiums/results_import.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei {

// The journal of a commit in progress, in the workspace.
inline constexpr std::string_view kImportJournalName = ".kyotei-import-journal";

// Status texts of the import (CP932).
inline constexpr std::string_view kStatusSaving =
    "\x8F\x88\x97\x9D\x92\x86\x82\xC5\x82\xB7\x81\x42\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91"
    "\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";  // 処理中です。しばらくお待ちください。
inline constexpr std::string_view kStatusFinished =
    "\x8F\x88\x97\x9D\x82\xAA\x8F\x49\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x42";  // 処理が終わりました。

// The commits of the import: its journal, and the 24 stadium files as the only files it
// replaces.
CommitRules stadiumCommitRules();

// The stadium records of a batch. As the walk's handler, it loads a stadium file when its first
// block comes (an unreadable file is thrown with the file's name as the place's workspace file)
// and shows "処理中です。しばらくお待ちください。" through `status` after each block.
class StadiumRecords final : public ResultsBlockHandler {
  public:
    StadiumRecords(std::filesystem::path workspace, ImportStatus status);

    StadiumStats& beginBlock(const Stadium& stadium) override;
    void endBlock(const Stadium& stadium, StadiumStats& stats) override;

    // The stadium of the last block recorded, or nullptr.
    const Stadium* lastStadium() const noexcept { return last_; }
    // The record of a stadium (empty unless a block of it came).
    const StadiumStats& record(const Stadium& stadium) const noexcept;
    // CP932 names of the stadiums recorded, in display order.
    std::vector<std::string> recordedStadiums() const;
    // The stadium files whose bytes change, in display order.
    std::vector<FileReplacement> changedFiles() const;

  private:
    struct Slot {
        bool loaded = false;
        bool recorded = false;
        StadiumStats stats;
        std::string original;
    };
    static std::size_t index(const Stadium& s) noexcept;

    std::filesystem::path workspace_;
    ImportStatus status_;
    std::array<Slot, kStadiumCount> slots_{};
    const Stadium* last_ = nullptr;
};

}  // namespace kyotei
