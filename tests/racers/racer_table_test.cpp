/*
 * Tests the racer table. It covers splitting kdata.txt bytes into lines and names, loading the
 * table from a workspace, looking a racer up by padded name or by registration number, and
 * decoding a line's fixed columns into a RacerRecord. This includes lines too short for their
 * fields and a line of the official layout.
 */
#include "racers/racer_table.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using samples::racerLine;
using test::sj;
using test::TempWorkspace;

TEST(RacerTable, LoadsEveryLineInOrderWithItsName) {
    TempWorkspace ws;
    const std::string a = racerLine({.number = "4001", .name = "山田　太郎"});
    const std::string b = racerLine({.number = "4002", .name = "鈴木　花子"});
    ws.writeLines("kdata.txt", {a, b});
    RacerTable table;
    // loadRacerTable fills the given table in place from kdata.txt under the workspace path.
    loadRacerTable(table, ws.path());
    ASSERT_EQ(table.count(), 2u);
    EXPECT_EQ(table.lines[0], a);
    // The name keeps its padding: 5 full-width characters plus 3 full-width spaces make 16 CP932
    // bytes.
    EXPECT_EQ(table.names[1], sj("鈴木　花子") + sj("　　　"));
    EXPECT_EQ(table.names[1].size(), 16u);
}

TEST(RacerTable, LineEndsCtrlZAndEmptyLines) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // Lines end at CR LF or at a bare LF, and a last line with no line end still counts. The byte
    // 0x1A ends the text, so the b after it is never read.
    const Case cases[] = {
        {"", {""}},  // an empty file is one empty entry
        {"\r\n", {""}},
        {"abcdefghij\r\nXY\r\n", {"abcdefghij", "XY"}},
        {"abcdefghij\nXY", {"abcdefghij", "XY"}},
        {"a\r\n\r\n", {"a", ""}},  // an empty last line is an entry
        {std::string("a\r\n\x1A"
                     "b\r\n"),
         {"a"}},
    };
    for (const auto& c : cases) {
        const RacerTable t = parseRacerTable(c.bytes);
        EXPECT_EQ(t.lines, c.lines);
        // Every line gets a name entry, even an empty line.
        ASSERT_EQ(t.names.size(), t.lines.size());
    }
    // The name starts at the fifth byte and stops at the end of the line, here after 6 bytes.
    EXPECT_EQ(parseRacerTable("abcdefghij").names[0], "efghij");  // a 10-byte line
}

TEST(RacerTable, MissingFileLeavesTheTableUnchanged) {
    TempWorkspace ws;
    // The table holds one entry before the load, and a load that reports the missing file must
    // leave that entry in place.
    RacerTable table = parseRacerTable("1234NAME\r\n");
    EXPECT_EQ(test::errorOf([&] { loadRacerTable(table, ws.path()); }), "ファイルが見つかりません");
    EXPECT_EQ(table.count(), 1u);
}

TEST(RacerTable, GrowsPastTwoThousandLines) {
    std::string bytes;
    // Numbers run from 1000 to 3499 over more than 2000 lines, so decoding the last line shows
    // that nothing was cut off.
    for (int i = 0; i < 2500; ++i) {
        bytes +=
            racerLine({.number = std::to_string(1000 + i), .name = "選手" + std::to_string(i)});
        bytes += "\r\n";
    }
    const RacerTable t = parseRacerTable(bytes);
    ASSERT_EQ(t.count(), 2500u);
    EXPECT_EQ(decodeRacerRecord(t.lines[2499]).registration, "3499");
}

TEST(RacerTable, FindTakesTheFirstExactMatch) {
    const std::string first = racerLine({.number = "1111", .name = "同名　選手"});
    const std::string second = racerLine({.number = "2222", .name = "同名　選手"});
    const std::string other = racerLine({.number = "3333", .name = "別人"});
    const RacerTable t = parseRacerTable(first + "\r\n" + other + "\r\n" + second + "\r\n");
    const std::string key = t.names[2];
    EXPECT_EQ(findRacerByName(t, key), first);
    EXPECT_EQ(findRacerByName(t, t.names[1]), other);
    EXPECT_EQ(findRacerIndex(t, t.names[0]), 0u);
    // Padding is part of the name: without it, or with other padding, nothing matches.
    EXPECT_EQ(findRacerByName(t, sj("同名　選手")), "");
    // Six ASCII spaces take 6 bytes, like 3 full-width spaces, but they are different bytes and so
    // match nothing.
    EXPECT_EQ(findRacerByName(t, sj("同名　選手") + "      "), "");
    EXPECT_EQ(findRacerByName(t, ""), "");
}

TEST(RacerTable, FindByRegistrationNumberTakesBytesOneToFour) {
    const std::string first = racerLine({.number = "1111", .name = "同名　選手"});
    const std::string second = racerLine({.number = "2222", .name = "同名　選手"});
    const std::string twice = racerLine({.number = "2222", .name = "別人"});
    // The short fourth line, 12, holds no whole registration field.
    const RacerTable t = parseRacerTable(first + "\r\n" + second + "\r\n" + twice + "\r\n12\r\n");
    struct Case {
        std::string number;
        std::optional<std::size_t> index;
    };
    // A number must match exactly four bytes. The prefix 111 and the longer 11111 find nothing,
    // and 2222 finds index 1 even though index 2 also has it.
    const Case cases[] = {
        {"1111", 0},  {"2222", 1},  // the first line of a number, whatever its name
        {"3333", {}}, {"111", {}}, {"11111", {}},
        {"", {}},     {"12", {}},  // a short line matches no number, not even its own bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findRacerIndexByRegistration(t, c.number), c.index) << c.number;
    }
}

