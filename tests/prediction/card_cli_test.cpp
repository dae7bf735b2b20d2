// End-to-end tests of `kyotei-cli card` and `kyotei-cli predict --card`.
#include <gtest/gtest.h>

#include "common/text_file.h"
#include "racers/racer_table.h"
#include "samples/lzh_writer.h"
#include "samples/racer_lines.h"
#include "stadium_files.h"
#include "stadiums/results_source.h"
#include "support/cli_runner.h"

namespace kyotei {
namespace {

using test::fixture;
using test::runCli;
using test::sj;
using test::TempWorkspace;

// Points at the archives as distributed in the test data directory, read in place and not copied
// into the workspace.
std::string archivePath(const char* name) {
    return (std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "archives" / name).string();
}

// Runs each command on both forms of the same card. SetUp unpacks the card texts of the fixture
// archive and writes the first one as B201121.TXT in the workspace. Tests can then compare the
// plain text file with the archive it came from.
class CardCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The official card of 2020-11-21 both as distributed and unpacked.
        const auto texts = dayTexts(fixture("archives/b201121.lzh"), "b201121.lzh", kRaceCardFiles);
        ws.write("B201121.TXT", texts.front().bytes);
    }
    std::string txt() const { return ws.file("B201121.TXT").string(); }

    TempWorkspace ws;
};

// Walks the three levels of the card command: the day's stadiums, then one stadium's races, then
// one race's entries. Every level must give the same output from the text file as from the
// archive.
TEST_F(CardCommand, ListsStadiumsRacesAndEntriesFromTxtAndLzh) {
    for (const std::string& file : {txt(), archivePath("b201121.lzh")}) {
        SCOPED_TRACE(file);
        const auto day = runCli(ws.path(), {"card", file});
        EXPECT_EQ(day.status, 0) << day.err;
        EXPECT_TRUE(day.out.starts_with(
            "２０２０年１１月２１日\n"
            "桐生\t第　４日\t12R\tサッポロビールカップ\n"
            "戸田\t第　４日\t12R\tヴィーナスシリーズ第１７戦・東京中日スポーツ杯\n"))
            << day.out;
        EXPECT_EQ(std::count(day.out.begin(), day.out.end(), '\n'), 16);  // date + 15 stadiums

        const auto races = runCli(ws.path(), {"card", file, "江戸川"});
        EXPECT_EQ(races.status, 0) << races.err;
        // One line per race, 12 in all, with tab-separated race text, kind, closing time and
        // distance.
        EXPECT_TRUE(races.out.starts_with("１R\t予選\t10:59\t1200m\n２R\t予選\t11:25\t1200m\n"))
            << races.out;
        EXPECT_EQ(std::count(races.out.begin(), races.out.end(), '\n'), 12);

        // The race by its number or its list text.
        for (const char* race : {"1", "１R"}) {
            // The race can be given as a plain number or as the full-width text of the race list.
            // The half-width "1R" is a usage error, as the failures test shows.
            const auto entries = runCli(ws.path(), {"card", file, "江戸川", race});
            EXPECT_EQ(entries.status, 0) << entries.err;
            // A header, then one tab-separated row per boat. The last column is empty for boats 5
            // and 6, which the JSON output shows as null.
            EXPECT_EQ(entries.out,
                      "艇\t登番\t選手名\t年齢\t支部\t体重\t級別\t全国勝率\t全国2率\t当地勝率\t"
                      "当地2率\tモーター\tモーター2率\tボート\tボート2率\t今節成績\t早見\n"
                      "1\t4925\t森　悠稀\t27\t兵庫\t53\tB1\t5.33\t31.48\t4.18\t25.00\t11\t42.86\t"
                      "23\t38.39\t4 455\t5\n"
                      "2\t5049\t松井友汰\t25\t大阪\t54\tB1\t4.45\t20.75\t3.93\t18.52\t68\t24.53\t"
                      "45\t27.78\t6 444\t7\n"
                      "3\t4842\t山下昂大\t28\t岡山\t54\tB1\t5.20\t30.23\t5.88\t37.50\t21\t28.95\t"
                      "24\t36.36\t3 261\t8\n"
                      "4\t5112\t砂長知輝\t21\t埼玉\t54\tB2\t3.29\t3.45\t0.00\t0.00\t14\t29.70\t"
                      "21\t34.23\t3 654\t6\n"
                      "5\t5100\t栗原一馬\t24\t群馬\t55\tB2\t1.28\t0.00\t1.50\t0.00\t53\t30.36\t"
                      "17\t22.86\t666 66\t\n"
                      "6\t4911\t片岡大地\t24\t東京\t51\tB1\t3.48\t7.58\t4.14\t12.31\t43\t44.74\t"
                      "66\t20.59\t166 S2\t\n");
        }
    }
}

