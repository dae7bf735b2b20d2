#include "racers/racer_search.h"

#include <gtest/gtest.h>

#include "samples/racer_lines.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::sj;

TEST(RacerSearch, APartOfTheNameOrTheBeginningOfTheNumber) {
    const std::string mine = samples::racerLine({.number = "4320", .name = "峰　　竜太"});
    const std::string other = samples::racerLine({.number = "3201", .name = "圭介"});
    struct Case {
        std::string query;  // CP932
        bool findsMine;
        bool findsOther;
    };
    const Case cases[] = {
        {"", true, true},
        {sj("　 　"), true, true},  // spaces only
        {sj("峰竜"), true, false},  // the name's spaces left out
        {sj("峰　竜"), true, false},
        {sj(" 竜 太 "), true, false},
        {sj("峰　　竜太　　　"), true, false},  // the whole name with its padding
        {sj("竜太郎"), false, false},
        {sj("峰太"), false, false},  // not one run of the name
        {"43", true, false},
        {sj("４３２"), true, false},  // full-width digits
        {"4320", true, false},
        {sj("4 3 2 0"), true, false},
        {"43201", false, false},
        {"320", false, true},  // the number's beginning only: 3201 but not 4320
        {"3", false, true},
        {sj("4竜"), false, false},   // digits and a name part together find nothing
        {"\\", false, false},        // the second byte of 圭 (0x8C 0x5C) is not a character
        {"\xB4\x91", false, false},  // bytes across 竜 (0x97 0xB4) and 太 (0x91 0xBE)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(racerMatchesQuery(mine, c.query), c.findsMine) << c.query;
        EXPECT_EQ(racerMatchesQuery(other, c.query), c.findsOther) << c.query;
    }
}

TEST(RacerSearch, ShortLinesFindWhatTheyHold) {
    EXPECT_TRUE(racerMatchesQuery("43", "4"));
    EXPECT_FALSE(racerMatchesQuery("43", "432"));
    EXPECT_TRUE(racerMatchesQuery("4320" + sj("峰"), sj("峰")));
    EXPECT_FALSE(racerMatchesQuery("", sj("峰")));
    EXPECT_TRUE(racerMatchesQuery("", ""));
    // A lone lead byte at the end of a query or a name is a character of its own.
    EXPECT_FALSE(racerMatchesQuery("4320" + sj("峰"), "\x95"));
    EXPECT_TRUE(racerMatchesQuery(std::string("4320\x95"), "\x95"));
}

}  // namespace
}  // namespace kyotei
