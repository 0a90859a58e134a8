// SPDX-License-Identifier: GPL-3.0-or-later
// The cell text's two forms (in the cell up to 15 bytes, on the heap beyond) and the moves
// between them, which the sheet makes on every resize.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sheet/CellText.h"

TEST(CellText, KeepsEveryLengthAcrossTheInlineLimit) {
    for (const std::size_t length : {0u, 1u, 14u, 15u, 16u, 17u, 300u}) {
        std::string text(length, 'x');
        if (length > 0) text[length / 2] = '\0';   // a zero byte is text like any other
        TCellText cell(text);
        EXPECT_EQ(cell.View(), text) << length;
        EXPECT_EQ(cell.Empty(), length == 0) << length;

        const TCellText copy(cell);
        TCellText moved(std::move(cell));
        EXPECT_EQ(copy.View(), text) << length;
        EXPECT_EQ(moved.View(), text) << length;
        EXPECT_TRUE(cell.Empty()) << length;   // NOLINT: a moved-from cell is empty
    }
}

TEST(CellText, ReassigningSwitchesBetweenTheForms) {
    const std::string longText(40, 'L');
    TCellText cell("1.5");
    cell.Assign(longText);
    EXPECT_EQ(cell.View(), longText);
    cell.Assign("-2");
    EXPECT_EQ(cell.View(), "-2");
    cell.Assign(longText);
    TCellText other("7");
    other = cell;   // heap copied over inline
    EXPECT_EQ(other.View(), longText);
    other = TCellText("8");   // inline moved over heap
    EXPECT_EQ(other.View(), "8");
    cell = cell;   // NOLINT: self-assignment keeps the text
    EXPECT_EQ(cell.View(), longText);
    cell.Assign(cell.View().substr(0, 20));   // from its own text
    EXPECT_EQ(cell.View(), std::string(20, 'L'));
    cell.Assign(cell.View().substr(0, 5));   // short enough for the cell itself
    EXPECT_EQ(cell.View(), "LLLLL");

    // A vector of cells regrowing moves the heap texts without copying or losing them.
    std::vector<TCellText> cells;
    for (int i = 0; i < 100; ++i) cells.emplace_back(std::to_string(i) + longText);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(cells[static_cast<std::size_t>(i)].View(), std::to_string(i) + longText);
}
