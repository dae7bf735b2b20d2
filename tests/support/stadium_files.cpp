/*
 * Writes each stadium's tendency file into the workspace with saveAll, in display order; the
 * second overload gives every stadium the same record by way of the first.
 */
#include "support/stadium_files.h"

namespace kyotei::test {

void writeStadiumFiles(const std::filesystem::path& workspace,
                       const std::function<StadiumStats(const Stadium&)>& recordOf) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        saveAll(recordOf(s), stadiumFilePath(workspace, s));
    }
}

void writeStadiumFiles(const std::filesystem::path& workspace, const StadiumStats& record) {
    writeStadiumFiles(workspace, [&](const Stadium&) { return record; });
}

}  // namespace kyotei::test
