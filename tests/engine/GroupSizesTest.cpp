// SPDX-License-Identifier: GPL-3.0-or-later
// Groups of different sizes in a data block: the sizes, and the holes that are no such shape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GroupSizes.h"

namespace {
// E is NaN and marks an empty cell in the value tables below.
const double E = std::nan("");
}

TEST(GroupSizes, ShorterGroupsAndHoles) {
    // Values are listed row by row, so the column count is Values.size() / Rows. EmptyColumn and
    // EmptyRow are zero-based, with -1 meaning no hole was found.
    struct TCase {
        const char* Label;
        int Rows;
        int Within;
        std::vector<double> Values;   // row by row
        std::vector<int> Sizes;
        bool Complete;
        long long EmptyColumn;
        int EmptyRow;
    };
    // In the mixed case, 12 values over 3 rows give 4 columns. The sizes {3, 2} show two groups of
    // Within = 2 columns, and the second group loses its last row. In "hole inside a column", the
    // rows (1,2), (E,4), (5,6) put the hole at column 0, row 1.
    const TCase cases[] = {
        {"complete", 2, 1, {1, 2, 3, 4}, {2, 2}, true, -1, -1},
        {"between: second column shorter", 3, 1, {1, 2, 3, 4, 5, E}, {3, 2}, false, -1, -1},
        {"mixed: second group of two conditions shorter",
         3,
         2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, E, E},
         {3, 2},
         false,
         -1,
         -1},
        {"hole inside a column", 3, 1, {1, 2, E, 4, 5, 6}, {}, false, 0, 1},
        {"subject missing one within condition", 2, 2, {1, 2, 3, 4, 5, 6, E, 8}, {}, false, 2, 1},
        {"group without any value", 2, 2, {1, 2, E, E, 5, 6, E, E}, {}, false, 2, -1},
        {"infinity counts as empty", 2, 1, {HUGE_VAL, 2, 3, 4}, {}, false, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Integer division, e.g. 12 / 3 = 4 columns in the mixed case.
        const auto columns = static_cast<long long>(c.Values.size()) / c.Rows;
        const TGroupSizes g = MeasureGroups(c.Values.data(), c.Rows, columns, c.Within);
        EXPECT_EQ(g.Sizes, c.Sizes);
        EXPECT_EQ(g.Complete, c.Complete);
        EXPECT_EQ(g.EmptyColumn, c.EmptyColumn);
        EXPECT_EQ(g.EmptyRow, c.EmptyRow);
        // Valid() must agree with whether a hole was reported, so it is false exactly when
        // EmptyColumn is set.
        EXPECT_EQ(g.Valid(), c.EmptyColumn < 0);
    }
}
