// End-to-end tests of kyotei-cli init, import and report.
#include <gtest/gtest.h>

#include <map>

#include "support/cli_runner.h"
#include "support/race_details_text.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::runCli;
using test::TempWorkspace;

// Splits at each newline and drops the newline itself. An empty text gives no lines, and a final
// newline adds no empty line.
std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A stadium file: 370 lines "0" but for the given values, by line number.
void writeStadiumFile(const TempWorkspace& ws, std::string_view utf8Name,
                      const std::map<int, int>& values) {
    std::vector<std::string> lines(370, "0");
    for (const auto& [line, value] : values) {
        lines.at(static_cast<std::size_t>(line - 1)) = std::to_string(value);
    }
    ws.writeLines(std::string(utf8Name) + ".txt", lines);
}

// The 24 stadiums in the order init reports them. The expected init output is built by walking
// this array.
const char* const kDisplayOrder[] = {"桐生", "戸田", "江戸川", "平和島", "多摩川", "浜名湖",
                                     "蒲郡", "常滑", "津",     "三国",   "びわこ", "住之江",
                                     "尼崎", "鳴門", "丸亀",   "児島",   "宮島",   "徳山",
                                     "下関", "若松", "芦屋",   "福岡",   "唐津",   "大村"};

TEST(StadiumsCli, InitCreatesOnlyTheMissingFiles) {
    TempWorkspace ws;
    // 戸田 is written beforehand with one nonzero value, to show that init leaves an existing file
    // as it is.
    writeStadiumFile(ws, "戸田", {{1, 5}});
    const std::string toda = ws.read("戸田.txt");
    const auto first = runCli(ws.path(), {"init"});
    EXPECT_EQ(first.status, 0);
    std::string expected;
    for (const char* name : kDisplayOrder) {
        if (std::string_view(name) != "戸田") {
            expected += "created " + std::string(name) + ".txt\n";
        }
    }
    EXPECT_EQ(first.out, expected);
    EXPECT_EQ(ws.read("戸田.txt"), toda);
    // Each file init creates holds 370 lines of "0", each ended with "\r\n".
    std::string zeros;
    for (int i = 0; i < 370; ++i) {
        zeros += "0\r\n";
    }
    EXPECT_EQ(ws.read("大村.txt"), zeros);
    EXPECT_EQ(ws.read("津.txt"), zeros);
    // 23 created files plus the existing 戸田 make 24.
    EXPECT_EQ(ws.listing().size(), 24u);

    // A second init creates nothing, says so, and still leaves 戸田 untouched.
    const auto again = runCli(ws.path(), {"init"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "all 24 stadium files exist; nothing created\n");
    EXPECT_EQ(ws.read("戸田.txt"), toda);
}

// The summary without seconds: "2 days, ..., 3 files written, " (the time follows).
std::string summaryHead(const std::string& out) {
    // When no ", " is found the whole text is returned. Otherwise the result keeps everything up
    // to and including the last ", ".
    const std::size_t cut = out.rfind(", ");
    return cut == std::string::npos ? out : out.substr(0, cut + 2);
}

// An excerpt of the official results (tests/data/results) with the race details of its
// payout summary, written to `folder`: the import reads every race's details.
std::string withDetails(const TempWorkspace& folder, const std::string& name,
                        std::string_view date) {
    // The fixture is passed through test::withRaceDetails with the date and written under the same
    // name into folder. The full path is returned for the command line.
    folder.write(name, test::withRaceDetails(test::fixture("results/" + name), date));
    return folder.file(name).string();
}

TEST(StadiumsCli, ImportPrintsASummaryAndRecordsEachFilesBlocks) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    // Any file fresh from init serves as the all-zero reference; 大村's is the one read.
    const std::string zeros = ws.read("大村.txt");
    TempWorkspace files;
    const auto r =
        runCli(ws.path(), {"import", withDetails(files, "stadium_without_data.TXT", "2020/08/03"),
                           withDetails(files, "dead_heat_first_and_cancelled.TXT", "2023/11/18")});
    EXPECT_EQ(r.status, 0) << r.err;
    // 徳山 and 丸亀, then 蒲郡 and 江戸川 (whose 12 races were cancelled: its file stays as it
    // was, and its races are stored as cancelled); 宮島's block holds no data.
    EXPECT_EQ(summaryHead(r.out),
              "2 days, 4 blocks, 4 stadiums, 37 races, 3 files written, "
              "48 races stored, 0 cards stored, ");
    // The summary ends with the time taken, in seconds.
    EXPECT_TRUE(r.out.ends_with(" s\n")) << r.out;
    EXPECT_EQ(r.err, "");  // no terminal: no progress
    for (const char* name : {"徳山", "丸亀", "蒲郡"}) {
        EXPECT_NE(ws.read(std::string(name) + ".txt"), zeros) << name;
    }
    // 福岡 is not among the blocks named above and stays all zeros as well.
    for (const char* name : {"宮島", "江戸川", "福岡"}) {
        EXPECT_EQ(ws.read(std::string(name) + ".txt"), zeros) << name;
    }
}

