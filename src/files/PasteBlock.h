// SPDX-License-Identifier: GPL-3.0-or-later
// A block of text from the clipboard as cells of the data sheet: what spreadsheets and text
// editors copy (tab-separated, or lines split consistently at ';' or ','), numbers with a
// decimal point or a decimal comma decided per column, a header line skipped, missing values
// as empty cells. Anything else that is not a number refuses the whole block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stats/NumberFormat.h"

struct TPasteBlock {
    // Rows x columns of cell texts in the sheet's number format; "" is an empty cell. Every
    // row has Columns texts.
    std::vector<std::vector<std::string>> Cells;
    int Columns = 0;
    char Separator = 0;           // '\t', ';' or ','; 0 when each line is one field
    bool HeaderSkipped = false;   // the first line was text over lines of numbers
    bool DecimalComma = false;    // some column was read with a decimal comma
};

// Field texts that stand for a missing value: empty, "NA", "NaN", "." and "-" alone.
bool IsMissingValueText(std::string_view field);

// Reads text into block. False with error set (naming the line, the column and the text) when
// a field is neither a number nor a missing value; block is then empty.
bool ReadPasteBlock(std::string_view text, const TLocaleFormat& sheetFormat, TPasteBlock& block,
                    std::string& error);
