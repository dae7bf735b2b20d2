/*
 * Tests installing a racer data file into a workspace: installChosenRacerFile takes a bare file
 * name and installRacerFile a full path, a plain text or an LZH archive. Each writes the racer
 * text to kdata.txt, keeps the previous kdata.txt as kdata.txt.bak and returns the number of
 * racers. Every refusal must throw an Error with an exact message and leave the workspace as it
 * was, which the tests check by comparing a snapshot of all file contents taken before and after.
 * The stadium-file name check, the candidate listing and the per-field layout check of racer lines
 * are covered too.
 */
#include "racers/racer_update.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

#include "common/error.h"
#include "samples/lzh_writer.h"
#include "samples/racer_lines.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;
using test::TempWorkspace;

// The 24 stadium names in display order; each name plus ".txt" must be recognised as a stadium
// file and refused as a download.
const std::array<std::string_view, 24> kStadiums = {
    "桐生", "戸田", "江戸川", "平和島", "多摩川", "浜名湖", "蒲郡", "常滑",
    "津",   "三国", "びわこ", "住之江", "尼崎",   "鳴門",   "丸亀", "児島",
    "宮島", "徳山", "下関",   "若松",   "芦屋",   "福岡",   "唐津", "大村",
};

// Numbers run up from firstNumber and names count up from 選手0, each line ending in CRLF;
// racerLines(3, 5000) gives racers 5000, 5001 and 5002, so two texts with different first numbers
// never match byte for byte.
std::string racerLines(std::size_t count, int firstNumber = 4000) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        samples::RacerFields f;
        f.number = std::to_string(firstNumber + static_cast<int>(i));
        f.name = "選手" + std::to_string(i);
        text += samples::racerLine(f) + "\r\n";
    }
    return text;
}

// A workspace as a user has it: kdata.txt, the 24 stadium files and a new download.
struct Workspace : TempWorkspace {
    Workspace() {
        // Two racers here and three in the download, so an install returning 3 proves the download
        // was counted rather than the old file.
        write("kdata.txt", racerLines(2));
        test::writeStadiumFiles(path(), [](const Stadium& s) {
            StadiumStats stats;
            // displayPosition differs per stadium, so every stadium file has distinct bytes and a
            // swapped or overwritten one would show in the snapshot comparison.
            stats.values[0] = s.displayPosition;  // each file its own
            return stats;
        });
        write("fan2404.txt", racerLines(3, 5000));
    }
    // Folders are recorded as "<folder>" because read cannot read a directory, so a snapshot also
    // catches a folder that appears, vanishes or turns into a file.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> all;
        for (const auto& name : listing()) {
            all[name] = std::filesystem::is_directory(file(name)) ? "<folder>" : read(name);
        }
        return all;
    }
};

TEST(RacerUpdate, TheChosenFileBecomesKdataAndThePreviousOneTheBackup) {
    Workspace ws;
    // Expected state: kdata.txt takes the download's bytes, the .bak takes the old kdata.txt, and
    // every other entry, including fan2404.txt itself, is unchanged.
    auto expected = ws.contents();
    expected["kdata.txt"] = ws.read("fan2404.txt");
    expected["kdata.txt.bak"] = ws.read("kdata.txt");
    EXPECT_EQ(installChosenRacerFile(ws.path(), "fan2404.txt"), 3u);
    EXPECT_EQ(ws.contents(), expected);  // the download stays

    TempWorkspace fresh;  // no kdata.txt yet: no backup
    fresh.write("新しい選手.txt", racerLines(1));
    EXPECT_EQ(installChosenRacerFile(fresh.path(), sj("新しい選手.txt")), 1u);
    // Only two entries: with no earlier kdata.txt no .bak is written.
    EXPECT_EQ(fresh.listing(), (std::vector<std::string>{"kdata.txt", "新しい選手.txt"}));
    EXPECT_EQ(fresh.read("kdata.txt"), racerLines(1));
}

