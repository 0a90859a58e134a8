// SPDX-License-Identifier: GPL-3.0-or-later
// The table reader: delimited text as spreadsheets and experiment software write it, with a
// header line, quoted fields (RFC 4180, parsed by libcsv), a comma, semicolon or tab between
// fields and numbers with a decimal point or a decimal comma. The separator, the header line
// and the decimal mark are found from the text unless the caller sets them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TTableReadOptions {
    char Separator = 0;      // ',', ';' or '\t'; 0 finds it from the text
    int DecimalComma = -1;   // 1 decimal comma, 0 decimal point, -1 found from the text
    int Header = -1;         // 1 the first line is a header, 0 it is data, -1 found from the text
};

// The decimal mark of one column of numbers, the same rule for tables and pasted blocks: a
// comma when the column holds numbers written with a comma and none written with a point.
class TDecimalMarkVote {
public:
    void Add(std::string_view field);
    bool Comma() const { return commas_ > 0 && points_ == 0; }

private:
    int commas_ = 0, points_ = 0;
};

struct TTable {
    std::vector<std::string> Header;              // column names (from the header or "1", "2", ...)
    std::vector<std::vector<std::string>> Rows;   // data rows, each padded to the column count
    std::vector<std::int64_t> RowLines;           // 1-based line of the file where each row starts
    char Separator = ',';
    bool DecimalComma = false;        // some column is read with a decimal comma
    std::vector<bool> CommaColumns;   // per column: its numbers have a decimal comma
    bool HasHeader = false;
    bool HeaderDetected = false;   // HasHeader was found from the text, not set

    int ColumnCount() const { return static_cast<int>(Header.size()); }
    bool ColumnDecimalComma(int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < CommaColumns.size()
                   ? CommaColumns[static_cast<std::size_t>(column)]
                   : DecimalComma;
    }
};

// Reads decoded UTF-8 text (see DecodeFileText). Empty lines are skipped; CR LF, LF and CR end
// lines. The decimal mark is decided column by column unless options set it. Returns false
// with error set when the text holds no table (no line with a field), libcsv cannot read it
// (a quote left open is read to the end, as spreadsheets do), or a data row holds more or
// fewer fields than the header (or the first line), named by its line.
bool ReadTable(std::string_view text, const TTableReadOptions& options, TTable& table,
               std::string& error);

// The refusal of a data row on line `line` with count fields where the first row (on line
// firstLine, the header when hasHeader) has expected; fraction when the extra fields look like
// the decimals of a number cut in two by a decimal comma.
std::string FieldCountMessage(std::int64_t line, std::size_t count, std::size_t expected,
                              bool hasHeader, std::int64_t firstLine, bool fraction);

// The separator the reader would find in text: the one of comma, semicolon and tab that the
// first lines hold outside quotes in the most even numbers, comma when none appears.
char DetectSeparator(std::string_view text);

// A field as a number: surrounding blanks ignored, optional sign, digits with at most one
// decimal mark (',' when decimalComma, else '.') and an optional exponent. No thousands marks.
bool TableFieldToNumber(std::string_view field, bool decimalComma, double& value);

// True when a ".csv" or ".txt" file's text is a table rather than plain numbers: its first
// non-empty line holds a letter or any other character that is not part of a number, a
// separator or a blank, or the text holds a quote within its first lines. Files that this
// program writes never are. Only the first TableSampleBytes of the text are looked at.
constexpr std::size_t TableSampleBytes = 64 * 1024;
bool LooksLikeTable(std::string_view text);

// The separator's name as the command line and the import dialog spell it: ",", ";", "tab".
std::string SeparatorName(char separator);