TEST(StadiumsCli, ImportIsAllOrNothing) {
    TempWorkspace ws;
    ASSERT_EQ(runCli(ws.path(), {"init"}).status, 0);
    // With びわこ.txt removed, the second input fails at its びわこ block.
    std::filesystem::remove(ws.file("びわこ.txt"));
    // The listing and the zero content are kept to show that nothing was written, not even for the
    // first input's stadiums, and that the removed file was not recreated.
    const auto before = ws.listing();
    const std::string zeros = ws.read("大村.txt");
    const std::string dir = std::string(KYOTEI_TEST_DATA_DIR) + "/results/";
    TempWorkspace files;
    // The second and third inputs are passed straight from the test data, without added race
    // details.
    const auto r =
        runCli(ws.path(), {"import", withDetails(files, "stadium_without_data.TXT", "2020/08/03"),
                           dir + "dead_heat_second_and_biwa_kanji.TXT",
                           dir + "dead_heat_first_and_cancelled.TXT"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The file and the line of the block whose stadium file is missing.
    EXPECT_EQ(r.err, dir +
                         "dead_heat_second_and_biwa_kanji.TXT の 32 行目 (びわこ.txt): "
                         "ファイルが見つかりません\n");
    EXPECT_EQ(ws.listing(), before);
    for (const char* name : {"丸亀", "福岡", "蒲郡"}) {  // of the first, second and third file
        EXPECT_EQ(ws.read(std::string(name) + ".txt"), zeros) << name;
    }

    // A missing file list and an unknown option are usage errors (exit 2). An input that does not
    // exist is a runtime error (exit 1) and is named in front of the message.
    EXPECT_EQ(runCli(ws.path(), {"import"}).status, 2);
    EXPECT_EQ(runCli(ws.path(), {"import", dir, "--verbose"}).status, 2);
    const auto missing = runCli(ws.path(), {"import", dir + "no_such_file.TXT"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, dir + "no_such_file.TXT: ファイルが見つかりません\n");
}

// The worked example: 1-2-3 in 52 of 400 races, paying 9,880 yen in all.
void writeWorkedExample(const TempWorkspace& ws) {
    std::map<int, int> values = {{1, 52}, {151, 9880}};
    for (int line = 2; line <= 13; ++line) {
        values[line] = 29;
    }
    values[301] = 400;   // trifecta box {1,2,3}
    values[336] = 9880;  // and its payouts
    values[121] = 1;     // exacta 1-2
    values[321] = 1;     // exacta box {1,2}
    writeStadiumFile(ws, "桐生", values);
}

TEST(StadiumsCli, ReportPrintsWhatTheScreenShows) {
    TempWorkspace ws;
    writeWorkedExample(ws);
    const auto r = runCli(ws.path(), {"report", "桐生"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    // First the name. Then each section gives a caption and two summary lines, or a caption and
    // two header lines for a box section. Then comes one row per outcome: 120 trifecta, 20
    // trifecta box, 30 exacta and 15 exacta box.
    ASSERT_EQ(lines.size(), 1 + 4 * 3 + 120 + 20 + 30 + 15u);
    EXPECT_EQ(lines[0], "桐生");
    EXPECT_EQ(lines[1], "３連短");
    // 52 of 400 is 13%, and 9880 / 52 gives an average of 190 yen. 9880 / 400 = 24.7 is cut to an
    // expected 24 yen.
    EXPECT_EQ(lines[2], "1-2-3  13%");
    EXPECT_EQ(lines[3], "1-2-3  190円");
    EXPECT_EQ(lines[4], "1-2-3     13％      190円       24円");
    // 29 of 400 is 7.25%, which is cut, not rounded, to 7.2.
    EXPECT_EQ(lines[5], "1-2-4    7.2％        0円        0円");
    EXPECT_EQ(lines[4 + 120], "３連短ボックス");
    // The box holds all 400 races (100%), and 9880 / 400 = 24.7 is shown as 24 for both the
    // average and the expected amount.
    EXPECT_EQ(lines[4 + 120 + 3], "1-2-3    100％       24円       24円");
    EXPECT_EQ(lines[4 + 120 + 3 + 20], "２連短");
    EXPECT_EQ(lines[4 + 120 + 3 + 20 + 1], "1-2  100%");
    // Exacta 1-2 has a count of 1 but no payout sum, so the average shown is 0 yen.
    EXPECT_EQ(lines[4 + 120 + 3 + 20 + 2], "  0円");
    EXPECT_EQ(lines[4 + 120 + 3 + 20 + 3 + 30], "２連短ボックス");
    EXPECT_EQ(lines.back(), "5-6      0％        0円        0円");
}

TEST(StadiumsCli, ReportRatesAreCut) {
    TempWorkspace ws;
    // Worked cuts: 1/3 gives 33.3 and 2/3 gives 66.6 (not 66.7), and 1/8 gives 12.5. 1/2000 =
    // 0.05% shows as 0 and 1999/2000 = 99.95% as 99.9. In the exacta box 1/10 gives 10 and 9/10
    // gives 90.
    writeStadiumFile(ws, "津",
                     {
                         {1, 1},
                         {2, 2},  // 1 and 2 of 3
                         {301, 1},
                         {302, 7},  // 1 of 8
                         {121, 1},
                         {150, 1999},  // 1 of 2000
                         {321, 1},
                         {322, 9},  // 1 of 10
                     });
    const auto r = runCli(ws.path(), {"report", "津"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    for (const char* line :
         {"1-2-3   33.3％        0円        0円", "1-2-4   66.6％        0円        0円",
          "1-2-3   12.5％        0円        0円", "1-2      0％        0円        0円",
          "1-2     10％        0円        0円", "1-3     90％        0円        0円",
          "1-2-4  66.6%", "6-5  99.9%"}) {
        EXPECT_TRUE(hasLine(lines, line)) << line;
    }
}

TEST(StadiumsCli, ReportErrors) {
    TempWorkspace ws;
    writeStadiumFile(ws, "宮島", {{1, 4}, {151, 4000}});  // no box, exacta counts: total 0
    const auto r = runCli(ws.path(), {"report", "宮島"});
    EXPECT_EQ(r.status, 1);
    const auto lines = outputLines(r.out);
    // The trifecta section prints: 4 of 4 is 100%, and 4000 / 4 gives 1000 yen. The box section's
    // total is 0, so dividing by it fails. Output stops there, exit 1, with the floating-point
    // error on standard error.
    ASSERT_EQ(lines.size(), 1 + 3 + 120u);  // the name and the trifecta section
    EXPECT_EQ(lines[0], "宮島");
    EXPECT_EQ(lines[2], "1-2-3  100%");
    EXPECT_EQ(lines[3], "1-2-3  1000円");
    EXPECT_EQ(r.err, "不正な浮動小数点数演算命令\n");

    // Not one of the 24: no file is opened, even one of that name.
    writeStadiumFile(ws, "東京", {{1, 1}});
    // An unlisted name that has a file, a prefix of びわこ, a known name with a trailing space, and a
    // symbol: each fails with nothing on standard output.
    for (const char* name : {"東京", "びわ", "桐生 ", "🚤"}) {
        const auto unknown = runCli(ws.path(), {"report", name});
        EXPECT_EQ(unknown.status, 1) << name;
        EXPECT_EQ(unknown.out, "") << name;
        EXPECT_EQ(unknown.err, "ファイルが見つかりません\n") << name;
    }
    // One of the 24 without its file: the name, then the error.
    const auto missing = runCli(ws.path(), {"report", "大村"});
    EXPECT_EQ(missing.status, 1);
    // A known name is printed before its file is opened, so the name reaches standard output even
    // though the file is missing.
    EXPECT_EQ(missing.out, "大村\n");
    EXPECT_EQ(missing.err, "ファイルが見つかりません\n");

    // Usage errors exit 2: no name, two names, two formats at once, and an unknown format.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"report"},
                                                 {"report", "桐生", "津"},
                                                 {"report", "桐生", "--csv", "--json"},
                                                 {"report", "桐生", "--xml"}}) {
        EXPECT_EQ(runCli(ws.path(), args).status, 2);
    }
}

TEST(StadiumsCli, ReportOfAStadiumWithoutARaceSaysSo) {
    TempWorkspace ws;
    writeStadiumFile(ws, "宮島", {{151, 4000}});  // a payout sum, but no count
    const std::string message = "宮島 のデータがありません。競走成績を取り込んでください。";
    const auto r = runCli(ws.path(), {"report", "宮島"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "宮島\n");
    EXPECT_EQ(r.err, message + "\n");
    // In JSON the failure is an error field beside an empty sections list on standard output,
    // still with exit 1.
    const auto json = runCli(ws.path(), {"report", "宮島", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              "{\"stadium\": \"宮島\",\n \"sections\": [],\n \"error\": \"" + message + "\"}\n");
}

TEST(StadiumsCli, ReportAsCsv) {
    TempWorkspace ws;
    writeWorkedExample(ws);
    const auto r = runCli(ws.path(), {"report", "桐生", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    // The CSV has one header and one row per outcome, without the caption and summary lines of the
    // text form.
    ASSERT_EQ(lines.size(), 1 + 120 + 20 + 30 + 15u);
    EXPECT_EQ(lines[0],
              "section,outcome,count,payout_sum,rate_percent,average_payout,expected_amount");
    EXPECT_EQ(lines[1], "３連短,1-2-3,52,9880,13.0,190,24");
    EXPECT_EQ(lines[2], "３連短,1-2-4,29,0,7.2,0,0");
    // With a count of 0 the average payout is left empty, while the rate is 0.0 and the expected
    // amount 0.
    EXPECT_EQ(lines[14], "３連短,1-5-3,0,0,0.0,,0");
    EXPECT_EQ(lines[121], "３連短ボックス,1-2-3,400,9880,100.0,24,24");
    EXPECT_EQ(lines.back(), "２連短ボックス,5-6,0,0,0.0,,0");
}

TEST(StadiumsCli, ReportAsJson) {
    TempWorkspace ws;
    writeWorkedExample(ws);
    const auto r = runCli(ws.path(), {"report", "桐生", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind with position 0 returns 0 only when the output starts with the stadium object.
    EXPECT_EQ(r.out.rfind("{\"stadium\": \"桐生\",", 0), 0u) << r.out.substr(0, 40);
    for (const char* part :
         {"{\"kind\": \"trifecta\", \"caption\": \"３連短\", \"total\": 400,",
          "\"highestRate\": {\"outcome\": \"1-2-3\", \"ratePercent\": 13.0, \"label\": \"1-2-3  "
          "13%\"}",
          "{\"outcome\": \"1-2-3\", \"count\": 52, \"payoutSum\": 9880, \"ratePercent\": 13.0, "
          "\"averagePayout\": 190, \"expectedAmount\": 24, "
          "\"text\": \"1-2-3     13％      190円       24円\"}",
          "\"averagePayout\": null", "{\"kind\": \"exacta_box\""}) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part;
    }
    // A successful report carries no error field.
    EXPECT_EQ(r.out.find("\"error\""), std::string::npos);

    // The failing stadium of the errors test: the JSON keeps the trifecta section, has no box
    // section, and closes with the error field. The message also goes to standard error.
    writeStadiumFile(ws, "宮島", {{1, 4}, {151, 4000}});
    const auto failed = runCli(ws.path(), {"report", "宮島", "--json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("{\"kind\": \"trifecta\""), std::string::npos);
    EXPECT_EQ(failed.out.find("trifecta_box"), std::string::npos);
    EXPECT_NE(failed.out.find("\"error\": \"不正な浮動小数点数演算命令\"}"), std::string::npos);
    EXPECT_EQ(failed.err, "不正な浮動小数点数演算命令\n");
}

}  // namespace
}  // namespace kyotei
