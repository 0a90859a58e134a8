// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/GroupSizes.h"

#include <algorithm>
#include <cmath>

TGroupSizes MeasureGroups(const double* values, int rows, std::int64_t columns,
                          std::int64_t withinConditions) {
    TGroupSizes groups;
    // When the columns do not split into whole groups, EmptyColumn 0 with row -1 marks the block
    // invalid and Sizes stays empty.
    if (withinConditions < 1 || columns % withinConditions != 0) {
        groups.EmptyColumn = 0;
        return groups;
    }
    // Row-major read: with 6 columns, row 2 column 1 is values[13]; any non-finite value counts as
    // missing.
    const auto at = [&](int row, std::int64_t column) {
        return std::isfinite(values[static_cast<std::int64_t>(row) * columns + column]);
    };
    groups.Complete = true;
    for (std::int64_t first = 0; first < columns; first += withinConditions) {
        // The group's subjects: down to its lowest row with a value.
        int size = 0;
        // Scans up from the bottom; the lowest row with a value in any of the group's columns sets
        // size to its index + 1, so values down to row 3 give 4.
        for (int row = rows; row > 0 && size == 0; --row)
            for (std::int64_t c = first; c < first + withinConditions; ++c)
                if (at(row - 1, c)) {
                    size = row;
                    break;
                }
        // One group without values fails the whole block, dropping sizes already gathered.
        if (size == 0) {
            groups.EmptyColumn = first;
            groups.EmptyRow = -1;
            groups.Sizes.clear();
            groups.Complete = false;
            return groups;
        }
        // Every cell above it holds a value (row by row, so the first hole is the top-most).
        for (int row = 0; row < size; ++row)
            for (std::int64_t c = first; c < first + withinConditions; ++c)
                if (!at(row, c)) {
                    groups.EmptyColumn = c;
                    groups.EmptyRow = row;
                    groups.Sizes.clear();
                    groups.Complete = false;
                    return groups;
                }
        groups.Sizes.push_back(size);
        // Complete survives only while every group fills all rows.
        groups.Complete = groups.Complete && size == rows;
    }
    return groups;
}
