#include "samples/racer_lines.h"

#include <stdexcept>

#include "common/cp932.h"

namespace kyotei::samples {
namespace {

// Puts `bytes` at 1-based column `column` of the line.
void place(std::string& line, std::size_t column, const std::string& bytes) {
    line.replace(column - 1, bytes.size(), bytes);
}

std::string sjis(const std::string& utf8) {
    auto b = utf8ToCp932Strict(utf8);
    if (!b) {
        throw std::invalid_argument("no CP932 form: " + utf8);
    }
    return *b;
}

std::string padded(std::string bytes, std::size_t width, const std::string& pad) {
    while (bytes.size() + pad.size() <= width) {
        bytes += pad;
    }
    bytes.resize(width, ' ');
    return bytes;
}

}  // namespace

std::string racerLine(const RacerFields& f) {
    // Columns the program does not read hold plausible digits, as in the official file.
    std::string line(416, '0');
    place(line, 1, padded(f.number, 4, " "));
    place(line, 5, padded(sjis(f.name), 16, "\x81\x40"));
    place(line, 21, padded(sjis(f.kana), 15, " "));
    place(line, 36, padded(sjis(f.birthplace), 4, "\x81\x40"));
    place(line, 40, padded(f.racerClass, 2, " "));
    place(line, 42, padded(f.birthDate, 7, " "));
    place(line, 49, padded(f.gender, 1, " "));
    place(line, 50, padded(f.age, 2, " "));
    place(line, 52, "165");
    place(line, 55, padded(f.weight, 2, " "));
    place(line, 57, padded(sjis(f.bloodType), 2, " "));
    place(line, 59, padded(f.winRate, 4, " "));
    place(line, 76, padded(f.finals, 2, " "));
    place(line, 78, padded(f.wins, 2, " "));
    place(line, 80, padded(f.averageStart, 3, " "));
    for (std::size_t c = 0; c < 6; ++c) {
        place(line, 86 + 13 * c, padded(f.placeRates[c], 4, " "));
    }
    return line;
}

}  // namespace kyotei::samples
