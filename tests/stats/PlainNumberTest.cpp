// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers as data files write them: plain notation, no exponent, and back to the same bits.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "stats/NumberFormat.h"
#include "stats/PlainNumber.h"

// Checks the plain-notation writers against the shared parser. ShortestPlainText turns a double
// into the shortest digits that still read back to the same value, written without an exponent; an
// infinity or a NaN gives empty text. The random test parses each text with TextToNumber under the
// matching separator and compares bits. TextToDecimal and PlainDecimalText keep every digit of a
// field: exponent notation is spelled out, blanks and trailing zeros are dropped, and a negative
// zero loses its sign.
TEST(PlainNumber, ShortestTextsInPlainNotation) {
    struct TCase {
        double Value;
        const char* Text;
    };
    const TCase cases[] = {
        {0.1, "0.1"},
        {-123.456, "-123.456"},
        {1.5e-6, "0.0000015"},
        {2e15, "2000000000000000"},
        {1e22, "10000000000000000000000"},
        {1000000000000.0002, "1000000000000.0002"},
        {0.30000000000000004, "0.30000000000000004"},
        {123456789012345680.0, "123456789012345680"},
        {0.0, "0"},
        {-0.0, "-0"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ShortestPlainText(c.Value), c.Text) << c.Text;
    // The optional second argument is the decimal separator to write.
    EXPECT_EQ(ShortestPlainText(-2.5, ','), "-2,5");
    // The extremes: the smallest subnormal and the largest double, digit for digit.
    EXPECT_EQ(ShortestPlainText(5e-324), "0." + std::string(323, '0') + "5");
    const std::string largest = ShortestPlainText(DBL_MAX);
    EXPECT_EQ(largest, "17976931348623157" + std::string(292, '0'));
    EXPECT_EQ(ShortestPlainText(HUGE_VAL), "");
    EXPECT_EQ(ShortestPlainText(std::nan("")), "");
}

// Random doubles from 1e-300 to 1e300, both signs, both decimal separators: the text holds no
// exponent and reads back to the same bits; no more than 17 significant digits.
TEST(PlainNumber, EveryDoubleReadsBackBitForBit) {
    std::mt19937_64 random(26);
    std::uniform_real_distribution<double> exponent(-300, 300);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (char separator : {'.', ','}) {
        const TLocaleFormat format{separator, separator == ',' ? '.' : ','};
        for (int i = 0; i < 20000; ++i) {
            double value = mantissa(random) * std::pow(10.0, std::floor(exponent(random)));
            if (i % 2) value = -value;
            // Clearing bit 62, the top exponent bit, keeps the magnitude below 2 and takes in
            // subnormals and zero, but never an infinity or a NaN, since those need every exponent
            // bit set.
            if (i % 7 == 0) value = std::bit_cast<double>(random() & ~(std::uint64_t{1} << 62));
            const std::string text = ShortestPlainText(value, separator);
            ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
            double back = 0;
            ASSERT_TRUE(TextToNumber(text, back, format)) << text;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value))
                << text;
            // Counts significant digits: zeros are skipped until the first nonzero digit.
            std::size_t digits = 0;
            bool leading = true;
            for (char c : text)
                if (c >= '0' && c <= '9' && !(leading && c == '0')) {
                    leading = false;
                    ++digits;
                }
            std::string trimmed = text;
            // Trailing zeros are padding from plain notation, so they are allowed beyond 17. For
            // example, "2000000000000000" has 16 digits and trims to "2", which gives an allowance
            // of 17 + 15.
            while (!trimmed.empty() && (trimmed.back() == '0' || trimmed.back() == separator))
                trimmed.pop_back();
            EXPECT_LE(digits, 17u + (text.size() - trimmed.size())) << text;
        }
    }
}

// The exact decimal of a field, whatever its notation, in plain notation with every digit.
TEST(PlainNumber, ExactDecimalsKeepEveryDigit) {
    const TLocaleFormat point{'.', ','};
    struct TCase {
        const char* Field;
        const char* Text;
    };
    const TCase cases[] = {
        {"1000000000000.0002", "1000000000000.0002"},
        {"1.5E-6", "0.0000015"},
        {"-2E15", "-2000000000000000"},
        {"0.10000000000000000000000000001", "0.10000000000000000000000000001"},
        {"  42.500 ", "42.5"},
        {"-0.0", "0"},
    };
    for (const TCase& c : cases) {
        TDecimal decimal;
        ASSERT_TRUE(TextToDecimal(c.Field, decimal, point)) << c.Field;
        EXPECT_EQ(PlainDecimalText(decimal), c.Text) << c.Field;
        // Reading the written text again must give the same digits and exponent, so the plain text
        // loses nothing.
        TDecimal back;
        ASSERT_TRUE(TextToDecimal(PlainDecimalText(decimal), back, point));
        EXPECT_TRUE(back.Digits == decimal.Digits && back.Exponent == decimal.Exponent) << c.Field;
    }
    TDecimal decimal;
    ASSERT_TRUE(TextToDecimal("3,25", decimal, TLocaleFormat{',', '.'}));
    EXPECT_EQ(PlainDecimalText(decimal, ','), "3,25");
}
