/*
 * Pins down the number rules through tables of cases: which texts parse as 32-bit integers,
 * decimals and singles, how floats and long doubles are printed in the general form, and which
 * arithmetic steps raise errors instead of giving a value. Each table pairs an input with its
 * value, or with nullopt where the text must be refused, and each loop names the failing input so
 * one run reports every broken case.
 */
#include "common/numbers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "common/error.h"
#include "support/workspace.h"

namespace kyotei {
namespace {

// Leading spaces and a sign are accepted, but any trailing character, tab or decimal point is
// refused, and the range is exactly that of int32: "2147483648" is one past the maximum and gives
// nullopt.
TEST(Numbers, IntegerRule) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"123", 123},
        {"   42", 42},
        {"-7", -7},
        {"+7", 7},
        {"  -0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1\t", std::nullopt},
        {"\t1", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"- 1", std::nullopt},
        {"\x82\x50", std::nullopt},  // full-width 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tryParseInteger(c.text), c.value) << "'" << c.text << "'";
    }
    // The throwing form refuses the same texts as tryParseInteger and quotes the text, trailing
    // space included, in its message.
    EXPECT_EQ(test::errorOf([] { parseInteger("12 "); }), "'12 ' は整数ではありません");
}

// Unlike integers, decimals may have spaces on both sides and an exponent; an underflow such as
// "1e-400" becomes 0, while an overflow, "inf", "nan" or a lone sign or point is refused.
TEST(Numbers, DecimalRule) {
    struct Case {
        const char* text;
        std::optional<long double> value;
    };
    const Case cases[] = {
        {"35.2", 35.2L},
        {"40", 40.0L},
        {" 1.5 ", 1.5L},
        {"-2.5e-7", -2.5e-7L},
        {"1E3", 1000.0L},
        {"+.5", 0.5L},
        {"3.", 3.0L},
        {"1e-400", 0.0L},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e99999", std::nullopt},
        {"1e", std::nullopt},
        {".", std::nullopt},
        {"1 2", std::nullopt},
        {"１", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = tryParseDecimal(c.text);
        // Presence is asserted first, so a refused text never reaches the dereference below.
        ASSERT_EQ(v.has_value(), c.value.has_value()) << "'" << c.text << "'";
        if (v) {
            // Both sides are rounded to float, so the case asks only for agreement at single
            // precision, not for the last bits of a long double.
            EXPECT_EQ(static_cast<float>(*v), static_cast<float>(*c.value)) << c.text;
        }
    }
    EXPECT_THROW(parseDecimal("1,5"), Error);
    EXPECT_EQ(parseSingle("35.2"), 35.2f);
    // 1e39 is above the largest float (about 3.4e38), so storing it as a single is an error and
    // not infinity.
    EXPECT_THROW(parseSingle("1e39"), Error);
    // The general text of the largest float lies just above it and rounds back to it.
    EXPECT_EQ(parseSingle("3.40282346638529E38"), std::numeric_limits<float>::max());
    EXPECT_THROW(parseSingle("3.4028236E38"), Error);  // rounds to infinity
}

// Plain digit strings take a short path; their values are exactly strtold's.
TEST(Numbers, DigitStringsAreExactlyTheValuesOfTheGeneralConversion) {
    // Cases include leading zeros, surrounding spaces, 18446744073709551615 (the largest 64-bit
    // unsigned value) and 100000000000000000000, which is beyond it, so the short path must agree
    // with strtold past any integer type.
    for (const char* text :
         {"0", "0523", "0000", "007", "999999999999999999", "123456789012345678",
          "1234567890123456789", "18446744073709551615", " 0523 ", "100000000000000000000"}) {
        const auto v = tryParseDecimal(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_EQ(*v, std::strtold(text, nullptr)) << text;
    }
}

// A single is printed from its exact value to 15 significant digits: 35.2f prints as
// 35.2000007629395. Values below 1E-5 and with more than 15 digits before the point switch to an E
// form without plus sign or leading zeros, so 1e15f, stored as 999999986991104, stays plain while
// 1e16f does not; negative zero prints as "0".
TEST(Numbers, GeneralNumberText) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {35.2f, "35.2000007629395"},
        {40.0f, "40"},
        {12.5f, "12.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {1e-6f, "9.99999997475243E-7"},
        {1.5e20f, "1.50000003006132E20"},
        {0.00001f, "9.99999974737875E-6"},  // just below 1E-5
        {0.5f, "0.5"},
        {-3.0f, "-3"},
        {30.0f, "30"},
        {1.1f, "1.10000002384186"},
        {123456789012345.0f, "123456788103168"},
        {1e15f, "999999986991104"},
        {1e16f, "1.00000002725642E16"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generalNumberText(c.value), c.text) << c.value;
    }
    // The same numbers as long doubles carry no float rounding, so 0.00001 stays plain, 0.000001
    // becomes "1E-6", and 1e15 reaches 16 digits and takes the E form.
    EXPECT_EQ(generalNumberText(0.00001L), "0.00001");
    EXPECT_EQ(generalNumberText(0.000001L), "1E-6");
    EXPECT_EQ(generalNumberText(1.5e20L), "1.5E20");
    EXPECT_EQ(generalNumberText(-2.5e-7L), "-2.5E-7");
    EXPECT_EQ(generalNumberText(999999999999999.0L), "999999999999999");
    EXPECT_EQ(generalNumberText(1e15L), "1E15");
    EXPECT_EQ(generalNumberText(1.249L), "1.249");
}

// Round trips include the smallest subnormal and both signs of the largest float, the ends of the
// range where 15 digits must still parse back to the same single.
TEST(Numbers, GeneralNumberTextRoundTripsSingles) {
    for (const float v : {35.2f, 0.1f, 1.1f, 123.456f, 1e-6f, 3.4e38f, -7.75f, 1.401298e-45f,
                          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}) {
        EXPECT_EQ(parseSingle(generalNumberText(v)), v) << v;
    }
}

// 0/0 and x/0 are told apart by their messages; truncatedDivide rounds toward zero, so -7/2 gives
// -3, and a zero divisor is an error whatever the dividend.
TEST(Numbers, DivisionByZeroIsAnError) {
    EXPECT_EQ(divide(1.0L, 4.0L), 0.25L);
    EXPECT_EQ(test::errorOf([] { divide(0.0L, 0.0L); }), "不正な浮動小数点数演算命令");
    EXPECT_EQ(test::errorOf([] { divide(-3.0L, 0.0L); }), "0 による浮動小数点数除算");
    EXPECT_EQ(truncatedDivide(7, 2), 3);
    EXPECT_EQ(truncatedDivide(-7, 2), -3);
    EXPECT_THROW(truncatedDivide(0, 0), Error);
    EXPECT_THROW(truncatedDivide(5, 0), Error);
}

// Storing is checked on both sides of the range; 2.5 is exact in a float and passes unchanged.
TEST(Numbers, StoringBeyondTheFloatRangeIsAnError) {
    EXPECT_EQ(storeSingle(2.5L), 2.5f);
    EXPECT_THROW(storeSingle(1e39L), Error);
    EXPECT_THROW(storeSingle(-1e39L), Error);
}

// Overflow is reported as nullopt at both ends of int32 instead of wrapping.
TEST(Numbers, CheckedAddNeverWraps) {
    EXPECT_EQ(checkedAdd(2147483646, 1), 2147483647);
    EXPECT_EQ(checkedAdd(2147483647, 1), std::nullopt);
    EXPECT_EQ(checkedAdd(-2147483647 - 1, -1), std::nullopt);
}

// Short text is padded on the left with spaces; text longer than the width keeps its last
// characters, so "123456789" in 8 drops the leading "1".
TEST(Numbers, RightAlignKeepsTheLastCharacters) {
    EXPECT_EQ(rightAlign("13", 5), "   13");
    EXPECT_EQ(rightAlign("123456789", 8), "23456789");
    EXPECT_EQ(rightAlign("", 3), "   ");
}

}  // namespace
}  // namespace kyotei
