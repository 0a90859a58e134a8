// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/Sheet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "sheet/HugePages.h"

TSheet::TCellArray::TCellArray(std::size_t capacity) : capacity_(capacity) {
    if (capacity == 0) return;
    // calloc hands large blocks over as fresh zeroed pages, without writing them.
    data_ = static_cast<TCellText*>(std::calloc(capacity, sizeof(TCellText)));
    if (!data_) throw std::bad_alloc();
    AdviseHugePages(data_, capacity * sizeof(TCellText));
}

TSheet::TCellArray::TCellArray(const TCellArray& other) : TCellArray(other.size_) {
    for (std::size_t i = 0; i < other.size_; ++i)
        if (!other.data_[i].Empty()) data_[i].Assign(other.data_[i].View());
    size_ = other.size_;
}

TSheet::TCellArray::~TCellArray() {
    for (std::size_t i = 0; i < size_; ++i) data_[i].~TCellText();
    std::free(data_);
}

void TSheet::TCellArray::Swap(TCellArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

void TSheet::TCellArray::Resize(std::size_t size) {
    for (std::size_t i = size; i < size_; ++i) data_[i] = TCellText();
    size_ = size;
}

void TSheet::TCellArray::TakeCells(TCellArray& other, std::size_t from, std::size_t to,
                                   std::size_t count) {
    std::memcpy(static_cast<void*>(data_ + to), other.data_ + from, count * sizeof(TCellText));
    std::memset(static_cast<void*>(other.data_ + from), 0, count * sizeof(TCellText));
}

void TSheet::Resize(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    if (colCount == cols_ && rowCount == rows_) return;
    if (observer_) observer_->BeforeResize(*this, colCount, rowCount);
    const std::size_t cellCount =
        static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount);
    if (colCount == cols_ && cellCount <= cells_.Capacity()) {
        // Rows are stored one after another: adding or removing rows keeps every other cell
        // where it is, and cells past the used ones are empty.
        cells_.Resize(cellCount);
    } else {
        TCellArray cells(cellCount);
        const int keepCols = std::min(cols_, colCount);
        const int keepRows = std::min(rows_, rowCount);
        if (colCount == cols_) {
            cells.TakeCells(cells_, 0, 0, static_cast<std::size_t>(keepRows) * colCount);
        } else {
            for (int r = 0; r < keepRows; ++r)
                cells.TakeCells(cells_, static_cast<std::size_t>(r) * cols_,
                                static_cast<std::size_t>(r) * colCount,
                                static_cast<std::size_t>(keepCols));
        }
        cells.Resize(cellCount);
        cells_ = std::move(cells);
    }
    AdoptSize(colCount, rowCount);
}

void TSheet::AdoptSize(int colCount, int rowCount) {
    cols_ = colCount;
    rows_ = rowCount;
    ++revision_;
}

void TSheet::BeginDataFill(int colCount, int rowCount) {
    colCount = std::max(colCount, 0);
    rowCount = std::max(rowCount, 0);
    fillNext_ = 0;
    fillFresh_ = false;
    if (colCount == cols_ && rowCount == rows_) {
        ++revision_;
        return;
    }
    if (observer_) observer_->BeforeResize(*this, colCount, rowCount);
    const std::size_t cellCount =
        static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount);
    // Only the header rows and the label column move into the new block; the data cells of
    // the old one go with it.
    TCellArray cells(cellCount);
    const int keepCols = std::min(cols_, colCount);
    const int keepRows = std::min(rows_, rowCount);
    for (int r = 0; r < keepRows; ++r)
        cells.TakeCells(cells_, static_cast<std::size_t>(r) * cols_,
                        static_cast<std::size_t>(r) * colCount,
                        r < FixedRows ? static_cast<std::size_t>(keepCols)
                                      : std::min<std::size_t>(keepCols, FixedCols));
    cells.Resize(cellCount);
    cells_ = std::move(cells);
    fillFresh_ = true;
    AdoptSize(colCount, rowCount);
}

void TSheet::ClearDataCells(std::size_t from, std::size_t to) {
    if (fillFresh_ || cols_ == 0) return;
    for (std::size_t i = from; i < to; ++i)
        if (i % static_cast<std::size_t>(cols_) >= FixedCols) cells_[i] = TCellText();
}

void TSheet::FillDataCell(int col, int row, std::string_view text) {
    if (col < FixedCols || row < FixedRows || col >= cols_ || row >= rows_) return;
    const std::size_t i = static_cast<std::size_t>(row) * cols_ + col;
    if (i < fillNext_) return;
    if (fillNext_ < i)
        ClearDataCells(std::max(fillNext_, static_cast<std::size_t>(FixedRows) * cols_), i);
    cells_[i].Assign(text);
    fillNext_ = i + 1;
}

void TSheet::EndDataFill() {
    ClearDataCells(std::max<std::size_t>(fillNext_, static_cast<std::size_t>(FixedRows) * cols_),
                   cells_.Size());
    fillNext_ = 0;
    fillFresh_ = false;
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
