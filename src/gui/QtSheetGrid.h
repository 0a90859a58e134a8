// SPDX-License-Identifier: GPL-3.0-or-later
// A grid widget that shows a TSheet: four frozen header rows and a frozen label column drawn
// like headers, hidden rows (height 0), column widths and the selection rectangle. The
// row heights and column widths are the grid's own (Geometry), set by its owner.
// The widget keeps no copy of the cells: it paints what the sheet holds, so it stays light for
// sheets of millions of cells. It has no cell editor: typed characters, cell moves and status
// refreshes are handed to the owner through the On... callbacks.
#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/Sheet.h"
#include "sheet/SheetGeometry.h"

class TQtSheetGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQtSheetGrid(QWidget* parent = nullptr);

    // The sheet shown (not owned; may be null).
    void SetSheet(TSheet* sheet);
    TSheet* Sheet() const { return sheet_; }

    // The selected cells (empty for none), the grid's own: set by mouse and keys or by the
    // owner. It stays inside the sheet: cut at its edges, or none when its top left cell is gone.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& selection);
    // Row heights and column widths; after changing them, call SheetChanged.
    TSheetGeometry& Geometry() { return geometry_; }
    const TSheetGeometry& Geometry() const { return geometry_; }

    // Counts, sizes or texts of the sheet changed: recompute the layout and repaint. The grid
    // learns of changes only through this call, made by the owner when its document says so.
    void SheetChanged();

    // The current cell: where keyboard moves start and where a drag or Shift-move is anchored.
    int CurrentCol() const { return curCol_; }
    int CurrentRow() const { return curRow_; }
    // Makes a data cell current and the whole selection, and scrolls it into view.
    void MoveTo(int col, int row);

    // The cell under a point of the viewport; false outside every cell.
    bool CellAt(const QPoint& pos, int& col, int& row) const;
    // Rectangle of a cell in viewport coordinates (frozen cells stay put, the others scroll).
    QRect CellRect(int col, int row) const;
    void ScrollToCell(int col, int row);

    // A typed character (DataGridKeyPress). Without it the grid is read-only.
    std::function<void(char)> OnKeyPress;
    // A data cell became the current cell by mouse, arrow keys or Tab (DataGridSelectCell).
    std::function<void(int col, int row)> OnSelectCell;
    // Cell painting or mouse movement: refresh the status text (ShowStatus).
    std::function<void()> OnStatus;
    // Whether a data cell's text reads as a number; a cell that does not is shown marked.
    // Without it every cell is shown plain.
    std::function<bool(std::string_view text)> IsReadable;
    // The client area changed size (column fitting).
    std::function<void()> OnResized;
    // The condition of a data column in words, for screen readers; without it, the column's
    // header cells.
    std::function<std::string(int col)> OnDescribeColumn;
    std::string ColumnDescription(int col) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void EnsureLayout();
    void UpdateScrollBars();
    int FixedCols() const;
    int FixedRows() const;
    int FixedWidth() const { return colLeft_[FixedCols()]; }
    int FixedHeight() const { return rowTop_[FixedRows()]; }
    // Column or row whose span holds a content coordinate; -1 outside.
    int ColAtX(int x) const;
    int RowAtY(int y) const;
    void PaintRegion(class QPainter& painter, int firstCol, int lastCol, int firstRow, int lastRow,
                     int dx, int dy);
    // Keyboard move of the current cell; extend keeps the anchor (Shift).
    void KeyMove(int col, int row, bool extend);
    void SelectRange(int anchorCol, int anchorRow, int col, int row);
    bool IsDataCell(int col, int row) const;
    int FirstDataCol() const { return TSheet::FixedCols; }
    int FirstDataRow() const { return TSheet::FixedRows; }
    // The next visible row from row in direction step (+1 or -1), staying inside the data rows.
    int NextVisibleRow(int row, int step) const;

    TSheet* sheet_ = nullptr;
    TSheetGeometry geometry_;
    TGridRect selection_;
    // The column and row positions below match the sheet until its owner says it changed.
    bool layoutValid_ = false;
    std::vector<int> colLeft_{0};   // colLeft_[c] = x of column c; back() = total width
    std::vector<int> rowTop_{0};    // rowTop_[r] = y of row r; back() = total height
    int curCol_ = TSheet::FixedCols, curRow_ = TSheet::FixedRows;
    int anchorCol_ = TSheet::FixedCols, anchorRow_ = TSheet::FixedRows;
    bool dragging_ = false;
};
