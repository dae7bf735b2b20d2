#include "stadiums/stadium_table.h"

#include <gtest/gtest.h>

#include "common/cp932.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

std::vector<std::string> namesOf(const auto& stadiums, auto&& get) {
    std::vector<std::string> names;
    for (const auto& s : stadiums) {
        names.push_back(cp932ToUtf8(get(s).name));
    }
    return names;
}

TEST(StadiumTable, BothOrders) {
    const std::vector<std::string> display = {
        "桐生", "戸田", "江戸川", "平和島", "多摩川", "浜名湖", "蒲郡", "常滑",
        "津",   "三国", "びわこ", "住之江", "尼崎",   "鳴門",   "丸亀", "児島",
        "宮島", "徳山", "下関",   "若松",   "芦屋",   "福岡",   "唐津", "大村"};
    const std::vector<std::string> file = {"桐生", "戸田", "江戸川", "平和島", "多摩川", "浜名湖",
                                           "蒲郡", "常滑", "津",     "三国",   "びわこ", "住之江",
                                           "尼崎", "児島", "宮島",   "徳山",   "下関",   "鳴門",
                                           "丸亀", "若松", "芦屋",   "福岡",   "唐津",   "大村"};
    EXPECT_EQ(
        namesOf(stadiumsInDisplayOrder(), [](const Stadium& s) -> const Stadium& { return s; }),
        display);
    EXPECT_EQ(namesOf(stadiumsInFileOrder(), [](const Stadium* s) -> const Stadium& { return *s; }),
              file);
    for (std::size_t i = 0; i < kStadiumCount; ++i) {
        EXPECT_EQ(stadiumsInDisplayOrder()[i].displayPosition, static_cast<int>(i + 1));
        EXPECT_EQ(stadiumsInFileOrder()[i]->filePosition, static_cast<int>(i + 1));
    }
}

TEST(StadiumTable, FindByKey) {
    struct Case {
        std::string key;
        const char* stadium;  // UTF-8 name, or nullptr for none
    };
    const Case cases[] = {
        {sj("桐"), "桐生"},
        {"\x81\x40", "津"},   // the full-width space
        {sj("津"), nullptr},  // not the name's first character
        {sj("琵"), "びわこ"},
        {sj("び"), "びわこ"},  // written so since 2020-11-21
        {sj("鳴"), "鳴門"},
        {sj("大"), "大村"},
        {"A" + sj("桐").substr(0, 1), nullptr},
        {"", nullptr},
        {sj("桐").substr(0, 1), nullptr},
    };
    for (const auto& c : cases) {
        const Stadium* s = findStadiumByKey(c.key);
        if (c.stadium == nullptr) {
            EXPECT_EQ(s, nullptr);
        } else {
            ASSERT_NE(s, nullptr) << c.stadium;
            EXPECT_EQ(cp932ToUtf8(s->name), c.stadium);
        }
    }
}

TEST(StadiumTable, FindByNameIsExact) {
    EXPECT_EQ(findStadiumByName(sj("鳴門"))->displayPosition, 14);
    EXPECT_EQ(findStadiumByName(sj("鳴門"))->filePosition, 18);
    EXPECT_EQ(findStadiumByName(sj("江戸")), nullptr);
    EXPECT_EQ(findStadiumByName(sj("桐生 ")), nullptr);
    EXPECT_EQ(findStadiumByName(""), nullptr);
}

TEST(StadiumTable, FileNamesAreNamePlusTxt) {
    EXPECT_EQ(stadiumFileName(*findStadiumByName(sj("津"))), sj("津.txt"));
    EXPECT_EQ(stadiumFilePath("/w", *findStadiumByName(sj("びわこ"))),
              std::filesystem::path("/w/びわこ.txt"));
}

}  // namespace
}  // namespace kyotei
