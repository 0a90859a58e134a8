// SPDX-License-Identifier: GPL-3.0-or-later
// The columns of a long table that a reshaping reads, kept without a string per field: a
// subject or factor column as one index per row into its names (each name held once, in
// order of first appearance), the value column as one exact decimal per row. A table file is
// read into them in parts, so that the memory grows with the rows and the used columns, not
// with the file; a table already read whole (the import dialog's) is taken column by column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/TableReader.h"
#include "sheet/CellBuffer.h"
#include "stats/NumberFormat.h"

// The names of a column in order of first appearance, held once each in one block of text
// with an open-addressing index, and each row's index among them: one byte a row while the
// column has fewer than 255 names, two while it has fewer than 65535, else four.
// A column of one entry a row: millions of them are taken in blocks of huge pages.
template <class T>
using TRowVector = std::vector<T, THugePageAllocator<T>>;

class TNameColumn {
public:
    // The index of name, added when it is new.
    int Add(std::string_view name);
    void AddRow(std::string_view field);

    int Count() const { return static_cast<int>(ends_.size()); }
    std::string_view Name(int index) const {
        const auto i = static_cast<std::size_t>(index);
        return std::string_view(text_).substr(ends_[i] - Length(i), Length(i));
    }
    std::vector<std::string> Names() const;
    std::size_t Rows() const { return rows_; }
    // The row's name index, -1 for an empty field.
    int Id(std::size_t row) const {
        switch (width_) {
            case 1: return narrow_[row] == 0xFF ? -1 : narrow_[row];
            case 2: return medium_[row] == 0xFFFF ? -1 : medium_[row];
            default: return wide_[row];
        }
    }
    // The first row with an empty field, -1 when there is none.
    std::int64_t FirstEmpty() const { return firstEmpty_; }
    void Reserve(std::size_t rows);

private:
    // A name of at most eight bytes is its own key (its bytes, packed without a gap), compared
    // in one step; a longer one is keyed by its hash and compared byte by byte.
    static constexpr std::size_t ShortName = 8;
    std::size_t Length(std::size_t i) const { return ends_[i] - (i ? ends_[i - 1] : 0); }
    bool Is(int id, std::uint64_t key, std::size_t length) const {
        return keys_[static_cast<std::size_t>(id)] == key &&
               Length(static_cast<std::size_t>(id)) == length;
    }
    std::size_t Slot(std::uint64_t key, std::size_t length) const {
        return ((key ^ length) * 0x9E3779B97F4A7C15ULL) >> shift_;
    }
    void Widen();
    void Rehash(std::size_t slots);
    int Insert(std::string_view name, std::uint64_t key, std::size_t slot);

    std::string text_;                // the names one after another
    std::vector<std::size_t> ends_;   // where each name ends in text_
    std::vector<std::uint64_t> keys_;
    std::vector<std::int32_t> slots_;   // name index or -1, a power of two, at most half taken
    int shift_ = 64;                    // 64 - log2 of the slots
    int width_ = 1;
    TRowVector<std::uint8_t> narrow_;
    TRowVector<std::uint16_t> medium_;
    TRowVector<std::int32_t> wide_;
    std::size_t rows_ = 0;
    std::int64_t firstEmpty_ = -1;
    int last_ = -1;   // the last name found: rows of one subject mostly come together
};

// The value column: per row an exact decimal small enough to be a double exactly (the
// digits below 2^53, the exponent within ±22), or else the field's text kept aside with its
// double; an empty field or one that is no number is marked, and the first such field kept.
class TValueColumn {
public:
    explicit TValueColumn(bool decimalComma = false) : decimalComma_(decimalComma) {}
    void AddRow(std::string_view field);
    // AddRow of a field whose digits ScanPlainDecimal has read already (the mark being '.').
    void AddRow(std::string_view field, const TPlainDecimal& decimal) {
        // As the quick reading in AddRow: at most 18 digits, no negative zero, trailing zeros
        // taken into the exponent (which stays within ±18), the rest below 2^53.
        if (decimal.Digits <= 18 && !(decimal.Negative && decimal.Mantissa == 0)) {
            std::uint64_t digits = decimal.Mantissa;
            int exponent = -decimal.FractionDigits;
            if (digits == 0) exponent = 0;
            while (digits != 0 && digits % 10 == 0) {
                digits /= 10;
                ++exponent;
            }
            if (digits < ExactDigits) {
                const auto d = static_cast<std::int64_t>(digits);
                PushDigits(decimal.Negative ? -d : d);
                exponents_.push_back(static_cast<std::int16_t>(exponent));
                return;
            }
        }
        AddRow(field);
    }

    std::size_t Size() const { return exponents_.size(); }
    void Reserve(std::size_t rows);
    // False for an empty field or one that is no number.
    bool IsNumber(std::size_t row) const { return exponents_[row] > NotANumber; }
    // The first row whose field is empty or no number (-1 when there is none), and its field.
    std::int64_t FirstBad() const { return firstBad_; }
    const std::string& FirstBadText() const { return firstBadText_; }

