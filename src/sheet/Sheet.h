// The sheet model behind every sheet-like grid (the data sheet and the descriptive grid):
// cell texts, row and column counts, row heights (0 hides a row), column widths and the
// selection rectangle. Row 0..3 are the fixed header rows and column 0 the label column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/CellText.h"

struct TGridRect {
    int Left = -1, Top = -1, Right = -1, Bottom = -1;   // -1 in all four: no selection
    bool Empty() const { return Left < 0 || Top < 0; }
    bool operator==(const TGridRect&) const = default;
};

class TSheet;

// Told before the sheet changes its counts, while the cells that the change drops are still
// there (the undo history keeps them).
class ISheetObserver {
public:
    virtual ~ISheetObserver() = default;
    virtual void BeforeResize(const TSheet& sheet, int newCols, int newRows) = 0;
};

// The cells a sheet of that many columns and rows holds, header rows and label column included:
// what a resize allocates (16 bytes each).
constexpr std::int64_t SheetCellCount(std::int64_t colCount, std::int64_t rowCount) {
    return colCount * rowCount;
}

class TSheet {
public:
    static constexpr int FixedRows = 4;
    static constexpr int FixedCols = 1;

    TSheet(int colCount = 9, int rowCount = 15) { Resize(colCount, rowCount); }

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    // Changing a count keeps the texts of the cells that remain; new cells are empty. The
    // selection is cut to the new size, or dropped when its top left cell is gone.
    void SetColCount(int count) { Resize(count, rows_); }
    void SetRowCount(int count) { Resize(cols_, count); }
    void Resize(int colCount, int rowCount);

    // Cell (col, row), both from 0. Reading outside the sheet gives an empty text;
    // writing outside is ignored.
    std::string_view Cell(int col, int row) const;
    void SetCell(int col, int row, std::string_view text);

    // Row heights: a row without its own height has DefaultRowHeight; 0 hides it.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);   // every row gets this height, as in a grid
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);   // every column gets this width
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);

    TGridRect Selection;

    // The observer told of count changes (not owned; null for none).
    void SetObserver(ISheetObserver* observer) { observer_ = observer; }
    ISheetObserver* Observer() const { return observer_; }

    // Increases on every change of texts, counts or sizes; views compare it to repaint.
    std::uint64_t Revision() const { return revision_; }

private:
    int cols_ = 0, rows_ = 0;
    std::vector<TCellText> cells_;   // row by row
    std::vector<int> rowHeights_;    // -1: default
    std::vector<int> colWidths_;     // -1: default
    int defaultRowHeight_ = 24;
    int defaultColWidth_ = 81;
    std::uint64_t revision_ = 0;
    ISheetObserver* observer_ = nullptr;
};

// The most cells a sheet read from a file may hold, counted as the sheet allocates them: those of
// the thinnest data set of 20 million values, ten million rows of two conditions (about 480 MB).
// A wide sheet of few rows reaches it sooner, since every column brings its four header cells.
constexpr std::int64_t MaxSheetCells =
    SheetCellCount(2 + TSheet::FixedCols, 10'000'000 + TSheet::FixedRows);
