// Bad inputs end to end through kyotei-cli: each case lays out a workspace, runs one command and
// checks its exit status and message, and that no file of the workspace changed that should
// not have.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/cp932.h"
#include "common/text_file.h"
#include "samples/racer_lines.h"
#include "stadiums/stadium_stats.h"
#include "stadiums/stadium_table.h"
#include "support/cli_runner.h"
#include "support/race_details_text.h"
#include "support/stadium_files.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::TempWorkspace;

// 24 stadium files, each with one race won by every boat (k-1-2 or 1-2-3, k-1 or 1-2).
void writeStadiumsWithOneRaceEach(const TempWorkspace& ws) {
    // Each of the six first places gets one trifecta paying 1000 and its exacta paying 500. The
    // exacta is the first three characters, "2-1" of "2-1-3".
    StadiumStats stats;
    for (const char* trifecta : {"1-2-3", "2-1-3", "3-1-2", "4-1-2", "5-1-2", "6-1-2"}) {
        recordTrifecta(stats, trifecta, "1000");
        recordExacta(stats, std::string(trifecta, 3), "500");
    }
    test::writeStadiumFiles(ws.path(), stats);
}

// Lines of one valid stadium file holding a single race, made by serialising the stats and
// splitting the bytes. Cases can then edit one line by its index.
std::vector<std::string> validStadiumLines() {
    StadiumStats stats;
    recordTrifecta(stats, "1-2-3", "1000");
    recordExacta(stats, "1-2", "500");
    std::vector<std::string> lines;
    const std::string bytes = statsFileBytes(stats);
    LineReader r(bytes);
    // next gives one line at a time until the bytes are used up.
    while (!r.eof()) {
        lines.emplace_back(r.next());
    }
    return lines;
}

// A 桐生.txt made from the valid lines with `edit` applied.
std::function<void(const TempWorkspace&)> kiryu(
    std::function<void(std::vector<std::string>&)> edit) {
    // All stadium files are written first, then 桐生.txt is overwritten with the edited lines, so
    // only that stadium's file is bad.
    return [edit](const TempWorkspace& ws) {
        writeStadiumsWithOneRaceEach(ws);
        auto lines = validStadiumLines();
        edit(lines);
        ws.writeLines("桐生.txt", lines);
    };
}

// One bad input: how to lay out the workspace, the command line, and the exit status and error
// text it must give.
struct Case {
    const char* name;
    std::function<void(const TempWorkspace&)> prepare;
    std::vector<std::string> args;
    int status;
    std::string err;  // expected standard error (exactly), or "" for none
    // Further checks on the result, for standard output or for a message matched only in part.
    std::function<void(const test::CliResult&)> check = {};
    // Set only for imports that succeed; the comparison then skips the stadium files and
    // kyotei.db.
    bool changesStadiumFiles = false;  // a successful import may change them (and kyotei.db)
};

std::string racerFile(int lines) {
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += samples::racerLine({.number = std::to_string(1000 + i % 9000), .name = "選手"});
        bytes += "\r\n";
    }
    return bytes;
}

// gtest prints a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BadInputs : public ::testing::TestWithParam<Case> {};