TEST(RacerTable, DecodesEveryColumn) {
    const std::string line =
        racerLine({.number = "4321",
                   .name = "山田　太郎",
                   .birthplace = "福岡",
                   .racerClass = "A1",
                   .birthDate = "S580102",
                   .gender = "1",
                   .age = "40",
                   .weight = "52",
                   .bloodType = "O ",
                   .winRate = "0652",
                   .finals = "03",
                   .wins = "01",
                   .averageStart = "017",
                   .placeRates = {"0523", "0411", "0300", "0255", "0100", "0000"}});
    const RacerRecord r = decodeRacerRecord(line);
    EXPECT_EQ(r.registration, "4321");
    EXPECT_EQ(r.name, sj("山田　太郎　　　"));
    EXPECT_EQ(r.birthplace, sj("福岡"));
    EXPECT_EQ(r.racerClass, "A1");
    EXPECT_EQ(r.birthDate, "S580102");
    EXPECT_EQ(r.gender, "1");
    EXPECT_EQ(r.age, "40");
    EXPECT_EQ(r.weight, "52");
    EXPECT_EQ(r.bloodType, "O ");
    EXPECT_EQ(r.winRate, "0652");
    EXPECT_EQ(r.finalsThisTerm, "03");
    EXPECT_EQ(r.winsThisTerm, "01");
    EXPECT_EQ(r.averageStart, "017");
    EXPECT_EQ(r.coursePlaceRate[0], "0523");
    EXPECT_EQ(r.coursePlaceRate[3], "0255");
    EXPECT_EQ(r.coursePlaceRate[5], "0000");
}

TEST(RacerTable, ShortLinesGiveShortOrEmptyFields) {
    // With 10 bytes, the registration takes 1234, the name takes the 6 bytes left, and every later
    // field is empty.
    const RacerRecord r = decodeRacerRecord("1234567890");
    EXPECT_EQ(r.name, "567890");
    EXPECT_EQ(r.birthplace, "");
    EXPECT_EQ(r.coursePlaceRate[5], "");
    EXPECT_EQ(decodeRacerRecord(""), RacerRecord{});
}

// A line of the official layout read field by field: the expected bytes were read off the line
// by hand, so that this test stands apart from the table and from the sample lines.
TEST(RacerTable, DecodesALineOfTheOfficialLayout) {
    const std::string text = test::fixture("archives/fan2310.txt");
    const std::string line = text.substr(0, text.find("\r\n"));
    // Only the first line of the fixture is read. An official line is 416 bytes, far past the 154
    // bytes the layout needs.
    ASSERT_EQ(line.size(), 416u);
    const RacerRecord r = decodeRacerRecord(line);
    EXPECT_EQ(r.registration, "4444");
    EXPECT_EQ(r.name, sj("山田太郎　　　　"));
    EXPECT_EQ(r.birthplace, sj("東京"));
    EXPECT_EQ(r.racerClass, "A1");
    EXPECT_EQ(r.birthDate, "S550101");
    EXPECT_EQ(r.gender, "1");
    EXPECT_EQ(r.age, "45");
    EXPECT_EQ(r.weight, "52");
    EXPECT_EQ(r.bloodType, "A ");
    EXPECT_EQ(r.winRate, "0712");
    EXPECT_EQ(r.finalsThisTerm, "05");
    EXPECT_EQ(r.winsThisTerm, "02");
    EXPECT_EQ(r.averageStart, "014");
    const std::array<std::string, 6> rates = {"0723", "0581", "0502", "0433", "0312", "0205"};
    EXPECT_EQ(r.coursePlaceRate, rates);
}

// The one table of the line's columns: in column order, no two fields sharing a byte, the
// place rates 13 bytes apart, and every field within the 154 bytes a line must have.
TEST(RacerTable, TheLayoutsFieldsLieInColumnOrderApart) {
    const auto& fields = racer_layout::kFields;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // Each field must start after the last byte of the field before it, which gives both
        // column order and no overlap.
        EXPECT_GT(fields[i].first, fields[i - 1].last()) << fields[i].caption;
    }
    for (std::size_t c = 1; c < racer_layout::kCoursePlaceRates.size(); ++c) {
        EXPECT_EQ(racer_layout::kCoursePlaceRates[c].first,
                  racer_layout::kCoursePlaceRates[c - 1].first + 13);
    }
    // layoutEnd gives 154, the shortest line that holds every field.
    EXPECT_EQ(layoutEnd(fields), 154u);
    // A line of 154 bytes holds every field whole.
    const std::string line = racerLine({}).substr(0, 154);
    for (const FixedField& f : fields) {
        EXPECT_EQ(cutField(line, f).size(), f.width) << f.caption;
    }
}

}  // namespace
}  // namespace kyotei
