#include "common/lzh_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "common/text_file.h"
#include "samples/lzh_writer.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

using test::fixture;

bool all(std::string_view) {
    return true;
}

std::vector<LzhMember> readAll(std::string_view bytes) {
    return readLzhArchive(bytes, "test.lzh", all);
}

test::ThrownError archiveError(std::string_view bytes) {
    return test::errorOf([&] { readAll(bytes); });
}

TEST(LzhArchive, Crc16IsLhasCrc) {
    // The check value of CRC-16/ARC, and values that run through both halves of the table.
    EXPECT_EQ(lhaCrc16("123456789"), 0xBB3D);
    EXPECT_EQ(lhaCrc16(""), 0);
    EXPECT_EQ(lhaCrc16(std::string(1, '\0')), 0);
    EXPECT_EQ(lhaCrc16("A"), 0x30C0);
    // Feeding the bytes in two parts gives the same value.
    EXPECT_EQ(lhaCrc16("56789", lhaCrc16("1234")), 0xBB3D);
}

TEST(LzhArchive, ToldByTheMethodAtBytesThreeToSeven) {
    struct Case {
        std::string bytes;
        bool archive;
    };
    const Case cases[] = {
        {fixture("archives/k191031.lzh"), true},  // level 0
        {fixture("archives/k200803.lzh"), true},  // level 1
        {fixture("archives/k201121.lzh"), true},  // level 2
        {std::string("\x16\x00-lh0-", 7), true},  // stored
        {std::string("\x16\x00-lzs-", 7), true},  // LArc's method
        {"STARTK\r\n01KBGN\r\n", false},          // a results file
        {fixture("results/biwako_hiragana.TXT"), false},
        {std::string("\x16\x00-lh0", 6), false},  // too short
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikeLzhArchive(c.bytes), c.archive) << c.bytes.substr(0, 12);
    }
}

TEST(LzhArchive, OfficialDaysAtEveryHeaderLevelUnpackToTheOfficialFiles) {
    const std::filesystem::path dir = std::filesystem::path(KYOTEI_TEST_DATA_DIR) / "official";
    for (const char* day : {"191031", "200803", "201121", "231118"}) {
        SCOPED_TRACE(day);
        const auto members = readAll(fixture(std::string("archives/k") + day + ".lzh"));
        ASSERT_EQ(members.size(), 1u);
        EXPECT_EQ(members[0].name, std::string("k") + day + ".txt");
        EXPECT_EQ(members[0].bytes, readRawFileBytes(dir / (std::string("K") + day + ".TXT")));
    }
}

TEST(LzhArchive, MembersInArchiveOrderAndOnlyTheWantedOnes) {
    const std::string bytes = fixture("archives/two_days_and_note.lzh");
    const auto members = readAll(bytes);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, "k201121.txt");
    EXPECT_EQ(members[0].bytes, fixture("results/biwako_hiragana.TXT"));
    EXPECT_EQ(members[1].name, "k191031.txt");
    EXPECT_EQ(members[1].bytes, fixture("results/dead_heat_second_and_biwa_kanji.TXT"));
    EXPECT_EQ(members[2].name, "info.txt");
    EXPECT_EQ(members[2].bytes, "results of two days\r\n");

    std::vector<std::string> offered;
    const auto wanted = readLzhArchive(bytes, "x.lzh", [&](std::string_view name) {
        offered.emplace_back(name);
        return name == "info.txt";
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"k201121.txt", "k191031.txt", "info.txt"}));
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_EQ(wanted[0].bytes, "results of two days\r\n");
}

TEST(LzhArchive, StoredArchivesOfTheSampleWriterReadBack) {
    const std::vector<samples::ArchiveEntry> entries = {
        {"K241002.TXT", "STARTK\r\nFINALK\r\n"},
        {"EMPTY.TXT", ""},
        {"K241001.TXT", std::string("\x1A\x00\xFF binary", 10)},
    };
    const auto members = readAll(samples::storedLzhArchive(entries));
    ASSERT_EQ(members.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(members[i].bytes, entries[i].bytes) << i;
    }
    EXPECT_EQ(members[0].name, "k241002.txt");  // liblhasa reports MS-DOS names in small letters
}

