/*
 * Calendar helpers for RaceDate: zero-padded ISO text and the Japanese day name, a check of a day
 * against the Gregorian month lengths, parsing of a date typed in one of three forms, and the step
 * to the next day. parseRaceDate only splits the text into parts and turns each part into a number
 * with digitsValue, which gives -1 for a bad part. It leaves the final judgement to isValidDate,
 * so a bad part fails the same range check as an impossible day.
 */
#include "races/race_date.h"

#include <array>

namespace kyotei {
namespace {

// A month outside 1 to 12 gives 0, so any day fails the day <= 0 bound in isValidDate.
int daysInMonth(int year, int month) noexcept {
    if (month < 1 || month > 12) {
        return 0;
    }
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year (divisible by 400) but 1900 is not, so February has 29
    // and 28 days.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// The digits of text as a number, or -1 when it is empty, too long or not all digits.
int digitsValue(std::string_view text) noexcept {
    // At most four digits keeps the value at or below 9999, far from int overflow.
    if (text.empty() || text.size() > 4) {
        return -1;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string padded(int value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

}  // namespace

std::string RaceDate::iso() const {
    return padded(year, 4) + "-" + padded(month, 2) + "-" + padded(day, 2);
}

std::string RaceDate::japanese() const {
    return std::to_string(year) + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
}

bool isValidDate(int year, int month, int day) noexcept {
    return year >= 1900 && year <= 2999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::optional<RaceDate> parseRaceDate(std::string_view text) noexcept {
    RaceDate date;
    // Eight digits read as YYYYMMDD: "20200803" gives 2020, 8, 3.
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        date = {digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                digitsValue(text.substr(6, 2))};
    } else {
        const std::size_t first = text.find_first_of("-/");
        if (first == std::string_view::npos) {
            return std::nullopt;
        }
        // The second separator must be the same as the first: "2020-8/3" finds no second '-' and
        // gives nothing.
        const char separator = text[first];
        const std::size_t second = text.find(separator, first + 1);
        if (second == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view month = text.substr(first + 1, second - first - 1);
        const std::string_view day = text.substr(second + 1);
        // Month and day take one or two digits ("2020/8/3" gives 2020, 8, 3). An empty or
        // over-long year part is rejected by digitsValue.
        if (month.size() > 2 || day.size() > 2) {
            return std::nullopt;
        }
        date = {digitsValue(text.substr(0, first)), digitsValue(month), digitsValue(day)};
    }
    // A -1 from digitsValue fails here, since the year must be at least 1900 and the month and day
    // at least 1.
    if (!isValidDate(date.year, date.month, date.day)) {
        return std::nullopt;
    }
    return date;
}

RaceDate nextDay(const RaceDate& date) noexcept {
    RaceDate next = date;
    // This expects a valid date. 2020-02-28 becomes 2020-02-29, and 2020-12-31 rolls over to
    // 2021-01-01.
    if (++next.day > daysInMonth(next.year, next.month)) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            ++next.year;
        }
    }
    return next;
}

}  // namespace kyotei