TEST(RacerUpdate, RefusedChoicesChangeNothing) {
    struct Case {
        std::string chosen;  // CP932 bytes
        std::string message;
    };
    // Name checks come before any lookup: "../" and "sub/" are refused as malformed names even
    // though fan2404.txt exists.
    std::vector<Case> cases = {
        {"", "ファイルが選択されていません"},
        {"kdata.txt", "'kdata.txt' は現在の選手データです"},
        {"gone.txt", "ファイルが見つかりません"},
        {"folder.txt", "'folder.txt' は通常のファイルではありません"},
        {"link.txt", "'link.txt' は通常のファイルではありません"},
        {"../fan2404.txt", "ファイル名の指定が間違っています"},
        {"sub/fan2404.txt", "ファイル名の指定が間違っています"},
        {"\x82", "ファイル名の指定が間違っています"},  // a lone lead byte
        {"memo.txt",
         "memo.txt の 1 行目は選手データの形ではありません: 11 バイトしかありません (154 "
         "バイト以上が要ります)"},
        {"short.txt",
         "short.txt の 2 行目は選手データの形ではありません: 82 バイトしかありません (154 "
         "バイト以上が要ります)"},
        {"fan2405.lzh",
         "LZH 書庫 'fan2405.lzh' の 'k200803.txt' が壊れています (CRC が合いません)"},
    };
    // The message shows the stadium name as written in kStadiums, while the chosen name is built
    // from it through sj.
    for (const auto name : kStadiums) {
        cases.push_back(
            {sj(name) + ".txt", "'" + std::string(name) + ".txt' は競艇場のデータです"});
    }
    Workspace ws;
    // These files are made after Workspace is built so the snapshot below already includes them.
    std::filesystem::create_directory(ws.file("folder.txt"));
    // The link points at a valid download, so its refusal can only come from its being a link.
    std::filesystem::create_symlink("fan2404.txt", ws.file("link.txt"));
    ws.write("memo.txt", "hello world\r\n");
    // The first 500 bytes hold one full line with its CRLF and 82 bytes of the second line, hence
    // the 2 行目 and 82 バイト in the message.
    ws.write("short.txt", racerLines(3).substr(0, 500));
    ws.write("fan2405.lzh", test::fixture("archives/k200803_damaged.lzh"));
    const auto before = ws.contents();
    for (const auto& c : cases) {
        EXPECT_EQ(test::errorOf([&] { installChosenRacerFile(ws.path(), c.chosen); }), c.message);
        // After each refusal the whole workspace must equal the snapshot: no .bak, no new
        // kdata.txt, no download removed.
        EXPECT_EQ(ws.contents(), before) << c.chosen;
    }
}

// Given as a full path, the workspace's own kdata.txt is refused too, and the message quotes that
// full path.
TEST(RacerUpdate, TheWorkspacesOwnKdataIsNoDownload) {
    Workspace ws;
    const auto before = ws.contents();
    const std::string path = ws.file("kdata.txt").string();
    EXPECT_EQ(test::errorOf([&] { installRacerFile(ws.path(), ws.file("kdata.txt")); }),
              "'" + path + "' は現在の選手データです");
    EXPECT_EQ(ws.contents(), before);
}

TEST(RacerUpdate, FailedRenameLeavesBothFiles) {
    TempWorkspace ws;
    // A folder holding a file, so replacing it must fail.
    std::filesystem::create_directory(ws.file("kdata.txt"));  // rename cannot replace a folder
    ws.write("kdata.txt/inside", "x");
    ws.write("fan2404.txt", racerLines(1));
    EXPECT_THROW(installChosenRacerFile(ws.path(), "fan2404.txt"), Error);
    EXPECT_EQ(ws.read("fan2404.txt"), racerLines(1));
    EXPECT_EQ(ws.read("kdata.txt/inside"), "x");
    // No .bak and no partial file remain, and the download is left where it was.
    EXPECT_EQ(ws.listing(), (std::vector<std::string>{"fan2404.txt", "kdata.txt"}));
}

