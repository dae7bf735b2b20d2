// Replacing kdata.txt by a racer data file the user has downloaded into the workspace. The
// chosen file is renamed over kdata.txt in one step: at every moment the workspace holds either
// the old kdata.txt or the new one, and a refused or failed replacement changes nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"
#include "racers/racer_table.h"

namespace kyotei {

// The name pattern of the chooser's file list: "*" and an extension, matched in any letter case.
inline constexpr std::string_view kRacerFilePattern = "*.txt";

// The names (CP932 bytes) of the plain files of the workspace that the chooser offers: regular
// files (no folders, no links), not hidden (no leading "."), whose name ends in ".txt" in any
// letter case, sorted by their bytes. A name that has no CP932 form cannot be chosen and is
// left out.
std::vector<std::string> racerFileCandidates(const std::filesystem::path& workspace);

// True for the file name (CP932 bytes) of one of the 24 stadium tendency files.
bool isStadiumTendencyFileName(std::string_view cp932Name) noexcept;

// Makes the workspace file named `chosenName` (CP932 bytes) the new kdata.txt: the chosen name
// is gone afterwards and kdata.txt holds its content. Refused, with nothing changed, when no
// name is given, the name is not a plain file name, names kdata.txt itself or a stadium
// tendency file, or does not name an existing regular file. Throws kyotei::Error.
void replaceRacerFile(const std::filesystem::path& workspace, std::string_view chosenName,
                      FileSystem& files = systemFileSystem());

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
// text, byte for byte. Returns the number of racer lines.
std::size_t installRacerFile(const std::filesystem::path& workspace,
                             const std::filesystem::path& download,
                             FileSystem& files = systemFileSystem());

}  // namespace kyotei
