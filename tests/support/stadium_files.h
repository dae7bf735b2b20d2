// The 24 stadium tendency files of a test workspace, written as the program writes them (370
// lines, CR LF). The one writer of such a workspace for every test.
#pragma once

#include <filesystem>
#include <functional>

#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"

namespace kyotei::test {

// Writes the file of every stadium, in display order, holding the record `recordOf` gives it.
void writeStadiumFiles(const std::filesystem::path& workspace,
                       const std::function<StadiumStats(const Stadium&)>& recordOf);
// Every stadium with the same record (by default: no race recorded).
void writeStadiumFiles(const std::filesystem::path& workspace, const StadiumStats& record = {});

}  // namespace kyotei::test
