// Generates official race cards (the daily "Byymmdd.TXT" files) from a seed, for tests,
// benchmarks and the demo workspace: CP932, CR LF, "STARTB", one "nnBBGN" ... "nnBEND" block
// per stadium in descending stadium code, "FINALB", laid out as the official cards are: the
// stadium line, the heading with the meeting's title, day and date, then every race's head line
// (number, kind, distance, the close of telephone betting), its column heads and its six racer
// lines of 79 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace kyotei::samples {

struct RaceCardDayOptions {
    std::uint32_t seed = 1;
    int year = 2024;
    int month = 10;
    int day = 1;
    int stadiums = 12;  // blocks in the file, 1 to 24
    int races = 12;     // races at each stadium, 1 to 12
};

struct GeneratedCard {
    std::string fileName;  // "B241001.TXT"
    std::string bytes;     // the file
};

GeneratedCard generateRaceCardDay(const RaceCardDayOptions& options);

}  // namespace kyotei::samples
