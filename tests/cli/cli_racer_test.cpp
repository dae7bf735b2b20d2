// End-to-end tests of `kyotei-cli racer`.
#include <gtest/gtest.h>

#include "samples/racer_lines.h"
#include "support/cli_runner.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::runCli;
using test::TempWorkspace;

struct RacerFile : TempWorkspace {
    RacerFile() {
        writeLines(
            "kdata.txt",
            {samples::racerLine({.number = "4001", .name = "青波　一郎", .age = "30"}),
             samples::racerLine({.number = "4002",
                                 .name = "白浜　翔",
                                 .birthplace = "福岡",
                                 .racerClass = "A1",
                                 .birthDate = "S550412",
                                 .gender = "2",
                                 .age = "44",
                                 .weight = "47",
                                 .bloodType = "AB",
                                 .winRate = "0652",
                                 .finals = "03",
                                 .wins = "01",
                                 .averageStart = "017",
                                 .placeRates = {"0523", "0481", "0399", "0305", "0210", "0158"}}),
             samples::racerLine({.number = "4003", .name = "白浜　翔", .age = "52"}),
             samples::racerLine({.number = "4001", .name = "同番　号", .age = "61"})});
    }
};

// The expected output for 4002: one tab-separated line per field. Raw fields are formatted: "0652"
// becomes 6.52, "017" becomes 0.17秒, "0523" becomes 52.3 ％, "S550412" becomes S 55年04月12日, gender
// "2" becomes 女性. The name keeps its full-width padding.
const char* const kShirahamaProfile =
    "選手名\t白浜　翔　　　　\n"
    "生年月日\tS 55年04月12日\n"
    "性別\t女性\n"
    "年齢\t44 歳\n"
    "出身地\t福岡\n"
    "体重\t47 Ｋｇ\n"
    "血液型\tAB　型\n"
    "クラス\tA1\n"
    "勝率\t6.52\n"
    "今期優出回数\t03　回\n"
    "今期優勝回数\t01　回\n"
    "平均スタートタイミング\t0.17秒\n"
    "１コース複勝率\t52.3 ％\n"
    "２コース複勝率\t48.1 ％\n"
    "３コース複勝率\t39.9 ％\n"
    "４コース複勝率\t30.5 ％\n"
    "５コース複勝率\t21.0 ％\n"
    "６コース複勝率\t15.8 ％\n";

TEST(CliRacer, ByNameOrNumberPrintsTheProfileOfTheFirstMatch) {
    RacerFile ws;
    // The name matches 4002 before 4003, and the number matches 4002, so both keys print the same
    // profile.
    for (const char* key : {"白浜　翔", "4002"}) {
        const auto r = runCli(ws.path(), {"racer", key});
        EXPECT_EQ(r.status, 0) << key;
        EXPECT_EQ(r.out, kShirahamaProfile) << key;
        EXPECT_EQ(r.err, "");
    }
    // The first line with the number wins over a later one.
    EXPECT_NE(runCli(ws.path(), {"racer", "4001"}).out.find("年齢\t30 歳\n"), std::string::npos);
}

TEST(CliRacer, NoMatchIsAnError) {
    RacerFile ws;
    // The name must match without its padding exactly; part of a name or a padded one does not.
    for (const char* key : {"白浜", "白浜　翔　", "9999", "400", "😀"}) {
        const auto r = runCli(ws.path(), {"racer", key});
        EXPECT_EQ(r.status, 1) << key;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "'" + std::string(key) + "' という選手は見つかりません\n");
    }
}

TEST(CliRacer, JsonHasTheSameFieldsInOrder) {
    RacerFile ws;
    const auto r = runCli(ws.path(), {"racer", "--json", "4002"});
    EXPECT_EQ(r.status, 0);
    // The JSON expected is built from the text profile. Each "key\tvalue" line becomes `  "key":
    // "value"`, with a comma on every line but the last. So "勝率\t6.52" becomes `  "勝率": "6.52",`.
    std::string expected = "{\n";
    std::string text = kShirahamaProfile;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t tab = text.find('\t', at);
        const std::size_t end = text.find('\n', tab);
        expected += "  \"" + text.substr(at, tab - at) + "\": \"" +
                    text.substr(tab + 1, end - tab - 1) + "\"";
        expected += end + 1 < text.size() ? ",\n" : "\n";
        at = end + 1;
    }
    expected += "}\n";
    EXPECT_EQ(r.out, expected);
}

TEST(CliRacer, JsonEscapesTheValueTexts) {
    TempWorkspace ws;
    // A name holding a quote, a backslash and a control byte.
    std::string line = samples::racerLine({.number = "4001", .name = "x"});
    // The 16 bytes after the 4-byte number are replaced with 6 bytes and 10 spaces, so the line
    // keeps its length.
    line.replace(4, 16,
                 "a\"b\\c\x01"
                 "          ");
    ws.writeLines("kdata.txt", {line});
    // --json is accepted after the key as well as before it.
    const auto r = runCli(ws.path(), {"racer", "4001", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\"選手名\": \"a\\\"b\\\\c\\u0001          \",\n"), std::string::npos)
        << r.out;
}

TEST(CliRacer, BadUsageAndMissingFile) {
    RacerFile ws;
    // A missing key, an empty key, --json with no key, or two keys are usage errors, exit status
    // 2.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"racer"},
                                                 {"racer", ""},
                                                 {"racer", "--json"},
                                                 {"racer", "a", "b"}}) {
        EXPECT_EQ(runCli(ws.path(), args).status, 2);
    }
    TempWorkspace empty;
    // A valid command in a workspace without kdata.txt is a run-time error, exit status 1, not a
    // usage error.
    const auto r = runCli(empty.path(), {"racer", "4001"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "ファイルが見つかりません\n");
}

}  // namespace
}  // namespace kyotei