// The same three levels with --json. The option is accepted after the positional arguments.
TEST_F(CardCommand, JsonForEachLevel) {
    const auto day = runCli(ws.path(), {"card", txt(), "--json"});
    EXPECT_EQ(day.status, 0) << day.err;
    EXPECT_TRUE(day.out.starts_with(
        "{\"date\": \"2020-11-21\", \"stadiums\": [\n"
        "  {\"code\": 1, \"stadium\": \"桐生\", \"title\": \"サッポロビールカップ\", \"day\": 4, "
        "\"dayText\": \"第　４日\", \"races\": 12},\n"))
        << day.out;
    EXPECT_TRUE(day.out.ends_with("\"races\": 12}\n]}\n"));

    const auto races = runCli(ws.path(), {"card", txt(), "福岡", "--json"});
    // 福岡 8R is checked for a fixed-entry race of 1800 m. This shows that the kind, fixedEntry and
    // distance fields are read per race and are not constant.
    EXPECT_NE(races.out.find("{\"race\": 8, \"text\": \"８R\", \"kind\": \"一般\", \"fixedEntry\": "
                             "true, \"distance\": 1800, \"close\": \"14:10\"}"),
              std::string::npos)
        << races.out;

    const auto race = runCli(ws.path(), {"card", txt(), "江戸川", "１R", "--json"});
    EXPECT_TRUE(race.out.starts_with(
        "{\"stadium\": \"江戸川\", \"race\": 1, \"kind\": \"予選\", \"fixedEntry\": false, "
        "\"distance\": 1200, \"close\": \"10:59\", \"entries\": [\n"
        "  {\"boat\": 1, \"registration\": \"4925\", \"name\": \"森　悠稀\", \"age\": 27, "
        "\"branch\": \"兵庫\", \"weight\": 53, \"class\": \"B1\", \"nationalWinRate\": 5.33, "
        "\"nationalTwoPlaceRate\": 31.48, \"localWinRate\": 4.18, \"localTwoPlaceRate\": 25.00, "
        "\"motor\": 11, \"motorTwoPlaceRate\": 42.86, \"boatNumber\": 23, \"boatTwoPlaceRate\": "
        "38.39, \"results\": \"4 455\", \"earlyRace\": 5},\n"))
        << race.out;
    // Boat 6 has no early-race figure, so its earlyRace is null rather than 0 or an empty string.
    EXPECT_NE(race.out.find("\"results\": \"166 S2\", \"earlyRace\": null}\n]}\n"),
              std::string::npos);
}

TEST_F(CardCommand, BadCardsStadiumsAndRaces) {
    // A card whose 19th line (boat 1 of 大村 1R) is cut short, inside an archive.
    std::vector<std::string> lines;
    const std::string text = ws.read("B201121.TXT");
    LineReader reader(text);
    while (!reader.eof()) {
        lines.emplace_back(reader.next());
    }
    // Index 18 is the 19th line, counted from zero.
    lines[18].resize(40);
    ws.write("b201121.lzh", samples::storedLzhArchive({{"B201121.TXT", joinLinesCrLf(lines)}}));
    const std::string cut = ws.file("b201121.lzh").string();

    // Status 1 is a reported error, and its whole stderr text is compared. Status 2 is a usage
    // error, and only its status is checked.
    struct Failure {
        std::vector<std::string> args;
        int status;
        std::string err;  // for status 1
    };
    // 多摩川 is a stadium that is not on this card, while 東京 is no stadium at all, and the two get
    // different messages. Race 13 is past the 12 races of the day. The predict cases fail without
    // a race or with race 0.
    const Failure failures[] = {
        {{"card", ws.file("none.TXT").string()},
         1,
         ws.file("none.TXT").string() + ": ファイルが見つかりません\n"},
        {{"card", cut},
         1,
         cut + " (b201121.txt) の 19 行目: 1号艇の行が 79 バイトではありません (40 バイト)\n"},
        {{"card", archivePath("k201121.lzh")},
         1,
         "LZH 書庫 '" + archivePath("k201121.lzh") + "' に番組表 (B*.TXT) がありません\n"},
        {{"card", txt(), "多摩川"}, 1, "番組表に多摩川のレースがありません\n"},
        {{"card", txt(), "多摩川", "1"}, 1, "番組表に多摩川のレースがありません\n"},
        {{"card", txt(), "東京"}, 1, "'東京' という競艇場はありません\n"},
        {{"card", txt(), "江戸川", "13"}, 2, ""},
        {{"card", txt(), "江戸川", "1R"}, 2, ""},
        {{"card"}, 2, ""},
        {{"card", txt(), "江戸川", "1", "2"}, 2, ""},
        {{"card", txt(), "--csv"}, 2, ""},
        {{"predict", "--card", txt(), "江戸川"}, 2, ""},
        {{"predict", "--card", txt(), "江戸川", "0"}, 2, ""},
        {{"predict", "--card"}, 2, ""},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(::testing::PrintToString(f.args));
        const auto r = runCli(ws.path(), f.args);
        EXPECT_EQ(r.status, f.status);
        // No failure writes anything to stdout.
        EXPECT_EQ(r.out, "");
        if (f.status == 1) {
            EXPECT_EQ(r.err, f.err);
        }
    }
}

