// kdata.txt, the national racer data file: one fixed-width CP932 line per racer. The RacerTable
// keeps its lines in line order and the name (bytes 5-20) of each; fields are cut by byte column
// and stay raw bytes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei {

inline constexpr std::string_view kRacerFileName = "kdata.txt";

struct RacerRecord {
    std::string registration;    // bytes 1-4, the registration number (not shown on the profile)
    std::string name;            // 5-20, with its padding
    std::string birthplace;      // 36-39
    std::string racerClass;      // 40-41
    std::string birthDate;       // 42-48: era mark, year, month, day
    std::string gender;          // 49: "1" is male
    std::string age;             // 50-51
    std::string weight;          // 55-56
    std::string bloodType;       // 57-58
    std::string winRate;         // 59-62, hundredths
    std::string finalsThisTerm;  // 76-77
    std::string winsThisTerm;    // 78-79
    std::string averageStart;    // 80-82, hundredths of a second
    std::array<std::string, 6> coursePlaceRate;  // 86-89, 99-102, ... 151-154: tenths of a percent

    bool operator==(const RacerRecord&) const = default;
};

// The first byte column of the place rate from course c (1 to 6).
constexpr std::size_t coursePlaceRateColumn(int course) noexcept {
    return 86 + 13 * static_cast<std::size_t>(course - 1);
}

struct RacerTable {
    std::vector<std::string> lines;  // entry k-1 is line k of kdata.txt, without its line break
    std::vector<std::string> names;  // entry k-1 is bytes 5-20 of line k

    std::size_t count() const noexcept { return lines.size(); }
    void clear() noexcept {
        lines.clear();
        names.clear();
    }
};

// Fills the table from kdata.txt in the workspace. The file error (for a missing file
// "ファイルが見つかりません") leaves the table unchanged. At least one entry is loaded: an empty
// file gives one entry with an empty line and name. The table grows with the file.
void loadRacerTable(RacerTable& table, const std::filesystem::path& workspace);

// The same from bytes already read.
RacerTable parseRacerTable(std::string_view bytes);

// Index of the first entry, in line order, whose name equals the key byte for byte.
std::optional<std::size_t> findRacerIndex(const RacerTable& table, std::string_view key) noexcept;

// Index of the first entry, in line order, whose line begins with the registration number
// (bytes 1-4, compared byte for byte; a number that is not 4 bytes matches nothing).
std::optional<std::size_t> findRacerIndexByRegistration(const RacerTable& table,
                                                        std::string_view number) noexcept;

// The line of the first entry whose name equals the key, or the empty line (the empty record)
// when none does.
std::string findRacerByName(const RacerTable& table, std::string_view key);

// A name without its trailing padding (spaces and full-width spaces), walking the text by
// characters so that a trail byte is never taken for padding.
std::string_view racerNameWithoutPadding(std::string_view name) noexcept;

// The fields of a line, cut by their columns; a field beyond the end of the line is short or empty.
RacerRecord decodeRacerRecord(std::string_view line);

}  // namespace kyotei
