// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: steps of changed cells, typing kept as one step per value, the cells a
// resize drops, the redo that a new step ends, and the bound on the cells it holds.
#include "sheet/UndoHistory.h"

#include <gtest/gtest.h>

#include <string>

#include "sheet/Editing.h"

namespace {

void Fill(TSheet& sheet, const std::string& text) {
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
        for (int c = TSheet::FixedCols; c < sheet.ColCount(); ++c) sheet.SetCell(c, r, text);
}

TEST(UndoHistory, KeepsOnlyTheChangedCellsOfAnArea) {
    TSheet sheet(5, 8);
    sheet.SetCell(1, 4, "1");
    sheet.SetCell(2, 4, "2");
    TUndoHistory history;
    history.BeginCells(sheet, DataArea(sheet));
    sheet.SetCell(2, 4, "20");
    sheet.SetCell(4, 7, "5");
    history.EndCells(sheet);
    EXPECT_EQ(history.CellCount(), 2u);
    // An area in which nothing changed is no step.
    history.BeginCells(sheet, DataArea(sheet));
    history.EndCells(sheet);
    EXPECT_EQ(history.StepCount(), 1u);

    const TSheetFrame* frame = nullptr;
    ASSERT_TRUE(history.Undo(sheet, frame));
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(sheet.Cell(2, 4), "2");
    EXPECT_EQ(sheet.Cell(4, 7), "");
    EXPECT_EQ(sheet.Cell(1, 4), "1");
    EXPECT_FALSE(history.Undo(sheet, frame));
    ASSERT_TRUE(history.Redo(sheet, frame));
    EXPECT_EQ(sheet.Cell(2, 4), "20");
    EXPECT_FALSE(history.Redo(sheet, frame));
}

TEST(UndoHistory, TypingIsOneStepPerValue) {
    TSheet sheet(3, 6);
    TUndoHistory history;
    history.RecordTyping(1, 4, "", "1", false);
    history.RecordTyping(1, 4, "1", "15", true);
    history.RecordTyping(1, 5, "", "7", false);
    history.RecordTyping(1, 5, "7", "7", true);   // no change: nothing recorded
    EXPECT_EQ(history.StepCount(), 2u);
    sheet.SetCell(1, 4, "15");
    sheet.SetCell(1, 5, "7");
    const TSheetFrame* frame = nullptr;
    history.Undo(sheet, frame);
    // After an undo, a key in the same cell starts a new step instead of growing the old one.
    history.RecordTyping(1, 4, "15", "158", true);
    EXPECT_EQ(history.StepCount(), 2u);   // the undone step is gone: a new step ends the redo
    EXPECT_FALSE(history.CanRedo());
    history.Undo(sheet, frame);
    EXPECT_EQ(sheet.Cell(1, 4), "15");
    history.Undo(sheet, frame);
    EXPECT_EQ(sheet.Cell(1, 4), "");
}

TEST(UndoHistory, AFrameStepKeepsTheCellsThatTheResizeDropped) {
    TSheet sheet(4, 8);
    Fill(sheet, "x");
    sheet.SetCell(3, 7, "corner");
    TUndoHistory history;
    TSheetFrame before;
    before.Cols = 4;
    before.Rows = 8;
    before.Design.Observations = 4;
    history.BeginFrame(sheet, before);
    sheet.SetRowCount(6);
    sheet.SetColCount(3);
    TSheetFrame after = before;
    after.Cols = 3;
    after.Rows = 6;
    after.Design.Observations = 2;
    history.EndFrame(sheet, after);
    EXPECT_EQ(sheet.Observer(), nullptr);
    // Two dropped rows of 3 data cells, then one dropped column of 2 rows.
    EXPECT_EQ(history.CellCount(), 8u);

    const TSheetFrame* frame = nullptr;
    ASSERT_TRUE(history.Undo(sheet, frame));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Design.Observations, 4);
    EXPECT_EQ(sheet.ColCount(), 4);
    EXPECT_EQ(sheet.RowCount(), 8);
    EXPECT_EQ(sheet.Cell(3, 7), "corner");
    EXPECT_EQ(sheet.Cell(3, 4), "x");
    EXPECT_EQ(history.CellCount(), 8u);   // undoing records nothing more
    ASSERT_TRUE(history.Redo(sheet, frame));
    EXPECT_EQ(frame->Design.Observations, 2);
    EXPECT_EQ(sheet.ColCount(), 3);
    EXPECT_EQ(sheet.RowCount(), 6);
}

TEST(UndoHistory, MemoryStaysWithinTheCellLimit) {
    // With a limit of 100 cells: the oldest steps go first, and a change larger than the
    // limit cannot be undone at all (and is never copied whole).
    TSheet sheet(11, 24);   // 10 x 20 data cells
    TUndoHistory history(100);
    for (int i = 0; i < 5; ++i) {
        history.BeginCells(sheet, TGridRect{1, 4 + 4 * i, 10, 7 + 4 * i});   // 40 cells
        ClearRange(sheet, DataArea(sheet));
        for (int r = 4 + 4 * i; r <= 7 + 4 * i; ++r)
            for (int c = 1; c <= 10; ++c) sheet.SetCell(c, r, std::to_string(i));
        history.EndCells(sheet);
        EXPECT_LE(history.CellCount(), 100u) << i;
    }
    EXPECT_EQ(history.StepCount(), 2u);
    history.BeginCells(sheet, DataArea(sheet));   // 200 cells
    Fill(sheet, "all");
    history.EndCells(sheet);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.CellCount(), 0u);
    // A design change that drops more than the limit empties the history too.
    history.RecordTyping(1, 4, "all", "1", false);
    history.BeginFrame(sheet, TSheetFrame{11, 24, {}, false});
    sheet.SetRowCount(5);
    history.EndFrame(sheet, TSheetFrame{11, 5, {}, false});
    EXPECT_FALSE(history.CanUndo());
}

TEST(UndoHistory, ClearingAFullLargeSheetHoldsNoCopyOfIt) {
    // 2000 columns x 9999 rows: clearing every cell is more than the default limit, so the
    // step is dropped instead of keeping 20 million cells a second time.
    TSheet sheet(2001, 10003);
    for (int r = 4; r < 10003; r += 97) sheet.SetCell(1 + r % 2000, r, "1");
    TUndoHistory history;
    history.BeginCells(sheet, DataArea(sheet));
    ClearAllCells(sheet);
    history.EndCells(sheet);
    EXPECT_FALSE(history.CanUndo());
    // One typed value on that sheet is one cell.
    history.RecordTyping(5, 5000, "", "3", false);
    EXPECT_EQ(history.CellCount(), 1u);
}

}   // namespace
