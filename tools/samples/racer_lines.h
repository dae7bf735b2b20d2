// Builds kdata.txt lines in the official 416-byte layout from readable fields (UTF-8 in,
// CP932 out), for tests and for the demo workspace.
#pragma once

#include <array>
#include <string>

namespace kyotei::samples {

struct RacerFields {
    std::string number = "0000";      // registration number, 4 digits
    std::string name;                 // UTF-8, padded with full-width spaces to 16 bytes
    std::string kana = "ﾃｽﾄ";         // UTF-8 half-width kana, padded to 15 bytes
    std::string birthplace = "東京";  // UTF-8, 2 double-byte characters
    std::string racerClass = "B1";
    std::string birthDate = "H010101";  // era mark, yy, mm, dd
    std::string gender = "1";
    std::string age = "30";
    std::string weight = "52";
    std::string bloodType = "A ";
    std::string winRate = "0500";
    std::string finals = "00";
    std::string wins = "00";
    std::string averageStart = "017";
    std::array<std::string, 6> placeRates = {"0500", "0400", "0350", "0300", "0250", "0200"};
};

// One line without its line break: 416 bytes when every field has its width.
std::string racerLine(const RacerFields& fields);

}  // namespace kyotei::samples
