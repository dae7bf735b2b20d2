/*
 * Turns import inputs into ordered day texts. listDaySources expands folders into their regular
 * files with download names, sorted ignoring letter case. dayTexts and importDayTexts then split
 * each source's bytes into one text for a plain file, or one per matching member for an LZH
 * archive. Every text is cut at its first Ctrl+Z. Archives are told by content through
 * looksLikeLzhArchive, and members by name through isDayMemberName. The read helpers at the end
 * only bind a file read or the results kind to dayTexts.
 */
#include "stadiums/results_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <tuple>

#include "common/error.h"
#include "common/lzh_archive.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

// Only ASCII a to z are shifted to capitals; every other byte is returned unchanged.
char upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return upper(x) < upper(y); });
}

std::string upperText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

}  // namespace

bool isDownloadedDayName(std::string_view name) noexcept {
    auto has = [&](char first, std::string_view extension) {
        // There must be at least one byte between the letter and the extension. "K.TXT" has size
        // 5, which is not greater than 4 + 1, so it is refused.
        return name.size() > extension.size() + 1 && name.front() == first &&
               name.ends_with(extension);
    };
    return has('K', ".TXT") || has('k', ".lzh") || has('B', ".TXT") || has('b', ".lzh");
}

std::vector<std::filesystem::path> listDaySources(
    const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::filesystem::path> sources;
    for (const auto& input : inputs) {
        std::error_code ec;
        const auto status = std::filesystem::status(input, ec);
        // When status set an error other than ENOENT, that error is reported. Otherwise, including
        // when no error code was set at all, the input is reported as not found.
        if (!std::filesystem::exists(status)) {
            throw errors::fromErrno(ec && ec.value() != ENOENT ? ec.value() : ENOENT)
                .inFile(input.string());
        }
        if (!std::filesystem::is_directory(status)) {
            sources.push_back(input);
            continue;
        }
        struct Found {
            std::string key;   // the name in capitals: the order
            std::string name;  // then the name itself
            std::filesystem::path path;
        };
        std::vector<Found> found;
        std::filesystem::directory_iterator it(input, ec);
        // Iteration stops at the first listing error, which is thrown after the loop. A failed
        // type check on one entry only leaves that entry out.
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code typeError;
            if (isDownloadedDayName(name) && it->is_regular_file(typeError)) {
                found.push_back({upperText(name), std::move(name), it->path()});
            }
        }
        if (ec) {
            throw errors::fromErrno(ec.value()).inFile(input.string());
        }
        // Names are ordered by their capitals first. "K191031.LZH" sorts before "K191031.TXT"
        // because 'L' comes before 'T'. Names that are equal in capitals fall back to their own
        // bytes, so the order does not depend on the directory listing.
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return std::tie(a.key, a.name) < std::tie(b.key, b.name);
        });
        for (Found& f : found) {
            sources.push_back(std::move(f.path));
        }
    }
    return sources;
}

std::string resultsDayKey(const std::filesystem::path& source, std::string_view member) {
    return upperText(member.empty() ? source.filename().string() : member);
}

bool startsLikeArchive(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[8] = {};
    // n <= 0 covers both an empty file and a failed read, and either is taken as not an archive.
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n > 0 && looksLikeLzhArchive(std::string_view(head, static_cast<std::size_t>(n)));
}

bool isDayMemberName(std::string_view name, const DayFileKind& kind) noexcept {
    constexpr std::string_view kExtension = ".TXT";
    // kind.letter is a capital and the name's first byte is upper-cased before the comparison.
    // ".TXT" needs at least one byte before it and after the letter.
    if (name.size() <= kExtension.size() + 1 || upper(name.front()) != kind.letter) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char a, char b) { return upper(a) == b; });
}

bool isResultsMemberName(std::string_view name) noexcept {
    return isDayMemberName(name, kResultsFiles);
}