TEST(LzhArchive, DamageIsAnErrorNamingTheArchiveAndTheMember) {
    EXPECT_EQ(archiveError(fixture("archives/k200803_damaged.lzh")),
              "LZH 書庫 'test.lzh' の 'k200803.txt' が壊れています (CRC が合いません)");

    const std::string stored = samples::storedLzhArchive({{"K1.TXT", "STARTK\r\n"}});
    std::string changedContent = stored;
    changedContent[changedContent.size() - 3] ^= 0x01;  // a byte of the stored content
    EXPECT_EQ(archiveError(changedContent),
              "LZH 書庫 'test.lzh' の 'k1.txt' が壊れています (CRC が合いません)");
    // Cut inside the content: shorter than its header says.
    EXPECT_EQ(archiveError(stored.substr(0, stored.size() - 4)),
              "LZH 書庫 'test.lzh' の 'k1.txt' が壊れています (長さが合いません)");
    // A header whose checksum fails, and bytes after the last member that are no end mark.
    std::string badHeader = stored;
    badHeader[10] ^= 0x01;
    EXPECT_EQ(archiveError(badHeader), "LZH 書庫 'test.lzh' が壊れています");
    EXPECT_EQ(archiveError(stored.substr(0, stored.size() - 1) + "garbage"),
              "LZH 書庫 'test.lzh' が壊れています");
    EXPECT_EQ(archiveError("not an archive"), "LZH 書庫 'test.lzh' が壊れています");
    // Damage in the first header: liblhasa would go on with the next header it finds.
    std::string firstHeader = fixture("archives/two_days_and_note.lzh");
    firstHeader[4] ^= 0x01;
    EXPECT_EQ(archiveError(firstHeader), "LZH 書庫 'test.lzh' が壊れています");
    // A method liblhasa does not know.
    std::string method = stored;
    method[5] = 'q';
    method[1] = static_cast<char>(method[1] + 'q' - '0');  // keep the header's checksum
    EXPECT_EQ(archiveError(method),
              "LZH 書庫 'test.lzh' の 'k1.txt' が壊れています (知らない圧縮方式 -lhq-)");
    // A member nobody wants is not unpacked, so its damage goes unnoticed.
    EXPECT_NO_THROW(readLzhArchive(changedContent, "x", [](std::string_view) { return false; }));
}

TEST(LzhArchive, TheEndMarkEndsTheArchive) {
    const std::string stored = samples::storedLzhArchive({{"K1.TXT", "STARTK\r\n"}});
    EXPECT_EQ(readAll(stored + std::string(32, '\x1A')).size(), 1u);  // padding of old tools
    // Without it the archive may have been cut between two members.
    EXPECT_EQ(archiveError(stored.substr(0, stored.size() - 1)),
              "LZH 書庫 'test.lzh' が壊れています");
}

// Whatever single byte of an archive is changed, and wherever it is cut, reading it either fails
// or gives exactly the original members: never other text.
TEST(LzhArchive, ChangedOrCutArchivesNeverYieldOtherText) {
    for (const char* name : {"archives/two_days_and_note.lzh", "archives/fan2310.lzh"}) {
        SCOPED_TRACE(name);
        const std::string original = fixture(name);
        const auto expected = readAll(original);
        auto check = [&](const std::string& bytes, const std::string& what) {
            try {
                const auto members = readAll(bytes);
                ASSERT_EQ(members.size(), expected.size()) << what;
                for (std::size_t i = 0; i < members.size(); ++i) {
                    EXPECT_EQ(members[i].bytes, expected[i].bytes) << what;
                }
            } catch (const Error&) {
                // the damage was found
            }
        };
        for (std::size_t at = 0; at < original.size(); ++at) {
            for (const unsigned char flip : {0x01, 0x80}) {
                std::string bytes = original;
                bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ flip);
                check(bytes, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
            }
            check(original.substr(0, at), "cut at " + std::to_string(at));
        }
    }
}

}  // namespace
}  // namespace kyotei
