/*
 * Builds comparable views of a workspace. databaseContent reads kyotei.db through RaceDatabase and
 * renders its days and exported tables as one string. holding pairs that string with a snapshot of
 * the files, minus the database files. stadiumFiles keeps only the entries named like a stadium
 * file. Two Holding values compare equal when the files and the database rows both match.
 */
#include "support/database_content.h"

#include "races/race_database.h"
#include "stadiums/stadium_table.h"

namespace kyotei::test {

std::string databaseContent(const std::filesystem::path& workspace) {
    // Checked first so that the ExistingOnly open is never tried on a missing file.
    if (!std::filesystem::exists(RaceDatabase::fileOf(workspace))) {
        return {};
    }
    const RaceDatabase db(workspace, RaceDatabase::Open::ExistingOnly);
    if (db.resultsDays().empty() && db.cardDays().empty()) {
        return {};  // a database holding no day holds what none holds
    }
    // Two header lines, each day's iso() text after "days" and then after "card days", followed by
    // the CSV of each table.
    std::string content = "days";
    for (const RaceDate& d : db.resultsDays()) {
        content += " " + d.iso();
    }
    content += "\ncard days";
    for (const RaceDate& d : db.cardDays()) {
        content += " " + d.iso();
    }
    content += "\n";
    // The tables always go in this fixed order, so equal databases give equal strings.
    for (const ExportTable t :
         {ExportTable::Races, ExportTable::Boats, ExportTable::Payouts, ExportTable::Cards}) {
        content += db.csvOf(t);
    }
    return content;
}

Holding holding(const std::filesystem::path& workspace) {
    Holding h{snapshot(workspace), databaseContent(workspace)};
    // Drops every entry whose key begins with "kyotei.db", the database file and any file named
    // after it alike.
    std::erase_if(h.files, [](const auto& entry) { return entry.first.starts_with("kyotei.db"); });
    return h;
}

Snapshot stadiumFiles(const std::filesystem::path& workspace) {
    Snapshot files = snapshot(workspace);
    std::erase_if(files, [](const auto& entry) {
        for (const Stadium& s : stadiumsInDisplayOrder()) {
            // stadiumFilePath with an empty folder yields just the file name. An entry is kept
            // only when its key equals the file name of some stadium.
            if (stadiumFilePath({}, s).filename().string() == entry.first) {
                return false;
            }
        }
        return true;
    });
    return files;
}

}  // namespace kyotei::test
