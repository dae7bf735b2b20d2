// kdata.txt, the national racer data file: one fixed-width CP932 line per racer. The RacerTable
// keeps its lines in line order and the name of each; fields are cut by byte column (the table
// racer_layout below, the only statement of the columns) and stay raw bytes.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/layouts.h"

namespace kyotei {

inline constexpr std::string_view kRacerFileName = "kdata.txt";

// The fields of a line that the program reads, by their byte columns; the digit fields are read
// as numbers.
namespace racer_layout {
inline constexpr FixedField kRegistration = digitsField("登録番号", 1, 4);
inline constexpr FixedField kName = textField("選手名", 5, 16);
inline constexpr FixedField kBirthplace = textField("出身地", 36, 4);
inline constexpr FixedField kRacerClass = textField("級別", 40, 2);
inline constexpr FixedField kBirthDate = textField("生年月日", 42, 7);
inline constexpr FixedField kGender = textField("性別", 49, 1);
inline constexpr FixedField kAge = digitsField("年齢", 50, 2);
inline constexpr FixedField kWeight = digitsField("体重", 55, 2);
inline constexpr FixedField kBloodType = textField("血液型", 57, 2);
inline constexpr FixedField kWinRate = digitsField("勝率", 59, 4);
inline constexpr FixedField kFinalsThisTerm = digitsField("今期優出回数", 76, 2);
inline constexpr FixedField kWinsThisTerm = digitsField("今期優勝回数", 78, 2);
inline constexpr FixedField kAverageStart = digitsField("平均スタートタイミング", 80, 3);
// The place rate from courses 1 to 6, 13 bytes apart.
inline constexpr std::array<FixedField, 6> kCoursePlaceRates = {
    digitsField("1 コースの複勝率", 86, 4),  digitsField("2 コースの複勝率", 99, 4),
    digitsField("3 コースの複勝率", 112, 4), digitsField("4 コースの複勝率", 125, 4),
    digitsField("5 コースの複勝率", 138, 4), digitsField("6 コースの複勝率", 151, 4),
};
// Every field, in column order.
inline constexpr std::array<FixedField, 19> kFields = {
    kRegistration,
    kName,
    kBirthplace,
    kRacerClass,
    kBirthDate,
    kGender,
    kAge,
    kWeight,
    kBloodType,
    kWinRate,
    kFinalsThisTerm,
    kWinsThisTerm,
    kAverageStart,
    kCoursePlaceRates[0],
    kCoursePlaceRates[1],
    kCoursePlaceRates[2],
    kCoursePlaceRates[3],
    kCoursePlaceRates[4],
    kCoursePlaceRates[5],
};
}  // namespace racer_layout

// A line's fields, cut by racer_layout.
struct RacerRecord {
    std::string registration;  // the registration number (not shown on the profile)
    std::string name;          // with its padding
    std::string birthplace;
    std::string racerClass;
    std::string birthDate;  // era mark, year, month, day
    std::string gender;     // "1" is male
    std::string age;
    std::string weight;
    std::string bloodType;
    std::string winRate;  // hundredths
    std::string finalsThisTerm;
    std::string winsThisTerm;
    std::string averageStart;                    // hundredths of a second
    std::array<std::string, 6> coursePlaceRate;  // by course: tenths of a percent

    bool operator==(const RacerRecord&) const = default;
};

struct RacerTable {
    std::vector<std::string> lines;  // entry k-1 is line k of kdata.txt, without its line break
    std::vector<std::string> names;  // entry k-1 is the name field of line k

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
