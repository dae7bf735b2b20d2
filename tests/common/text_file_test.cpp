/*
 * Checks the text file layer: how LineReader cuts bytes into lines, how whole files are read
 * either raw or only up to a Ctrl+Z, and how a file is replaced by writing a hidden temporary and
 * renaming it over the target. A FaultyFileSystem fails one step at a time, or watches each step,
 * to show that a failed write keeps the old file and leaves no temporary. Further cases check that
 * replacement keeps the permission bits, that a user without write rights is refused, and that the
 * temporary names the writer makes are the ones temporaryTarget recognises.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "common/error.h"
#include "support/faulty_file_system.h"
#include "support/unprivileged.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::TempWorkspace;

// Calls next() until eof(), so the result holds exactly the lines the reader yields before the
// end.
std::vector<std::string> splitAll(std::string_view text) {
    std::vector<std::string> lines;
    LineReader r(text);
    while (!r.eof()) {
        lines.emplace_back(r.next());
    }
    return lines;
}

// Only LF ends a line and a CR is dropped only just before it, so a lone CR stays in the line; a
// final line ending adds no empty line, and a Ctrl+Z ends the text even in mid-line, so "b" is
// kept and "c" is not.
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

// Reading past the end gives empty lines instead of failing, so a caller may read a fixed number
// of lines from a short text.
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
    // The text read stops just before this byte, so the text is the first 70000 bytes, while the
    // raw read returns all 200000.
    bytes[70000] = '\x1A';
    // A final NUL shows that raw reading passes every byte value through.
    bytes.back() = '\0';
    ws.write("a.bin", bytes);
    EXPECT_EQ(readRawFileBytes(ws.file("a.bin")), bytes);
    EXPECT_EQ(readFileBytes(ws.file("a.bin")), bytes.substr(0, 70000));
    ws.write("empty", "");
    EXPECT_EQ(readRawFileBytes(ws.file("empty")), "");
    // A folder is an error, not an empty text.
    EXPECT_THROW(readRawFileBytes(ws.path()), Error);  // a folder
}

TEST(TextFile, MissingFileIsFileNotFound) {
    TempWorkspace ws;
    EXPECT_EQ(test::errorOf([&] { readLines(ws.file("none.txt")); }), "ファイルが見つかりません");
}

// Every line gets a CRLF, the last one too, and the shorter new content replaces the longer old
// one completely with no old tail; the listing shows that no temporary is left.
TEST(TextFile, WritesCrLfAndReplacesWhole) {
    TempWorkspace ws;
    ws.write("f.txt", "old content that is longer\r\n");
    writeLinesAtomic(ws.file("f.txt"), {"1", "", "-3"});
    EXPECT_EQ(ws.read("f.txt"), "1\r\n\r\n-3\r\n");
    EXPECT_EQ(ws.listing(), std::vector<std::string>{"f.txt"});
}

// Each of the four steps fails in turn with ENOSPC, shown as error 28; whichever step fails, the
// old content stays and the folder holds only the target.
TEST(TextFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempWorkspace ws;
    ws.write("f.txt", "old\r\n");
    for (const FileStep failing :
         {FileStep::Create, FileStep::Write, FileStep::Flush, FileStep::Rename}) {
        // The callback returns the errno for a step, or 0 for success.
        test::FaultyFileSystem files(
            [failing](FileStep step) { return step == failing ? ENOSPC : 0; });
        EXPECT_EQ(test::errorOf([&] { writeFileAtomic(ws.file("f.txt"), "new\r\n", files); }),
                  "I/O エラー (28)");
        EXPECT_EQ(ws.read("f.txt"), "old\r\n");
        EXPECT_EQ(ws.listing(), std::vector<std::string>{"f.txt"});
    }
}

namespace fs = std::filesystem;

fs::perms modeOf(const fs::path& p) {
    return fs::status(p).permissions();
}

// Each mode, including ones a umask would not give such as 0604, must survive the replacement, so
// the new file takes the old file's bits.
TEST(TextFile, AReplacedFileKeepsItsPermissionBits) {
    TempWorkspace ws;
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604), fs::perms(0660),
                                 fs::perms(0700), fs::perms(0755)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        ws.write("f.txt", "old\r\n");
        fs::permissions(ws.file("f.txt"), mode);
        writeFileAtomic(ws.file("f.txt"), "new\r\n");
        EXPECT_EQ(ws.read("f.txt"), "new\r\n");
        EXPECT_EQ(modeOf(ws.file("f.txt")), mode);
    }
    // A new file gets the mode of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    writeFileAtomic(ws.file("new.txt"), "x");
    // The umask is read by setting it to 0 and restoring it, since it cannot be read otherwise; a
    // new file is then expected to have 0666 less that mask.
    EXPECT_EQ(modeOf(ws.file("new.txt")), fs::perms(0666 & ~mask));
}

// The folder is opened to everyone so the unprivileged user can create temporaries there; whether
// a replacement happens then depends only on the target's own mode.
TEST(TextFile, AFileTheUserMayNotWriteIsRefusedAndStaysAsItWas) {
    TempWorkspace ws;
    test::openFolderToEveryone(ws.path());
    const struct {
        const char* name;
        fs::perms mode;
        const char* outcome;  // the error, or "(no error)"
    } cases[] = {
        {"read-only.txt", fs::perms(0444), "ファイルへのアクセスが拒否されました"},
        {"group-only.txt", fs::perms(0460), "ファイルへのアクセスが拒否されました"},
        {"shared.txt", fs::perms(0666), "(no error)"},
    };
    // Expected outcomes are built in the same "name: outcome" form the unprivileged run returns,
    // so one comparison reports every case.
    std::string expected;
    for (const auto& c : cases) {
        ws.write(c.name, "old\r\n");
        fs::permissions(ws.file(c.name), c.mode);
        expected += std::string(c.name) + ": " + c.outcome + "\n";
    }
    const std::string outcomes = test::runAsUnprivilegedUser([&] {
        std::string text;
        for (const auto& c : cases) {
            text += std::string(c.name) + ": " +
                    test::errorOf([&] { writeFileAtomic(ws.file(c.name), "new\r\n"); }).text() +
                    "\n";
        }
        return text;
    });
    EXPECT_EQ(outcomes, expected);
    // A refused file keeps its content and mode, and a replaced one keeps its mode even though
    // another user wrote it.
    for (const auto& c : cases) {
        const bool replaced = std::string_view(c.outcome) == "(no error)";
        EXPECT_EQ(ws.read(c.name), replaced ? "new\r\n" : "old\r\n") << c.name;
        EXPECT_EQ(modeOf(ws.file(c.name)), c.mode) << c.name;
    }
    // The sorted listing holds only the three targets, so a refused write left no temporary
    // behind.
    EXPECT_EQ(ws.listing(),
              (std::vector<std::string>{"group-only.txt", "read-only.txt", "shared.txt"}));
}

// The temporary file names are made and recognised in one place.
TEST(TextFile, TemporaryNamesAreMadeAndRecognisedTogether) {
    // The pattern is a dot, the target name and ".tmp-" followed by six X's to be made unique.
    EXPECT_EQ(temporaryNamePattern("桐生.txt"), ".桐生.txt.tmp-XXXXXX");
    const struct {
        const char* name;
        std::optional<std::string> target;
    } cases[] = {
        {".桐生.txt.tmp-a1B2c3", "桐生.txt"},
        {".a.tmp-b.txt.tmp-XXXXXX", "a.tmp-b.txt"},
        {"..kyotei-import-journal.tmp-zzzzzz", ".kyotei-import-journal"},
        {"桐生.txt.tmp-a1B2c3", std::nullopt},    // not hidden
        {".桐生.txt.tmp-a1B2c", std::nullopt},    // five characters made unique
        {".桐生.txt.tmp-a1B2c3d", std::nullopt},  // seven
        {"..tmp-a1B2c3", std::nullopt},           // no target name
        {"./桐生.txt.tmp-a1B2c3", std::nullopt},  // a path
        {".桐生.txt.tmq-a1B2c3", std::nullopt},
    };
    // A name is recognised only when hidden, with no slash, a nonempty target and exactly six
    // characters after the last ".tmp-"; the target may itself contain ".tmp-" or start with a
    // dot, as the journal's does.
    for (const auto& c : cases) {
        EXPECT_EQ(temporaryTarget(c.name), c.target) << c.name;
    }
    // What the writer leaves while it writes is such a name.
    TempWorkspace ws;
    // The second callback watches every step; at the rename the target does not yet exist, so the
    // only name in the folder must be the temporary.
    test::FaultyFileSystem files([](FileStep) { return 0; },
                                 [&](FileStep step) {
                                     if (step == FileStep::Rename) {
                                         const auto names = ws.listing();
                                         ASSERT_EQ(names.size(), 1u);
                                         EXPECT_EQ(temporaryTarget(names.front()), "f.txt");
                                     }
                                 });
    writeFileAtomic(ws.file("f.txt"), "x", files);
    EXPECT_EQ(ws.listing(), std::vector<std::string>{"f.txt"});
}

}  // namespace
}  // namespace kyotei
