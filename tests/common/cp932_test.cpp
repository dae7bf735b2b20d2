/*
 * Checks the CP932 conversions both ways. The plain forms replace what they cannot convert, and
 * the Strict forms return an optional that is empty on failure. Both must agree and round-trip on
 * valid text. Also checks the plain file name rule and that workspaceFile turns a CP932 name into
 * a UTF-8 path.
 */
#include "common/cp932.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

struct Pair {
    const char* cp932;
    const char* utf8;
};

TEST(Cp932, ConvertsBothWaysWithoutLoss) {
    const Pair cases[] = {
        {"\xFB\xFC", "髙"},
        {"\x87\x40", "①"},
        {"\x81\x40", "　"},
        {"\x81\x60", "～"},
        {"\x8B\xCB\x90\xB6", "桐生"},
        {"abc 123", "abc 123"},
        {"\x82\xD1\x82\xED\x82\xB1", "びわこ"},
        {"\x83\x5C", "ソ"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8);
        EXPECT_EQ(cp932ToUtf8Strict(c.cp932).value(), c.utf8);
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932);
        EXPECT_EQ(utf8ToCp932Strict(c.utf8).value(), c.cp932);
    }
}

TEST(Cp932, InvalidBytesBecomeReplacementForDisplayOnly) {
    // For display, an invalid byte becomes the Unicode replacement character U+FFFD in UTF-8, and
    // the strict form refuses such input.
    EXPECT_EQ(cp932ToUtf8("a\x80z"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(cp932ToUtf8("ab\x8B"), "ab\xEF\xBF\xBD");  // lone lead byte at the end
    EXPECT_FALSE(cp932ToUtf8Strict("ab\x8B").has_value());
    EXPECT_FALSE(cp932ToUtf8Strict("\xFF").has_value());
}

TEST(Cp932, TypedTextWithoutCp932FormBecomesQuestionMark) {
    // A character with no CP932 form becomes "?", while the strict form refuses it, as it refuses
    // broken UTF-8.
    EXPECT_EQ(utf8ToCp932("a😀b"), "a?b");
    EXPECT_FALSE(utf8ToCp932Strict("😀").has_value());
    EXPECT_FALSE(utf8ToCp932Strict("\xC3").has_value());  // broken UTF-8
}

TEST(Cp932, PlainFileNames) {
    struct Case {
        const char* name;
        bool plain;
    };
    // Separators, control characters, invalid bytes, the empty name, "." and ".." are not plain. A
    // name that merely starts with dots is plain.
    const Case cases[] = {
        {"\x8B\xCB\x90\xB6.txt", true},  // 桐生.txt
        {"\x83\x5C.kty", true},          // ソ: 5C as second byte is no separator
        {"a/b", false},
        {"a\\b", false},
        {".", false},
        {"..", false},
        {"", false},
        {"a\nb", false},
        {"a\x01", false},
        {"\xFF", false},
        {"..x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isPlainFileName(c.name), c.plain) << c.name;
    }
}

TEST(Cp932, WorkspaceFileNamesAreUtf8) {
    EXPECT_EQ(workspaceFile("/w", "\x8B\xCB\x90\xB6.txt"), std::filesystem::path("/w/桐生.txt"));
    // A name that is not plain makes workspaceFile throw an Error of kind InvalidFileName.
    const auto e = test::errorOf([] { workspaceFile("/w", "../x"); });
    EXPECT_EQ(e, "ファイル名の指定が間違っています");
    EXPECT_EQ(e.kind(), ErrorKind::InvalidFileName);
}

}  // namespace
}  // namespace kyotei
