// SPDX-License-Identifier: GPL-3.0-or-later
// Routines shared by every sheet-like grid (four fixed header rows, one label column): the
// data sheet of the main window and the results window's descriptive grid. Header labelling
// from the design, column names, the status-bar text of the selection, column and row sizing,
// selecting all data cells and copying the selection as tab-delimited text.
#pragma once

#include <cstdint>
#include <string>

#include "design/Design.h"
#include "sheet/Sheet.h"
#include "sheet/SheetGeometry.h"

// Writes the header rows and the observation numbers, and sets rows to the header rows in use.
// While the design is known the column count becomes the design's condition count + 1; while
// designUnspecified is true only the observation numbers are written, rows 0..2 are emptied
// and rows 1 and 2 are not in use. A grid with fewer than 4 rows or 2 columns is left alone,
// rows with it.
void LabelSheetHeaders(TSheet& grid, const TDesign& design, bool designUnspecified,
                       THeaderRows& rows);

// Hides the header rows not in use (height 0) and gives the others the default height.
void ShowHeaderRows(TSheetGeometry& geometry, const THeaderRows& rows);

// The data columns a sheet of dataColumns has once LabelSheetHeaders has labelled it: the
// design's condition count while the design is known (and fits), otherwise dataColumns.
int LabelledDataColumns(const TDesign& design, bool designUnspecified, int dataColumns);

// Bijective base-26 column name: 1 -> "A", 26 -> "Z", 27 -> "AA", 703 -> "AAA".
// Empty for n < 1.
std::string ColumnLetters(std::int64_t n, bool lowerCase = false);

// The two status-bar panels for the grid's selection. A selection that touches a header row
// or the label column (or no selection) is removed, panel0 emptied and panel1 left unchanged.
// One cell: "B3 = 4.5" and the cell's level names; a range: "5R x 3C" and an empty panel1.
void SelectionStatus(const TSheet& grid, TGridRect& selection, std::string& panel0,
                     std::string& panel1);

// A selection kept inside a sheet of colCount x rowCount cells, as a grid keeps it when the
// sheet shrinks: cut at the edges, or none when its top left cell is outside.
TGridRect KeepSelectionInside(const TGridRect& selection, int colCount, int rowCount);

// Column widths for a grid of colCount columns (the label column included) in the given client
// width and font height (pixels, sign ignored): the label column gets 6 x |fontHeight| + 6, the
// data columns share the rest but never get less than the label column.
void FitSheetColumns(TSheetGeometry& geometry, int colCount, int clientWidth, int fontHeight);

// Default row height from the font: |fontHeight x pixelsPerInch / 96| rounded, + 8.
// Hidden rows (height 0) among the first rowCount stay hidden.
void SetSheetRowHeight(TSheetGeometry& geometry, int rowCount, int fontHeight,
                       double pixelsPerInch);

// The selection of every data cell (columns 1.., rows 4..); empty when there are none.
TGridRect SelectAllData(const TSheet& grid);

// The selected cells as text: cells of a row joined by tabs, every row ended by CR LF.
// Selects all data cells first (in selection) when nothing is selected.
std::string SelectionText(const TSheet& grid, TGridRect& selection);
