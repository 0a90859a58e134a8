// SPDX-License-Identifier: GPL-3.0-or-later
// The sheet grid widget: frozen headers, hidden rows, mouse selection kept in the sheet's
// selection rectangle, keys handed to the owner, and large sheets.
#include <gtest/gtest.h>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "gui/QtSheetGrid.h"

namespace {

// A grid over a sheet of 9 columns and 15 rows (4 header rows, 11 data rows) with the
// callbacks recorded.
class SheetGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.Geometry().SetDefaultRowHeight(20);
        grid.Geometry().SetDefaultColWidth(60);
        for (int r = 4; r < sheet.RowCount(); ++r) sheet.SetCell(0, r, std::to_string(r - 3));
        grid.resize(400, 300);
        grid.SetSheet(&sheet);
        grid.OnKeyPress = [this](char c) { keys.push_back(c); };
        grid.OnSelectCell = [this](int col, int row) { selected.emplace_back(col, row); };
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QPoint Centre(int col, int row) const { return grid.CellRect(col, row).center(); }
    void Click(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, Centre(col, row));
    }

    TSheet sheet{9, 15};
    TQtSheetGrid grid;
    std::string keys;
    std::vector<std::pair<int, int>> selected;
};

TEST_F(SheetGridTest, ClickSelectsTheCellAndMakesItCurrent) {
    Click(3, 6);
    EXPECT_EQ(grid.Selection(), (TGridRect{3, 6, 3, 6}));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], std::make_pair(3, 6));
}

TEST_F(SheetGridTest, ClickOnHeaderSelectsThatCellWithoutMovingTheCurrentCell) {
    // The status refresh, not the grid, clears a selection that touches the headers.
    Click(2, 0);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 0, 2, 0}));
    Click(0, 7);
    EXPECT_EQ(grid.Selection(), (TGridRect{0, 7, 0, 7}));
    EXPECT_TRUE(selected.empty());
}

TEST_F(SheetGridTest, DragExtendsTheRangeAndStaysOutOfTheHeaders) {
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, Centre(2, 5));
    QTest::mouseMove(grid.viewport(), Centre(4, 8));
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 4, 8}));
    // Dragging up into the header rows and left into the label column stops at the data.
    QTest::mouseMove(grid.viewport(), Centre(0, 3));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, Centre(0, 3));
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 4, 2, 5}));
}

TEST_F(SheetGridTest, ShiftClickExtendsFromTheAnchor) {
    Click(5, 10);
    Click(2, 6, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 6, 5, 10}));
}

TEST_F(SheetGridTest, TypedCharactersGoToTheOwner) {
    Click(1, 4);
    QTest::keyClicks(&grid, "1.5-x");
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(keys, std::string("1.5-x\b\x7f"));
    // Enter moves the current cell instead of reaching the owner; shortcuts are not characters.
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(keys.size(), 7u);
}

TEST_F(SheetGridTest, ArrowsAndTabMoveTheCurrentCellInsideTheData) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int col, row;
    };
    Click(8, 4);
    const Step steps[] = {
        {Qt::Key_Right, {}, 8, 4},   // already at the last column
        {Qt::Key_Up, {}, 8, 4},      // never into the header rows
        {Qt::Key_Tab, {}, 1, 5},     // Tab at the row's end wraps to the next row
        {Qt::Key_Backtab, Qt::ShiftModifier, 8, 4},
        {Qt::Key_Left, {}, 7, 4},
        {Qt::Key_Down, {}, 7, 5},
        {Qt::Key_Home, {}, 1, 5},
        {Qt::Key_Left, {}, 1, 5},   // never into the label column
        {Qt::Key_End, Qt::ControlModifier, 8, 14},
        {Qt::Key_Down, {}, 8, 14},
        {Qt::Key_Return, {}, 8, 14},                  // Enter on the last row stays there
        {Qt::Key_Return, Qt::ShiftModifier, 8, 13},   // Shift+Enter moves up
        {Qt::Key_Enter, Qt::KeypadModifier, 8, 14},   // keypad Enter moves down
        {Qt::Key_Home, Qt::ControlModifier, 1, 4},
        {Qt::Key_Return, Qt::ShiftModifier, 1, 4},   // never into the header rows
        {Qt::Key_Return, {}, 1, 5},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&grid, step.key, step.modifiers);
        EXPECT_EQ(grid.Selection(), (TGridRect{step.col, step.row, step.col, step.row}))
            << "after key " << step.key;
        EXPECT_EQ(selected.back(), std::make_pair(step.col, step.row));
    }
    EXPECT_TRUE(keys.empty());
}

TEST_F(SheetGridTest, ShiftArrowsExtendTheSelection) {
    Click(2, 5);
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 3, 7}));
}

