// Where the days of an import come from: a results file as the official site's archives hold
// it ("K191031.TXT"), or such an archive itself ("k191031.lzh"). The kind is told by the
// content, never by the name: an LZH archive begins with its method "-lh?-" at bytes 3 to 7;
// anything else is read as a results file.
//
// A folder stands for its files named as the official downloads are, "K*.TXT" and "k*.lzh"; the
// letter case must be as written, so a workspace folder's kdata.txt or fanYYMM.lzh is never
// taken. They are taken in name order, letter case ignored (so K191031.TXT and k191101.lzh go
// by date).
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

// True for the name of a file a folder stands for: "K" ... ".TXT" or "k" ... ".lzh", in exactly
// that letter case, with something between.
bool isDownloadedResultsName(std::string_view name) noexcept;

// The sources the inputs stand for, in import order: a file as given, a folder as its files of
// downloaded results names (regular files, not hidden) in name order, letter case ignored. An
// input that does not exist or a folder that cannot be listed is the file error in that input.
std::vector<std::filesystem::path> listResultsSources(
    const std::vector<std::filesystem::path>& inputs);

// The name that tells one day from another: the archive member's name, or the source file's for
// a plain results file, in capitals ("K191031.TXT" for both k191031.lzh's k191031.txt and
// K191031.TXT).
std::string resultsDayKey(const std::filesystem::path& source, std::string_view member);

// True when the file begins as an LZH archive does (a failure to look is left to the read).
bool startsLikeArchive(const std::filesystem::path& file);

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
