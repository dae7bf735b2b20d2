// What a workspace holds, for tests that compare two imports or a kill with its recovery: the
// files (kyotei.db and its journal left out) and what kyotei.db holds, read through its API.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "support/workspace.h"

namespace kyotei::test {

// The days, race-card days and every row of races, boats, payouts and cards, as the export
// writes them (the times of import and the batches' tokens left out); "" without kyotei.db or
// when it holds no day.
std::string databaseContent(const std::filesystem::path& workspace);

struct Holding {
    Snapshot files;        // every file but kyotei.db and its rollback journal
    std::string database;  // databaseContent
    bool operator==(const Holding&) const = default;
};
Holding holding(const std::filesystem::path& workspace);

// The stadium files alone.
Snapshot stadiumFiles(const std::filesystem::path& workspace);

inline std::ostream& operator<<(std::ostream& out, const Holding& h) {
    return out << h.files.size() << " files, a database of " << h.database.size() << " bytes";
}

}  // namespace kyotei::test