    // The value as the table reader reads it (TableFieldToNumber).
    double Value(std::size_t row) const;
    // The exact decimal value; false when the field is past TextToDecimal's limits.
    bool Decimal(std::size_t row, TDecimal& decimal) const;
    // The field as a data file's cell text (see PlainNumberText).
    std::string CellText(std::size_t row, char decimalSeparator) const;
    TLocaleFormat Format() const;

private:
    static constexpr std::uint64_t ExactDigits = std::uint64_t{1} << 53;
    static constexpr std::int16_t Empty = INT16_MIN;
    static constexpr std::int16_t NotANumber = INT16_MIN + 1;
    static constexpr std::int16_t Aside = INT16_MIN + 2;
    struct TAside {
        std::string Text;
        double Value;
    };
    std::int64_t Digits(std::size_t row) const { return wide_ ? digits_[row] : digits32_[row]; }
    void PushDigits(std::int64_t digits) {
        if (!wide_ && (digits > INT32_MAX || digits < INT32_MIN)) Widen();
        if (wide_)
            digits_.push_back(digits);
        else
            digits32_.push_back(static_cast<std::int32_t>(digits));
    }
    void Widen();

    bool decimalComma_;
    // Signed digits (for Aside the index into aside_): four bytes each while they fit.
    bool wide_ = false;
    TRowVector<std::int32_t> digits32_;
    TRowVector<std::int64_t> digits_;
    TRowVector<std::int16_t> exponents_;
    std::vector<TAside> aside_;
    std::int64_t firstBad_ = -1;
    std::string firstBadText_;
};

// A long table's header and options as TTable holds them, the rows' lines, and the used columns.
struct TLongColumns {
    std::vector<std::string> Header;
    char Separator = ',';
    bool DecimalComma = false;
    std::vector<bool> CommaColumns;
    bool HasHeader = false;
    bool HeaderDetected = false;
    std::int64_t Rows = 0;

    // Name columns by table column (subject and factors), and the value column.
    std::vector<int> NameColumnIndex;   // per table column: index into NameColumns or -1
    std::deque<TNameColumn> NameColumns;
    int ValueColumnIndex = -1;
    TValueColumn Values;

    int ColumnCount() const { return static_cast<int>(Header.size()); }
    bool ColumnDecimalComma(int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < CommaColumns.size()
                   ? CommaColumns[static_cast<std::size_t>(column)]
                   : DecimalComma;
    }
    // The name column of table column c (which must be one).
    const TNameColumn& Names(int column) const {
        return NameColumns[static_cast<std::size_t>(
            NameColumnIndex[static_cast<std::size_t>(column)])];
    }
    bool HasNames(int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < NameColumnIndex.size() &&
               NameColumnIndex[static_cast<std::size_t>(column)] >= 0;
    }
    // The 1-based line of the file where data row `row` starts.
    std::int64_t RowLine(std::int64_t row) const;

    // Sets up the kept columns: value (or -1) and the name columns, once the header is known.
    void KeepColumns(int value, const std::vector<int>& names);
    // Records the line of the next row.
    void AddRowLine(std::int64_t line);
    // Room for about that many rows in the kept columns.
    void Reserve(std::size_t rows);
    // Adds a data row of fields (as many as the header has); value, when given, holds the
    // value field's digits as ScanPlainDecimal read them.
    template <class Field>
    void AddRow(std::size_t fields, Field&& field, const TPlainDecimal* value = nullptr) {
        if (ValueColumnIndex >= 0 && static_cast<std::size_t>(ValueColumnIndex) < fields) {
            if (value)
                Values.AddRow(field(static_cast<std::size_t>(ValueColumnIndex)), *value);
            else
                Values.AddRow(field(static_cast<std::size_t>(ValueColumnIndex)));
        }
        for (std::size_t k = 0; k < kept_.size(); ++k)
            NameColumns[k].AddRow(field(static_cast<std::size_t>(kept_[k])));
        ++Rows;
    }

private:
    std::vector<int> kept_;   // table column of each name column
    // Lines of rows where the line is not the one after the previous row's: (row, line).
    std::vector<std::pair<std::int64_t, std::int64_t>> lineSteps_;
    std::int64_t lastLine_ = 0;   // the line of the last row
};

// Which columns a reshaping needs, told the table's header as the reader found it: the value
// column (or -1) and the name columns. Called once, before the rows are kept.
using TLongColumnChooser =
    std::function<void(const TLongColumns& header, int& value, std::vector<int>& names)>;

// Reads the table file name as ReadTableFile and ReadTable read it, with the same refusals and
// the same header, separator and decimal marks, but keeps only the chosen columns.
bool ReadLongColumnsFile(const std::string& name, const TTableReadOptions& options,
                         const TLongColumnChooser& choose, TLongColumns& columns,
                         std::string& error);
// The same from text decoded already, taken partBytes at a time as a file is (0: at once).
bool ReadLongColumns(std::string_view text, const TTableReadOptions& options,
                     const TLongColumnChooser& choose, TLongColumns& columns, std::string& error,
                     std::size_t partBytes = 0);

// The chosen columns of a table read whole.
void TakeLongColumns(const TTable& table, int value, const std::vector<int>& names,
                     TLongColumns& columns);
