// Replacing kdata.txt by a racer data file the user has downloaded: the text itself or the
// official archive (fanYYMM.lzh) holding it. One installation serves the chooser screen and
// kyotei-cli update-racers: the download is checked line by line before anything changes,
// the previous kdata.txt is kept as kdata.txt.bak, and kdata.txt is replaced atomically, so a
// refused or failed update changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "racers/racer_table.h"

namespace kyotei {

// The name patterns of the chooser's file list, matched in any letter case: the racer data as
// text and as the official archive.
inline constexpr std::string_view kRacerFilePatterns[] = {"*.txt", "*.lzh"};

// The names (CP932 bytes) of the plain files of the workspace that the chooser offers: regular
// files (no folders, no links), not hidden (no leading "."), whose name ends in ".txt" or
// ".lzh" in any letter case, sorted by their bytes. A name that has no CP932 form cannot be
// chosen and is left out.
std::vector<std::string> racerFileCandidates(const std::filesystem::path& workspace);

// True for the file name (CP932 bytes) of one of the 24 stadium tendency files.
bool isStadiumTendencyFileName(std::string_view cp932Name) noexcept;

// Where the previous kdata.txt is kept by installRacerFile.
inline constexpr std::string_view kRacerBackupName = "kdata.txt.bak";

// The shortest racer line: every field read from it lies within its first 154 bytes.
inline constexpr std::size_t kRacerLineMinimum = layoutEnd(racer_layout::kFields);
static_assert(kRacerLineMinimum == 154);

// Checks that the text is a racer data file: at least one line, and every line (up to a Ctrl+Z
// byte) at least 154 bytes long with decimal digits in every field read as a number (the
// registration number, age, weight, win rate, finals, wins, average start and the six course
// place rates; a new racer's figures are zeros, still digits). A line that is not is an Error
// naming `sourceName` (UTF-8), the line and the field.
void checkRacerFileLayout(std::string_view bytes, std::string_view sourceName);

// Makes a downloaded racer data file the new kdata.txt of the workspace: `download` is the text
// itself or the official archive (fanYYMM.lzh) holding it as its one member, told by content.
// The text is checked (checkRacerFileLayout) before anything changes; then the current
// kdata.txt, if any, is copied to kdata.txt.bak and kdata.txt is replaced atomically by the
// text, byte for byte. The download itself stays. Returns the number of racer lines.
//
// Errors name the download by `shownName` (UTF-8; its path when empty). The workspace's own
// kdata.txt is refused as a download ("'kdata.txt' は現在の選手データです"), as is every file
// that fails the check; either way nothing changes.
std::size_t installRacerFile(const std::filesystem::path& workspace,
                             const std::filesystem::path& download, std::string_view shownName = {},
                             FileSystem& files = systemFileSystem());

// The chooser's "決定": installs the workspace file named `chosenName` (CP932 bytes) as
// installRacerFile does, naming it by that name. Refused first, with nothing changed, when no
// name is given ("ファイルが選択されていません"), the name is not a plain file name, names
// kdata.txt itself or a stadium tendency file, or does not name an existing regular file.
// Returns the number of racer lines. Throws kyotei::Error.
std::size_t installChosenRacerFile(const std::filesystem::path& workspace,
                                   std::string_view chosenName,
                                   FileSystem& files = systemFileSystem());

}  // namespace kyotei
