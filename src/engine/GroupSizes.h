// SPDX-License-Identifier: GPL-3.0-or-later
// The subjects of each between-subject group in a data block whose groups may differ in size:
// a group's subjects are the rows, from the top, that hold values in the group's columns (its
// within-subject conditions, or its one column in a design without within factors); the rows
// below them are empty in all of those columns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TGroupSizes {
    // Subjects of each group, in the order of the groups' columns.
    std::vector<int> Sizes;
    // Every group has a value in every row: the block is complete.
    bool Complete = false;
    // Where the block is not of that shape: the first empty cell that lies above a value of its
    // group (0-based data column and row), or a group without any value (its first column, row
    // -1). Column -1 when the shape holds.
    std::int64_t EmptyColumn = -1;
    int EmptyRow = -1;
    bool Valid() const { return EmptyColumn < 0; }
};

// values: rows x columns, observation-major; a missing value is NaN (or not finite). Each run
// of withinConditions columns is one group.
TGroupSizes MeasureGroups(const double* values, int rows, std::int64_t columns,
                          std::int64_t withinConditions);
