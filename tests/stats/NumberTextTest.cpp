// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the report number formats and of the one text-to-number parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "stats/NumberFormat.h"

namespace {

const TLocaleFormat PointLocale{'.', ','};
const TLocaleFormat CommaLocale{',', '.'};

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatFixedTest, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {3.14159, 2, "3.14"},
        {2.5, 0, "2"},   // ties to even on the scaled value
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {0.125, 2, "0.12"},       // 12.5 exactly
        {0.375, 2, "0.38"},       // 37.5 exactly
        {2.675, 2, "2.68"},       // 2.675 * 100 rounds to exactly 267.5: even 268
        {0.00001, 4, "0.0001"},   // a positive value never prints as zero
        {0.00003, 2, "0.01"},
        {0.4, 0, "1"},
        {0, 4, "0.0000"},
        {-0.0, 2, "0.00"},
        {-0.00001, 4, "0.0000"},   // no minus sign on a zero
        {-1, 4, "-1.0000"},
        {-0.6, 0, "-1"},
        {12, 0, "12"},
        {12.75, -3, "13"},   // no decimals below zero
        {0.05, 1, "0.1"},    // 0.5 scaled: 0.05 is a little above 0.05 in binary
        {1234.5678, 3, "1234.568"},
        {-0.045, 2, "-0.04"},   // -4.5 exactly after scaling: ties to even
        {2147483647, 0, "2147483647"},
        {-2147483647, 0, "-2147483647"},
        {214748.3647, 4, "214748.3647"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, PointLocale), c.expected)
            << c.value << " with " << c.decimals << " decimals";
        // The append form writes the same text after what the line already holds.
        std::string line = "t=";
        AppendFixed(line, c.value, c.decimals, PointLocale);
        EXPECT_EQ(line, std::string("t=") + c.expected) << c.value;
    }
}

TEST(FormatFixedTest, PastTheLimitUsesGeneralFormat) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {30000000, 2, "30000000"},   // s = 3000000000
        {2147483648.0, 0, "2147483648"},
        {-2147483648.0, 0, "-2147483648"},
        {300000.12345, 4, "300000.12345"},
        {0.5, 12, "0.5"},
        {1.0, 400, "1"},   // the scale overflows to infinity
        {1e20, 2, "1E20"},
        {Inf, 2, "Inf"},
        {-Inf, 0, "-Inf"},
        {NaN, 4, "NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals, PointLocale), c.expected)
            << c.value << " with " << c.decimals << " decimals";
        std::string line = "x";
        AppendFixed(line, c.value, c.decimals, PointLocale);
        EXPECT_EQ(line, std::string("x") + c.expected) << c.value;
    }
}

// The fixed format as plainly as it can be said: scale by 10^decimals, round to the nearest
// integer with halves to even, a positive value never zero, then place the separator.
std::string PlainFixed(double value, int decimals, char separator) {
    if (std::isnan(value)) return "NaN";
    double m = 1.0;
    for (int i = 0; i < decimals; ++i) {
        m *= 10.0;
        if (std::isinf(m)) break;
    }
    const double s = value * m;
    if (!(s <= 2147483647.0 && s >= -2147483647.0)) return FormatGeneral(value, {separator, ' '});
    double r = std::floor(s);
    const double fraction = s - r;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    if (r == 0.0 && value > 0.0) r = 1.0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(r)));
    const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
    if (digits.size() < places + 1) digits.insert(0, places + 1 - digits.size(), '0');
    if (places > 0) digits.insert(digits.size() - places, 1, separator);
    return (r < 0 ? "-" : "") + digits;
}

TEST(FormatFixedTest, EveryWayAgreesWithThePlainRule) {
    // Random values of every scale, exact halves after scaling, and the neighbours of both,
    // with 0 to 30 decimals: the quick writer and the append form give the plain rule's text.
    std::mt19937_64 random(36);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int n = 0; n < 200000; ++n) {
        const int decimals = static_cast<int>(random() % 31);
        double value = 0;
        switch (n % 4) {
            case 0:
                value = unit(random) * std::pow(10.0, static_cast<int>(random() % 24) - 12);
                break;
            case 1: {   // k + 1/2 in units of the last decimal
                const long long k = static_cast<long long>(random() % 4000000000ULL) - 2000000000LL;
                value = (static_cast<double>(k) + 0.5) / std::pow(10.0, decimals % 10);
                break;
            }
            case 2: value = 1e6 + unit(random) * 1e-3; break;
            default:
                value =
                    static_cast<double>(static_cast<long long>(random() % 200000) - 100000) / 16;
                break;
        }
        if (n % 3 == 0) value = std::nextafter(value, n % 2 ? Inf : -Inf);
        for (const TLocaleFormat& format : {PointLocale, CommaLocale}) {
            const std::string expected = PlainFixed(value, decimals, format.DecimalSeparator);
            std::string appended = "x";
            AppendFixed(appended, value, decimals, format);
            ASSERT_EQ(appended, "x" + expected) << value << " with " << decimals << " decimals";
            if (decimals <= MaxWrittenDecimals) {
                char text[FixedTextCapacity];
                const char* end = WriteFixed(text, value, decimals, format);
                ASSERT_EQ(std::string(static_cast<const char*>(text), end), expected)
                    << value << " with " << decimals;
                // In two steps: the length first, then the text written in its place.
                TFixedParts parts;
                const int length = PrepareFixed(value, decimals, parts, format);
                end = WritePreparedFixed(text, parts, format);
                ASSERT_EQ(std::string(static_cast<const char*>(text), end), expected)
                    << value << " with " << decimals;
                ASSERT_EQ(length, end - text);
            }
        }
    }
}