TEST(RacerUpdate, StadiumFileNames) {
    for (const auto name : kStadiums) {
        EXPECT_TRUE(isStadiumTendencyFileName(sj(name) + ".txt")) << name;
    }
    // Only an exact stadium name followed by lowercase ".txt" counts: no extension, an upper-case
    // extension, an unknown name, an extra suffix and a doubled name are all rejected.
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

TEST(RacerUpdate, CandidatesArePlainVisibleTextAndArchiveFilesSortedByBytes) {
    TempWorkspace ws;
    for (const char* name :
         {"kdata.txt", "桐生.txt", "fan2404.txt", "K240101.TXT", ".hidden.txt", "notes.md", "txt",
          ".txt", "a.txt.bak", "😀.txt", "fan2405.lzh", "FAN2406.LZH", "lzh", ".lzh", "b.lzh.1"}) {
        ws.write(name, "x");
    }
    std::filesystem::create_directory(ws.file("folder.txt"));
    std::filesystem::create_directory(ws.file("folder.lzh"));
    std::filesystem::create_symlink("kdata.txt", ws.file("link.txt"));
    // Kept: regular, non-hidden files ending in .txt or .lzh in either case with a name before the
    // extension, sorted by bytes so upper-case ASCII comes first; kdata.txt and stadium files stay
    // listed because refusing them is left to the install; folders, links, ".bak", ".lzh.1" and
    // the emoji name are left out.
    EXPECT_EQ(racerFileCandidates(ws.path()),
              (std::vector<std::string>{"FAN2406.LZH", "K240101.TXT", "fan2404.txt", "fan2405.lzh",
                                        "kdata.txt", sj("桐生.txt")}));
}

TEST(RacerUpdate, CandidatesOfAMissingFolderAreAFileError) {
    TempWorkspace ws;
    // A folder that does not exist throws instead of giving an empty list.
    EXPECT_THROW(racerFileCandidates(ws.file("nowhere")), Error);
}

// --- installing a download: checked first, the previous file kept --------------------------

TEST(RacerUpdate, LayoutOfEveryLineIsChecked) {
    const std::string good = samples::racerLine({});
    // Overwrites bytes starting at a 1-based column; with(4, " ") turns the fourth byte of the
    // registration number into a space, which the message shows as '000 '.
    auto with = [&](std::size_t column, std::string_view bytes) {
        std::string line = good;
        line.replace(column - 1, bytes.size(), bytes);
        return line;
    };
    struct Case {
        const char* what;
        std::string line;     // the second line of the file
        std::string message;  // empty: accepted
    };
    // Each message names the field's 1-based byte range and quotes the whole field: with(79, "+")
    // changes only byte 79, so the 78-79 field reads '0+'.
    const Case cases[] = {
        {"the official layout", good, ""},
        {"exactly 154 bytes", good.substr(0, 154), ""},
        {"a new racer: blank class, zero figures", with(40, "  "), ""},
        {"153 bytes", good.substr(0, 153),
         "f.txt の 2 行目は選手データの形ではありません: 153 バイトしかありません (154 "
         "バイト以上が要ります)"},
        {"an empty line", "",
         "f.txt の 2 行目は選手データの形ではありません: 0 バイトしかありません (154 "
         "バイト以上が要ります)"},
        {"registration number", with(4, " "),
         "f.txt の 2 行目は選手データの形ではありません: 1-4 バイト目の登録番号 '000 ' "
         "が数字ではありません"},
        {"age", with(50, "3x"),
         "f.txt の 2 行目は選手データの形ではありません: 50-51 バイト目の年齢 '3x' "
         "が数字ではありません"},
        {"weight", with(55, " 5"),
         "f.txt の 2 行目は選手データの形ではありません: 55-56 バイト目の体重 ' 5' "
         "が数字ではありません"},
        {"win rate", with(59, "6.52"),
         "f.txt の 2 行目は選手データの形ではありません: 59-62 バイト目の勝率 '6.52' "
         "が数字ではありません"},
        {"finals", with(76, "-1"),
         "f.txt の 2 行目は選手データの形ではありません: 76-77 バイト目の今期優出回数 '-1' "
         "が数字ではありません"},
        {"wins", with(79, "+"),
         "f.txt の 2 行目は選手データの形ではありません: 78-79 バイト目の今期優勝回数 '0+' "
         "が数字ではありません"},
        {"average start", with(80, "0.1"),
         "f.txt の 2 行目は選手データの形ではありません: 80-82 バイト目の平均スタートタイミング "
         "'0.1' が数字ではありません"},
        {"place rate 1", with(89, "A"),
         "f.txt の 2 行目は選手データの形ではありません: 86-89 バイト目の1 コースの複勝率 '050A' "
         "が数字ではありません"},
        {"place rate 6", with(151, sj("０")),
         "f.txt の 2 行目は選手データの形ではありません: 151-154 バイト目の6 コースの複勝率 '０00' "
         "が数字ではありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case line is the second of three, so any error reports 2 行目.
        const std::string text = good + "\r\n" + c.line + "\r\n" + good + "\r\n";
        if (c.message.empty()) {
            EXPECT_NO_THROW(checkRacerFileLayout(text, "f.txt"));
            continue;
        }
        EXPECT_EQ(test::errorOf([&] { checkRacerFileLayout(text, "f.txt"); }), c.message);
    }
    // A text with no line at all is refused.
    EXPECT_THROW(checkRacerFileLayout("", "f.txt"), Error);
    EXPECT_NO_THROW(checkRacerFileLayout(good + "\r\n\x1A"
                                                "junk",
                                         "f.txt"));  // Ctrl+Z ends it
}

TEST(RacerUpdate, InstallsATextOrItsArchiveKeepingThePreviousFile) {
    // The text and the archive hold the same data, so either download must leave these exact bytes
    // in kdata.txt.
    const std::string text = test::fixture("archives/fan2310.txt");
    TempWorkspace downloads;
    downloads.write("fan2310.txt", text);
    downloads.write("fan2310.lzh", test::fixture("archives/fan2310.lzh"));
    for (const char* download : {"fan2310.txt", "fan2310.lzh"}) {
        SCOPED_TRACE(download);
        Workspace ws;
        ws.write("kdata.txt", racerLines(2) + "\x1A");
        const std::string previous = ws.read("kdata.txt");
        auto expected = ws.contents();
        expected["kdata.txt"] = text;
        expected["kdata.txt.bak"] = previous;  // byte for byte, Ctrl+Z included
        EXPECT_EQ(installRacerFile(ws.path(), downloads.file(download)), 3u);
        EXPECT_EQ(ws.contents(), expected);
    }
    TempWorkspace fresh;  // no kdata.txt yet: no backup
    EXPECT_EQ(installRacerFile(fresh.path(), downloads.file("fan2310.lzh")), 3u);
    // Only kdata.txt appears: the archive stays in the downloads folder and no .bak is made.
    EXPECT_EQ(fresh.listing(), std::vector<std::string>{"kdata.txt"});
}

TEST(RacerUpdate, ARefusedDownloadChangesNothing) {
    TempWorkspace downloads;
    downloads.write("short.txt", racerLines(3).substr(0, 500));
    downloads.write("two.lzh", samples::storedLzhArchive({{"fan2310.txt", racerLines(1)},
                                                          {"fan2311.txt", racerLines(1)}}));
    downloads.write("damaged.lzh", test::fixture("archives/k200803_damaged.lzh"));
    const struct {
        const char* file;
        std::string message;
    } cases[] = {
        {"short.txt", "の 2 行目は選手データの形ではありません: 82 バイトしかありません"},
        {"two.lzh", "には選手データのファイルが 1 つだけ入っているはずですが、2 個あります"},
        {"damaged.lzh", "が壊れています (CRC が合いません)"},
        {"missing.txt", "ファイルが見つかりません"},
    };
    // Messages are matched by substring because they name the download by its full path, which
    // differs per run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Workspace ws;
        const auto before = ws.contents();
        const auto e = test::errorOf([&] { installRacerFile(ws.path(), downloads.file(c.file)); });
        EXPECT_NE(e.text().find(c.message), std::string::npos) << e;
        EXPECT_EQ(ws.contents(), before);
    }
}

}  // namespace
}  // namespace kyotei
