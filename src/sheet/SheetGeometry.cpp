// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/SheetGeometry.h"

namespace {

// A negative index gives 0. An index past the stored sizes, or one stored as -1, gives fallback:
// with sizes {24, -1}, both row 1 and row 5 take the default.
int SizeOf(const std::vector<int>& sizes, int index, int fallback) {
    if (index < 0) return 0;
    const auto i = static_cast<std::size_t>(index);
    return i < sizes.size() && sizes[i] >= 0 ? sizes[i] : fallback;
}

void SetSize(std::vector<int>& sizes, int index, int size) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    // Grows the vector with -1, so the entries between the old end and index keep the default.
    if (i >= sizes.size()) sizes.resize(i + 1, -1);
    sizes[i] = size;
}

}   // namespace

void TSheetGeometry::SetDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    // Clearing drops every per-row height, hidden rows included; SetSheetRowHeight hides them
    // again afterwards.
    rowHeights_.clear();
}

int TSheetGeometry::RowHeight(int row) const { return SizeOf(rowHeights_, row, defaultRowHeight_); }

void TSheetGeometry::SetRowHeight(int row, int height) { SetSize(rowHeights_, row, height); }

void TSheetGeometry::SetDefaultColWidth(int width) {
    defaultColWidth_ = width;
    colWidths_.clear();
}

int TSheetGeometry::ColWidth(int col) const { return SizeOf(colWidths_, col, defaultColWidth_); }

void TSheetGeometry::SetColWidth(int col, int width) { SetSize(colWidths_, col, width); }