// 江戸川 1R as a person types it from the card: racer names, motor and boat figures.
struct Typed {
    const char* number;
    const char* name;
    const char* motor;
    const char* boat;
};
// Indexed by boat number minus one. Each entry holds the racer number and name, then the motor and
// boat two-place rates exactly as the card prints them.
const Typed kTyped[] = {
    {"4925", "森　悠稀", "42.86", "38.39"}, {"5049", "松井友汰", "24.53", "27.78"},
    {"4842", "山下昂大", "28.95", "36.36"}, {"5112", "砂長知輝", "29.70", "34.23"},
    {"5100", "栗原一馬", "30.36", "22.86"}, {"4911", "片岡大地", "44.74", "20.59"},
};

// Sets up stadium files, a racer table without boat 4's racer, and a hand-typed sheet of 江戸川 1R.
// For each set of options, predict --card on the archive and predict on the typed sheet must print
// the same output, and both must run with status 0.
TEST(PredictCardCommand, PrintsWhatTheSameSheetTypedAndSavedPredicts) {
    TempWorkspace ws;
    test::writeStrongCourseOne(ws, "江戸川");
    // kdata.txt without boat 4's racer; the others with place rates that differ by course.
    const char* const rates[] = {"0523", "0300", "0450", "0610", "0200", "0150"};
    std::vector<std::string> racerLines;
    for (int k = 1; k <= 6; ++k) {
        // Boat 4's racer is left out of kdata.txt, so the card's boat 4 cannot be found there.
        if (k != 4) {
            const std::string r = rates[k - 1];
            racerLines.push_back(samples::racerLine({.number = kTyped[k - 1].number,
                                                     .name = kTyped[k - 1].name,
                                                     .placeRates = {r, "0410", r, r, "0330", r}}));
        }
    }
    ws.writeLines("kdata.txt", racerLines);
    // Parsed back so the sheet uses the names exactly as the table stores them.
    const RacerTable racers = parseRacerTable(ws.read("kdata.txt"));

    // The same race typed on a sheet and saved: boat 4's racer typed in, found nowhere.
    std::vector<std::string> saved = {sj("江戸川"), sj("１R"), sj("無風")};
    const char* const courses[] = {"１コース", "２コース", "３コース",
                                   "４コース", "５コース", "６コース"};
    for (int k = 1; k <= 6; ++k) {
        // The table holds only five racers, so boats 1 to 3 take names[k - 1] and boats 5 and 6
        // take names[k - 2]. For example, boat 5 takes names[3]. Boat 4 gets its typed name, which
        // is in no table.
        saved.push_back(k == 4 ? sj(kTyped[3].name)
                               : racers.names[static_cast<std::size_t>(k < 4 ? k - 1 : k - 2)]);
        saved.push_back(sj(courses[k - 1]));
        saved.push_back(kTyped[k - 1].motor);
        saved.push_back(kTyped[k - 1].boat);
    }
    ws.writeLines("typed.kty", saved);

    // Covers no option, a wind alone, a wind with a correction, and two corrections. The second
    // correction uses the joined "--correction=6=9" spelling, so both spellings are exercised.
    const std::vector<std::vector<std::string>> options = {
        {},
        {"--wind", "追い風５ｍ以上"},
        {"--wind", "向い風５ｍ以上", "--correction", "3=10"},
        {"--correction", "1=0", "--correction=6=9"},
    };
    const std::string card = archivePath("b201121.lzh");
    for (const auto& o : options) {
        SCOPED_TRACE(::testing::PrintToString(o));
        std::vector<std::string> byCard = {"predict", "--card", card, "江戸川", "1"};
        byCard.insert(byCard.end(), o.begin(), o.end());
        std::vector<std::string> byHand = {"predict", ws.file("typed.kty").string()};
        byHand.insert(byHand.end(), o.begin(), o.end());
        const auto a = runCli(ws.path(), byCard);
        const auto b = runCli(ws.path(), byHand);
        EXPECT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        EXPECT_EQ(a.out, b.out);
        // The boat whose racer is missing from the table comes last in the output.
        EXPECT_TRUE(a.out.ends_with(",4\n")) << a.out;  // the absent boat last
        // Both runs warn on stderr about the missing racer, giving boat, number and name.
        EXPECT_EQ(a.err, "選手データにない選手: 4号艇 5112 砂長知輝\n");
    }
}

}  // namespace
}  // namespace kyotei