TEST_P(BadInputs, GiveTheirErrorAndChangeNoFile) {
    const Case& c = GetParam();
    TempWorkspace ws;
    c.prepare(ws);
    // Taken after prepare, so only changes made by the command itself show up.
    auto before = test::snapshot(ws.path());
    // "@name" stands for the workspace file of that name (paths of files to read are taken
    // from the current folder).
    std::vector<std::string> args = c.args;
    for (auto& a : args) {
        // For example "@s.kty" becomes the full path of s.kty in the workspace.
        if (a.starts_with('@')) {
            a = ws.file(a.substr(1)).string();
        }
    }
    const auto r = test::runCli(ws.path(), args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // With an expected message, or on success, standard error must match exactly. A failing case
    // with "" leaves the message to its check.
    if (!c.err.empty() || c.status == 0) {
        EXPECT_EQ(r.err, c.err);
    }
    if (c.check) {
        c.check(r);
    }
    auto after = test::snapshot(ws.path());
    // A successful import must change something. The stadium files and kyotei.db are then dropped
    // from both snapshots, so a change to any other file still fails the comparison below.
    if (c.changesStadiumFiles) {
        EXPECT_NE(after, before) << "the import recorded nothing";
        for (const Stadium& st : stadiumsInDisplayOrder()) {
            // Snapshot keys are UTF-8 names, so the stadium's file name is converted from CP932
            // before it is erased.
            const std::string name = cp932ToUtf8(stadiumFileName(st));
            before.erase(name);
            after.erase(name);
        }
        after.erase("kyotei.db");  // and the race database beside them
    }
    EXPECT_EQ(after, before);
}

// Cut to 100 lines, both commands reach a missing line and report its empty text as no integer.
// factors reads only the first 120 lines, so 120 are enough, even when it is asked for 戸田. Extra
// lines after the valid ones are ignored.
const Case kStadiumFileCases[] = {
    {"ShortStadiumFileReport",
     kiryu([](auto& l) { l.resize(100); }),
     {"report", "桐生"},
     1,
     "'' は整数ではありません\n"},
    {"ShortStadiumFileFactors",
     kiryu([](auto& l) { l.resize(100); }),
     {"factors", "桐生"},
     1,
     "'' は整数ではありません\n"},
    {"HundredTwentyLinesAreEnoughForFactors",
     kiryu([](auto& l) { l.resize(120); }),
     {"factors", "戸田"},
     0,
     ""},
    {"LongStadiumFile",
     kiryu([](auto& l) { l.insert(l.end(), 50, "x"); }),
     {"report", "桐生"},
     0,
     ""},
    {"TrailingBlank",
     kiryu([](auto& l) { l[5] = "0 "; }),
     {"report", "桐生"},
     1,
     "'0 ' は整数ではありません\n"},
    {"LeadingBlanksAndSigns",
     kiryu([](auto& l) {
         // Leading blanks and a plus sign are taken, and "-0" reads as zero. A trailing blank, as
         // in TrailingBlank, is refused.
         l[5] = "   +0";
         l[6] = "-0";
     }),
     {"report", "桐生"},
     0,
     ""},
    {"NonDigits",
     kiryu([](auto& l) { l[0] = "1O"; }),
     {"factors", "桐生"},
     1,
     "'1O' は整数ではありません\n"},
    {"BinaryLine",
     kiryu([](auto& l) { l[0] = std::string("\x01\xFF\x80", 3); }),
     {"report", "桐生"},
     1,
     "'\x01\xEF\xBF\xBD\xEF\xBF\xBD' は整数ではありません\n"},
    {"NegativeValuesLoad", kiryu([](auto& l) { l[120] = "-7"; }), {"report", "桐生"}, 0, ""},
    {"MissingStadiumFile",
     [](const TempWorkspace& ws) {
         // Every other stadium file is there. Only 大村.txt is removed, yet factors for 桐生 fails, so
         // factors reads more files than the one asked for.
         writeStadiumsWithOneRaceEach(ws);
         std::filesystem::remove(ws.file("大村.txt"));
     },
     {"factors", "桐生"},
     1,
     "ファイルが見つかりません\n"},
    {"NameThatIsNoStadium",
     writeStadiumsWithOneRaceEach,
     {"report", "../桐生"},
     1,
     "ファイルが見つかりません\n"},
};

// An empty file prints one empty line, and binary bytes still succeed. A 10 MiB line of digits (10
// << 20 = 10485760 bytes) prints only its first 16 characters.
const Case kRacerFileCases[] = {
    {"EmptyRacerFile",
     [](const TempWorkspace& ws) { ws.write("kdata.txt", ""); },
     {"racers"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "\n"); }},
    {"BinaryRacerFile",
     [](const TempWorkspace& ws) {
         // The length 8 is given because the bytes begin with a NUL, where a plain literal would
         // end.
         ws.write("kdata.txt", std::string("\0\xFF\x81\n\x9F\x40\x1B", 8));
     },
     {"racers"},
     0,
     ""},
    {"OneHugeLine",
     [](const TempWorkspace& ws) { ws.write("kdata.txt", std::string(10 << 20, '7')); },
     {"racers"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "7777777777777777\n"); }},
    {"HundredThousandLines",
     [](const TempWorkspace& ws) { ws.write("kdata.txt", racerFile(100000)); },
     {"racers"},
     0,
     "",
     [](const test::CliResult& r) {
         // One output line for each of the 100000 input lines, repeated numbers included.
         EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 100000);
     }},
    {"RacerNotFound",
     [](const TempWorkspace& ws) { ws.write("kdata.txt", racerFile(3)); },
     {"racer", "9999"},
     1,
     "'9999' という選手は見つかりません\n"},
    {"MissingRacerFile",
     [](const TempWorkspace&) {},
     {"racer", "1000"},
     1,
     "ファイルが見つかりません\n"},
};

// A workspace with stadium files, one racer, and a saved prediction made of `lines`.
std::function<void(const TempWorkspace&)> savedFile(std::vector<std::string> lines) {
    // Stadium files, the racer 4001, and s.kty written from `lines` one per line.
    return [lines](const TempWorkspace& ws) {
        writeStadiumsWithOneRaceEach(ws);
        ws.writeLines("kdata.txt", {samples::racerLine({.number = "4001", .name = "青波　一郎"})});
        ws.writeLines("s.kty", lines);
    };
}

