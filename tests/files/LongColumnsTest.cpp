// SPDX-License-Identifier: GPL-3.0-or-later
// The used columns of a long table read in parts: the same header, decimal marks, rows, lines,
// names, values and refusals as the table reader gives for the whole text, wherever the parts
// end; the value column's own number reading against the general one; and the cells of a
// reshaped table put into the buffer as reading their texts puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/LongColumns.h"
#include "files/LongTable.h"
#include "files/TableReader.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"
#include "stats/PlainNumber.h"

namespace {

// Every column kept: the first as the values, the others as names.
void KeepAll(const TLongColumns& header, int& value, std::vector<int>& names) {
    value = 0;
    for (int c = 1; c < header.ColumnCount(); ++c) names.push_back(c);
}

std::vector<int> Others(const TTable& table) {
    std::vector<int> names;
    for (int c = 1; c < table.ColumnCount(); ++c) names.push_back(c);
    return names;
}

// What the reader keeps, in words, so that two readings compare with one EXPECT_EQ.
std::string Describe(const TLongColumns& t) {
    std::string d = "sep " + std::string(1, t.Separator) + (t.HasHeader ? " header" : "") +
                    (t.HeaderDetected ? " detected" : "") + "\ncolumns";
    for (std::size_t c = 0; c < t.Header.size(); ++c)
        d += " [" + t.Header[c] + (t.ColumnDecimalComma(static_cast<int>(c)) ? "," : "") + "]";
    d += "\nrows " + std::to_string(t.Rows) + "\n";
    for (std::int64_t r = 0; r < t.Rows; ++r) {
        const auto row = static_cast<std::size_t>(r);
        d += "line " + std::to_string(t.RowLine(r)) + ":";
        d += t.Values.IsNumber(row)
                 ? " " + t.Values.CellText(row, '.') + " (" +
                       std::to_string(std::bit_cast<std::uint64_t>(t.Values.Value(row))) + ")"
                 : std::string(" -");
        for (const TNameColumn& names : t.NameColumns) {
            const int id = names.Id(row);
            d += " " + (id < 0 ? std::string("()")
                               : std::to_string(id) + "=" + std::string(names.Name(id)));
        }
        d += "\n";
    }
    d += "bad " + std::to_string(t.Values.FirstBad()) + " " + t.Values.FirstBadText();
    for (const TNameColumn& names : t.NameColumns)
        d += " empty " + std::to_string(names.FirstEmpty());
    return d;
}

struct TPartCase {
    const char* Name;
    std::string Text;
    TTableReadOptions Options;
};

class LongColumnsInParts : public testing::TestWithParam<TPartCase> {};

TEST_P(LongColumnsInParts, KeepWhatTheTableReaderReads) {
    const TPartCase& c = GetParam();
    TTable table;
    std::string wholeError;
    const bool whole = ReadTable(c.Text, c.Options, table, wholeError);
    TLongColumns expected;
    if (whole) TakeLongColumns(table, 0, Others(table), expected);
    for (std::size_t part : {0, 1, 2, 3, 5, 64}) {
        SCOPED_TRACE("parts of " + std::to_string(part) + " bytes");
        TLongColumns columns;
        std::string error;
        EXPECT_EQ(ReadLongColumns(c.Text, c.Options, KeepAll, columns, error, part), whole);
        EXPECT_EQ(error, wholeError);
        if (whole) {
            EXPECT_EQ(Describe(columns), Describe(expected));
        }
    }
}

TTableReadOptions NoHeader() {
    TTableReadOptions options;
    options.Header = 0;
    return options;
}

TTableReadOptions Semicolon() {
    TTableReadOptions options;
    options.Separator = ';';
    options.DecimalComma = 1;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongColumnsInParts,
    testing::Values(
        TPartCase{"CrLf", "rt,subj,cond\r\n1.5,s1,a\r\n2,s2,b\r\n-0,s1,b\r\n", {}},
        TPartCase{"CrAlone", "rt,subj,cond\r1.5,s1,a\r\r2,s2,b\r", {}},
        TPartCase{"MixedEndsAndBlankLines",
                  "rt,subj\n\n1,s1\r\n   \n,,\n2,s2\r3, s3 \n\t4\t,\ts4\t",
                  {}},
        TPartCase{"QuotedFieldsOverLines",
                  "\"r\nt\",\"sub,j\"\n\"1\",\"a\"\"b\"\n2,\"two\r\nlines\"\n\"3\"  ,x\n",
                  {}},
        TPartCase{"LastLineOneFieldNoEnd", "rt\n1\n2", {}},
        TPartCase{"LastLineQuotedNoEnd", "rt,s\n1,\"a", {}},
        TPartCase{"NoHeaderFound", "1,a\n2,b\n", {}},
        TPartCase{"NoHeaderChosen", "rt,s\n1,a\n", NoHeader()},
        TPartCase{"DecimalCommaFound", "rt;s\n1,5;a\n2,25;b\n1e3;c\n", {}},
        TPartCase{"DecimalCommaChosen", "rt;s\n1,5;a\n2,25;b\n", Semicolon()},
        TPartCase{"Tabs", "rt\ts\n 1 \t a b \n2\t\n", {}},
        TPartCase{"OddValues",
                  "rt,s\n007,a\n+5,b\n.5,c\n5.,d\n1e-400,e\n123456789012345678901234567890,f\n"
                  "0.1234567890123456789,g\n9007199254740993,h\n\" 3 \",i\n12a,j\n,k\n",
                  {}},
        TPartCase{"EmptyNames", "rt,s,c\n1,,a\n2,b,\n", {}},
        TPartCase{"FieldMoreWithDigits", "rt,s\n1,a\n2,5,b\n", {}},
        TPartCase{"FieldFewer", "rt,s\n1,a\n2\n3,b\n", {}},
        TPartCase{"FieldMoreNoHeader", "1,2\n3,4,5\n", NoHeader()},
        TPartCase{"OnlyEmptyLines", "\n\r\n , \n", {}}, TPartCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<TPartCase>& info) { return std::string(info.param.Name); });

// More rows than the reader holds back before it decides the header and decimal marks.
TEST(LongColumns, RowsPastTheFirstThousandInParts) {
    std::string text = "value;id;cond\r\n";
    std::mt19937 rng(5);
    for (int r = 0; r < 2500; ++r) {
        text += std::to_string(rng() % 1000) + "," + std::to_string(rng() % 10) + ";p" +
                std::to_string(r / 7) + ";" + (r % 3 == 0 ? "\"c\r\n1\"" : "c2") +
                (r % 11 == 0 ? "\r" : "\r\n");
    }
    TTable table;
    std::string error;
    ASSERT_TRUE(ReadTable(text, {}, table, error)) << error;
    TLongColumns expected, columns;
    TakeLongColumns(table, 0, Others(table), expected);
    for (std::size_t part : {0, 7, 4096}) {
        ASSERT_TRUE(ReadLongColumns(text, {}, KeepAll, columns, error, part)) << error;
        EXPECT_EQ(Describe(columns), Describe(expected)) << part;
    }
}

// Data lines read in one look (plain fields) and the general way (quotes, blanks, CR alone,
// lines of empty fields, odd numbers) mixed at random past the first thousand rows, the value
// column in the middle: the same columns as the table reader's; and a line of a field more or
// less late in the table refused with the same message.
TEST(LongColumns, QuickAndGeneralLinesMixedAtRandom) {
    const char* const values[] = {"1.5",
                                  "-0",
                                  "-0.000",
                                  "007",
                                  "12.50",
                                  "1e3",
                                  "",
                                  "x",
                                  "5.",
                                  ".5",
                                  "-",
                                  "1,5",
                                  "+2",
                                  "0.0",
                                  "123456789012345678",
                                  "1234567890123456789",
                                  "9007199254740993",
                                  "100000000000000000",
                                  "-3.25",
                                  "42"};
    const char* const names[] = {"a",         "ab",        "ba", "abc", "abcd", "abcde", "abcdefgh",
                                 "abcdefghi", "a\xc3\xa9", "",   "A",   "s10",  "s1"};
    std::mt19937 rng(17);
    const auto pick = [&rng](const auto& list) {
        return std::string(list[rng() % std::size(list)]);
    };
    const auto choose = [](const TLongColumns&, int& value, std::vector<int>& kept) {
        value = 1;
        kept = {0, 2};
    };
    for (const char separator : {',', ';', '\t'}) {
        for (const char* const odd : {"", "more", "fewer"}) {
            std::string text = std::string("subj") + separator + "rt" + separator + "cond\n";
            const char* const ends[] = {"\n", "\r\n", "\r"};
            int quick = 0;
            for (int r = 0; r < 3000; ++r) {
                std::string value =
                    r % 5 ? std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100)
                          : pick(values);
                if (separator != ';' && value.find(',') != std::string::npos)
                    value = "\"" + value + "\"";
                std::string subject = r % 3 ? "s" + std::to_string(rng() % 40) : pick(names);
                std::string condition = r % 2 ? "c" + std::to_string(rng() % 3) : pick(names);
                switch (rng() % 12) {
                    case 0: subject = "\"" + subject + "\""; break;
                    case 1: condition = " " + condition + (separator == '\t' ? " " : "\t"); break;
                    case 2: condition = "\"c\r\nd\""; break;
                    case 3: text += std::string(2, separator) + "\n"; break;   // no text
                    default: ++quick;
                }
                if (r == 2500 && odd == std::string("more"))
                    condition += separator + std::string("7");
                if (r == 2600 && odd == std::string("fewer")) {
                    text += subject + separator + value + "\n";
                    continue;
                }
                text += subject + separator + value + separator + condition + ends[rng() % 3];
            }
            ASSERT_GT(quick, 1800);
            TTableReadOptions options;
            options.Separator = separator;
            TTable table;
            std::string wholeError;
            const bool whole = ReadTable(text, options, table, wholeError);
            EXPECT_EQ(whole, odd == std::string("")) << wholeError;
            TLongColumns expected;
            if (whole) TakeLongColumns(table, 1, {0, 2}, expected);
            for (std::size_t part : {0, 3, 4096}) {
                SCOPED_TRACE(std::string("separator ") + separator + ", " + odd + ", parts of " +
                             std::to_string(part));
                TLongColumns columns;
                std::string error;
                ASSERT_EQ(ReadLongColumns(text, options, choose, columns, error, part), whole);
                EXPECT_EQ(error, wholeError);
                if (whole) {
                    EXPECT_EQ(Describe(columns), Describe(expected));
                }
            }
        }
    }
}