// A column of a table as the general writer gives it: two blanks, the number right-aligned.
std::string PlainColumn(double value, int decimals, int width, const TLocaleFormat& format) {
    const std::string text = FormatFixed(value, decimals, format);
    const std::size_t length = text.size();
    const std::size_t w = static_cast<std::size_t>(width);
    return std::string(2 + (length < w ? w - length : 0), ' ') + text;
}

template <int Decimals>
std::string Column(double value, int width, const TLocaleFormat& format) {
    char text[32 + FixedTextCapacity];
    const char* end = WriteFixedColumn<Decimals>(text, value, width, format);
    return std::string(static_cast<const char*>(text), end);
}

TEST(FormatFixedTest, ColumnWriterAgreesWithTheGeneralOne) {
    // Values of every scale, exact halves of the last decimal (4 and 6 places) and the
    // neighbours of both, the ends of the quick range (10^9 units) and past them, -0, NaN and
    // infinities, in columns narrower and wider than the number.
    std::mt19937_64 random(37);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<double> values{0.0,
                               -0.0,
                               NaN,
                               Inf,
                               -Inf,
                               1e-300,
                               -1e-300,
                               5e-5,
                               -5e-5,
                               5e-7,
                               -5e-7,
                               1.5e-4,
                               2.5e-4,
                               99999.99995,
                               1e5,
                               -1e5,
                               99999.9999995,
                               1e3,
                               -1e3,
                               214748.3647,
                               1e300,
                               -1e300,
                               0.00005000000000000001};
    for (int n = 0; n < 400000; ++n) {
        double value = 0;
        switch (n % 4) {
            case 0:
                value = unit(random) * std::pow(10.0, static_cast<int>(random() % 16) - 9);
                break;
            case 1: {   // k + 1/2 of the last decimal's units
                const long long k = static_cast<long long>(random() % 2000000000ULL) - 1000000000LL;
                value = (static_cast<double>(k) + 0.5) / (n % 8 == 1 ? 1e4 : 1e6);
                break;
            }
            case 2: value = unit(random) * (n % 8 == 2 ? 1e5 : 1e3); break;
            default:
                value =
                    static_cast<double>(static_cast<long long>(random() % 200000) - 100000) / 64;
                break;
        }
        if (n % 3 == 0) value = std::nextafter(value, n % 2 ? Inf : -Inf);
        values.push_back(value);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double value = values[i];
        const int width = static_cast<int>(i % 13) + 2;
        for (const TLocaleFormat& format : {PointLocale, CommaLocale}) {
            ASSERT_EQ(Column<4>(value, width, format), PlainColumn(value, 4, width, format))
                << value << " in " << width;
            ASSERT_EQ(Column<6>(value, width, format), PlainColumn(value, 6, width, format))
                << value << " in " << width;
        }
    }
}

TEST(FormatFixedTest, SmallPAsPrintfWritesIt) {
    // p below 0.001 as "%.3e": random p of every decade down to the smallest double, the four
    // digits' halves (d.ddd5 · 10^e, as near as a double comes) and their neighbours, and the
    // turns of the exponent (9.9995e-4, 1e-19 and their neighbours).
    std::mt19937_64 random(38);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> values{9.9995e-4, 1e-19,      1e-20,  9.99949999e-4,           1e-4,
                               1e-5,      9.9995e-20, 5e-324, 2.2250738585072014e-308, 1.0005e-10};
    for (int n = 0; n < 300000; ++n) {
        double p = 0;
        const int decade = static_cast<int>(random() % 24) + 4;
        if (n % 2 == 0) {
            p = std::pow(10.0, -decade - unit(random));
        } else {   // a half of the fourth digit
            const double digits = static_cast<double>(1000 + random() % 9000) + 0.5;
            p = digits * std::pow(10.0, -decade - 3);
        }
        if (n % 3 == 0) p = std::nextafter(p, n % 6 == 0 ? 0.0 : 1.0);
        if (n % 1000 == 0)
            p = std::ldexp(unit(random) + 0.5, -(static_cast<int>(random() % 1000) + 60));
        if (p > 0 && p < 0.001) values.push_back(p);
    }
    for (const double p : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.3e", p);
        for (const TLocaleFormat& format : {PointLocale, CommaLocale}) {
            std::string text = expected;
            std::replace(text.begin(), text.end(), '.', format.DecimalSeparator);
            char written[FixedTextCapacity];
            const char* end = WriteSmallP(written, p, format);
            ASSERT_EQ(std::string(static_cast<const char*>(written), end), text) << expected;
        }
    }
}

