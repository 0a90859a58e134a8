// SPDX-License-Identifier: GPL-3.0-or-later
// Tables into sheets: a long table (one row per observation or trial, with a value column, a
// subject column and factor columns) reshaped into the sheet's conditions with its design, and
// a wide table (one column per condition) taken column by column. Both return the data cells
// and any notes or the refusal as texts; the caller shows them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "design/Design.h"
#include "files/LongColumns.h"
#include "files/TableReader.h"
#include "sheet/Sheet.h"

constexpr int MaxTableFactors = 3;

// Columns are 0-based indices into the table.
struct TLongSpec {
    int Value = -1;
    int Subject = -1;           // -1: every row is a subject of its own (between factors only)
    std::vector<int> Between;   // in the order chosen
    std::vector<int> Within;
    bool DropIncomplete = false;
    // Level orders chosen by the user, by factor column: every level of the column once. A
    // factor column without an entry takes DefaultLevelOrder.
    std::map<int, std::vector<std::string>> LevelOrder;
};

struct TCellBuffer;

// The data cells of a reshaped long table, made into texts or numbers only as they are
// taken: a cell is one row's value (its exact decimal) or the mean of several.
class TLongCells {
public:
    int Columns() const { return groups_ * conditions_; }
    int Rows() const { return rows_; }
    // The cell's text as the sheet holds it; empty for an empty cell.
    std::string Text(int column, int row) const;
    // Fills buffer (reset to the cells' size) with what reading the cells' texts under
    // format would give (see ReadCells2Buffer); format's decimal mark is the one the cells
    // were made with.
    void FillBuffer(TCellBuffer& buffer, const TLocaleFormat& format) const;

    // What the reshaping fills in.
    std::int32_t Code(int column, int row) const;
    // The same for the cell of between group group and within condition condition.
    std::int32_t Code(int group, int condition, int row) const {
        const std::int32_t s =
            SubjectAt()[static_cast<std::size_t>(group) * static_cast<std::size_t>(rows_) +
                        static_cast<std::size_t>(row)];
        if (s < 0 || rowPerSubject_) return s;
        return cellRow_[static_cast<std::size_t>(s) * static_cast<std::size_t>(conditions_) +
                        static_cast<std::size_t>(condition)];
    }

    std::shared_ptr<const TLongColumns> table_;
    int groups_ = 0, conditions_ = 0, rows_ = 0;
    char decimalSeparator_ = '.';
    TRowVector<std::int32_t> cellRow_;    // [subject * conditions + condition]: see LongTable.cpp
    std::vector<std::string> averaged_;   // the texts of averaged cells
    // Without a subject column every row is a subject of its own with its one cell, placed
    // in its group's column below the group's earlier rows: the subject is the row, cellRow_
    // stays empty, and subjectAt_ is placed from the rows' groups only when a cell is taken
    // by its place (the buffer is filled row after row without it).
    struct TBetweenFactor {
        const TNameColumn* Ids = nullptr;   // a name column of table_
        std::vector<int> Level;             // by name index
        int Levels = 0;
    };
    bool rowPerSubject_ = false;
    std::vector<TBetweenFactor> between_;
    TRowVector<std::int32_t> subjectAt_;   // [group * rows + row]: the subject, or -1

private:
    int GroupOfRow(std::size_t row) const;
    const TRowVector<std::int32_t>& SubjectAt() const;
    mutable std::once_flag placed_;
};

// The sheet's data cells, condition by condition, and what the user is to be told.
struct TTableImport {
    TDesign Design;
    bool DesignKnown = false;                        // false for a wide table
    std::vector<std::vector<std::string>> Columns;   // [condition][row], texts of the sheet
    std::shared_ptr<const TLongCells> Cells;         // in place of Columns, when set
    int Rows = 0;
    std::vector<std::string> Notes;   // averaged cells, subjects left out
};

// The column a command-line argument names: a header name, or else a 1-based number. -1 when
// there is none.
int FindTableColumn(const TTable& table, const std::string& name);
int FindTableColumn(const std::vector<std::string>& header, const std::string& name);

// When the first line was taken for the header by detection (not set by the user) but its
// field in the value column is a number, the note that says so (the caller adds how to read
// the line as data); otherwise empty.
std::string HeaderNumberNote(const TTable& table, int valueColumn);
std::string HeaderNumberNote(bool headerDetected, const std::vector<std::string>& header,
                             int valueColumn);
// The levels of a factor column in their standard order: ascending by value when every level
// is a number, else in order of first appearance. Empty fields are no level.
std::vector<std::string> DefaultLevelOrder(const TTable& table, int column);

// Reshapes a long table. Factors: between factors first, then within factors, each in the
// order given; levels in the order the options' LevelOrder gives, else DefaultLevelOrder; rows of
// one subject in one condition are averaged. decimalSeparator is the sheet's (the locale's) decimal
// mark. False with the reason in error when the table does not fit the design.
bool ReshapeLongTable(const TTable& table, const TLongSpec& spec, char decimalSeparator,
                      TTableImport& result, std::string& error);

// The same from the kept columns of a long table (see ReadLongColumnsFile), which the result's
// Cells keep (without their name columns, released once read); its Columns stay empty.
bool ReshapeLongColumns(std::shared_ptr<TLongColumns> table, const TLongSpec& spec,
                        char decimalSeparator, TTableImport& result, std::string& error);
// The name columns the table options read: subject, between and within factor columns.
std::vector<int> NameColumnsOf(const TLongSpec& spec);

// The chosen columns of a wide table, in the order given, as conditions; empty fields stay
// empty cells. False with the reason in error for a field that is not a number.
bool TakeWideColumns(const TTable& table, const std::vector<int>& columns, char decimalSeparator,
                     TTableImport& result, std::string& error);

// Fills the sheet with the result: column count conditions + 1, row count rows + 4, every
// data cell replaced. The header rows and the label column are left to the caller.
void FillSheet(TSheet& sheet, const TTableImport& result);