// Names of one to a dozen bytes that differ in one byte (a zero byte and bytes past 127
// among them) keep their own indices, found again on every later row.
TEST(LongColumns, NamesOfEveryShortLengthKeepTheirOwnIndex) {
    TNameColumn names;
    std::vector<std::string> added;
    std::mt19937 rng(3);
    const char alphabet[] = {'a', 'b', '\0', '\xff', '\x80', '1'};
    for (int k = 0; k < 6000; ++k) {
        std::string name(1 + rng() % 12, 'a');
        for (char& c : name) c = alphabet[rng() % std::size(alphabet)];
        added.push_back(name);
    }
    std::vector<std::string> distinct;
    std::vector<int> expected;
    for (const std::string& name : added) {
        const auto at = std::find(distinct.begin(), distinct.end(), name);
        expected.push_back(static_cast<int>(at - distinct.begin()));
        if (at == distinct.end()) distinct.push_back(name);
        names.AddRow(name);
    }
    ASSERT_EQ(names.Count(), static_cast<int>(distinct.size()));
    for (std::size_t r = 0; r < added.size(); ++r) {
        ASSERT_EQ(names.Id(r), expected[r]) << r;
        ASSERT_EQ(names.Name(expected[r]), added[r]) << r;
    }
}

// A name column grows from one byte a row to two and four without losing an index.
TEST(LongColumns, NameIndicesWidenAsNamesCome) {
    TNameColumn names;
    std::vector<int> expected;
    for (int r = 0; r < 140'000; ++r) {
        if (r % 1000 == 999) {
            names.AddRow("");
            expected.push_back(-1);
            continue;
        }
        const int n = r < 100'000 ? r / 2 : r % 500;
        names.AddRow("n" + std::to_string(n));
        expected.push_back(n);
    }
    ASSERT_EQ(names.Count(), 50'000);
    EXPECT_EQ(names.FirstEmpty(), 999);
    for (std::size_t r = 0; r < expected.size(); ++r) ASSERT_EQ(names.Id(r), expected[r]) << r;
    EXPECT_EQ(names.Name(12345), "n12345");
}

// The value column's quick reading of plain numbers gives what the general reading gives: the
// field's number, which its cell text reads back to (a negative zero's text "0" reads as +0).
TEST(LongColumns, ValuesReadAsTheTableReaderReadsThem) {
    std::mt19937_64 rng(9);
    const char* const fixed[] = {"0",
                                 "-0",
                                 "00",
                                 "-00.000",
                                 "007",
                                 "1.50",
                                 "-1",
                                 "0.0",
                                 "1e5",
                                 "1,5",
                                 "1.5.",
                                 "-",
                                 ".",
                                 "9007199254740993",
                                 "999999999999999999",
                                 "9999999999999999999",
                                 "4294967296",
                                 "-2147483649"};
    for (bool comma : {false, true}) {
        std::vector<std::string> fields(std::begin(fixed), std::end(fixed));
        for (int k = 0; k < 20000; ++k) {
            std::string f = rng() % 4 == 0 ? "-" : "";
            const int intDigits = static_cast<int>(rng() % 12);
            const int fracDigits = static_cast<int>(rng() % 10);
            for (int d = 0; d < intDigits; ++d) f += static_cast<char>('0' + rng() % 10);
            if (rng() % 3) {
                f += comma ? ',' : '.';
                for (int d = 0; d < fracDigits; ++d) f += static_cast<char>('0' + rng() % 10);
            }
            fields.push_back(f);
        }
        TValueColumn values(comma);
        for (const std::string& f : fields) values.AddRow(f);
        const TLocaleFormat format = values.Format();
        for (std::size_t r = 0; r < fields.size(); ++r) {
            SCOPED_TRACE(fields[r]);
            double expected = 0;
            const bool number =
                !fields[r].empty() && TableFieldToNumber(fields[r], comma, expected);
            ASSERT_EQ(values.IsNumber(r), number);
            if (!number) continue;
            const std::string text = PlainNumberText(fields[r], format, ',');
            EXPECT_EQ(values.CellText(r, ','), text);
            double fromText = 0;
            ASSERT_TRUE(TextToNumber(text, fromText, TLocaleFormat{',', '.'}));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(values.Value(r)),
                      std::bit_cast<std::uint64_t>(fromText));
            EXPECT_EQ(values.Value(r), expected);
            TDecimal want, got;
            const bool exact = TextToDecimal(fields[r], want, format);
            ASSERT_EQ(values.Decimal(r, got), exact);
            if (exact) {
                EXPECT_TRUE(got.Digits == want.Digits && got.Exponent == want.Exponent &&
                            got.Negative == want.Negative);
            }
        }
    }
}