TEST(FormatFixedTest, WriterHandlesEveryEdgeOfItsRange) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, MaxWrittenDecimals, "0.0000000000000000000000"},
        {-0.0, 0, "0"},
        {1e-30, MaxWrittenDecimals, "0.0000000000000000000001"},   // never zero
        {-1e-30, MaxWrittenDecimals, "0.0000000000000000000000"},
        {2147483647, 0, "2147483647"},
        {-2147483647, 0, "-2147483647"},
        {-0.2147483647, 10, "-0.2147483647"},
        {1e-12, 12, "0.000000000001"},
        {99.5, 0, "100"},   // rounds up into one more digit
        {-9.5, 0, "-10"},
        {2147483648.0, 0, "2147483648"},   // the general format
        {-Inf, 4, "-Inf"},
        {NaN, 6, "NaN"},
    };
    for (const Case& c : cases) {
        char text[FixedTextCapacity];
        const char* end = WriteFixed(text, c.value, c.decimals, PointLocale);
        EXPECT_EQ(std::string(static_cast<const char*>(text), end), c.expected)
            << c.value << " with " << c.decimals;
        TFixedParts parts;
        const int length = PrepareFixed(c.value, c.decimals, parts, PointLocale);
        end = WritePreparedFixed(text, parts, PointLocale);
        EXPECT_EQ(std::string(static_cast<const char*>(text), end), c.expected) << c.value;
        EXPECT_EQ(length, end - text) << c.value;
    }
}

TEST(FormatFixedTest, UsesLocaleDecimalSeparator) {
    EXPECT_EQ(FormatFixed(3.14159, 2, CommaLocale), "3,14");
    EXPECT_EQ(FormatFixed(-0.5, 4, CommaLocale), "-0,5000");
    EXPECT_EQ(FormatFixed(0.005, 4, CommaLocale), "0,0050");
    EXPECT_EQ(FormatFixed(12, 0, CommaLocale), "12");
    EXPECT_EQ(FormatFixed(30000000.25, 2, CommaLocale), "30000000,25");   // the general format
    std::string line = "p=";
    AppendFixed(line, 0.25, 3, CommaLocale);
    EXPECT_EQ(line, "p=0,250");
}

TEST(FormatGeneralTest, SignificantDigitsAndNotation) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},   // 15 digits hide the binary error
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {99999999999999.99, "100000000000000"},   // rounds up within plain range
        {999999999999999.9, "1E15"},              // rounds up into exponent range
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {-1e100, "-1E100"},
        {0.00001, "0.00001"},
        {-0.000025, "-0.000025"},
        {0.000001, "1E-6"},
        {1.5e-7, "1.5E-7"},
        {5e-324, "4.94065645841247E-324"},
        {Inf, "Inf"},
        {-Inf, "-Inf"},
        {NaN, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeneral(c.value, PointLocale), c.expected) << c.value;
    EXPECT_EQ(FormatGeneral(-1234.5, CommaLocale), "-1234,5");
    EXPECT_EQ(FormatGeneral(1.5e-7, CommaLocale), "1,5E-7");
}

TEST(FormatGeneralTest, RoundTripsThroughTheParser) {
    const double values[] = {1.0 / 3,         -2.0 / 7,         1e-5, 6.02214076e23, 123.456,
                             -9.87654321e-12, 314159.265358979, 1e15, 5e-324};
    for (const TLocaleFormat& format : {PointLocale, CommaLocale})
        for (double v : values) {
            const std::string text = FormatGeneral(v, format);
            double back = 0;
            ASSERT_TRUE(TextToNumber(text, back, format)) << text;
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << text;
        }
}

TEST(PadTextTest, TruncatesAndPads) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 5, "abc  "},
        {"abcdef", 3, "abc"},
        {"abc", 0, ""},
        {"abc", -4, ""},
        {"", 2, "  "},
        {"abc", 3, "abc"},
        // Characters, not bytes: a UTF-8 letter is never cut and counts as one column.
        {"\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9t\xC3\xA9  "},
        {"\xC3\xA9t\xC3\xA9", 1, "\xC3\xA9"},
        {"\xE2\x82\xAC"
         "5",
         2,
         "\xE2\x82\xAC"
         "5"},
        // A broken sequence counts byte by byte and is never read past the end.
        {"a\xC3", 3, "a\xC3 "},
        {"\xF0\x9F", 1, "\xF0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadText(c.text, c.width), c.expected) << c.text << " / " << c.width;
}