std::vector<ResultsText> dayTexts(std::string bytes, std::string_view name,
                                  const DayFileKind& kind) {
    std::vector<ResultsText> texts;
    if (!looksLikeLzhArchive(bytes)) {
        // Only the bytes before the first 0x1A are kept, so "AB\x1ACD" becomes "AB"; a text
        // without 0x1A is kept whole.
        if (const auto eofMark = bytes.find('\x1A'); eofMark != std::string::npos) {
            bytes.resize(eofMark);
        }
        texts.push_back({std::string(), std::move(bytes)});
        return texts;
    }
    // The filter hands readLzhArchive only members of this kind, so other members never reach the
    // result.
    std::vector<LzhMember> members = readLzhArchive(
        bytes, name, [&kind](std::string_view member) { return isDayMemberName(member, kind); });
    if (members.empty()) {
        throw Error::namingItsPlace(ErrorKind::Other,
                                    "LZH 書庫 '" + std::string(name) + "' に" +
                                        std::string(kind.description) + " がありません",
                                    std::string(name));
    }
    // stable_sort keeps the archive's own order among names that differ only in letter case.
    std::stable_sort(members.begin(), members.end(), [](const LzhMember& a, const LzhMember& b) {
        return lessIgnoringCase(a.name, b.name);
    });
    for (LzhMember& m : members) {
        if (const auto eofMark = m.bytes.find('\x1A'); eofMark != std::string::npos) {
            m.bytes.resize(eofMark);
        }
        texts.push_back({std::move(m.name), std::move(m.bytes)});
    }
    return texts;
}

bool isRaceCardText(std::string_view bytes) noexcept {
    constexpr std::string_view kCardStart = "STARTB";
    const std::string_view first = bytes.substr(0, bytes.find('\n'));
    // The first line is everything before the first newline, or the whole text when there is none.
    // That line may be "STARTB" alone or "STARTB" with one trailing carriage return.
    return first == kCardStart || (first.size() == kCardStart.size() + 1 &&
                                   first.starts_with(kCardStart) && first.back() == '\r');
}

std::vector<DayText> importDayTexts(std::string bytes, std::string_view name) {
    std::vector<DayText> texts;
    if (!looksLikeLzhArchive(bytes)) {
        if (const auto eofMark = bytes.find('\x1A'); eofMark != std::string::npos) {
            bytes.resize(eofMark);
        }
        // A plain file whose first line is not STARTB, an empty file included, is read as results.
        const DayKind kind = isRaceCardText(bytes) ? DayKind::RaceCard : DayKind::Results;
        texts.push_back({kind, std::string(), std::move(bytes)});
        return texts;
    }
    std::vector<LzhMember> members = readLzhArchive(bytes, name, [](std::string_view member) {
        return isDayMemberName(member, kResultsFiles) || isDayMemberName(member, kRaceCardFiles);
    });
    if (members.empty()) {
        throw Error::namingItsPlace(ErrorKind::Other,
                                    "LZH 書庫 '" + std::string(name) + "' に" +
                                        std::string(kResultsFiles.description) + " がありません",
                                    std::string(name));
    }
    std::stable_sort(members.begin(), members.end(), [](const LzhMember& a, const LzhMember& b) {
        return lessIgnoringCase(a.name, b.name);
    });
    for (LzhMember& m : members) {
        if (const auto eofMark = m.bytes.find('\x1A'); eofMark != std::string::npos) {
            m.bytes.resize(eofMark);
        }
        // Every member passed the filter as results or as a race card, so any name that is not a
        // results name is a race card.
        const DayKind kind =
            isDayMemberName(m.name, kResultsFiles) ? DayKind::Results : DayKind::RaceCard;
        texts.push_back({kind, std::move(m.name), std::move(m.bytes)});
    }
    return texts;
}

std::vector<ResultsText> readDaySource(const std::filesystem::path& file, const DayFileKind& kind) {
    return dayTexts(readRawFileBytes(file), file.string(), kind);
}

std::vector<ResultsText> resultsTexts(std::string bytes, std::string_view name) {
    return dayTexts(std::move(bytes), name, kResultsFiles);
}

std::vector<ResultsText> readResultsSource(const std::filesystem::path& file) {
    return readDaySource(file, kResultsFiles);
}

}  // namespace kyotei
