#include "common/text_file.h"

#include <gtest/gtest.h>
#include <cerrno>

#include "common/error.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::TempWorkspace;

std::vector<std::string> splitAll(std::string_view text) {
    std::vector<std::string> lines;
    LineReader r(text);
    while (!r.eof()) {
        lines.emplace_back(r.next());
    }
    return lines;
}

TEST(TextFile, LinesEndWithCrLfOrLfAndCtrlZEndsTheText) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\rb\n", {"a\rb"}},
        {"a\r", {"a\r"}},
        {std::string("a\r\nb\x1A"
                     "c\r\n"),
         {"a", "b"}},
        {std::string("\x1A"
                     "abc"),
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitAll(c.text), c.lines);
    }
}

TEST(TextFile, ReadingPastTheEndYieldsEmptyLines) {
    LineReader r("x\r\n");
    EXPECT_EQ(r.next(), "x");
    EXPECT_TRUE(r.eof());
    EXPECT_EQ(r.next(), "");
    EXPECT_EQ(r.next(), "");
}

TEST(TextFile, TextEndsAtCtrlZButRawBytesGoOn) {
    TempWorkspace ws;
    // Longer than the first read, so that the buffer grows, with a Ctrl+Z in the middle.
    std::string bytes(200000, 'x');
    bytes[70000] = '\x1A';
    bytes.back() = '\0';
    ws.write("a.bin", bytes);
    EXPECT_EQ(readRawFileBytes(ws.file("a.bin")), bytes);
    EXPECT_EQ(readFileBytes(ws.file("a.bin")), bytes.substr(0, 70000));
    ws.write("empty", "");
    EXPECT_EQ(readRawFileBytes(ws.file("empty")), "");
    EXPECT_THROW(readRawFileBytes(ws.path()), Error);  // a folder
}

TEST(TextFile, MissingFileIsFileNotFound) {
    TempWorkspace ws;
    try {
        readLines(ws.file("none.txt"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "ファイルが見つかりません");
    }
}

TEST(TextFile, WritesCrLfAndReplacesWhole) {
    TempWorkspace ws;
    ws.write("f.txt", "old content that is longer\r\n");
    writeLinesAtomic(ws.file("f.txt"), {"1", "", "-3"});
    EXPECT_EQ(ws.read("f.txt"), "1\r\n\r\n-3\r\n");
    EXPECT_EQ(ws.listing(), std::vector<std::string>{"f.txt"});
}

TEST(TextFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempWorkspace ws;
    ws.write("f.txt", "old\r\n");
    for (const IoStep failing : {IoStep::Create, IoStep::Write, IoStep::Flush, IoStep::Rename}) {
        setIoFaultHook([failing](IoStep step) { return step == failing ? ENOSPC : 0; });
        try {
            writeFileAtomic(ws.file("f.txt"), "new\r\n");
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "I/O エラー (28)");
        }
        setIoFaultHook({});
        EXPECT_EQ(ws.read("f.txt"), "old\r\n");
        EXPECT_EQ(ws.listing(), std::vector<std::string>{"f.txt"});
    }
}

}  // namespace
}  // namespace kyotei
