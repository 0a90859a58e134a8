// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/SheetRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "design/ConditionLayout.h"

namespace {

constexpr int FirstDataRow = TSheet::FixedRows;   // rows 0..3 are headers
constexpr int FirstDataCol = TSheet::FixedCols;   // column 0 holds the labels

// A level out of range returns a reference to a static empty string, so the caller always gets a
// string that outlives the call.
const std::string& LevelName(const TFactor& factor, int level) {
    static const std::string none;
    if (level < 0 || level >= static_cast<int>(factor.LevelNames.size())) return none;
    return factor.LevelNames[static_cast<std::size_t>(level)];
}

}   // namespace

// Bijective base 26, with the last letter found first. 28 gives 28 % 26 = 2 ('B'), then (28 - 1) /
// 26 = 1 ('A'), so "AB". 26 gives d = 0, taken as 26 ('Z'), then 0, so "Z". A value of 0 or less
// gives an empty string.
std::string ColumnLetters(std::int64_t n, bool lowerCase) {
    std::string letters;
    const char first = lowerCase ? 'a' : 'A';
    while (n > 0) {
        std::int64_t d = n % 26;
        if (d == 0) d = 26;
        letters.insert(letters.begin(), static_cast<char>(first + d - 1));
        n = (n - 1) / 26;
    }
    return letters;
}

namespace {

// The conditions of the design as the header rows label them: a C without level names is
// not labelled.
TConditionLayout LabelledLayout(const TDesign& design) {
    // When C has no level names, its level count is passed as 0.
    const TFactor& c = design.C();
    return TConditionLayout(design.A().Levels, design.B().Levels,
                            c.LevelNames.empty() ? 0 : c.Levels);
}

std::int64_t LabelledConditions(const TDesign& design) { return LabelledLayout(design).Count(); }

}   // namespace

// A condition count at or above the int maximum falls back to dataColumns instead of overflowing
// the cast.
int LabelledDataColumns(const TDesign& design, bool designUnspecified, int dataColumns) {
    if (designUnspecified) return dataColumns;
    const std::int64_t conditions = LabelledConditions(design);
    return conditions >= std::numeric_limits<int>::max() ? dataColumns
                                                         : static_cast<int>(conditions);
}

void LabelSheetHeaders(TSheet& grid, const TDesign& design, bool designUnspecified,
                       THeaderRows& rows) {
    // A sheet without data columns (an empty imported file) is left alone while its design
    // is unknown; once a design is known, labelling gives it that design's columns again.
    if (grid.RowCount() < FirstDataRow || grid.ColCount() < 1) return;
    // With an unknown design, a sheet holding only the label column is left alone.
    if (grid.ColCount() < 2 && designUnspecified) return;

    // Numbers the data rows from 1 in the label column: row 4 gets "1".
    for (int r = FirstDataRow; r < grid.RowCount(); ++r)
        grid.SetCell(0, r, std::to_string(r - FirstDataRow + 1));

    // Unknown design: rows 0..2 are emptied across every column and rows 1 and 2 are hidden, while
    // row 3 keeps its texts.
    if (designUnspecified) {
        for (int c = 0; c < grid.ColCount(); ++c)
            for (int r = 0; r < 3; ++r) grid.SetCell(c, r, std::string());
        rows = THeaderRows{false, false};
        return;
    }

    const TFactor& a = design.A();
    const TFactor& b = design.B();
    const TFactor& c = design.C();
    const TConditionLayout layout = LabelledLayout(design);
    const std::int64_t conditions = layout.Count();
    if (conditions >= std::numeric_limits<int>::max()) return;
    const int n = static_cast<int>(conditions);

    // The column count follows the design: new columns are empty, columns at the right that
    // the design no longer has are dropped with their texts.
    grid.SetColCount(n + 1);

    // Rows 0..2 are emptied over the new width before each factor writes its row, so the labels of
    // a former design do not remain.
    for (int col = 0; col < grid.ColCount(); ++col)
        for (int r = 0; r < 3; ++r) grid.SetCell(col, r, std::string());

    // A factor's row is filled and shown only when the layout gives that factor more than one
    // level; otherwise the row is hidden with its texts emptied.
    if (layout.Levels(2) > 1) {
        grid.SetCell(0, 2, c.Name);
        for (int j = 1; j <= n; ++j) grid.SetCell(j, 2, LevelName(c, layout.LevelOf(2, j - 1)));
        rows.Row2 = true;
    } else {
        rows.Row2 = false;
    }

    if (layout.Levels(1) > 1) {
        grid.SetCell(0, 1, b.Name);
        for (int j = 1; j <= n; ++j) grid.SetCell(j, 1, LevelName(b, layout.LevelOf(1, j - 1)));
        rows.Row1 = true;
    } else {
        rows.Row1 = false;
    }

    grid.SetCell(0, 0, a.Name);
    for (int j = 1; j <= n; ++j) grid.SetCell(j, 0, LevelName(a, layout.LevelOf(0, j - 1)));

    // Row 3: the column letters, followed by the within block's letters when blocks span
    // more than one column.
    const std::int64_t blockSize = std::max<std::int64_t>(WithinBlockSize(design), 1);
    std::int64_t block = 1;
    for (int j = 1; j < grid.ColCount(); ++j) {
        std::string text = ColumnLetters(j);
        if (blockSize > 1) text += ColumnLetters(block, true);
        grid.SetCell(j, 3, std::move(text));
        if (j % blockSize == 0) ++block;
    }
}

