// Data transforms applied to the cell buffer before an analysis: square root, logarithm,
// reciprocal, their inverse forms and the arcsine of proportions. The codes are the tags of
// the Data > Transform menu items: -3 inverse reciprocal .. 0 none .. 4 arcsine.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sheet/CellBuffer.h"
#include "stats/Messages.h"

struct TTransformItem {
    int Tag;                   // transform code, -3..4
    const char* Name;          // menu item name
    const char* Caption;       // menu caption
    const char* ResultsLine;   // line written to the results text; empty for None
    const char* Option;        // command-line name
};

// The eight menu items in menu order (tags -3 .. 4).
const std::array<TTransformItem, 8>& TransformItems();

// Maps a command-line name (none, sqrt, log, reciprocal, arcsin, -sqrt, -log, -reciprocal)
// to its code. False for any other name; code is then unchanged.
bool TransformFromName(const std::string& name, int& code);

// Transforms the buffer's values in place and appends the results lines: the transform's line
// and an empty line, or, when refused (a negative value; arcsine with a value above 100), the
// refusal added to messages and the empty line alone. Code 0, an unknown code or an empty
// buffer: nothing. Empty cells (non-finite values) stay empty and play no part in the minimum
// and maximum. True when the values were transformed.
bool ApplyTransform(TCellBuffer& buffer, int transformCode, std::vector<std::string>& lines,
                    TMessages& messages);
