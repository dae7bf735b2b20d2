/*
 * Parses integer and decimal texts under fixed rules, and does the float and extended-precision
 * arithmetic whose failures become Errors. Each tryParse function returns nothing on bad text, and
 * its parse twin throws the conversion error from error.h instead. parseSingle and storeSingle
 * round to float only after fitsSingle has checked the range. divide and truncatedDivide turn a
 * zero divisor, NaN or infinity into errors. generalNumberText takes the 15-digit scientific text
 * of std::to_chars and rearranges its digits into fixed or exponent form.
 */
#include "common/numbers.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/error.h"

namespace kyotei {
namespace {

bool isDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}

// The "C" locale, so that "." is the separator whatever the process locale says.
locale_t cLocale() {
    // Created once on the first call and kept for the life of the process, so every strtold_l call
    // shares it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// True when `s` is [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits].
bool isDecimalSyntax(std::string_view s) noexcept {
    // `digits` counts both the integer and the fraction digits, so "1." and ".5" pass while ".",
    // "+" and "1e" fail.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == s.size();
}

// Values from here on round to infinity as float: the midpoint between the largest float and
// 2^128 (round half to even goes up there).
constexpr long double kFloatOverflowFrom = 0x1p128L - 0x1p103L;

// NaN fails this test because any comparison with NaN is false, so callers that must tell NaN
// apart check it first.
bool fitsSingle(long double v) noexcept {
    return std::fabs(v) < kFloatOverflowFrom;
}

}  // namespace

std::optional<std::int32_t> tryParseInteger(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches empty text, all spaces, and a lone sign; tabs are not skipped, and a trailing space
    // fails at the digit check below.
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
        // The bound is INT32_MAX + 1, so "-2147483648" survives to be negated into range, while
        // "2147483648" is refused below; it also keeps a long digit run from overflowing int64.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::int32_t parseInteger(std::string_view text) {
    if (const auto v = tryParseInteger(text)) {
        return *v;
    }
    throw errors::notInteger(text);
}

std::optional<long double> tryParseDecimal(std::string_view text) noexcept {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    // Plain digits (the place rates of the racer file, "0523"): their value is a whole number
    // below 10^18, which long double holds exactly, as strtold gives it.
    constexpr std::size_t kExactDigits = 18;
    // Eighteen digits stay below 10^18, so the uint64 sum cannot overflow and fits the 64-bit
    // significand exactly; "0523" gives 523. A sign or a point sends the text on to strtold.
    if (!text.empty() && text.size() <= kExactDigits &&
        std::all_of(text.begin(), text.end(), isDigit)) {
        std::uint64_t value = 0;
        for (const char c : text) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return static_cast<long double>(value);
    }
    // strtold alone would accept "0x10", "inf" and "nan", or stop partway through "1,5"; the
    // syntax check refuses them first.
    if (!isDecimalSyntax(text)) {
        return std::nullopt;
    }
    const std::string copy(text);  // strtold needs a terminated string
    char* end = nullptr;
    const long double v = strtold_l(copy.c_str(), &end, cLocale());
    // An exponent too large, such as "1e99999", comes back as infinity and is refused here.
    if (end != copy.c_str() + copy.size() || std::isinf(v) || std::isnan(v)) {
        return std::nullopt;
    }
    return v;
}

long double parseDecimal(std::string_view text) {
    if (const auto v = tryParseDecimal(text)) {
        return *v;
    }
    throw errors::notDecimal(text);
}

float parseSingle(std::string_view text) {
    const long double v = parseDecimal(text);
    if (!fitsSingle(v)) {
        throw errors::notDecimal(text);
    }
    return static_cast<float>(v);
}

float storeSingle(long double value) {
    // Checked before the range, because fitsSingle(NaN) is false and would otherwise report an
    // overflow.
    if (std::isnan(value)) {
        throw errors::invalidFloatOperation();
    }
    if (!fitsSingle(value)) {
        throw errors::floatOverflow();
    }
    return static_cast<float>(value);
}

long double divide(long double a, long double b) {
    if (b == 0.0L) {
        // 0/0 and NaN/0 are invalid operations; any other dividend over zero, infinity included,
        // is division by zero.
        if (a == 0.0L || std::isnan(a)) {
            throw errors::invalidFloatOperation();
        }
        throw errors::floatDivisionByZero();
    }
    const long double q = a / b;
    // Infinity over infinity gives NaN; an infinite operand or a quotient too large gives
    // infinity.
    if (std::isnan(q)) {
        throw errors::invalidFloatOperation();
    }
    if (std::isinf(q)) {
        throw errors::floatOverflow();
    }
    return q;
}

std::int64_t truncatedDivide(std::int64_t a, std::int64_t b) {
    if (b == 0) {
        if (a == 0) {
            throw errors::invalidFloatOperation();
        }
        throw errors::floatDivisionByZero();
    }
    if (b == -1) {
        // Only INT64_MIN / -1 leaves the range; callers never pass it, but never wrap.
        if (a == std::numeric_limits<std::int64_t>::min()) {
            throw errors::floatOverflow();
        }
        return -a;
    }
    // Integer division in C++ already truncates toward zero: -7 / 2 gives -3.
    return a / b;
}

long double truncate(long double value) noexcept {
    return std::trunc(value);
}

std::optional<std::int32_t> checkedAdd(std::int32_t a, std::int32_t b) noexcept {
    std::int32_t sum = 0;
    // The GCC/Clang builtin stores the wrapped sum and returns true when the true sum leaves
    // int32.
    if (__builtin_add_overflow(a, b, &sum)) {
        return std::nullopt;
    }
    return sum;
}

std::string generalNumberText(long double value) {
    constexpr int kDigits = 15;
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0.0L) {
        return "0";
    }
    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    char buf[64];
    // Precision 14 after the point gives 15 significant digits; 35.2f, exactly
    // 35.200000762939453125, becomes "3.52000007629395e+01".
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, kDigits - 1);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) {
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    // Drops the point, leaving the significant digits alone: "352000007629395".
    for (const char c : sci.substr(0, ePos)) {
        if (isDigit(c)) {
            digits += c;
        }
    }
    int exponent = 0;
    const std::string_view expText = sci.substr(ePos + 1);
    // from_chars does not accept a leading '+', so it is skipped; "e-06" reads as -6.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    // 40 gives "4.00000000000000e+01", whose digits reduce to "4".
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    // value = 0.d1d2... x 10^(exponent + 1)
    const int pointPos = exponent + 1;
    std::string out = negative ? "-" : "";
    // For 1e-5 the exponent is -5 and pointPos -4, giving "0.00001"; 1e-6 (pointPos -5) and 1e15
    // (pointPos 16) fall through to exponent form.
    if (pointPos >= -4 && pointPos <= kDigits) {
        if (pointPos <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-pointPos), '0');
            out += digits;
        } else if (static_cast<std::size_t>(pointPos) >= digits.size()) {
            // 40: digits "4", pointPos 2, so one zero is padded to give "40".
            out += digits;
            out.append(static_cast<std::size_t>(pointPos) - digits.size(), '0');
        } else {
            out += digits.substr(0, static_cast<std::size_t>(pointPos));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(pointPos));
        }
        return out;
    }
    // 1.5e20 gives digits "15" and exponent 20, written "1.5E20"; std::to_string adds no plus sign
    // or padding.
    out += digits.front();
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}

std::string generalNumberText(float value) {
    // Widening a float to long double is exact, so its full binary value shows, hence
    // "35.2000007629395" for 35.2f.
    return generalNumberText(static_cast<long double>(value));
}

std::string integerText(std::int64_t value) {
    return std::to_string(value);
}

std::string rightAlign(std::string_view text, std::size_t width) {
    std::string padded(width, ' ');
    padded += text;
    // "42" with width 5 gives "   42"; "123456" with width 3 keeps only "456"; width 0 gives empty
    // text.
    return padded.substr(padded.size() - width);
}

}  // namespace kyotei
