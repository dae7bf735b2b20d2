#include "common/error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace kyotei {
namespace {

TEST(Error, MessagesAreWordedAsTheUserSeesThem) {
    EXPECT_STREQ(errors::fileNotFound().what(), "ファイルが見つかりません");
    EXPECT_STREQ(errors::io(28).what(), "I/O エラー (28)");
    EXPECT_STREQ(errors::notInteger(" 1x").what(), "' 1x' は整数ではありません");
    EXPECT_STREQ(errors::notInteger("\x8B\xCB").what(), "'桐' は整数ではありません");
    EXPECT_STREQ(errors::notDecimal("-").what(), "'-' は浮動小数点数ではありません");
    EXPECT_STREQ(errors::listIndexOutOfRange(-1).what(),
                 "リストのインデックスが範囲を超えています (-1)");
    EXPECT_STREQ(errors::pictureCannotOpen("/w/1_800.bmp", "No such file").what(),
                 "ファイル \"/w/1_800.bmp\" は開けません。No such file");
}

TEST(Error, ErrnoMapsToTheFileErrors) {
    EXPECT_EQ(errors::fromErrno(ENOENT).kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(errors::fromErrno(EACCES).kind(), ErrorKind::AccessDenied);
    EXPECT_STREQ(errors::fromErrno(ENOSPC).what(), "I/O エラー (28)");
}

TEST(Error, ReportAddsADotAfterCharactersThatSortAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"ファイルが見つかりません", "ファイルが見つかりません."},
        {"I/O エラー (5)", "I/O エラー (5)"},
        {"line\n", "line\n"},
        {"abc", "abc."},
        {"end.", "end."},
        {"x/", "x/."},
        {"x-", "x-"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withReportDot(c.message), c.shown);
    }
}

}  // namespace
}  // namespace kyotei
