// Number texts and arithmetic rules shared by every subsystem.
//
// Figures, factors and scores are stored as float and computed in long double, the x87
// extended type with a 64-bit significand; a value is rounded to float only when stored.
// Integer counters are std::int32_t; sums and products that could leave that range are
// checked. A floating-point division by zero is an Error, never an infinity or NaN.
#pragma once

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

static_assert(LDBL_MANT_DIG == 64, "extended precision needs the 64-bit significand long double");

namespace kyotei {

// The integer rule: optional leading spaces, an optional sign, decimal digits, nothing after.
// A value outside the signed 32-bit range is the same conversion error ("'%s'
// は整数ではありません").
std::int32_t parseInteger(std::string_view text);
std::optional<std::int32_t> tryParseInteger(std::string_view text) noexcept;

// The decimal rule: fixed or scientific notation with "." as separator, blanks around the text
// ignored. Empty text, a lone sign, "1,5", "0x10", "inf", "nan" and an exponent too large for
// long double are the conversion error ("'%s' は浮動小数点数ではありません").
long double parseDecimal(std::string_view text);
std::optional<long double> tryParseDecimal(std::string_view text) noexcept;

// A decimal text stored as float: the value of parseDecimal rounded to single precision.
// A value beyond the float range is the same conversion error as a text that is no number.
float parseSingle(std::string_view text);

// Rounds an extended-precision result to float for storing; a result beyond the float range
// is the overflow error, NaN the invalid-operation error.
float storeSingle(long double value);

// a / b in extended precision: 0/0 is "不正な浮動小数点数演算命令", x/0 "0 による浮動小数点数除算".
long double divide(long double a, long double b);
// Whole-number division truncated toward zero, with the same errors for a zero divisor.
std::int64_t truncatedDivide(std::int64_t a, std::int64_t b);
// Cuts toward zero to a whole number (the value stays long double).
long double truncate(long double value) noexcept;

// Adds within the signed 32-bit range; nothing when the sum would leave it.
std::optional<std::int32_t> checkedAdd(std::int32_t a, std::int32_t b) noexcept;

// The general number text of a value held in single precision: at most 15 significant
// digits, "." as separator, no trailing zeros, no point for a whole number; fixed notation
// from 0.00001 up to 15 integer digits, otherwise scientific with a bare exponent ("1E-6",
// "1.5E20"). 35.2f gives "35.2000007629395", 40 gives "40", 0 gives "0".
std::string generalNumberText(float value);
// The same for an extended-precision value.
std::string generalNumberText(long double value);

// Plain decimal digits with "-" for negatives.
std::string integerText(std::int64_t value);

// w spaces in front of the text, then its last w bytes (for single-byte number texts).
std::string rightAlign(std::string_view text, std::size_t width);

}  // namespace kyotei