// Reshaping the table's columns gives the buffer (bit for bit) and the sheet that reshaping its
// texts and reading that sheet give.
void ExpectColumnsGiveWhatTheTextsGive(const TTable& table, const TLongSpec& spec) {
    std::string error;
    TTableImport viaTexts;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', viaTexts, error)) << error;
    TSheet sheet;
    FillSheet(sheet, viaTexts);
    TCellBuffer expected, buffer;
    TMessages messages;
    ReadCells2Buffer(sheet, expected, messages, TLocaleFormat{'.', ','});
    ASSERT_TRUE(messages.empty());

    auto columns = std::make_shared<TLongColumns>();
    TakeLongColumns(table, spec.Value, NameColumnsOf(spec), *columns);
    TTableImport result;
    ASSERT_TRUE(ReshapeLongColumns(columns, spec, '.', result, error)) << error;
    result.Cells->FillBuffer(buffer, TLocaleFormat{'.', ','});
    EXPECT_EQ(buffer.Reference, expected.Reference);
    EXPECT_EQ(buffer.DataColumns, expected.DataColumns);
    EXPECT_EQ(buffer.DataRows, expected.DataRows);
    ASSERT_EQ(buffer.Values.size(), expected.Values.size());
    for (std::size_t p = 0; p < buffer.Values.size(); ++p)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(buffer.Values[p]),
                  std::bit_cast<std::uint64_t>(expected.Values[p]))
            << p;
    TSheet direct;
    FillSheet(direct, result);
    ASSERT_EQ(direct.ColCount(), sheet.ColCount());
    ASSERT_EQ(direct.RowCount(), sheet.RowCount());
    for (int col = 0; col < sheet.ColCount(); ++col)
        for (int r = 0; r < sheet.RowCount(); ++r)
            EXPECT_EQ(direct.Cell(col, r), sheet.Cell(col, r)) << col << "," << r;
}

