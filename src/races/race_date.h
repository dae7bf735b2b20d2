// The day of a race meeting: a calendar date as the results files and race cards give it, and
// as the race database keys its days ("2020-08-03", which sorts as the days do).
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kyotei {

struct RaceDate {
    int year = 0;
    int month = 0;
    int day = 0;

    auto operator<=>(const RaceDate&) const = default;
    // "2020-08-03".
    std::string iso() const;
    // "2020年8月3日" (UTF-8), as the screens name a day.
    std::string japanese() const;
};

// True for a day of the Gregorian calendar from the year 1900 to 2999.
bool isValidDate(int year, int month, int day) noexcept;

// A date typed by a user: "2020-08-03", "2020/8/3" or "20200803". Nothing for anything else,
// or for a day that does not exist.
std::optional<RaceDate> parseRaceDate(std::string_view text) noexcept;

// The day after.
RaceDate nextDay(const RaceDate& date) noexcept;

}  // namespace kyotei
