// SPDX-License-Identifier: GPL-3.0-or-later
// Data transforms applied to the cell buffer before an analysis: square root, logarithm,
// reciprocal, their inverse forms and the arcsine of proportions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sheet/CellBuffer.h"
#include "stats/Messages.h"

// The transforms, valued by their codes -3..4: the tags of the Data > Transform menu items.
enum class TTransform : int {
    InverseReciprocal = -3,
    InverseLog = -2,
    InverseSquareRoot = -1,
    None = 0,
    SquareRoot = 1,
    Log = 2,
    Reciprocal = 3,
    Arcsine = 4,
};

// The code of a transform, and the transform of a code (false for a code outside -3..4,
// transform then unchanged).
constexpr int TransformCode(TTransform transform) { return static_cast<int>(transform); }
bool TransformFromCode(int code, TTransform& transform);

struct TTransformItem {
    TTransform Tag;
    const char* Name;          // menu item name
    const char* Caption;       // menu caption
    const char* ResultsLine;   // line written to the results text; empty for None
    const char* Option;        // command-line name
};

// The eight menu items in menu order (tags -3 .. 4).
const std::array<TTransformItem, 8>& TransformItems();

// Maps a command-line name (none, sqrt, log, reciprocal, arcsin, -sqrt, -log, -reciprocal)
// to its transform. False for any other name; transform is then unchanged.
bool TransformFromName(const std::string& name, TTransform& transform);

// Transforms the buffer's values in place and appends the results lines: the transform's line
// and an empty line, or, when refused (a negative value; arcsine with a value above 100), the
// refusal added to messages and the empty line alone. None or an empty buffer: nothing. Empty
// cells (non-finite values) stay empty and play no part in the minimum and maximum. True when
// the values were transformed.
bool ApplyTransform(TCellBuffer& buffer, TTransform transform, std::vector<std::string>& lines,
                    TMessages& messages);
