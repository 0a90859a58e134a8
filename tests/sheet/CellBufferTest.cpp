// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"
#include "support/MessageTexts.h"

namespace {

// Decimal point with comma as the thousands separator, shared by every test here that does not
// vary the locale.
const TLocaleFormat PointFormat{'.', ','};

TSheet SheetWithRows(const std::vector<std::vector<std::string>>& rows) {
    // Column 0 holds the row labels and rows 0 to 3 are headers, so data cell (c, r) of the table
    // goes to sheet cell (c + 1, r + 4). For example {{"1", "", "x"}, {"2.5", "-", "3"}} gives a 4
    // by 6 sheet. The width comes from the first row only, so the table must not be empty.
    TSheet sheet(static_cast<int>(rows.front().size()) + 1, static_cast<int>(rows.size()) + 4);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            sheet.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 4, rows[r][c]);
    return sheet;
}

}   // namespace

// A value counts as missing exactly when it is not finite. NaN of either sign and both infinities
// are missing, and log(0) gives -inf. Zero of either sign, the extremes and the smallest denormal
// all count as data.
TEST(IsMissingValue, NonFiniteOnly) {
    EXPECT_TRUE(IsMissingValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(IsMissingValue(-std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(IsMissingValue(std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(IsMissingValue(-std::numeric_limits<double>::infinity()));
    EXPECT_TRUE(IsMissingValue(std::log(0.0)));
    for (double x :
         {0.0, -0.0, 1.0, -2.5, std::numeric_limits<double>::max(),
          std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::lowest()})
        EXPECT_FALSE(IsMissingValue(x)) << x;
}

// Values are stored row by row: index (row - 1) * DataColumns + (column - 1). An empty cell
// becomes NaN and gives no message. An unreadable cell also becomes NaN and gives a message naming
// it.
TEST(ReadCells2Buffer, ValuesMessagesInVisitingOrderAndKeptTexts) {
    TMessages messages;
    TSheet sheet = SheetWithRows({{"1", "", "x"}, {"2.5", "-", "3"}});
    TCellBuffer buffer;
    ReadCells2Buffer(sheet, buffer, messages, PointFormat);

    EXPECT_EQ(buffer.DataColumns, 3);
    EXPECT_EQ(buffer.DataRows, 2);
    ASSERT_EQ(buffer.Values.size(), 6u);
    const double expected[] = {1, NAN, NAN, 2.5, NAN, 3};
    for (int k = 0; k < 6; ++k) {
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(buffer.Values[k])) << k;
        else
            EXPECT_EQ(buffer.Values[k], expected[k]) << k;
    }
    // An empty cell is the quiet NaN FFF8000000000000 or its positive twin.
    std::uint64_t bits;
    // memcpy reads the double's bits without breaking the aliasing rules.
    std::memcpy(&bits, &buffer.Values[1], sizeof bits);
    // The mask leaves out the sign bit, so a quiet NaN of either sign passes.
    EXPECT_EQ(bits & 0x7FF8000000000000ULL, 0x7FF8000000000000ULL);

    // Messages name data coordinates, not sheet ones. Sheet cell (3, 4) is C1 and (2, 5) is B2,
    // and they come in row-by-row order.
    EXPECT_EQ(MessageTexts(messages),
              (std::vector<std::string>{"Cell C1: Unable to convert the string x to a number",
                                        "Cell B2: Unable to convert the string - to a number"}));
    // The unreadable cells keep their texts for the user to correct, and are named again by
    // the next reading.
    EXPECT_EQ(sheet.Cell(3, 4), "x");
    EXPECT_EQ(sheet.Cell(2, 5), "-");
    EXPECT_EQ(sheet.Cell(1, 5), "2.5");
    // The failed texts are still in the sheet, so a second reading reports the same two cells
    // again.
    messages.clear();
    ReadCells2Buffer(sheet, buffer, messages, PointFormat);
    EXPECT_EQ(messages.size(), 2u);
    // CellTextReadable gives the same verdict as a reading would, without filling a buffer.
    // "1.2.3" fails because it has two decimal points.
    EXPECT_FALSE(CellTextReadable("x", PointFormat));
    EXPECT_FALSE(CellTextReadable("1.2.3", PointFormat));
    EXPECT_TRUE(CellTextReadable("2.5", PointFormat));
}

// Each case reads one cell under its own separators. A thousands separator is refused, as in
// "1,000", while surrounding blanks, a sign and an exponent are accepted. The point is refused
// when the comma is the decimal separator.
TEST(ReadCells2Buffer, LocaleConversion) {
    const struct {
        char Decimal, Thousands;
        const char* Text;
        bool Converts;
        double Value;
    } cases[] = {
        {',', '.', "2,5", true, 2.5},         {',', '.', "2.5", false, 0},
        {',', ' ', "2.5", false, 0},          {'.', ',', "2.5", true, 2.5},
        {'.', ',', "2,5", false, 0},          {'.', ',', "1,000", false, 0},
        {'.', ',', " -3.25e1 ", true, -32.5}, {'.', ',', "1..2", false, 0},
        {'.', ',', "1e", false, 0},
    };
    for (const auto& c : cases) {
        TMessages messages;
        TSheet sheet = SheetWithRows({{c.Text}});
        TCellBuffer buffer;
        ReadCells2Buffer(sheet, buffer, messages, TLocaleFormat{c.Decimal, c.Thousands});
        double value = 0;
        // GetCellValue takes the data row first and then the data column, both counted from 1.
        EXPECT_EQ(GetCellValue(&buffer, 1, 1, value), c.Converts)
            << c.Text << " with " << c.Decimal;
        if (c.Converts) {
            EXPECT_EQ(value, c.Value) << c.Text;
            EXPECT_TRUE(messages.empty()) << c.Text;
        } else {
            EXPECT_EQ(MessageTexts(messages),
                      std::vector<std::string>{
                          std::string("Cell A1: Unable to convert the string ") + c.Text +
                          " to a number"});
        }
        // Either way the cell keeps its text, and the mark of a cell follows the reading.
        EXPECT_EQ(sheet.Cell(1, 4), c.Text);
        EXPECT_EQ(CellTextReadable(c.Text, TLocaleFormat{c.Decimal, c.Thousands}), c.Converts)
            << c.Text;
    }
}

// The sheet has 29 data columns and 12 data rows. Sheet cell (28, 15) is data column 28, which is
// AB after Z and AA, and data row 15 - 3 = 12.
TEST(ReadCells2Buffer, MessageNamesColumnLettersBeyondZ) {
    TMessages messages;
    TSheet sheet(30, 16);
    sheet.SetCell(28, 15, "?");
    TCellBuffer buffer;
    ReadCells2Buffer(sheet, buffer, messages, PointFormat);
    EXPECT_EQ(MessageTexts(messages),
              std::vector<std::string>{"Cell AB12: Unable to convert the string ? to a number"});
}

// Each reading replaces the buffer completely rather than adding to it. Its size always follows
// the sheet being read.
TEST(ReadCells2Buffer, ReplacesThePreviousBuffer) {
    TMessages messages;
    TCellBuffer buffer;
    TSheet big(9, 15);
    big.SetCell(8, 14, "7");
    ReadCells2Buffer(big, buffer, messages, PointFormat);
    // A 9 by 15 sheet has 8 data columns and 11 data rows, so 8 * 11 = 88 values.
    ASSERT_EQ(buffer.Values.size(), 88u);

    TSheet small = SheetWithRows({{"4"}});
    ReadCells2Buffer(small, buffer, messages, PointFormat);
    EXPECT_EQ(buffer.Values.size(), 1u);
    EXPECT_EQ(buffer.DataColumns, 1);
    EXPECT_EQ(buffer.DataRows, 1);

    // One column and three rows leave neither a data column nor a data row, so the buffer is 0 by
    // 0.
    TSheet none(1, 3);   // no data cells at all
    ReadCells2Buffer(none, buffer, messages, PointFormat);
    EXPECT_EQ(buffer.DataColumns, 0);
    EXPECT_EQ(buffer.DataRows, 0);
    EXPECT_TRUE(buffer.Values.empty());
    double value;
    EXPECT_FALSE(GetCellValue(&buffer, 1, 1, value));
}

// A cell is present only when both indices lie in 1..DataRows and 1..DataColumns and the stored
// value is finite. When it is absent, the output is left as it was.
TEST(GetCellValue, PresentOnlyInsideTheBufferAndWhenFinite) {
    double value = -1;
    EXPECT_FALSE(GetCellValue(nullptr, 1, 1, value));   // before any analysis run
    EXPECT_EQ(value, -1);

    TCellBuffer buffer;
    buffer.DataColumns = 2;
    buffer.DataRows = 3;
    // With 2 columns, cell (I, J) is Values[(I - 1) * 2 + (J - 1)]. So (2, 1) is index 2, which
    // holds 3, and (2, 2) is index 3, which holds log 0.
    buffer.Values = {1,
                     2,
                     3,
                     std::log(0.0),
                     std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()};
    const struct {
        int I, J;
        bool Present;
        double Value;
    } cases[] = {
        {1, 1, true, 1},  {1, 2, true, 2},  {2, 1, true, 3},  {2, 2, false, 0},   // log 0
        {3, 1, false, 0},                                                         // NaN
        {3, 2, false, 0},                                                         // +inf
        {4, 1, false, 0}, {0, 1, false, 0}, {1, 0, false, 0}, {1, 3, false, 0}, {-1, -1, false, 0},
    };
    for (const auto& c : cases) {
        value = -99;
        EXPECT_EQ(GetCellValue(&buffer, c.I, c.J, value), c.Present) << c.I << "," << c.J;
        EXPECT_EQ(value, c.Present ? c.Value : -99) << c.I << "," << c.J;
    }

    // Counts larger than the storage never read past it.
    buffer.DataRows = 100;
    // (50 - 1) * 2 + 0 = 98 lies past the six stored values, so the lookup fails even though
    // DataRows allows row 50.
    EXPECT_FALSE(GetCellValue(&buffer, 50, 1, value));
}

// A first value of 10^6 or more makes its integer part the buffer's reference; every value is
// then read as an exact decimal and stored as its difference from the reference, rounded once.
// Ordinary data keep reference 0 and the values exactly as the number parser reads them.
TEST(ReadCells2Buffer, LargeValuesAreStoredAsExactDecimalDifferences) {
    // The reference comes from the first value that is not empty. Here that is B1 =
    // 1000000000000.4, because A1 is empty.
    TMessages messages;
    TSheet sheet =
        SheetWithRows({{"", "1000000000000.4"},
                       {"1000000000000.3", "999999999999.95"},
                       {"1.0000000000017e12", "-5"},
                       {"1000000000000.4e0", "123456789012345678901234567890123456789012"}});
    TCellBuffer buffer;
    ReadCells2Buffer(sheet, buffer, messages, PointFormat);
    EXPECT_EQ(buffer.Reference, 1e12);
    ASSERT_EQ(buffer.Values.size(), 8u);
    EXPECT_TRUE(std::isnan(buffer.Values[0]));
    EXPECT_EQ(buffer.Values[1], 0.4);   // not 0.4000244140625
    EXPECT_EQ(buffer.Values[2], 0.3);
    // 999999999999.95 - 10^12 is exactly -0.05 in decimal, and it is rounded to a double only
    // once.
    EXPECT_EQ(buffer.Values[3], -0.05);
    // 1.0000000000017e12 is 1000000000001.7, which leaves 1.7.
    EXPECT_EQ(buffer.Values[4], 1.7);
    // -5 - 10^12 = -1000000000005.
    EXPECT_EQ(buffer.Values[5], -1000000000005.0);
    EXPECT_EQ(buffer.Values[6], 0.4);
    // Too many digits for the exact form: the double, less the reference.
    EXPECT_EQ(buffer.Values[7], 123456789012345678901234567890123456789012.0 - 1e12);
    EXPECT_TRUE(messages.empty());

    // 999999.5 comes first and is below 10^6, so the reference stays 0. The later 2.5e6 does not
    // change that, because only the first value decides.
    TSheet ordinary = SheetWithRows({{"999999.5", "0.1"}, {"2.5e6", "-3"}});
    ReadCells2Buffer(ordinary, buffer, messages, PointFormat);
    EXPECT_EQ(buffer.Reference, 0.0);
    EXPECT_EQ(buffer.Values, (std::vector<double>{999999.5, 0.1, 2.5e6, -3}));

    // The integer part is taken toward zero, so -2000000.25 gives the reference -2000000. Then
    // -1999999.75 - (-2000000) = 0.25.
    TSheet negative = SheetWithRows({{"-2000000.25", "-1999999.75"}});
    ReadCells2Buffer(negative, buffer, messages, PointFormat);
    EXPECT_EQ(buffer.Reference, -2e6);
    EXPECT_EQ(buffer.Values, (std::vector<double>{-0.25, 0.25}));
}

// The converter reads the common plain numbers itself; every text must give, bit for bit, what
// TextToNumber gives (or be refused as it refuses it), in a point and in a comma locale.
TEST(TCellConverter, ReadsEveryTextAsTextToNumberDoes) {
    // 32 decimals, more than the 19 digits that fit the short way.
    const std::string manyDigits = "0." + std::string(30, '3') + "7";
    const std::string tiny = "0." + std::string(400, '0') + "1";   // below the smallest double
    const std::string huge = "1" + std::string(400, '0');          // beyond the largest
    // The list mixes texts that convert with ones that must be refused: bare signs and points,
    // repeated signs, an inner minus, a leading plus, separators in the wrong place and control
    // characters.
    const std::vector<std::string> texts{"0",
                                         "-0",
                                         "5",
                                         "-5",
                                         "007.50",
                                         "12.25",
                                         "-0.1",
                                         "0.1",
                                         "0.9007199254740993",
                                         "999999.9999999",
                                         "123456.789012345678",
                                         manyDigits,
                                         tiny,
                                         huge,
                                         "-" + huge,
                                         "5.",
                                         ".5",
                                         "-.5",
                                         "-",
                                         ".",
                                         "1.2.3",
                                         "1-2",
                                         "--1",
                                         "1e5",
                                         " 7 ",
                                         "1,5",
                                         "1.5,",
                                         "+3",
                                         "2\x7f",
                                         "\b1"};
    for (const char decimal : {'.', ','}) {
        TLocaleFormat format;
        format.DecimalSeparator = decimal;
        // Each locale is tried with the other character as its thousands separator.
        format.ThousandSeparator = decimal == '.' ? ',' : '.';
        for (const std::string& text : texts) {
            double expected = 0;
            const bool converts = TextToNumber(text, expected, format);
            TCellBuffer buffer;
            // Each text gets a fresh buffer, so no reference set by an earlier text can shift its
            // value.
            TCellConverter converter(buffer, format);
            double value = 0;
            ASSERT_EQ(converter.Convert(text, value), converts) << decimal << " " << text;
            if (converts)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
                          std::bit_cast<std::uint64_t>(expected))
                    << decimal << " " << text;
        }
    }
}

// Decimals on both sides of the limits of the short way to a double (19 digits, 2^53 as an
// integer, 22 decimals) read to the bits std::from_chars gives them.
TEST(TCellConverter, DecimalsReadAsFromCharsReadsThem) {
    // A fixed seed keeps the 20000 random texts the same on every run.
    std::mt19937_64 random(20261216);
    std::vector<std::string> texts{"9007199254740992",
                                   "9007199254740993",
                                   "900719925474099.3",
                                   "9007199254740991.5",
                                   "0.0000000000000000000001",
                                   "0.00000000000000000000001",
                                   "1234567890123456789",
                                   "12345678901234567890",
                                   "-0.0",
                                   "000000000000000000000000001.5"};
    for (int i = 0; i < 20000; ++i) {
        // 1 to 21 digits, so texts fall on both sides of the 19-digit limit.
        const int digits = 1 + static_cast<int>(random() % 21);
        // When fraction is 0 or at least digits, no point is inserted and the text is an integer.
        // For example, digits 5 with fraction 2 gives "ddd.dd".
        const int fraction = static_cast<int>(random() % (digits + 4));
        std::string text = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == digits - fraction && d > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        double expected = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
        // Every text must be consumed whole by from_chars, so each one is a valid plain decimal.
        ASSERT_EQ(result.ptr, text.data() + text.size()) << text;
        TCellBuffer buffer;
        TCellConverter converter(buffer, PointFormat);
        double value = 0;
        // Reading 0 first fixes the reference at 0. Large texts such as 12345678901234567890 are
        // then compared as plain doubles and not as differences.
        ASSERT_TRUE(converter.Convert("0", value));   // no reference: values as they are
        ASSERT_TRUE(converter.Convert(text, value)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
            << text;
    }
}
