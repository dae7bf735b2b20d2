// Where the days of an import come from: a day file as the official site's archives hold it
// (the results "K191031.TXT", the race card "B191031.TXT"), or such an archive itself
// ("k191031.lzh", "b191031.lzh"). The kind is told by the content, never by the name: an LZH
// archive begins with its method "-lh?-" at bytes 3 to 7; anything else is read as a day file.
//
// An import takes both kinds of day, told apart by content too: an archive by its members' names
// ("K*.TXT" results, "B*.TXT" race cards), a plain day file by its first line ("STARTB" for a
// race card; anything else is read as results, as it always was).
//
// A folder stands for its files named as the official downloads are, "K*.TXT", "k*.lzh",
// "B*.TXT" and "b*.lzh"; the letter case must be as written, so a workspace folder's kdata.txt
// or fanYYMM.lzh is never taken. They are taken in name order, letter case ignored (so
// K191031.TXT and k191101.lzh go by date, the race cards before the results).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kyotei {

// One day's results text.
struct ResultsText {
    std::string member;  // the archive member's name; empty for a plain day file
    std::string bytes;   // CP932 text, up to its first Ctrl+Z byte
};

// True for the name of a file a folder stands for: "K" ... ".TXT", "k" ... ".lzh", "B" ...
// ".TXT" or "b" ... ".lzh", in exactly that letter case, with something between.
bool isDownloadedDayName(std::string_view name) noexcept;

// The sources the inputs stand for, in import order: a file as given, a folder as its files of
// downloaded day names (regular files, not hidden) in name order, letter case ignored. An input
// that does not exist or a folder that cannot be listed is the file error in that input.
std::vector<std::filesystem::path> listDaySources(const std::vector<std::filesystem::path>& inputs);

// The name that tells one day from another: the archive member's name, or the source file's for
// a plain results file, in capitals ("K191031.TXT" for both k191031.lzh's k191031.txt and
// K191031.TXT).
std::string resultsDayKey(const std::filesystem::path& source, std::string_view member);

// True when the file begins as an LZH archive does (a failure to look is left to the read).
bool startsLikeArchive(const std::filesystem::path& file);

// The kind of day file an archive is searched for: its members named by `letter`, then
// something, then ".TXT" (letter case ignored: LHA tools disagree on the case of stored names).
struct DayFileKind {
    char letter;                   // a capital: 'K' for results, 'B' for race cards
    std::string_view description;  // UTF-8, as the error of an archive without one names it
};
inline constexpr DayFileKind kResultsFiles{'K', "競走成績ファイル (K*.TXT)"};
inline constexpr DayFileKind kRaceCardFiles{'B', "番組表 (B*.TXT)"};

// True for the name of a day file of that kind inside an archive.
bool isDayMemberName(std::string_view name, const DayFileKind& kind) noexcept;
// The same for results files: "K", then something, then ".TXT", in either letter case.
bool isResultsMemberName(std::string_view name) noexcept;

// The day texts of one source: a plain file gives itself; an archive gives its members of the
// kind in name order (other members are passed over). An archive without any such member, or a
// damaged one, is an Error naming it; a file that cannot be read is the file error of its errno.
std::vector<ResultsText> readDaySource(const std::filesystem::path& file, const DayFileKind& kind);
// The same for bytes already read; `name` (UTF-8) names the source in errors.
std::vector<ResultsText> dayTexts(std::string bytes, std::string_view name,
                                  const DayFileKind& kind);

// The kind of a day text an import takes.
enum class DayKind { Results, RaceCard };

struct DayText {
    DayKind kind = DayKind::Results;
    std::string member;  // the archive member's name; empty for a plain day file
    std::string bytes;   // CP932 text, up to its first Ctrl+Z byte
};

// True when a plain day file is a race card: its first line is "STARTB".
bool isRaceCardText(std::string_view bytes) noexcept;

// The day texts of a source as an import takes them: a plain file gives itself, a race card
// when its first line is "STARTB" and results otherwise; an archive gives its results and race
// card members in name order (other members are passed over). An archive holding neither is the
// error of an archive without results files; a damaged one is an Error naming it. `name`
// (UTF-8) names the source in errors.
std::vector<DayText> importDayTexts(std::string bytes, std::string_view name);

// readDaySource and dayTexts for results files.
std::vector<ResultsText> readResultsSource(const std::filesystem::path& file);
std::vector<ResultsText> resultsTexts(std::string bytes, std::string_view name);

}  // namespace kyotei