struct ParseCase {
    const char* text;
    bool ok;
    double value;
};

void CheckParse(const ParseCase& c, const TLocaleFormat& format) {
    double value = -12345.0;
    const bool ok = TextToNumber(c.text, value, format);
    EXPECT_EQ(ok, c.ok) << "[" << c.text << "]";
    if (ok && c.ok) {
        EXPECT_EQ(value, c.value) << "[" << c.text << "]";
    }
    if (!ok) {
        EXPECT_EQ(value, -12345.0)
            << "a failed conversion leaves the value alone: [" << c.text << "]";
    }
}

TEST(TextToNumberTest, PointLocale) {
    const ParseCase cases[] = {
        {"1.5", true, 1.5},
        {"  -2e3 ", true, -2000},
        {"\t+7\r\n", true, 7},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"-0", true, -0.0},
        {"1E-2", true, 0.01},
        {"1e+2", true, 100},
        {"0001.2500", true, 1.25},
        {"12345678901234567890", true, 12345678901234567890.0},
        {"1e-400", true, 0},   // below the smallest double: zero
        {"0.0000e999999999", true, 0},
        {"1e400", false, 0},   // overflow
        {"9e99999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {".", false, 0},
        {"+", false, 0},
        {"-.e1", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {"1.2.3", false, 0},
        {"1,5", false, 0},   // thousands separator
        {"1,000", false, 0},
        {"--1", false, 0},
        {"+-1", false, 0},
        {"- 1", false, 0},
        {"1 2", false, 0},
        {"1.5x", false, 0},
        {"1.5 x", false, 0},
        {"0x10", false, 0},
        {"0x1p3", false, 0},
        {"inf", false, 0},
        {"-Infinity", false, 0},
        {"nan", false, 0},
        {"NaN(123)", false, 0},
        {"1d5", false, 0},
        {"\xEF\xBC\x91", false, 0},   // a full-width digit one
        {"1e5.5", false, 0},
    };
    for (const ParseCase& c : cases) CheckParse(c, PointLocale);
}

TEST(TextToNumberTest, CommaLocale) {
    const ParseCase cases[] = {
        {"1,5", true, 1.5},    {"-0,25e1", true, -2.5}, {",5", true, 0.5},
        {"3", true, 3},        {"1.5", false, 0},   // a point with a comma decimal separator
        {"1.000,5", false, 0}, {"1,5,0", false, 0},
    };
    for (const ParseCase& c : cases) CheckParse(c, CommaLocale);
}

TEST(TextToNumberTest, SeparatorVariants) {
    // Blank as thousands separator: surrounding blanks are still allowed.
    const TLocaleFormat blankThousands{',', ' '};
    CheckParse({" 1,5 ", true, 1.5}, blankThousands);
    CheckParse({"1 500", false, 0}, blankThousands);
    // The same character for both: it is the decimal separator.
    const TLocaleFormat same{'.', '.'};
    CheckParse({"2.25", true, 2.25}, same);
    double v = 0;
    EXPECT_TRUE(TextToNumber("2,5", v, CommaLocale));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(TextToNumber("2.5", v, CommaLocale));
}

TEST(TextToNumberTest, DoesNotDependOnTheProcessLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE"))
        GTEST_SKIP() << "no German locale installed";
    double v = 0;
    EXPECT_TRUE(TextToNumber("1.5", v, PointLocale));
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(FormatGeneral(1.5, PointLocale), "1.5");
    std::setlocale(LC_ALL, saved.c_str());
}

// Random texts from the characters that matter to the grammar, plus arbitrary bytes: the
// parser must never crash, and anything it accepts is a finite number.
TEST(TextToNumberTest, RandomTextsNeverCrashOrYieldNonFinite) {
    const std::string alphabet = "0123456789+-.,eE \txXnNaAiIfF\x80\xC3";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    int accepted = 0;
    for (int i = 0; i < 50000; ++i) {
        std::string text;
        const int n = length(rng);
        for (int k = 0; k < n; ++k)
            text += (k % 7 == 6) ? static_cast<char>(anyByte(rng)) : alphabet[pick(rng)];
        for (const TLocaleFormat& format : {PointLocale, CommaLocale}) {
            double v = 0;
            if (TextToNumber(text, v, format)) {
                ++accepted;
                EXPECT_TRUE(std::isfinite(v)) << "[" << text << "]";
            }
        }
    }
    EXPECT_GT(accepted, 0);
}

}   // namespace
