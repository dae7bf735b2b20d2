#include "samples/racer_lines.h"

#include <stdexcept>

#include "common/cp932.h"
#include "racers/racer_table.h"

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

// Puts the field's text, padded to its width.
void put(std::string& line, const FixedField& field, const std::string& bytes,
         const std::string& pad = " ") {
    place(line, field.first, padded(bytes, field.width, pad));
}

}  // namespace

std::string racerLine(const RacerFields& f) {
    namespace layout = racer_layout;
    const std::string fullWidthSpace = "\x81\x40";
    // Columns the program does not read hold plausible digits, as in the official file: the kana
    // name at 21-35 and the height at 52-54 among them.
    std::string line(416, '0');
    put(line, layout::kRegistration, f.number);
    put(line, layout::kName, sjis(f.name), fullWidthSpace);
    place(line, 21, padded(sjis(f.kana), 15, " "));
    put(line, layout::kBirthplace, sjis(f.birthplace), fullWidthSpace);
    put(line, layout::kRacerClass, f.racerClass);
    put(line, layout::kBirthDate, f.birthDate);
    put(line, layout::kGender, f.gender);
    put(line, layout::kAge, f.age);
    place(line, 52, "165");
    put(line, layout::kWeight, f.weight);
    put(line, layout::kBloodType, sjis(f.bloodType));
    put(line, layout::kWinRate, f.winRate);
    put(line, layout::kFinalsThisTerm, f.finals);
    put(line, layout::kWinsThisTerm, f.wins);
    put(line, layout::kAverageStart, f.averageStart);
    for (std::size_t c = 0; c < layout::kCoursePlaceRates.size(); ++c) {
        put(line, layout::kCoursePlaceRates[c], f.placeRates[c]);
    }
    return line;
}

}  // namespace kyotei::samples