// The buffer of a reshaped table holds what reading its sheet of texts would: the first value
// choosing the reference, averaged cells, empty cells of a smaller group.
TEST(LongColumns, CellsGoIntoTheBufferAsTheirTextsRead) {
    const char* const texts[] = {
        "s,g,t,v\n1,a,x,2.5\n1,a,y,3.25\n2,b,x,1e2\n2,b,y,7\n3,a,x,0.1\n3,a,y,0.2\n3,a,y,0.4\n",
        "s,g,t,v\n1,a,x,1000000.5\n1,a,y,1000000.25\n2,b,x,999999.75\n2,b,y,3\n",
        "s,g,t,v\n1,a,x,1000000.5\n1,a,x,1000001\n1,a,y,2\n2,b,x,1\n2,b,y,1e7\n",
        "s,g,t,v\n1,a,x,-0\n1,a,y,5e-324\n2,b,x,1.7976931348623157e308\n2,b,y,0.3\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TTable table;
        std::string error;
        ASSERT_TRUE(ReadTable(text, {}, table, error)) << error;
        TLongSpec spec;
        spec.Value = 3;
        spec.Subject = 0;
        spec.Between = {1};
        spec.Within = {2};
        ExpectColumnsGiveWhatTheTextsGive(table, spec);
    }
}

