// The generated results files look like the official ones where the import and a reader of
// the demo data would notice.
#include "samples/results_file.h"

#include <gtest/gtest.h>

#include "common/cp932.h"
#include "common/text_file.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

TEST(GeneratedResults, LayoutOfTheOfficialFiles) {
    const auto days = samples::generateSeason(3, 2024, 2, 27, 5);
    ASSERT_EQ(days.size(), 5u);
    EXPECT_EQ(days[0].fileName, "K240227.TXT");
    EXPECT_EQ(days[2].fileName, "K240229.TXT");  // a leap year
    EXPECT_EQ(days[3].fileName, "K240301.TXT");
    const std::string heading = sj("   [払戻金]");
    const std::string cancelled = sj("中　止");
    for (const auto& day : days) {
        SCOPED_TRACE(day.fileName);
        EXPECT_TRUE(cp932ToUtf8Strict(day.bytes).has_value());
        EXPECT_EQ(day.bytes.find('\n'), day.bytes.find("\r\n") + 1);
        EXPECT_EQ(day.bytes.substr(0, 8), "STARTK\r\n");
        EXPECT_EQ(day.bytes.substr(day.bytes.size() - 8), "FINALK\r\n");
        std::vector<std::string_view> lines;
        LineReader reader(day.bytes);
        while (!reader.eof()) {
            lines.push_back(reader.next());
        }
        std::size_t block = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].ends_with("KBGN")) {
                continue;
            }
            ASSERT_LT(block, day.blocks.size());
            const auto& b = day.blocks[block++];
            const std::string code = (b.stadium->displayPosition < 10 ? "0" : "") +
                                     std::to_string(b.stadium->displayPosition);
            EXPECT_EQ(lines[i], code + "KBGN");
            if (!b.hasData) {
                EXPECT_TRUE(lines[i + 1].empty());
                EXPECT_EQ(lines[i + 7], code + "KEND");
                continue;
            }
            EXPECT_EQ(lines[i + 1].substr(0, 2), b.stadium->key.substr(0, 2) == "\x94\xFA"
                                                     ? std::string_view("\x82\xD1")
                                                     : b.stadium->key);
            ASSERT_TRUE(lines[i + 11].starts_with(heading));
            for (std::size_t k = 0; k < b.payouts.size(); ++k) {
                const std::string_view line = lines[i + 12 + k];
                const auto& p = b.payouts[k];
                if (line.ends_with(cancelled)) {
                    EXPECT_EQ(line.size(), 21u);
                    EXPECT_TRUE(p.trifecta.empty() && p.exacta.empty());
                    continue;
                }
                EXPECT_EQ(line.size(), 75u);
                EXPECT_EQ(line.substr(0, 15).find_first_not_of(' ') == std::string_view::npos,
                          p.continuation);
                if (!p.trifecta.empty()) {
                    EXPECT_EQ(line.substr(15, 5), p.trifecta);
                    EXPECT_EQ(std::stoi(std::string(line.substr(20, 8))), p.trifectaPayout);
                }
                if (!p.exacta.empty()) {
                    EXPECT_EQ(line.substr(49, 3), p.exacta);
                    EXPECT_EQ(std::stoi(std::string(line.substr(52, 8))), p.exactaPayout);
                }
            }
            EXPECT_TRUE(lines[i + 12 + b.payouts.size()].empty());
        }
        EXPECT_EQ(block, day.blocks.size());
    }
}

TEST(GeneratedResults, OutcomesAreDrawnLikeRealRacing) {
    int races = 0, boatOneWins = 0, cancelled = 0, deadHeats = 0, noData = 0;
    std::int64_t favourite = 0, outsider = 0;
    int favourites = 0, outsiders = 0;
    for (const auto& day : samples::generateSeason(11, 2024, 1, 1, 120)) {
        int previousDisplay = 25;
        for (const auto& b : day.blocks) {
            EXPECT_LT(b.stadium->displayPosition, previousDisplay);  // descending codes
            previousDisplay = b.stadium->displayPosition;
            noData += !b.hasData;
            for (const auto& p : b.payouts) {
                deadHeats += p.continuation;
                if (p.continuation) {
                    continue;
                }
                if (p.exacta.empty()) {
                    ++cancelled;
                    continue;
                }
                ++races;
                boatOneWins += p.exacta[0] == '1';
                if (p.exacta == "1-2") {
                    favourite += p.exactaPayout;
                    ++favourites;
                } else if (p.exacta == "6-5") {
                    outsider += p.exactaPayout;
                    ++outsiders;
                }
            }
        }
    }
    EXPECT_GT(boatOneWins * 100, races * 40);
    EXPECT_LT(boatOneWins * 100, races * 60);
    EXPECT_GT(cancelled, 0);
    EXPECT_GT(deadHeats, 0);
    EXPECT_GT(noData, 0);
    EXPECT_LT(noData * 50, races / 12);  // rare
    ASSERT_GT(favourites, 0);
    ASSERT_GT(outsiders, 0);
    EXPECT_GT(outsider / outsiders, 20 * (favourite / favourites));
}

}  // namespace
}  // namespace kyotei
