/*
 * Checks the byte-position helpers. cutBytes takes positions n to m counted from 1 and shortens or
 * empties its result instead of failing. firstBytes and lastBytes stop at the text's length.
 */
#include "common/byte_text.h"

#include <gtest/gtest.h>

namespace kyotei {
namespace {

struct CutCase {
    const char* text;
    std::size_t n, m;
    const char* expected;
};

TEST(ByteText, CutCountsBytesFromOneAndNeverFails) {
    // A start of 0 acts like 1, and an end past the text stops at its end. A start past the end,
    // or after the end position, gives empty. A double-byte character can be split.
    const CutCase cases[] = {
        {"abcdef", 1, 3, "abc"},
        {"abcdef", 4, 6, "def"},
        {"abcdef", 5, 99, "ef"},
        {"abcdef", 7, 9, ""},
        {"abcdef", 3, 2, ""},
        {"abcdef", 0, 2, "ab"},
        {"", 1, 5, ""},
        {"abcdef", 6, 6, "f"},
        // A double-byte character takes two positions: 桐生 is 8B CB 90 B6.
        {"\x8B\xCB\x90\xB6", 3, 4, "\x90\xB6"},
        {"\x8B\xCB\x90\xB6", 2, 3, "\xCB\x90"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cutBytes(c.text, c.n, c.m), c.expected) << c.text << " " << c.n << "-" << c.m;
    }
}

TEST(ByteText, FirstAndLastBytes) {
    EXPECT_EQ(firstBytes("abcdef", 2), "ab");
    EXPECT_EQ(firstBytes("ab", 5), "ab");
    EXPECT_EQ(firstBytes("ab", 0), "");
    EXPECT_EQ(lastBytes("abcdef", 2), "ef");
    EXPECT_EQ(lastBytes("a", 2), "a");
    EXPECT_EQ(lastBytes("", 2), "");
}

}  // namespace
}  // namespace kyotei
