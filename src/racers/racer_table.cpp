/*
 * Loads kdata.txt into a RacerTable of two parallel vectors, lines and names, where each index is
 * one line of the file. It looks racers up by the exact padded name field or by the 4-byte
 * registration number, and cuts a line into its fields. parseRacerTable is the only function here
 * that builds the vectors. findRacerIndex and findRacerIndexByRegistration return the first
 * matching index, and decodeRacerRecord cuts one line with the racer_layout fields.
 */
#include "racers/racer_table.h"

#include "common/text_file.h"

namespace kyotei {
namespace {

std::string cut(std::string_view line, const FixedField& field) {
    return std::string(cutField(line, field));
}

}  // namespace

RacerTable parseRacerTable(std::string_view bytes) {
    RacerTable table;
    LineReader reader(bytes);
    // The do-while adds at least one entry before it checks eof, so even empty bytes give a table
    // with one line.
    do {
        const std::string_view line = reader.next();
        // Each line and its name are added together, so lines[k] and names[k] always describe the
        // same racer.
        table.lines.emplace_back(line);
        table.names.emplace_back(cutField(line, racer_layout::kName));
    } while (!reader.eof());
    return table;
}

void loadRacerTable(RacerTable& table, const std::filesystem::path& workspace) {
    const std::string bytes = readFileBytes(workspace / std::string(kRacerFileName));
    // If reading the file throws, this assignment is never reached and the table keeps its old
    // contents.
    table = parseRacerTable(bytes);
}

std::optional<std::size_t> findRacerIndex(const RacerTable& table, std::string_view key) noexcept {
    for (std::size_t k = 0; k < table.names.size(); ++k) {
        // The key is compared with the name field including its padding, so an unpadded name does
        // not match; with duplicates the first line wins.
        if (table.names[k] == key) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findRacerIndexByRegistration(const RacerTable& table,
                                                        std::string_view number) noexcept {
    constexpr std::size_t kRegistrationBytes = 4;
    // Only an exact 4-byte number can match: "43" returns nothing here, unlike the prefix search
    // of racerMatchesQuery.
    if (number.size() != kRegistrationBytes) {
        return std::nullopt;
    }
    for (std::size_t k = 0; k < table.lines.size(); ++k) {
        if (firstBytes(table.lines[k], kRegistrationBytes) == number) {
            return k;
        }
    }
    return std::nullopt;
}

std::string findRacerByName(const RacerTable& table, std::string_view key) {
    const auto k = findRacerIndex(table, key);
    // When no racer matches, the result is an empty string.
    return k ? table.lines[*k] : std::string();
}

// keep marks the end of the last character that is not padding. Example: "AB  " gives "AB", while
// "A  B " gives "A  B".
std::string_view racerNameWithoutPadding(std::string_view name) noexcept {
    std::size_t keep = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // A lead byte in the last position counts as one byte, so the check never reads past the
        // end.
        const std::size_t width = lead && i + 1 < name.size() ? 2 : 1;
        // Stepping by whole characters means a full-width space is only recognised at a character
        // boundary, never across two characters.
        const bool padding =
            (width == 1 && b == ' ') || (width == 2 && b == 0x81 && name[i + 1] == '\x40');
        i += width;
        if (!padding) {
            keep = i;
        }
    }
    return name.substr(0, keep);
}

RacerRecord decodeRacerRecord(std::string_view line) {
    namespace layout = racer_layout;
    RacerRecord r;
    r.registration = cut(line, layout::kRegistration);
    r.name = cut(line, layout::kName);
    r.birthplace = cut(line, layout::kBirthplace);
    r.racerClass = cut(line, layout::kRacerClass);
    r.birthDate = cut(line, layout::kBirthDate);
    r.gender = cut(line, layout::kGender);
    r.age = cut(line, layout::kAge);
    r.weight = cut(line, layout::kWeight);
    r.bloodType = cut(line, layout::kBloodType);
    r.winRate = cut(line, layout::kWinRate);
    r.finalsThisTerm = cut(line, layout::kFinalsThisTerm);
    r.winsThisTerm = cut(line, layout::kWinsThisTerm);
    r.averageStart = cut(line, layout::kAverageStart);
    // The course index c picks both the layout field and the slot in coursePlaceRate.
    for (std::size_t c = 0; c < r.coursePlaceRate.size(); ++c) {
        r.coursePlaceRate[c] = cut(line, layout::kCoursePlaceRates[c]);
    }
    return r;
}

}  // namespace kyotei
