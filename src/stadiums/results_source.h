// Where the days of an import come from: a results file as the official site's archives hold
// it ("K191031.TXT"), or such an archive itself ("k191031.lzh"). The kind is told by the
// content, never by the name: an LZH archive begins with its method "-lh?-" at bytes 3 to 7;
// anything else is read as a results file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei {

// One day's results text.
struct ResultsText {
    std::string member;  // the archive member's name; empty for a plain results file
    std::string bytes;   // CP932 text, up to its first Ctrl+Z byte
};

// True for the name of a results file inside an archive: "K", then something, then ".TXT", in
// either letter case (LHA tools disagree on the case of stored names).
bool isResultsMemberName(std::string_view name) noexcept;

// The results texts of one source: a plain file gives itself; an archive gives its results
// members in name order (other members are passed over). An archive without any results
// member, or a damaged one, is an Error naming it; a file that cannot be read is the file
// error of its errno.
std::vector<ResultsText> readResultsSource(const std::filesystem::path& file);
// The same for bytes already read; `name` (UTF-8) names the source in errors.
std::vector<ResultsText> resultsTexts(std::string bytes, std::string_view name);

}  // namespace kyotei
