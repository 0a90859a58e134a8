// SPDX-License-Identifier: GPL-3.0-or-later
// What the program writes reads back bit for bit: numbers that reach the sheet from a table
// import (one row's value or a mean of several rows) are written by every data file format in
// both decimal locales and read again, through the sheet and through the command line's value
// reader, giving the same doubles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "files/DataBlock.h"
#include "files/LongTable.h"
#include "files/NativeFile.h"
#include "files/TableReader.h"
#include "sheet/CellBuffer.h"
#include "sheet/Transforms.h"
#include "stats/PlainNumber.h"

namespace {

TLocaleFormat Locale(char decimalSeparator) {
    return decimalSeparator == ',' ? TLocaleFormat{',', '.'} : TLocaleFormat{'.', ','};
}

// A long table of one between factor with two levels: each value once under level "a" and
// twice under level "b" (two trials of one subject, averaged to the same double), written
// with an exponent as R's write.csv does.
std::string LongTableText(const std::vector<double>& values) {
    std::string text = "id,g,v\n";
    char number[64];
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::snprintf(number, sizeof number, "%.17g", values[k]);
        const std::string id = std::to_string(k);
        text += "a" + id + ",a," + number + "\n";
        text += "b" + id + ",b," + number + "\n";
        text += "b" + id + ",b," + number + "\n";
    }
    return text;
}

struct TWritten {
    TFileFormat Format;
    const char* Name;
};
constexpr TWritten Formats[] = {{TFileFormat::Native, "native"},
                                {TFileFormat::CommaDelimited, "csv"},
                                {TFileFormat::TabDelimited, "txt"}};

// Imports the values, writes the sheet in every format and reads it back; every value must
// come back with its bits, in both columns (one row's value, a mean).
void ExpectRoundTrip(const std::vector<double>& values) {
    TTable table;
    std::string error;
    ASSERT_TRUE(ReadTable(LongTableText(values), {}, table, error)) << error;
    TLongSpec spec;
    spec.Value = 2;
    spec.Subject = 0;
    spec.Between = {1};
    for (char decimal : {'.', ','}) {
        const TLocaleFormat locale = Locale(decimal);
        TTableImport imported;
        ASSERT_TRUE(ReshapeLongTable(table, spec, decimal, imported, error)) << error;
        ASSERT_EQ(imported.Columns.size(), 2u);
        TSheet sheet(1, 1);
        FillSheet(sheet, imported);
        const std::string header = NativeHeaderText(imported.Design);
        for (const TWritten& format : Formats) {
            SCOPED_TRACE(std::string(format.Name) + " with the decimal mark " + decimal);
            const std::string text =
                DataFileText(sheet, format.Format, decimal,
                             format.Format == TFileFormat::Native ? header : "");
            std::string_view block = text;
            if (format.Format == TFileFormat::Native)
                block.remove_prefix(ParseNativeHeader(text).DataStart);
            TSheet back(1, 1);
            ReadDataBlock(back, block, decimal);
            TCellBuffer buffer;
            TMessages messages;
            const TDataBlockSize size = MeasureDataBlock(block);
            ReadDataBlockValues(block, locale, size, 2, buffer, messages);
            EXPECT_TRUE(messages.empty());
            for (std::size_t k = 0; k < values.size(); ++k) {
                const int row = static_cast<int>(k);
                for (int c = 0; c < 2; ++c) {
                    const std::string cell(back.Cell(c + 1, row + TSheet::FixedRows));
                    EXPECT_EQ(cell.find_first_of("eE"), std::string::npos) << cell;
                    double value = 0;
                    ASSERT_TRUE(TextToNumber(cell, value, locale)) << cell;
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
                              std::bit_cast<std::uint64_t>(values[k]))
                        << values[k] << " came back as " << cell;
                }
            }
            // The values reader holds them relative to the first large value's integer part.
            ASSERT_EQ(buffer.Values.size(), 2 * values.size());
        }
    }
}

TEST(RoundTrip, NamedCasesReadBackBitForBit) {
    ExpectRoundTrip({
        0.0,
        1.5e-6,                    // was written "1.5E-6", read as 1.5 | -6
        2e15,                      // was written "2E15"
        -3.25,                     // negative
        0.1,                       // no exact binary value
        0.30000000000000004,       // 17 significant digits
        123456789.12345679,        // 17 significant digits above the reference shift
        -9.8765432109876543e-7,    // small negative with 17 digits
        8.9884656743115e307,       // near half the largest double: a mean of two stays finite
        4.9406564584124654e-324,   // the smallest subnormal
        2.2250738585072014e-308,   // the smallest normal
        1e22,
        1e23,   // 1e23 is not exactly a double; its shortest text is "1e+23"
    });
}

TEST(RoundTrip, EveryTransformsOutputReadsBackBitForBit) {
    std::vector<double> values;
    for (const TTransformItem& item : TransformItems()) {
        TCellBuffer buffer;
        ResetCellBuffer(buffer, 2, 3);
        const double data[] = {0.37, 12.5, 3, 99.125, 1e-3, 7.77};
        for (std::size_t k = 0; k < 6; ++k) buffer.Values[k] = data[k];
        std::vector<std::string> lines;
        TMessages messages;
        if (!ApplyTransform(buffer, item.Tag, lines, messages)) continue;
        for (std::size_t k = 0; k < 6; ++k) values.push_back(buffer.Values[k] + buffer.Reference);
    }
    ASSERT_GE(values.size(), 6u * 7);
    ExpectRoundTrip(values);
}

TEST(RoundTrip, RandomDoublesAcrossTheRangeReadBackBitForBit) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> exponent(-300, 300), mantissa(1, 10);
    std::vector<double> values;
    for (int k = 0; k < 400; ++k) {
        const double sign = random() % 2 ? -1 : 1;
        values.push_back(sign * mantissa(random) * std::pow(10.0, exponent(random)));
    }
    // Random bit patterns too: every digit count of the shortest text.
    while (values.size() < 600) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v) && std::fabs(v) >= 1e-300 && std::fabs(v) <= 1e300)
            values.push_back(v);
    }
    ExpectRoundTrip(values);
}

}   // namespace
