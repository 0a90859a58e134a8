#include "sheet/Sheet.h"

#include <algorithm>

#include "sheet/HugePages.h"

void TSheet::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    if (colCount == cols_ && rowCount == rows_) return;
    if (observer_) observer_->BeforeResize(*this, colCount, rowCount);
    const std::size_t cellCount =
        static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount);
    if (colCount == cols_) {
        // Rows are stored one after another: adding or removing rows keeps every other cell
        // where it is.
        if (cellCount > cells_.capacity()) {
            cells_.reserve(cellCount);
            AdviseHugePages(cells_.data(), cellCount * sizeof(TCellText));
        }
        cells_.resize(cellCount);
    } else {
        std::vector<TCellText> cells;
        cells.reserve(cellCount);
        AdviseHugePages(cells.data(), cellCount * sizeof(TCellText));
        cells.resize(cellCount);
        const int keepCols = std::min(cols_, colCount);
        const int keepRows = std::min(rows_, rowCount);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepCols; ++c)
                cells[static_cast<std::size_t>(r) * colCount + c] =
                    std::move(cells_[static_cast<std::size_t>(r) * cols_ + c]);
        cells_ = std::move(cells);
    }
    rowHeights_.resize(rowCount, -1);
    colWidths_.resize(colCount, -1);
    cols_ = colCount;
    rows_ = rowCount;
    // Like a grid widget, keep the selection inside the sheet: cut it at the new edges, or drop
    // it when its top left cell is gone.
    if (!Selection.Empty()) {
        if (Selection.Left >= cols_ || Selection.Top >= rows_)
            Selection = TGridRect{};
        else {
            Selection.Right = std::min(Selection.Right, cols_ - 1);
            Selection.Bottom = std::min(Selection.Bottom, rows_ - 1);
        }
    }
    ++revision_;
}

std::string_view TSheet::Cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return {};
    return cells_[static_cast<std::size_t>(row) * cols_ + col].View();
}

void TSheet::SetCell(int col, int row, std::string_view text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return;
    cells_[static_cast<std::size_t>(row) * cols_ + col].Assign(text);
    ++revision_;
}

void TSheet::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    std::fill(rowHeights_.begin(), rowHeights_.end(), -1);
    ++revision_;
}

int TSheet::RowHeight(int row) const {
    if (row < 0 || row >= rows_) return 0;
    return rowHeights_[row] < 0 ? defaultRowHeight_ : rowHeights_[row];
}

void TSheet::SetRowHeight(int row, int height) {
    if (row < 0 || row >= rows_) return;
    rowHeights_[row] = height;
    ++revision_;
}

void TSheet::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    std::fill(colWidths_.begin(), colWidths_.end(), -1);
    ++revision_;
}

int TSheet::ColWidth(int col) const {
    if (col < 0 || col >= cols_) return 0;
    return colWidths_[col] < 0 ? defaultColWidth_ : colWidths_[col];
}

void TSheet::SetColWidth(int col, int width) {
    if (col < 0 || col >= cols_) return;
    colWidths_[col] = width;
    ++revision_;
}
