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
    ASSERT_TRUE(ReadTable(DecodeFileText(c.Text), c.Options, table, error)) << error;
    EXPECT_EQ(table.Separator, c.Separator);
    EXPECT_EQ(table.DecimalComma, c.DecimalComma);
    EXPECT_EQ(table.Header, c.Header);
    EXPECT_EQ(table.Rows, c.Rows);
}

const TTableReadOptions Auto{};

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
        TReadCase{"ShortRowsPaddedEmptyHeaderNamed",
                  "a,,c\n1\n",
                  Auto,
                  ',',
                  false,
                  {"a", "Column 2", "c"},
                  {{"1", "", ""}}},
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

TEST(TableReader, RowsKnowTheirLinesInTheFile) {
    TTable table;
    std::string error;
    ASSERT_TRUE(ReadTable("a,b\n\n1,\"x\ny\"\n2,3\n", {}, table, error));
    EXPECT_EQ(table.RowLines, (std::vector<std::int64_t>{3, 5}));
}

TEST(TableReader, RefusesATextWithoutFields) {
    for (const std::string text : {"", "\n\r\n", " , \n"}) {
        TTable table;
        std::string error;
        EXPECT_FALSE(ReadTable(text, {}, table, error)) << text;
        EXPECT_EQ(error, "The table holds no data: every line is empty.");
    }
}

TEST(TableReader, NumbersFollowTheDecimalMark) {
    double value = 0;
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
