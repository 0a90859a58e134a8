// Editing of the data sheet's cells: key entry into one selected cell, pasting tab-delimited
// text and clearing all data cells. Only data cells (columns 1.., rows 4..) are ever written.
#pragma once

#include <string>

#include "sheet/Sheet.h"

// One typed character. Accepted: digits, the locale's decimal separator, backspace (8),
// delete (127), carriage return (13), and '-' while the cell is freshly selected; anything
// else is ignored. Acts only when the selection is exactly one data cell: sets dataModified,
// starts a new text when cellFreshlySelected (and clears that flag), then appends the
// character, drops the last one (backspace, delete) or writes nothing (carriage return).
void SheetKeyPress(TSheet& grid, char c, bool& cellFreshlySelected, bool& dataModified);

// Pastes tab-delimited text (rows ended by CR LF) with its top left corner at the selection's
// top left cell; selects all data cells first when nothing (or no data cell) is selected.
// Each cell keeps only digits, '-', 'E', 'e', the locale's decimal separator and the control
// characters 8, 13 and 127; a text with an exponent is converted and written in the general
// number format (left unchanged when it does not convert); an empty text leaves the cell
// unchanged. The sheet never grows. The caller marks the data as modified.
void PasteText(TSheet& grid, const std::string& text);

// Empties every data cell; counts, headers and labels stay.
void ClearAllCells(TSheet& grid);