void SelectionStatus(const TSheet& grid, TGridRect& selection, std::string& panel0,
                     std::string& panel1) {
    const TGridRect s = selection;
    // A selection reaching into the header rows or the label column is cleared and panel0 is
    // emptied; panel1 is left as it was.
    if (s.Top < FirstDataRow || s.Left < FirstDataCol) {
        selection = TGridRect{};
        panel0.clear();
        return;
    }
    if (s.Top == s.Bottom && s.Left == s.Right) {
        // One cell shows column letters, the row's label and its text, e.g. "B1 = 3.5" for column
        // 2, row 4. panel1 joins the column's three factor labels.
        panel0.assign(ColumnLetters(s.Left)).append(grid.Cell(0, s.Top)).append(" = ");
        panel0.append(grid.Cell(s.Left, s.Top));
        panel1.assign(grid.Cell(s.Left, 0)).append(" ").append(grid.Cell(s.Left, 1)).append(" ");
        panel1.append(grid.Cell(s.Left, 2));
    } else {
        // A range shows rows by columns, e.g. "3R x 2C", counted in 64 bits so that extreme bounds
        // cannot overflow.
        panel0 = std::to_string(std::int64_t{s.Bottom} - s.Top + 1) + "R x " +
                 std::to_string(std::int64_t{s.Right} - s.Left + 1) + "C";
        panel1.clear();
    }
}

void ShowHeaderRows(TSheetGeometry& geometry, const THeaderRows& rows) {
    geometry.SetRowHeight(1, rows.Row1 ? geometry.DefaultRowHeight() : 0);
    geometry.SetRowHeight(2, rows.Row2 ? geometry.DefaultRowHeight() : 0);
}

void FitSheetColumns(TSheetGeometry& geometry, int colCount, int clientWidth, int fontHeight) {
    const int n = colCount - 1;
    // Without data columns, the label column takes the whole width.
    if (n < 1) {
        geometry.SetColWidth(0, clientWidth);
        return;
    }
    // Example: a font height of -16 gives a label column of 102 pixels. 1000 client pixels over 8
    // data columns give (1000 - 102) / 8 = 112 each, never less than the label width.
    const int labelWidth = 6 * std::abs(fontHeight) + 6;
    const int dataWidth = std::max((clientWidth - labelWidth) / n, labelWidth);
    geometry.SetDefaultColWidth(dataWidth);
    geometry.SetColWidth(0, labelWidth);
}

void SetSheetRowHeight(TSheetGeometry& geometry, int rowCount, int fontHeight,
                       double pixelsPerInch) {
    // Scales the font height from 96 pixels per inch: -16 at 144 gives 24, plus 8 makes 32.
    const int height =
        static_cast<int>(std::lround(std::fabs(fontHeight * pixelsPerInch / 96.0))) + 8;
    // A new default height applies to every row, but rows hidden for absent factors stay hidden.
    std::vector<int> hidden;
    // Hidden rows are collected before the new default clears every per-row height, then hidden
    // again; only rows below rowCount are checked.
    for (int r = 0; r < rowCount; ++r)
        if (geometry.RowHeight(r) == 0) hidden.push_back(r);
    geometry.SetDefaultRowHeight(height);
    for (int r : hidden) geometry.SetRowHeight(r, 0);
}

// An empty selection stays empty, and one whose top left cell lies outside is dropped. Otherwise
// right and bottom are cut to the last column and row.
TGridRect KeepSelectionInside(const TGridRect& selection, int colCount, int rowCount) {
    if (selection.Empty()) return selection;
    if (selection.Left >= colCount || selection.Top >= rowCount) return TGridRect{};
    TGridRect kept = selection;
    kept.Right = std::min(kept.Right, colCount - 1);
    kept.Bottom = std::min(kept.Bottom, rowCount - 1);
    return kept;
}

TGridRect SelectAllData(const TSheet& grid) {
    // A sheet without data cells gives no selection.
    if (grid.ColCount() <= FirstDataCol || grid.RowCount() <= FirstDataRow) return TGridRect{};
    return TGridRect{FirstDataCol, FirstDataRow, grid.ColCount() - 1, grid.RowCount() - 1};
}

std::string SelectionText(const TSheet& grid, TGridRect& selection) {
    // An empty selection becomes all the data cells, and that is written back to the caller.
    if (selection.Empty()) selection = SelectAllData(grid);
    const TGridRect s = selection;
    if (s.Empty()) return std::string();
    // Only cells inside the sheet can be copied.
    const int right = std::min(s.Right, grid.ColCount() - 1);
    const int bottom = std::min(s.Bottom, grid.RowCount() - 1);
    std::string text;
    // Cells are separated by tabs within a row, and every row, the last one too, ends with CR LF.
    // Only right and bottom are clipped to the sheet.
    for (int r = s.Top; r <= bottom; ++r) {
        for (int c = s.Left; c <= right; ++c) {
            if (c > s.Left) text += '\t';
            text += grid.Cell(c, r);
        }
        text += "\r\n";
    }
    return text;
}