// Without a subject column each row is a subject, and the buffer is filled row after row:
// groups of unequal size, a first row outside the first group (whose first row chooses the
// reference), two between factors, a chosen level order, a value past 1e6, -0 and 5e-324.
TEST(LongColumns, RowsAsSubjectsGoIntoTheBufferAsTheirTextsRead) {
    struct TCase {
        const char* Text;
        std::vector<int> Between;
        std::map<int, std::vector<std::string>> Order;
    };
    const TCase cases[] = {
        {"g,v\nb,1\na,2\nb,3\nb,4.5\na,-0\nc,5e-324\n", {0}, {}},
        {"g,v\nb,2.5\na,1000000.5\nb,3\na,999999.25\n", {0}, {}},
        {"g,v\nb,2.5\na,1000000.5\nb,3\na,999999.25\n", {0}, {{0, {"a", "b"}}}},
        {"g,h,v\nx,1,0.1\ny,2,0.2\nx,2,0.3\ny,1,0.4\nx,1,0.5\ny,2,1e2\nx,2,7\ny,1,8\n",
         {0, 1},
         {{1, {"2", "1"}}}},
        {"g,v\n2,1.5\n10,2.5\n2,-3\n10,4\n1,5\n", {0}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TTable table;
        std::string error;
        ASSERT_TRUE(ReadTable(c.Text, {}, table, error)) << error;
        TLongSpec spec;
        spec.Value = table.ColumnCount() - 1;
        spec.Between = c.Between;
        spec.LevelOrder = c.Order;
        ExpectColumnsGiveWhatTheTextsGive(table, spec);
    }
}

}   // namespace
