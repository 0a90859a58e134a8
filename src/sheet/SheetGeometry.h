// SPDX-License-Identifier: GPL-3.0-or-later
// How a sheet-like grid lays out its cells on screen: row heights (0 hides a row) and column
// widths in pixels. The grid widget owns one beside the sheet it shows; the sheet itself holds
// only texts.
#pragma once

#include <vector>

class TSheetGeometry {
public:
    // Row heights: a row without its own height has DefaultRowHeight; 0 hides it.
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int height);   // every row gets this height, as in a grid
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);   // ignored for a negative row

    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int width);   // every column gets this width
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);   // ignored for a negative column

private:
    std::vector<int> rowHeights_;   // -1: default; rows past the end have the default too
    std::vector<int> colWidths_;    // -1: default
    int defaultRowHeight_ = 24;
    int defaultColWidth_ = 81;
};
