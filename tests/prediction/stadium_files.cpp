/*
 * Builds stadium records whose trifecta counts encode only each boat's wins, turns them into text
 * lines, and writes one file per stadium through writeStadiumFiles, using the wins chosen for that
 * stadium. stadiumNamed turns a UTF-8 name into the table entry that strongCourseOneWins compares
 * against.
 */
#include "stadium_files.h"

#include <stdexcept>

#include "common/text_file.h"
#include "stadiums/stadium_stats.h"
#include "support/stadium_files.h"

namespace kyotei::test {

StadiumStats stadiumWithWins(const Wins& wins, std::int32_t filler) {
    StadiumStats stats;
    stats.values.fill(filler);
    for (std::size_t c = 0; c < 6; ++c) {
        // The wins are split in two. For example, 251 puts 125 in the first slot and 126 in the
        // last, so only the sum of all 20 slots gives the wins back.
        const std::int32_t first = wins[c] / 2;
        for (std::size_t i = 0; i < 20; ++i) {
            // Each course's 20 slots are cleared over the filler, and slots past the 120th keep
            // the filler.
            stats.values[20 * c + i] = 0;
        }
        stats.values[20 * c] = first;
        stats.values[20 * c + 19] = wins[c] - first;
    }
    return stats;
}

std::vector<std::string> stadiumLines(const Wins& wins, std::int32_t filler) {
    std::vector<std::string> lines;
    for (const std::int32_t v : stadiumWithWins(wins, filler).values) {
        lines.push_back(std::to_string(v));
    }
    return lines;
}

void writeStadiumWins(const TempWorkspace& ws, const std::function<Wins(const Stadium&)>& winsOf) {
    writeStadiumFiles(ws.path(), [&](const Stadium& s) { return stadiumWithWins(winsOf(s)); });
}

Wins strongCourseOneWins(const Stadium& s, std::string_view utf8Chosen) {
    // The chosen stadium is checked first, so choosing 桐生 still gives it 250 and 150.
    if (s.name == stadiumNamed(utf8Chosen).name) {
        return {250, 150, 150, 150, 150, 150};
    }
    if (s.name == stadiumNamed("桐生").name) {
        return {150, 170, 170, 170, 170, 170};
    }
    return {200, 160, 160, 160, 160, 160};
}

void writeStrongCourseOne(const TempWorkspace& ws, std::string_view utf8Chosen) {
    writeStadiumWins(ws, [&](const Stadium& s) { return strongCourseOneWins(s, utf8Chosen); });
}

const Stadium& stadiumNamed(std::string_view utf8Name) {
    const Stadium* s = findStadiumByName(sj(utf8Name));
    if (s == nullptr) {
        throw std::runtime_error("no such stadium in the test");
    }
    return *s;
}

}  // namespace kyotei::test
