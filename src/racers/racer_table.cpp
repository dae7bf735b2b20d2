#include "racers/racer_table.h"

#include "common/byte_text.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

std::string cut(std::string_view line, std::size_t first, std::size_t last) {
    return std::string(cutBytes(line, first, last));
}

}  // namespace

RacerTable parseRacerTable(std::string_view bytes) {
    RacerTable table;
    LineReader reader(bytes);
    do {
        const std::string_view line = reader.next();
        table.lines.emplace_back(line);
        table.names.emplace_back(cutBytes(line, 5, 20));
    } while (!reader.eof());
    return table;
}

void loadRacerTable(RacerTable& table, const std::filesystem::path& workspace) {
    const std::string bytes = readFileBytes(workspace / std::string(kRacerFileName));
    table = parseRacerTable(bytes);
}

std::optional<std::size_t> findRacerIndex(const RacerTable& table, std::string_view key) noexcept {
    for (std::size_t k = 0; k < table.names.size(); ++k) {
        if (table.names[k] == key) {
            return k;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> findRacerIndexByRegistration(const RacerTable& table,
                                                        std::string_view number) noexcept {
    constexpr std::size_t kRegistrationBytes = 4;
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
    return k ? table.lines[*k] : std::string();
}

std::string_view racerNameWithoutPadding(std::string_view name) noexcept {
    std::size_t keep = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const std::size_t width = lead && i + 1 < name.size() ? 2 : 1;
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
    RacerRecord r;
    r.registration = cut(line, 1, 4);
    r.name = cut(line, 5, 20);
    r.birthplace = cut(line, 36, 39);
    r.racerClass = cut(line, 40, 41);
    r.birthDate = cut(line, 42, 48);
    r.gender = cut(line, 49, 49);
    r.age = cut(line, 50, 51);
    r.weight = cut(line, 55, 56);
    r.bloodType = cut(line, 57, 58);
    r.winRate = cut(line, 59, 62);
    r.finalsThisTerm = cut(line, 76, 77);
    r.winsThisTerm = cut(line, 78, 79);
    r.averageStart = cut(line, 80, 82);
    for (int c = 1; c <= 6; ++c) {
        const std::size_t first = coursePlaceRateColumn(c);
        r.coursePlaceRate[static_cast<std::size_t>(c - 1)] = cut(line, first, first + 3);
    }
    return r;
}

}  // namespace kyotei