TEST_F(SheetGridTest, HiddenRowsTakeNoSpace) {
    grid.Geometry().SetRowHeight(1, 0);
    grid.Geometry().SetRowHeight(2, 0);
    grid.SheetChanged();
    EXPECT_EQ(grid.CellRect(3, 1).height(), 0);
    EXPECT_EQ(grid.CellRect(3, 3).top(), 20);
    EXPECT_EQ(grid.CellRect(3, 4).top(), 40);
    int col = -1, row = -1;
    ASSERT_TRUE(grid.CellAt(QPoint(70, 25), col, row));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 1);
}

TEST_F(SheetGridTest, HeaderRowsAndLabelColumnStayWhileScrolling) {
    sheet.SetRowCount(200);
    sheet.SetColCount(40);
    grid.SheetChanged();
    grid.verticalScrollBar()->setValue(1000);
    grid.horizontalScrollBar()->setValue(500);
    // The frozen cells do not move...
    EXPECT_EQ(grid.CellRect(5, 0).top(), 0);
    EXPECT_EQ(grid.CellRect(0, 50).left(), 0);
    EXPECT_EQ(grid.CellRect(0, 0).topLeft(), QPoint(0, 0));
    // ...the others do.
    EXPECT_EQ(grid.CellRect(5, 50).topLeft(), QPoint(5 * 60 - 500, 50 * 20 - 1000));
    // A point in the header strip names a header row even when scrolled.
    int col = -1, row = -1;
    ASSERT_TRUE(grid.CellAt(QPoint(70, 5), col, row));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, (70 + 500) / 60);
    // Moving the current cell scrolls it into view below the frozen rows.
    const QRect data(60, 80, grid.viewport()->width() - 60, grid.viewport()->height() - 80);
    grid.MoveTo(3, 4);
    EXPECT_TRUE(data.contains(grid.CellRect(3, 4))) << grid.horizontalScrollBar()->value();
    grid.MoveTo(39, 199);
    EXPECT_TRUE(data.contains(grid.CellRect(39, 199)));
    grid.MoveTo(20, 100);
    EXPECT_TRUE(data.contains(grid.CellRect(20, 100)));
}

TEST_F(SheetGridTest, StatusIsRefreshedOnPaintAndMouseMove) {
    int refreshes = 0;
    grid.OnStatus = [&] { ++refreshes; };
    grid.viewport()->repaint();
    EXPECT_GE(refreshes, 1);
    const int before = refreshes;
    QTest::mouseMove(grid.viewport(), Centre(2, 6));
    QTest::mouseMove(grid.viewport(), Centre(3, 7));
    EXPECT_GT(refreshes, before);
}

TEST_F(SheetGridTest, ReadOnlyGridIgnoresTypingButSelects) {
    grid.OnKeyPress = nullptr;
    Click(2, 5);
    QTest::keyClicks(&grid, "12");
    EXPECT_EQ(sheet.Cell(2, 5), "");
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 2, 5}));
}

TEST_F(SheetGridTest, ShrinkingTheSheetKeepsKeysInsideIt) {
    Click(8, 14);
    sheet.Resize(3, 6);
    grid.SheetChanged();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 2, 5}));
}

// The selection is the grid's own; when the sheet shrinks it is cut at the new edges, or
// dropped when its top left cell is gone, and a sheet that grows again does not bring it back.
TEST_F(SheetGridTest, ShrinkingTheSheetKeepsTheSelectionInside) {
    grid.SetSelection(TGridRect{2, 5, 8, 14});
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 8, 14}));
    sheet.SetRowCount(10);
    grid.SheetChanged();
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 8, 9}));
    sheet.SetRowCount(15);
    grid.SheetChanged();
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 5, 8, 9}));
    sheet.SetColCount(2);
    grid.SheetChanged();
    EXPECT_TRUE(grid.Selection().Empty());
    sheet.SetColCount(9);
    grid.SheetChanged();
    EXPECT_TRUE(grid.Selection().Empty());
}

TEST(SheetGridLargeTest, PaintsAndNavigatesAVeryLargeSheet) {
    TSheet sheet(2000, 9999);
    sheet.SetCell(1999, 9998, "last");
    TQtSheetGrid grid;
    grid.resize(600, 400);
    grid.SetSheet(&sheet);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.MoveTo(1999, 9998);
    grid.viewport()->repaint();
    const QRect last = grid.CellRect(1999, 9998);
    int col = -1, row = -1;
    ASSERT_TRUE(grid.CellAt(last.center(), col, row));
    EXPECT_EQ(col, 1999);
    EXPECT_EQ(row, 9998);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 4, 1, 4}));
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
}

}   // namespace