// 3 header lines (stadium, race, wind), then 4 lines per boat: name, course and two figures of 30,
// for 27 lines in all. Only boat 1 has a racer; boats 2 to 6 get 欠場 in place of a name.
std::vector<std::string> fullSheet() {
    std::vector<std::string> lines = {test::sj("桐生"), test::sj("１R"), test::sj("無風")};
    for (int k = 1; k <= 6; ++k) {
        lines.push_back(k == 1 ? test::sj("青波　一郎　　　") : test::sj("欠場"));
        lines.push_back(test::sj("１コース"));
        lines.push_back("30");
        lines.push_back("30");
    }
    return lines;
}

// Every readable sheet, whether short, long or partly unreadable, predicts 1,2,3,4,5,6. Only a
// figure that is no number fails.
const Case kSavedPredictionCases[] = {
    {"FullSheet",
     savedFile(fullSheet()),
     {"predict", "@s.kty"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "1,2,3,4,5,6\n"); }},
    {"ShortSheet",
     savedFile({test::sj("桐生"), test::sj("１R")}),
     {"predict", "@s.kty"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "1,2,3,4,5,6\n"); }},
    {"LongSheet",
     [](const TempWorkspace& ws) {
         auto lines = fullSheet();
         // 1000 lines beyond the 27 of a full sheet are ignored.
         lines.insert(lines.end(), 1000, "x");
         savedFile(lines)(ws);
     },
     {"predict", "@s.kty"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "1,2,3,4,5,6\n"); }},
    {"InvalidCp932",
     [](const TempWorkspace& ws) {
         // Index 0 is the stadium line and index 3 is boat 1's name.
         auto lines = fullSheet();
         lines[0] = "\x81";      // a lone lead byte: no stadium, every factor 1.0
         lines[3] = "\xFF\xFE";  // no racer: the boat is absent
         savedFile(lines)(ws);
     },
     {"predict", "@s.kty"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_EQ(r.out, "1,2,3,4,5,6\n"); }},
    {"BinarySheet",
     [](const TempWorkspace& ws) {
         // Lays out the stadium and racer files with an empty sheet, then overwrites s.kty with 7
         // raw bytes that begin with a NUL.
         savedFile({})(ws);
         ws.write("s.kty", std::string("\0\x01\xFF\r\n\x1A\x80", 7));
     },
     {"predict", "@s.kty"},
     0,
     "",
     [](const test::CliResult& r) { EXPECT_FALSE(r.out.empty()); }},
    {"FigureThatIsNoNumber",
     [](const TempWorkspace& ws) {
         auto lines = fullSheet();
         // Index 5 is boat 1's first figure: 3 header lines, then its name and course.
         lines[5] = "3O";
         savedFile(lines)(ws);
     },
     {"predict", "@s.kty"},
     1,
     "'3O' は浮動小数点数ではありません\n"},
    {"MissingSheet",
     savedFile(fullSheet()),
     {"predict", "@none.kty"},
     1,
     "ファイルが見つかりません\n"},
};

// The stadium files and a results file "r.TXT" made by `make` from a real day's excerpt (with
// race details, as a whole file has them).
std::function<void(const TempWorkspace&)> results(std::function<std::string(std::string)> make) {
    // make receives the whole day's bytes, details included, and what it returns is written as
    // r.TXT.
    return [make](const TempWorkspace& ws) {
        writeStadiumsWithOneRaceEach(ws);
        ws.write("r.TXT", make(test::withRaceDetails(test::fixture("results/biwako_hiragana.TXT"),
                                                     "2020/11/21")));
    };
}

