// SPDX-License-Identifier: GPL-3.0-or-later
// Editing of the data sheet's cells: key entry into one selected cell, pasting tab-delimited
// text and clearing all data cells. Only data cells (columns 1.., rows 4..) are ever written.
#pragma once

#include <string>
#include <string_view>

#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"

// One typed character. Accepted: digits, the locale's decimal separator, backspace (8),
// delete (127), carriage return (13), and '-' while the cell is freshly selected; anything
// else is ignored. Acts only when the selection is exactly one data cell: sets dataModified,
// starts a new text when cellFreshlySelected (and clears that flag), then appends the
// character, drops the last one (backspace, delete) or writes nothing (carriage return).
void SheetKeyPress(TSheet& grid, const TGridRect& selection, char c, bool& cellFreshlySelected,
                   bool& dataModified, const TLocaleFormat& format);

// Pastes tab-delimited text (lines ended by CR LF, LF or CR, see NextTextLine) with its top left
// corner at the selection's top left cell; selects all data cells first (in selection) when
// nothing (or no data cell) is selected. Each cell keeps only digits, '-', 'E', 'e', the locale's
// decimal separator and the control characters 8, 13 and 127; a text with an exponent is converted
// and written in the general number format (left unchanged when it does not convert); an empty text
// leaves the cell unchanged. The sheet never grows. The caller marks the data as modified.
void PasteText(TSheet& grid, TGridRect& selection, const std::string& text,
               const TLocaleFormat& format);

// Splits the next line off rest: a line ends at CR LF, at LF alone or at CR alone, and the
// line end is not part of the line. False when rest is empty, so a final line end adds no
// line while an empty line between two others is a line of its own.
bool NextTextLine(std::string_view& rest, std::string_view& line);

// The cells that pasting text at (left, top) can write: as many rows as it has lines (within
// the sheet), as many columns as its widest line has fields (within the sheet). Empty when
// the text has no line.
TGridRect PasteArea(const TSheet& grid, int left, int top, std::string_view text);

// Empties every data cell; counts, headers and labels stay.
void ClearAllCells(TSheet& grid);

// Empties the data cells inside area (cells of the headers and the label column stay).
void ClearRange(TSheet& grid, const TGridRect& area);

// Every data cell as one rectangle; empty when the sheet has none.
TGridRect DataArea(const TSheet& grid);
