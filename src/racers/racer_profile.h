// The racer profile: the 18 value texts shown for a racer, each composed from the raw bytes of
// a RacerRecord field and a few fixed CP932 texts. Nothing is converted to a number: a field
// shorter than its width gives the fixed parts with whatever bytes exist, so no record fails.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "racers/racer_table.h"

namespace kyotei {

inline constexpr std::size_t kProfileRowCount = 18;

// The rows of the profile, in the order the profile lists them.
enum class ProfileRow : std::size_t {
    Name,
    BirthDate,
    Gender,
    Age,
    Birthplace,
    Weight,
    BloodType,
    RacerClass,
    WinRate,
    FinalsThisTerm,
    WinsThisTerm,
    AverageStart,
    Course1PlaceRate,
    Course2PlaceRate,
    Course3PlaceRate,
    Course4PlaceRate,
    Course5PlaceRate,
    Course6PlaceRate,
};

// The caption of each row (UTF-8), in row order: "選手名", "生年月日", ... "６コース複勝率".
extern const std::array<std::string_view, kProfileRowCount> kProfileCaptions;

// The value texts of a record, in row order, as CP932 bytes.
using ProfileTexts = std::array<std::string, kProfileRowCount>;
ProfileTexts profileTexts(const RacerRecord& racer);

// The compositions, one per kind of field (CP932 in, CP932 out):
// e y y m m d d -> "e yy年mm月dd日" (the day is the field's last two bytes).
std::string birthDateText(std::string_view birthDate);
// "1" -> "男性"; anything else, blank and empty included -> "女性".
std::string genderText(std::string_view gender);
// a b c d (hundredths) -> "b.cd": the first byte is dropped.
std::string winRateText(std::string_view winRate);
// a b c (hundredths of a second) -> "a.bc秒".
std::string averageStartText(std::string_view averageStart);
// a b c d (tenths of a percent) -> "bc.d ％": the first byte is dropped.
std::string coursePlaceRateText(std::string_view placeRate);

}  // namespace kyotei
