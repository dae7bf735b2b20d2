/*
 * Checks that profileTexts turns a decoded racer record into the CP932 text of each profile row.
 * It covers a full line, an empty record and a line cut short, and it also checks the compose
 * functions one field at a time. Expected texts are written in UTF-8 and converted with sj, so
 * every comparison is of CP932 bytes.
 */
#include "racers/racer_profile.h"

#include <gtest/gtest.h>

#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

// One expected row: the row to read and its exact CP932 text.
struct RowCase {
    ProfileRow row;
    std::string expected;  // CP932 bytes
};

void expectRows(const ProfileTexts& texts, const std::vector<RowCase>& cases) {
    for (const auto& c : cases) {
        // ProfileRow values index the texts directly, and the message names the number of the
        // failing row.
        EXPECT_EQ(texts[static_cast<std::size_t>(c.row)], c.expected)
            << "row " << static_cast<int>(c.row);
    }
}

// Every field is set. The sixth place rate, 1158, has a non-zero first byte to show that this byte
// is never displayed.
const samples::RacerFields kFullRacer = {
    .number = "4321",
    .name = "青波　一郎",
    .birthplace = "福岡",
    .racerClass = "A1",
    .birthDate = "S550412",
    .gender = "1",
    .age = "44",
    .weight = "52",
    .bloodType = "O",
    .winRate = "0652",
    .finals = "03",
    .wins = "01",
    .averageStart = "017",
    .placeRates = {"0523", "0481", "0399", "0305", "0210", "1158"},
};

TEST(RacerProfile, FullRacerLine) {
    const ProfileTexts texts = profileTexts(decodeRacerRecord(samples::racerLine(kFullRacer)));
    expectRows(texts,
               {
                   {ProfileRow::Name, sj("青波　一郎　　　")},  // padding kept
                   {ProfileRow::BirthDate, sj("S 55年04月12日")},
                   {ProfileRow::Gender, sj("男性")},
                   {ProfileRow::Age, sj("44 歳")},
                   {ProfileRow::Birthplace, sj("福岡")},
                   {ProfileRow::Weight, sj("52 Ｋｇ")},
                   {ProfileRow::BloodType, sj("O 　型")},  // the field is "O "
                   {ProfileRow::RacerClass, "A1"},
                   {ProfileRow::WinRate, "6.52"},
                   {ProfileRow::FinalsThisTerm, sj("03　回")},
                   {ProfileRow::WinsThisTerm, sj("01　回")},
                   {ProfileRow::AverageStart, sj("0.17秒")},
                   {ProfileRow::Course1PlaceRate, sj("52.3 ％")},
                   {ProfileRow::Course2PlaceRate, sj("48.1 ％")},
                   {ProfileRow::Course3PlaceRate, sj("39.9 ％")},
                   {ProfileRow::Course4PlaceRate, sj("30.5 ％")},
                   {ProfileRow::Course5PlaceRate, sj("21.0 ％")},
                   {ProfileRow::Course6PlaceRate, sj("15.8 ％")},  // "1158": first byte dropped
               });
}

TEST(RacerProfile, EmptyRecordShowsOnlyTheFixedParts) {
    // In a default record every field is empty, so the rows keep only their fixed units and
    // separators. Gender still shows 女性, because only the field 1 gives 男性.
    const ProfileTexts texts = profileTexts(RacerRecord{});
    expectRows(texts, {
                          {ProfileRow::Name, ""},
                          {ProfileRow::BirthDate, sj(" 年月日")},
                          {ProfileRow::Gender, sj("女性")},
                          {ProfileRow::Age, sj(" 歳")},
                          {ProfileRow::Birthplace, ""},
                          {ProfileRow::Weight, sj(" Ｋｇ")},
                          {ProfileRow::BloodType, sj("　型")},
                          {ProfileRow::RacerClass, ""},
                          {ProfileRow::WinRate, "."},
                          {ProfileRow::FinalsThisTerm, sj("　回")},
                          {ProfileRow::WinsThisTerm, sj("　回")},
                          {ProfileRow::AverageStart, sj(".秒")},
                      });
    // The six place-rate rows follow Course1PlaceRate one after another, so offset c reads course
    // c+1.
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(texts[static_cast<std::size_t>(ProfileRow::Course1PlaceRate) + c], sj(". ％"));
    }
}

TEST(RacerProfile, ShortLineKeepsTheBytesThatExist) {
    // Cut inside the win rate (columns 59-62): its field is "065".
    const std::string line = samples::racerLine(kFullRacer).substr(0, 61);
    const ProfileTexts texts = profileTexts(decodeRacerRecord(line));
    // The win rate takes its units digit from the field's second byte and its decimals from the
    // last two bytes, so the three bytes 065 give 6.65.
    expectRows(texts, {
                          {ProfileRow::Age, sj("44 歳")},
                          {ProfileRow::WinRate, "6.65"},
                          {ProfileRow::FinalsThisTerm, sj("　回")},
                          {ProfileRow::AverageStart, sj(".秒")},
                          {ProfileRow::Course6PlaceRate, sj(". ％")},
                      });
}

TEST(RacerProfile, Compositions) {
    struct Case {
        std::string (*compose)(std::string_view);
        std::string field;
        std::string expected;
    };
    // The birth date uses the era byte, then bytes 1-2 as the year, bytes 3-4 as the month and the
    // last two bytes as the day. The two-byte field S5 therefore shows year 5, no month and S5 as
    // its day.
    const Case cases[] = {
        {birthDateText, "H010203", sj("H 01年02月03日")},
        {birthDateText, "S5", sj("S 5年月S5日")},  // the day is the last two bytes
        {birthDateText, "", sj(" 年月日")},
        {genderText, "1", sj("男性")},
        {genderText, "2", sj("女性")},
        {genderText, " ", sj("女性")},
        {genderText, "", sj("女性")},
        {genderText, sj("１"), sj("女性")},  // a full-width 1 is not "1"
        {winRateText, "0652", "6.52"},
        {winRateText, "1000", "0.00"},  // the first byte is never shown
        {winRateText, "7", ".7"},
        {averageStartText, "017", sj("0.17秒")},
        {averageStartText, "1", sj("1.1秒")},
        {coursePlaceRateText, "0523", sj("52.3 ％")},
        {coursePlaceRateText, "1000", sj("00.0 ％")},
        {coursePlaceRateText, "05", sj("5.5 ％")},
    };
    for (const auto& c : cases) {
        // The field's bytes are printed when a case fails.
        EXPECT_EQ(c.compose(c.field), c.expected) << c.field;
    }
}

}  // namespace
}  // namespace kyotei
