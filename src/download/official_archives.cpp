/*
 * Converts days to the official archive names and addresses, parses and prints "YYYY-MM-DD", picks
 * the base to fetch from, and checks downloaded bytes as an LZH archive, all through std::chrono
 * calendar types.
 */
#include "download/official_archives.h"

#include <cstdio>
#include <cstdlib>

#include "common/error.h"
#include "common/lzh_archive.h"

namespace kyotei::download {
namespace {

using namespace std::chrono;

// The digits of text[at, at + count) as a number, or -1 when one of them is no digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

year_month_day civil(Day day) {
    return year_month_day{day};
}

// Two digits of 0 to 99.
std::string twoDigits(unsigned value) {
    char text[3];
    // The modulo keeps the value to two digits, so "%02u" always fits the three-byte buffer with
    // its terminator.
    std::snprintf(text, sizeof text, "%02u", value % 100U);
    return text;
}

}  // namespace

std::optional<Day> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const int y = digits(text, 0, 4);
    const int m = digits(text, 5, 2);
    const int d = digits(text, 8, 2);
    if (y < 0 || m < 0 || d < 0) {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(m)},
                              day{static_cast<unsigned>(d)}};
    // ok() rejects days that do not exist, such as 2023-02-30 or month 13, which the digit checks
    // let through.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date};
}

std::string formatDay(Day day) {
    const year_month_day date = civil(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

Day japaneseDay(system_clock::time_point now) {
    // Adding nine hours before flooring to days gives the Japanese date: 2023-11-17 20:00 UTC
    // becomes 2023-11-18 05:00, so the day is 2023-11-18.
    return floor<days>(now + hours{9});
}

std::string archiveFileName(ArchiveKind kind, Day day) {
    const year_month_day date = civil(day);
    // Only the last two digits of the year name the file: 2023-11-18 gives "k231118.lzh" for
    // results.
    const auto y = static_cast<unsigned>(static_cast<int>(date.year()) % 100);
    return std::string(kind == ArchiveKind::Results ? "k" : "b") + twoDigits(y) +
           twoDigits(static_cast<unsigned>(date.month())) +
           twoDigits(static_cast<unsigned>(date.day())) + ".lzh";
}

std::string archiveUrl(std::string_view base, ArchiveKind kind, Day day) {
    // Every trailing slash goes, so "BASE/" and "BASE//" both give "BASE/K/202311/k231118.lzh" for
    // 2023-11-18.
    while (!base.empty() && base.back() == '/') {
        base.remove_suffix(1);
    }
    const year_month_day date = civil(day);
    char month[16];
    std::snprintf(month, sizeof month, "%04d%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()));
    return std::string(base) + (kind == ArchiveKind::Results ? "/K/" : "/B/") + month + "/" +
           archiveFileName(kind, day);
}

std::string chooseBase(std::string_view given) {
    if (!given.empty()) {
        return std::string(given);
    }
    if (const char* fromEnvironment = std::getenv(kBaseVariable);
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return std::string(kDefaultBase);
}

std::string_view kindName(ArchiveKind kind) {
    return kind == ArchiveKind::Results ? "結果" : "番組表";
}

std::optional<std::string> archiveDefect(std::string_view bytes, std::string_view name) {
    // The cheap header check comes first, so a body that is plainly not LZH, such as an error
    // page, is reported without parsing.
    if (!looksLikeLzhArchive(bytes)) {
        return "LZH 書庫ではありません";
    }
    try {
        // The predicate accepts every member, so none is passed over; a defect is thrown as an
        // Error whose message is returned as the reason.
        const auto members = readLzhArchive(bytes, name, [](std::string_view) { return true; });
        if (members.empty()) {
            return "LZH 書庫 '" + std::string(name) + "' に中身がありません";
        }
    } catch (const Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace kyotei::download