// Drops every CR, so CR LF line ends become LF.
std::string withLfOnly(std::string bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

std::string withoutFinalk(std::string bytes) {
    // Keeps the bytes before the last "FINALK". A file without one is kept whole.
    const auto at = bytes.rfind("FINALK");
    return at == std::string::npos ? bytes : bytes.substr(0, at);
}

// Cut in the middle of the first block's payout summary (its 5th race line).
std::string truncatedMidBlock(std::string bytes) {
    // Keeps the first 10 bytes from the start of "  5R  " and nothing after them.
    const auto at = bytes.find("  5R  ");
    return bytes.substr(0, at + 10);
}

// A file in which no stadium block is found is refused, naming it.
void noResultsFound(const test::CliResult& r) {
    // Only the end of standard error is compared, so whatever comes before the file name does not
    // matter.
    EXPECT_TRUE(r.err.ends_with("r.TXT に競走成績が見つかりません\n")) << r.err;
}

// The real day, and its forms without CRs or without FINALK, import and may change the stadium
// files. An empty file, binary bytes, an unbroken 10 MiB line, and a Ctrl-Z after STARTK give no
// block.
const Case kResultsFileCases[] = {
    {"RealDay",
     results([](std::string b) { return b; }),
     {"import", "--quiet", "@r.TXT"},
     0,
     "",
     {},
     true},
    {"EmptyResultsFile",
     results([](std::string) { return std::string(); }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     noResultsFound},
    {"BinaryResultsFile",
     results([](std::string) { return std::string("\0\xFF\x80\r\nA\x01\n\x9F", 9); }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     noResultsFound},
    {"HugeLineWithoutBreak",
     results([](std::string) { return std::string(10 << 20, 'B'); }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     noResultsFound},
    // The payout summary alone would be counted; the block's race details are cut off.
    {"TruncatedMidBlock",
     results(truncatedMidBlock),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     [](const test::CliResult& r) {
         EXPECT_NE(
             r.err.find("r.TXT の 19 行目: 競走成績の明細の形が崩れています: ブロックの終わり "
                        "(KEND) の前にファイルが終わっています"),
             std::string::npos)
             << r.err;
     }},
    {"WithoutFinalk", results(withoutFinalk), {"import", "--quiet", "@r.TXT"}, 0, "", {}, true},
    {"LfLineEnds", results(withLfOnly), {"import", "--quiet", "@r.TXT"}, 0, "", {}, true},
    {"CtrlZBeforeTheFirstBlock",
     results([](std::string b) { return "STARTK\r\n\x1A" + b; }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     noResultsFound},
    {"UnknownStadiumKey",
     results([](std::string b) {
         // Finds the line after the one holding the first "KBGN" and overwrites its first two
         // bytes with "ZZ". The error must quote that key.
         const auto at = b.find("\r\n", b.find("KBGN")) + 2;
         return b.replace(at, 2, "ZZ");
     }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     [](const test::CliResult& r) { EXPECT_NE(r.err.find("'ZZ'"), std::string::npos) << r.err; }},
    {"PayoutThatIsNoInteger",
     results([](std::string b) {
         const auto at = b.find("  1R  ");
         // Eight bytes are replaced by eight, so the line keeps its length and only the payout
         // field changes.
         return b.replace(at + 11, 8, "   12x50");  // bytes 21-28 of the line
     }),
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     [](const test::CliResult& r) {
         EXPECT_NE(r.err.find("'   12x50' は整数ではありません"), std::string::npos) << r.err;
     }},
    {"SumBeyondThirtyTwoBits",
     [](const TempWorkspace& ws) {
         writeStadiumsWithOneRaceEach(ws);
         const std::string day = test::fixture("results/biwako_hiragana.TXT");
         ws.write("r.TXT", day);
         // びわこ's first race paid 950 for 1-3-4: its sum is already near the limit.
         StadiumStats stats;
         loadAll(stats, ws.file("びわこ.txt"));
         // The trifecta sum and its box sum are both set to 2147483000, only 647 below 2147483647.
         // Adding the 950 paid would make 2147483950, so the import must refuse the race.
         stats.section(Section::TrifectaPayoutSum)[*trifectaIndexOf("1-3-4")] = 2147483000;
         stats.section(Section::TrifectaBoxPayoutSum)[trifectaBoxOf(*trifectaIndexOf("1-3-4"))] =
             2147483000;
         // Saved back, so the import starts from the raised sums.
         saveAll(stats, ws.file("びわこ.txt"));
     },
     {"import", "--quiet", "@r.TXT"},
     1,
     "",
     [](const test::CliResult& r) {
         EXPECT_NE(
             r.err.find("'1-3-4' の集計値が整数の上限 (2147483647) を超えるため記録できません"),
             std::string::npos)
             << r.err;
     }},
    {"MissingResultsFile",
     writeStadiumsWithOneRaceEach,
     {"import", "--quiet", "@none.TXT"},
     1,
     "",
     [](const test::CliResult& r) {
         EXPECT_NE(r.err.find("ファイルが見つかりません"), std::string::npos) << r.err;
     }},
};

// Each case shows under its name field, such as RealDay, in the test names.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Each table becomes its own instantiation of the one parameterised test.
INSTANTIATE_TEST_SUITE_P(StadiumFiles, BadInputs, ::testing::ValuesIn(kStadiumFileCases), caseName);
INSTANTIATE_TEST_SUITE_P(RacerFiles, BadInputs, ::testing::ValuesIn(kRacerFileCases), caseName);
INSTANTIATE_TEST_SUITE_P(ResultsFiles, BadInputs, ::testing::ValuesIn(kResultsFileCases), caseName);
INSTANTIATE_TEST_SUITE_P(SavedPredictions, BadInputs, ::testing::ValuesIn(kSavedPredictionCases),
                         caseName);

}  // namespace
}  // namespace kyotei
