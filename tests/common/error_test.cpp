/*
 * Checks the Error type. The errors factories give the messages shown to the user, errno values
 * map to kinds, and the place (file, archive member, line, and the file being read) is kept as
 * fields and put in front of the message. A place part already set is not overwritten.
 * withReportDot adds a final dot after some last characters.
 */
#include "common/error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace kyotei {
namespace {

TEST(Error, MessagesAreWordedAsTheUserSeesThem) {
    EXPECT_STREQ(errors::fileNotFound().what(), "ファイルが見つかりません");
    EXPECT_STREQ(errors::io(28).what(), "I/O エラー (28)");
    EXPECT_STREQ(errors::notInteger(" 1x").what(), "' 1x' は整数ではありません");
    // The text is given as CP932 and shown converted to UTF-8 inside the quotes.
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
    // ENOSPC has no file kind of its own and falls back to the generic I/O message with its
    // number.
    EXPECT_STREQ(errors::fromErrno(ENOSPC).what(), "I/O エラー (28)");
}

TEST(Error, ThePlaceIsKeptAsFieldsAndShownInFrontOfTheMessage) {
    Error e = errors::notInteger("12x");
    EXPECT_STREQ(e.what(), "'12x' は整数ではありません");  // no file: no place shown
    // A line alone is not shown; the place appears in front only once a file is set.
    e.atLine(18);
    EXPECT_STREQ(e.what(), "'12x' は整数ではありません");
    e.inFile("k191031.lzh").inMember("k191031.txt").whileReading("戸田.txt");
    EXPECT_STREQ(e.what(),
                 "k191031.lzh (k191031.txt) の 18 行目 (戸田.txt): '12x' は整数ではありません");
    // The code nearest to the fault knows best: a part once set stays.
    e.inFile("other").atLine(3);
    EXPECT_EQ(
        e.place(),
        (ErrorPlace{
            .file = "k191031.lzh", .member = "k191031.txt", .line = 18, .readingOf = "戸田.txt"}));
    EXPECT_EQ(e.message(), "'12x' は整数ではありません");
    EXPECT_EQ(e.kind(), ErrorKind::NotInteger);
    // Without its place it is the error as the runtime reports it.
    EXPECT_STREQ(e.withoutPlace().what(), "'12x' は整数ではありません");
    EXPECT_EQ(e.withoutPlace().kind(), ErrorKind::NotInteger);

    Error io = errors::io(5);
    // withNote appends its text after the message, and the file set here goes in front.
    io.inFile("桐生.txt").withNote("(あとで完了します)");
    EXPECT_STREQ(io.what(), "桐生.txt: I/O エラー (5) (あとで完了します)");
}

TEST(Error, ASentenceThatNamesItsPlaceIsShownAsItIs) {
    // A message that names its own place is always shown as it is. The place is still recorded,
    // and the file given at creation is kept over the later inFile.
    Error e = Error::namingItsPlace(ErrorKind::Other, "書庫 'k.lzh' が壊れています", "k.lzh");
    e.inFile("/downloads/k.lzh").atLine(4);
    EXPECT_STREQ(e.what(), "書庫 'k.lzh' が壊れています");
    EXPECT_EQ(e.place().file, "k.lzh");
    EXPECT_EQ(e.place().line, 4u);
    EXPECT_STREQ(e.withoutPlace().what(), "書庫 'k.lzh' が壊れています");
}

// A dot is added when the last byte sorts after '.': letters, Japanese text and '/' get one. ')',
// '-', a newline and '.' itself do not, and the empty text stays empty.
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
