/*
 * Builds the display texts of a racer's profile from the raw fixed-width fields of a RacerRecord.
 * Each composer cuts bytes at set positions, using cutBytes with first and last 1-based positions
 * or lastBytes for the tail. It then joins them with fixed CP932 parts through join. profileTexts
 * puts each composed text in the slot of its ProfileRow.
 */
#include "racers/racer_profile.h"

#include <initializer_list>

#include "common/byte_text.h"

namespace kyotei {
namespace {

// The fixed parts of the compositions, as CP932 bytes.
constexpr std::string_view kYear = "\x94\x4E";                 // 年
constexpr std::string_view kMonth = "\x8C\x8E";                // 月
constexpr std::string_view kDay = "\x93\xFA";                  // 日
constexpr std::string_view kMale = "\x92\x6A\x90\xAB";         // 男性
constexpr std::string_view kFemale = "\x8F\x97\x90\xAB";       // 女性
constexpr std::string_view kAgeUnit = " \x8D\xCE";             // " 歳"
constexpr std::string_view kWeightUnit = " \x82\x6A\x82\x87";  // " Ｋｇ"
constexpr std::string_view kBloodUnit = "\x81\x40\x8C\x5E";    // "　型"
constexpr std::string_view kTimesUnit = "\x81\x40\x89\xF1";    // "　回"
constexpr std::string_view kSeconds = "\x95\x62";              // 秒
constexpr std::string_view kPercent = " \x81\x93";             // " ％"

// Adds up the part sizes first so the result is reserved once before the parts are appended.
std::string join(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (const auto part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (const auto part : parts) {
        text += part;
    }
    return text;
}

}  // namespace

const std::array<std::string_view, kProfileRowCount> kProfileCaptions = {
    "選手名",         "生年月日",       "性別",           "年齢",
    "出身地",         "体重",           "血液型",         "クラス",
    "勝率",           "今期優出回数",   "今期優勝回数",   "平均スタートタイミング",
    "１コース複勝率", "２コース複勝率", "３コース複勝率", "４コース複勝率",
    "５コース複勝率", "６コース複勝率",
};

std::string birthDateText(std::string_view birthDate) {
    // Example: "1230405" gives "1 23年04月05日". The day comes from the last two bytes, so it does
    // not depend on the field being exactly seven bytes long.
    return join({cutBytes(birthDate, 1, 1), " ", cutBytes(birthDate, 2, 3), kYear,
                 cutBytes(birthDate, 4, 5), kMonth, lastBytes(birthDate, 2), kDay});
}

std::string genderText(std::string_view gender) {
    // Only the exact one-byte text "1" gives 男性; "1 " or a blank field gives 女性.
    return std::string(gender == "1" ? kMale : kFemale);
}

std::string winRateText(std::string_view winRate) {
    // Example: "0654" drops its first byte and gives "6.54".
    return join({cutBytes(winRate, 2, 2), ".", lastBytes(winRate, 2)});
}

std::string averageStartText(std::string_view averageStart) {
    // Example: "015" gives "0.15秒".
    return join({cutBytes(averageStart, 1, 1), ".", lastBytes(averageStart, 2), kSeconds});
}

std::string coursePlaceRateText(std::string_view placeRate) {
    // Example: "0452" gives "45.2 ％", with bytes 2–3, a dot, then the last byte.
    return join({cutBytes(placeRate, 2, 3), ".", lastBytes(placeRate, 1), kPercent});
}

ProfileTexts profileTexts(const RacerRecord& racer) {
    auto at = [](ProfileRow row) { return static_cast<std::size_t>(row); };
    ProfileTexts t;
    t[at(ProfileRow::Name)] = racer.name;
    t[at(ProfileRow::BirthDate)] = birthDateText(racer.birthDate);
    t[at(ProfileRow::Gender)] = genderText(racer.gender);
    t[at(ProfileRow::Age)] = join({racer.age, kAgeUnit});
    t[at(ProfileRow::Birthplace)] = racer.birthplace;
    t[at(ProfileRow::Weight)] = join({racer.weight, kWeightUnit});
    t[at(ProfileRow::BloodType)] = join({racer.bloodType, kBloodUnit});
    t[at(ProfileRow::RacerClass)] = racer.racerClass;
    t[at(ProfileRow::WinRate)] = winRateText(racer.winRate);
    t[at(ProfileRow::FinalsThisTerm)] = join({racer.finalsThisTerm, kTimesUnit});
    t[at(ProfileRow::WinsThisTerm)] = join({racer.winsThisTerm, kTimesUnit});
    t[at(ProfileRow::AverageStart)] = averageStartText(racer.averageStart);
    // Course1PlaceRate + c depends on the six course rows being listed one after another in
    // ProfileRow, so course c lands in row 12 + c.
    for (std::size_t c = 0; c < racer.coursePlaceRate.size(); ++c) {
        t[at(ProfileRow::Course1PlaceRate) + c] = coursePlaceRateText(racer.coursePlaceRate[c]);
    }
    return t;
}

}  // namespace kyotei
