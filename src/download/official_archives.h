// The official site's daily archives: one LZH archive a day for each kind, at a fixed address
// below a base, named by the Japanese race day.
//   results     BASE/K/YYYYMM/kYYMMDD.lzh
//   race cards  BASE/B/YYYYMM/bYYMMDD.lzh
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kyotei::download {

// A calendar day.
using Day = std::chrono::sys_days;

enum class ArchiveKind { Results, Cards };

// The site's own address, used unless another base is given.
inline constexpr std::string_view kDefaultBase = "http://www1.mbrace.or.jp/od2";
// The environment variable that names another base (a mirror, a test server).
inline constexpr const char* kBaseVariable = "KYOTEI_DOWNLOAD_BASE";

// A day written "YYYY-MM-DD" (four-digit year, two-digit month and day) that exists in the
// calendar; nothing for any other text.
std::optional<Day> parseDay(std::string_view text);
// "YYYY-MM-DD".
std::string formatDay(Day day);
// The day in Japan (UTC+9, no summer time) at the moment `now`: the official files are named by
// the Japanese race day, wherever the program runs.
Day japaneseDay(std::chrono::system_clock::time_point now);

// "kYYMMDD.lzh" / "bYYMMDD.lzh".
std::string archiveFileName(ArchiveKind kind, Day day);
// The archive's address below `base` (a final "/" of the base is dropped).
std::string archiveUrl(std::string_view base, ArchiveKind kind, Day day);
// The base to fetch from: `given` when not empty, else the environment variable when set and not
// empty, else the site's own.
std::string chooseBase(std::string_view given);
// "結果" / "番組表", as the user reads the kinds.
std::string_view kindName(ArchiveKind kind);

// Nothing when the bytes are a whole, valid LZH archive of at least one member (each member's
// length and CRC-16 check); otherwise why not, in UTF-8 (`name` names the archive).
std::optional<std::string> archiveDefect(std::string_view bytes, std::string_view name);

}  // namespace kyotei::download
