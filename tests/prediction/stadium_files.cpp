#include "stadium_files.h"

#include <stdexcept>

#include "common/text_file.h"
#include "stadiums/stadium_stats.h"

namespace kyotei::test {

std::vector<std::string> stadiumLines(const Wins& wins, std::int32_t filler) {
    std::vector<std::string> lines(kStatsValueCount, std::to_string(filler));
    for (std::size_t c = 0; c < 6; ++c) {
        const std::int32_t first = wins[c] / 2;
        for (std::size_t i = 0; i < 20; ++i) {
            lines[20 * c + i] = "0";
        }
        lines[20 * c] = std::to_string(first);
        lines[20 * c + 19] = std::to_string(wins[c] - first);
    }
    return lines;
}

void writeStadiumFiles(const TempWorkspace& ws, const std::function<Wins(const Stadium&)>& winsOf) {
    for (const Stadium& s : stadiumsInDisplayOrder()) {
        writeFileAtomic(stadiumFilePath(ws.path(), s), joinLinesCrLf(stadiumLines(winsOf(s))));
    }
}

Wins strongCourseOneWins(const Stadium& s, std::string_view utf8Chosen) {
    if (s.name == stadiumNamed(utf8Chosen).name) {
        return {250, 150, 150, 150, 150, 150};
    }
    if (s.name == stadiumNamed("桐生").name) {
        return {150, 170, 170, 170, 170, 170};
    }
    return {200, 160, 160, 160, 160, 160};
}

void writeStrongCourseOne(const TempWorkspace& ws, std::string_view utf8Chosen) {
    writeStadiumFiles(ws, [&](const Stadium& s) { return strongCourseOneWins(s, utf8Chosen); });
}

const Stadium& stadiumNamed(std::string_view utf8Name) {
    const Stadium* s = findStadiumByName(sj(utf8Name));
    if (s == nullptr) {
        throw std::runtime_error("no such stadium in the test");
    }
    return *s;
}

}  // namespace kyotei::test
