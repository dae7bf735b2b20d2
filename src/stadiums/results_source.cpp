#include "stadiums/results_source.h"

#include <algorithm>

#include "common/error.h"
#include "common/lzh_archive.h"
#include "common/text_file.h"

namespace kyotei {
namespace {

char upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool lessIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return upper(x) < upper(y); });
}

}  // namespace

bool isDayMemberName(std::string_view name, const DayFileKind& kind) noexcept {
    constexpr std::string_view kExtension = ".TXT";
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
        if (const auto eofMark = bytes.find('\x1A'); eofMark != std::string::npos) {
            bytes.resize(eofMark);
        }
        texts.push_back({std::string(), std::move(bytes)});
        return texts;
    }
    std::vector<LzhMember> members = readLzhArchive(
        bytes, name, [&kind](std::string_view member) { return isDayMemberName(member, kind); });
    if (members.empty()) {
        throw Error::namingItsPlace(ErrorKind::Other,
                                    "LZH 書庫 '" + std::string(name) + "' に" +
                                        std::string(kind.description) + " がありません",
                                    std::string(name));
    }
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
