#include "racers/racer_update.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "common/error.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;
using test::TempWorkspace;

const std::array<std::string_view, 24> kStadiums = {
    "桐生", "戸田", "江戸川", "平和島", "多摩川", "浜名湖", "蒲郡", "常滑",
    "津",   "三国", "びわこ", "住之江", "尼崎",   "鳴門",   "丸亀", "児島",
    "宮島", "徳山", "下関",   "若松",   "芦屋",   "福岡",   "唐津", "大村",
};

// A workspace as a user has it: kdata.txt, the 24 stadium files and a new download.
struct Workspace : TempWorkspace {
    Workspace() {
        write("kdata.txt", "old racers\r\n");
        for (const auto name : kStadiums) {
            write(std::string(name) + ".txt", std::string(name) + "\r\n");
        }
        write("fan2404.txt", "new racers\r\n");
    }
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> all;
        for (const auto& name : listing()) {
            all[name] = std::filesystem::is_directory(file(name)) ? "<folder>" : read(name);
        }
        return all;
    }
};

TEST(RacerUpdate, ReplacesKdataByTheChosenFile) {
    Workspace ws;
    auto expected = ws.contents();
    expected["kdata.txt"] = "new racers\r\n";
    expected.erase("fan2404.txt");
    replaceRacerFile(ws.path(), "fan2404.txt");
    EXPECT_EQ(ws.contents(), expected);
}

TEST(RacerUpdate, CreatesKdataWhenThereIsNone) {
    TempWorkspace ws;
    ws.write("新しい選手.txt", "new\r\n");
    replaceRacerFile(ws.path(), sj("新しい選手.txt"));
    EXPECT_EQ(ws.listing(), std::vector<std::string>{"kdata.txt"});
    EXPECT_EQ(ws.read("kdata.txt"), "new\r\n");
}

TEST(RacerUpdate, RefusedChoicesChangeNothing) {
    struct Case {
        std::string chosen;  // CP932 bytes
        std::string message;
    };
    std::vector<Case> cases = {
        {"", "ファイルが選択されていません"},
        {"kdata.txt", "'kdata.txt' は現在の選手データです"},
        {"gone.txt", "ファイルが見つかりません"},
        {"folder.txt", "'folder.txt' は通常のファイルではありません"},
        {"link.txt", "'link.txt' は通常のファイルではありません"},
        {"../fan2404.txt", "ファイル名の指定が間違っています"},
        {"sub/fan2404.txt", "ファイル名の指定が間違っています"},
        {"\x82", "ファイル名の指定が間違っています"},  // a lone lead byte
    };
    for (const auto name : kStadiums) {
        cases.push_back(
            {sj(name) + ".txt", "'" + std::string(name) + ".txt' は競艇場のデータです"});
    }
    Workspace ws;
    std::filesystem::create_directory(ws.file("folder.txt"));
    std::filesystem::create_symlink("fan2404.txt", ws.file("link.txt"));
    const auto before = ws.contents();
    for (const auto& c : cases) {
        try {
            replaceRacerFile(ws.path(), c.chosen);
            ADD_FAILURE() << "replaced by " << c.chosen;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(ws.contents(), before) << c.chosen;
    }
}

TEST(RacerUpdate, SecondReplacementByTheSameNameKeepsTheNewData) {
    Workspace ws;
    replaceRacerFile(ws.path(), "fan2404.txt");
    const auto after = ws.contents();
    EXPECT_THROW(replaceRacerFile(ws.path(), "fan2404.txt"), Error);
    EXPECT_EQ(ws.contents(), after);
    EXPECT_EQ(ws.read("kdata.txt"), "new racers\r\n");
}

TEST(RacerUpdate, FailedRenameLeavesBothFiles) {
    TempWorkspace ws;
    std::filesystem::create_directory(ws.file("kdata.txt"));  // rename cannot replace a folder
    ws.write("kdata.txt/inside", "x");
    ws.write("fan2404.txt", "new racers\r\n");
    EXPECT_THROW(replaceRacerFile(ws.path(), "fan2404.txt"), Error);
    EXPECT_EQ(ws.read("fan2404.txt"), "new racers\r\n");
    EXPECT_EQ(ws.read("kdata.txt/inside"), "x");
}

TEST(RacerUpdate, StadiumFileNames) {
    for (const auto name : kStadiums) {
        EXPECT_TRUE(isStadiumTendencyFileName(sj(name) + ".txt")) << name;
    }
    const std::string others[] = {"",
                                  "kdata.txt",
                                  sj("桐生"),
                                  sj("桐生.TXT"),
                                  sj("琵琶湖.txt"),
                                  sj("桐生.txt.bak"),
                                  sj("桐生桐生.txt")};
    for (const auto& name : others) {
        EXPECT_FALSE(isStadiumTendencyFileName(name)) << name;
    }
}

TEST(RacerUpdate, CandidatesArePlainVisibleTextFilesSortedByBytes) {
    TempWorkspace ws;
    for (const char* name : {"kdata.txt", "桐生.txt", "fan2404.txt", "K240101.TXT", ".hidden.txt",
                             "notes.md", "txt", ".txt", "a.txt.bak", "😀.txt"}) {
        ws.write(name, "x");
    }
    std::filesystem::create_directory(ws.file("folder.txt"));
    std::filesystem::create_symlink("kdata.txt", ws.file("link.txt"));
    EXPECT_EQ(
        racerFileCandidates(ws.path()),
        (std::vector<std::string>{"K240101.TXT", "fan2404.txt", "kdata.txt", sj("桐生.txt")}));
}

TEST(RacerUpdate, CandidatesOfAMissingFolderAreAFileError) {
    TempWorkspace ws;
    EXPECT_THROW(racerFileCandidates(ws.file("nowhere")), Error);
}

}  // namespace
}  // namespace kyotei
