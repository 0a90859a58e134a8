// SPDX-License-Identifier: GPL-3.0-or-later
// The table reader: quoting, the separator, header and decimal-mark detection and their
// overrides, line ends, encodings and empty lines; and the test that sends a text file to the
// import dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/TableReader.h"
#include "files/TextFileIO.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// A parameter case: the raw file text, the read options, and the separator, decimal-comma flag,
// header and rows the reader must report.
struct TReadCase {
    const char* Name;
    std::string Text;
    TTableReadOptions Options;
    char Separator;
    bool DecimalComma;
    std::vector<std::string> Header;
    TRows Rows;
};

class ReadTableCases : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadTableCases, ReadsTheTable) {
    const TReadCase& c = GetParam();
    TTable table;
    std::string error;
    // The text passes through DecodeFileText first, so the byte order mark and Latin-1 cases test
    // decoding together with reading.
    ASSERT_TRUE(ReadTable(DecodeFileText(c.Text), c.Options, table, error)) << error;
    EXPECT_EQ(table.Separator, c.Separator);
    EXPECT_EQ(table.DecimalComma, c.DecimalComma);
    EXPECT_EQ(table.Header, c.Header);
    EXPECT_EQ(table.Rows, c.Rows);
}

// By their use in the cases, options are {separator, decimal comma, header}. Separator 0 means
// detect; -1 means detect for the other two, 1 forces a decimal comma or a header, and 0 forces a
// point or no header.
const TTableReadOptions Auto{};

