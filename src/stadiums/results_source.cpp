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

bool isResultsMemberName(std::string_view name) noexcept {
    constexpr std::string_view kExtension = ".TXT";
    if (name.size() <= kExtension.size() + 1 || upper(name.front()) != 'K') {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                      [](char a, char b) { return upper(a) == b; });
}

std::vector<ResultsText> resultsTexts(std::string bytes, std::string_view name) {
    std::vector<ResultsText> texts;
    if (!looksLikeLzhArchive(bytes)) {
        if (const auto eofMark = bytes.find('\x1A'); eofMark != std::string::npos) {
            bytes.resize(eofMark);
        }
        texts.push_back({std::string(), std::move(bytes)});
        return texts;
    }
    std::vector<LzhMember> members = readLzhArchive(bytes, name, isResultsMemberName);
    if (members.empty()) {
        throw Error::namingItsPlace(
            ErrorKind::Other,
            "LZH 書庫 '" + std::string(name) + "' に競走成績ファイル (K*.TXT) がありません",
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

std::vector<ResultsText> readResultsSource(const std::filesystem::path& file) {
    return resultsTexts(readRawFileBytes(file), file.string());
}

}  // namespace kyotei
