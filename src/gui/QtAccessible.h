// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers see of the painted widgets. The data sheet is a table whose cells are
// the sheet's data cells: a cell's name is its condition and its row label, its value the
// cell's text; the columns are described by their conditions and the rows by their labels.
// The results text is read-only text with its selection.
#pragma once

#include <QString>

class TQtSheetGrid;

// Makes Qt build these interfaces for every TQtSheetGrid and TQtResultsMemo (once per
// program).
void InstallAccessibility();
// Tells assistive tools that the current cell of the grid moved to (col, row), sheet
// coordinates.
void NotifySheetCellFocus(TQtSheetGrid* grid, int col, int row);