// Without a header, columns are named "Column 1", "Column 2" and so on, and an empty header field
// gets the same positional name. A field that is quoted keeps its comma and line break as text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadTableCases,
    testing::Values(
        TReadCase{"CommaWithHeader",
                  "id,rt\ns1,12.5\ns2,13\n",
                  Auto,
                  ',',
                  false,
                  {"id", "rt"},
                  {{"s1", "12.5"}, {"s2", "13"}}},
        TReadCase{"QuotedCommaIsOneField",
                  "cond,v\n\"12,5\",\"x, y\"\n",
                  Auto,
                  ',',
                  true,
                  {"cond", "v"},
                  {{"12,5", "x, y"}}},
        TReadCase{"QuotesDoubledAndLineBreakInside",
                  "a,b\n\"say \"\"hi\"\"\",\"two\nlines\"\n",
                  Auto,
                  ',',
                  false,
                  {"a", "b"},
                  {{"say \"hi\"", "two\nlines"}}},
        TReadCase{"SemicolonWithDecimalComma",
                  "g;v\nctl;1,5\ndrug;2,25\n",
                  Auto,
                  ';',
                  true,
                  {"g", "v"},
                  {{"ctl", "1,5"}, {"drug", "2,25"}}},
        TReadCase{"SemicolonWithDecimalPoint",
                  "g;v\nctl;1.5\ndrug;2,25\n",
                  Auto,
                  ';',
                  false,
                  {"g", "v"},
                  {{"ctl", "1.5"}, {"drug", "2,25"}}},
        TReadCase{"TabAndBlanksAroundFields",
                  "g\tv\n ctl \t 1.5\n",
                  Auto,
                  '\t',
                  false,
                  {"g", "v"},
                  {{"ctl", "1.5"}}},
        TReadCase{"NoHeaderWhenFirstLineIsNumbers",
                  "1;2\n3;4\n",
                  Auto,
                  ';',
                  false,
                  {"Column 1", "Column 2"},
                  {{"1", "2"}, {"3", "4"}}},
        TReadCase{"HeaderForced", "1;2\n3;4\n", {0, -1, 1}, ';', false, {"1", "2"}, {{"3", "4"}}},
        TReadCase{"HeaderRefused",
                  "a;b\n3;4\n",
                  {0, -1, 0},
                  ';',
                  false,
                  {"Column 1", "Column 2"},
                  {{"a", "b"}, {"3", "4"}}},
        TReadCase{"SeparatorForced",
                  "a;b,c\n1;2,3\n",
                  {',', -1, -1},
                  ',',
                  false,
                  {"a;b", "c"},
                  {{"1;2", "3"}}},
        TReadCase{"DecimalCommaForced",
                  "a,b\n\"1,5\",2.5\n",
                  {0, 1, -1},
                  ',',
                  true,
                  {"a", "b"},
                  {{"1,5", "2.5"}}},
        TReadCase{"AnyLineEndAndEmptyLinesSkipped",
                  "a,b\r\n\r\n1,2\r3,4\n\n,\n5,6",
                  Auto,
                  ',',
                  false,
                  {"a", "b"},
                  {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        TReadCase{"EmptyFieldsKeptEmptyHeaderNamed",
                  "a,,c\n1,,\n",
                  Auto,
                  ',',
                  false,
                  {"a", "Column 2", "c"},
                  {{"1", "", ""}}},
        TReadCase{"DecimalCommaDecidedPerColumn",
                  "dose;len\n\"12.5\";6,25\n0.5;4,2\n",
                  Auto,
                  ';',
                  true,
                  {"dose", "len"},
                  {{"12.5", "6,25"}, {"0.5", "4,2"}}},
        TReadCase{"Utf8ByteOrderMarkDropped",
                  "\xEF\xBB\xBFna\xC3\xAFve;x\n1;2\n",
                  Auto,
                  ';',
                  false,
                  {"na\xC3\xAFve", "x"},
                  {{"1", "2"}}},
        TReadCase{"Latin1Decoded",
                  "caf\xE9;x\n1;2\n",
                  Auto,
                  ';',
                  false,
                  {"caf\xC3\xA9", "x"},
                  {{"1", "2"}}}),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

// Each column keeps its own decimal mark: levels written with points beside values written with
// commas (ToothGrowth's doses from a spreadsheet in a decimal-comma locale).
TEST(TableReader, EachColumnHasItsOwnDecimalMark) {
    TTable table;
    std::string error;
    // CommaColumns holds one flag per column, and ColumnDecimalComma(c) tells TableFieldToNumber
    // which mark to accept. Row 1, column 2 is "15,2", read as 15.2, while column 1's "0.5" is
    // read with a point.
    ASSERT_TRUE(ReadTable("supp;dose;len\nVC;0.5;4,2\nOJ;1;15,2\nVC;2;23,6\n", {}, table, error))
        << error;
    EXPECT_EQ(table.CommaColumns, (std::vector<bool>{false, false, true}));
    double value = 0;
    EXPECT_TRUE(TableFieldToNumber(table.Rows[1][2], table.ColumnDecimalComma(2), value));
    EXPECT_EQ(value, 15.2);
    EXPECT_TRUE(TableFieldToNumber(table.Rows[0][1], table.ColumnDecimalComma(1), value));
    EXPECT_EQ(value, 0.5);
    // Set by the user, the mark holds for every column.
    ASSERT_TRUE(ReadTable("a;b\n1,5;2\n", {0, 0, -1}, table, error)) << error;
    EXPECT_EQ(table.CommaColumns, (std::vector<bool>{false, false}));
}

// A row with a field more or fewer than the header is refused by its line: an unquoted decimal
// comma in a comma-separated file would otherwise lose its fraction without a word.
TEST(TableReader, RowsWithMoreOrFewerFieldsThanTheHeaderAreRefused) {
    // Each case gives the text, the options and the exact error. The hint about quoting decimal
    // commas appears only when the separator is a comma.
    struct TCase {
        std::string Text;
        TTableReadOptions Options;
        std::string Error;
    };
    const TCase cases[] = {
        {"id,g,v\ns0,a,1\ns1,a,1,5\n", Auto,
         "Line 3 has 4 fields where the header has 3: every row needs one field per column; "
         "decimal commas must be quoted or the file saved with ';'."},
        // The user said the numbers have decimal commas, but they are not quoted.
        {"id,g,v\n\ns1,a,3,5\n",
         {0, 1, -1},
         "Line 3 has 4 fields where the header has 3: every row needs one field per column; "
         "decimal commas must be quoted or the file saved with ';'."},
        {"id;g;v\ns1;a;1\ns2;b\n", Auto,
         "Line 3 has 2 fields where the header has 3: every row needs one field per column."},
        {"id;g;v\ns1;a;1;x\n", Auto,
         "Line 2 has 4 fields where the header has 3: every row needs one field per column."},
        {"1\t2\n3\t4\t5\n", Auto,
         "Line 2 has 3 fields where line 1 has 2: every row needs one field per column."},
        {"a,b\n1,2\n3\n",
         {0, -1, 0},
         "Line 3 has 1 field where line 1 has 2: every row needs one field per column."},
    };
    for (const TCase& c : cases) {
        TTable table;
        std::string error;
        EXPECT_FALSE(ReadTable(c.Text, c.Options, table, error)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
        // A refused table keeps no rows.
        EXPECT_TRUE(table.Rows.empty());
    }
}

// Only a header that the reader found itself is reported as a possible data line.
TEST(TableReader, TellsAFoundHeaderFromAChosenOne) {
    TTable table;
    std::string error;
    // Here the reader decides on its own that the first line is a header, so HeaderDetected is
    // true. Forcing a header with option 1 keeps HasHeader but clears HeaderDetected, and option 0
    // reads both lines as rows.
    ASSERT_TRUE(ReadTable("s1,a,5\ns2,b,6\n", {}, table, error)) << error;
    EXPECT_TRUE(table.HasHeader);
    EXPECT_TRUE(table.HeaderDetected);
    ASSERT_TRUE(ReadTable("s1,a,5\ns2,b,6\n", {0, -1, 1}, table, error)) << error;
    EXPECT_TRUE(table.HasHeader);
    EXPECT_FALSE(table.HeaderDetected);
    ASSERT_TRUE(ReadTable("s1,a,5\ns2,b,6\n", {0, -1, 0}, table, error)) << error;
    EXPECT_FALSE(table.HasHeader);
    EXPECT_EQ(table.Rows.size(), 2u);
}

TEST(TableReader, RowsKnowTheirLinesInTheFile) {
    TTable table;
    std::string error;
    ASSERT_TRUE(ReadTable("a,b\n\n1,\"x\ny\"\n2,3\n", {}, table, error));
    EXPECT_EQ(table.RowLines, (std::vector<std::int64_t>{3, 5}));
}

TEST(TableReader, RefusesATextWithoutFields) {
    // Empty text, line ends alone, or a line of blanks around a separator all count as holding no
    // fields.
    for (const std::string text : {"", "\n\r\n", " , \n"}) {
        TTable table;
        std::string error;
        EXPECT_FALSE(ReadTable(text, {}, table, error)) << text;
        EXPECT_EQ(error, "The table holds no data: every line is empty.");
    }
}

TEST(TableReader, NumbersFollowTheDecimalMark) {
    double value = 0;
    // Blanks around the field, a sign and an exponent are accepted, but only with the decimal mark
    // passed in. Under a comma a point, grouped digits, a trailing comma and inf or nan are
    // refused; under a point a comma, an inner blank, hex and trailing letters are refused.
    EXPECT_TRUE(TableFieldToNumber(" -1,5e2 ", true, value));
    EXPECT_EQ(value, -150.0);
    EXPECT_TRUE(TableFieldToNumber("+2.5", false, value));
    EXPECT_EQ(value, 2.5);
    for (const char* bad : {"1.5", "1.000,5", "", "abc", "inf", "nan", "1,5,"})
        EXPECT_FALSE(TableFieldToNumber(bad, true, value)) << bad;
    for (const char* bad : {"1,5", "1 000", "0x10", "12a"})
        EXPECT_FALSE(TableFieldToNumber(bad, false, value)) << bad;
}

TEST(TableReader, TextFilesWithTitlesOrQuotesAreTables) {
    // What this program writes, and plain numbers, are not.
    for (const char* plain : {"1.5,2\r\n3,-4\r\n", "1\t2\r\n", "1,5;2,5\n", "", "\r\n1,2"})
        EXPECT_FALSE(LooksLikeTable(plain)) << plain;
    for (const char* table :
         {"cond1;cond2\n1;2\n", "\"4\";5\n", "1,2\n\"3\",4\n", "rt\n1\n", "1e5,2\n"})
        EXPECT_TRUE(LooksLikeTable(table)) << table;
}

}   // namespace
