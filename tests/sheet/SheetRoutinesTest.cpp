// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/Design.h"
#include "sheet/SheetRoutines.h"

namespace {

TDesign MakeDesign(TDesignKind kind, int a, int b, int c) {
    TDesign design;
    design.ApplyKind(kind);
    design.SetLevels(0, a);
    design.SetLevels(1, b);
    design.SetLevels(2, c);
    return design;
}

std::vector<std::string> Row(const TSheet& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < grid.ColCount(); ++c) texts.emplace_back(grid.Cell(c, row));
    return texts;
}

// A sheet's header rows as a grid widget lays them out: labelling tells which rows are in use,
// and the others get height 0.
struct TLaidOut {
    THeaderRows Rows;
    TSheetGeometry Layout;
    void Label(TSheet& grid, const TDesign& design, bool designUnspecified) {
        LabelSheetHeaders(grid, design, designUnspecified, Rows);
        ShowHeaderRows(Layout, Rows);
    }
    int RowHeight(int row) const { return Layout.RowHeight(row); }
};

}   // namespace

TEST(ColumnLetters, BijectiveBase26) {
    const struct {
        std::int64_t N;
        const char* Upper;
        const char* Lower;
    } cases[] = {
        {1, "A", "a"},         {2, "B", "b"},           {26, "Z", "z"},    {27, "AA", "aa"},
        {52, "AZ", "az"},      {53, "BA", "ba"},        {702, "ZZ", "zz"}, {703, "AAA", "aaa"},
        {18278, "ZZZ", "zzz"}, {18279, "AAAA", "aaaa"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColumnLetters(c.N), c.Upper) << c.N;
        EXPECT_EQ(ColumnLetters(c.N, true), c.Lower) << c.N;
    }
    EXPECT_EQ(ColumnLetters(0), "");
    EXPECT_EQ(ColumnLetters(-5), "");
    // The largest count never overflows: 2^63 - 1 has 14 letters.
    EXPECT_EQ(ColumnLetters(INT64_MAX).size(), 14u);
}

TEST(LabelSheetHeaders, MixedDesignOneWithinOneBetween) {
    TLaidOut view;
    TSheet grid(9, 15);
    TDesign design = MakeDesign(OneWithinOneBetween, 2, 3, 0);
    view.Label(grid, design, false);

    ASSERT_EQ(grid.ColCount(), 7);
    EXPECT_EQ(grid.RowCount(), 15);
    EXPECT_EQ(grid.Cell(0, 0), "A");
    EXPECT_EQ(grid.Cell(0, 1), "B");
    EXPECT_EQ(grid.Cell(0, 2), "");
    EXPECT_EQ(Row(grid, 0), (std::vector<std::string>{"a1", "a1", "a1", "a2", "a2", "a2"}));
    EXPECT_EQ(Row(grid, 1), (std::vector<std::string>{"b1", "b2", "b3", "b1", "b2", "b3"}));
    EXPECT_EQ(Row(grid, 2), (std::vector<std::string>(6, "")));
    EXPECT_EQ(Row(grid, 3), (std::vector<std::string>{"Aa", "Ba", "Ca", "Db", "Eb", "Fb"}));
    EXPECT_GT(view.RowHeight(0), 0);
    EXPECT_GT(view.RowHeight(1), 0);
    EXPECT_EQ(view.RowHeight(2), 0);
    EXPECT_EQ(grid.Cell(0, 3), "");
    EXPECT_EQ(grid.Cell(0, 4), "1");
    EXPECT_EQ(grid.Cell(0, 14), "11");
}

TEST(LabelSheetHeaders, TwoWithinOneBetweenBlocks) {
    TLaidOut view;
    TSheet grid(9, 15);
    TDesign design = MakeDesign(TwoWithinOneBetween, 2, 3, 2);
    view.Label(grid, design, false);

    ASSERT_EQ(grid.ColCount(), 13);
    EXPECT_EQ(Row(grid, 3), (std::vector<std::string>{"Aa", "Ba", "Ca", "Da", "Ea", "Fa", "Gb",
                                                      "Hb", "Ib", "Jb", "Kb", "Lb"}));
    EXPECT_EQ(Row(grid, 2), (std::vector<std::string>{"c1", "c2", "c1", "c2", "c1", "c2", "c1",
                                                      "c2", "c1", "c2", "c1", "c2"}));
    EXPECT_EQ(Row(grid, 1), (std::vector<std::string>{"b1", "b1", "b2", "b2", "b3", "b3", "b1",
                                                      "b1", "b2", "b2", "b3", "b3"}));
    EXPECT_EQ(grid.Cell(7, 0), "a2");
    EXPECT_EQ(grid.Cell(0, 2), "C");
    EXPECT_GT(view.RowHeight(1), 0);
    EXPECT_GT(view.RowHeight(2), 0);
}

TEST(LabelSheetHeaders, RowThreeLettersByKind) {
    TLaidOut view;
    const struct {
        TDesignKind Kind;
        std::vector<std::string> Letters;
    } cases[] = {
        {TwoBetween, {"A", "B", "C", "D"}},
        {TwoWithin, {"Aa", "Ba", "Ca", "Da"}},
        {OneWithinOneBetween, {"Aa", "Ba", "Cb", "Db"}},
    };
    for (const auto& c : cases) {
        TSheet grid(9, 15);
        view.Label(grid, MakeDesign(c.Kind, 2, 2, 0), false);
        EXPECT_EQ(Row(grid, 3), c.Letters) << "kind " << DesignKindCode(c.Kind);
        EXPECT_EQ(view.RowHeight(2), 0) << "kind " << DesignKindCode(c.Kind);
    }
}

TEST(LabelSheetHeaders, OneFactorHidesRowsOneAndTwo) {
    TLaidOut view;
    TSheet grid(3, 6);
    TDesign design = MakeDesign(OneBetween, 4, 0, 0);
    design.A().Name = "Dose";
    view.Label(grid, design, false);
    ASSERT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.Cell(0, 0), "Dose");
    EXPECT_EQ(Row(grid, 0), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
    EXPECT_EQ(grid.Cell(0, 1), "");
    EXPECT_EQ(view.RowHeight(1), 0);
    EXPECT_EQ(view.RowHeight(2), 0);
}

TEST(LabelSheetHeaders, ShrinkingDesignDropsRightColumnsAndTheirTexts) {
    TLaidOut view;
    TSheet grid(9, 15);
    view.Label(grid, MakeDesign(TwoBetween, 3, 2, 0), false);
    ASSERT_EQ(grid.ColCount(), 7);
    for (int c = 1; c <= 6; ++c) grid.SetCell(c, 4, std::to_string(c));

    view.Label(grid, MakeDesign(TwoBetween, 2, 2, 0), false);
    ASSERT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(Row(grid, 4), (std::vector<std::string>{"1", "2", "3", "4"}));

    // Growing again brings empty columns, not the old texts.
    view.Label(grid, MakeDesign(TwoBetween, 3, 2, 0), false);
    EXPECT_EQ(grid.Cell(5, 4), "");
    EXPECT_EQ(grid.Cell(6, 4), "");
}

TEST(LabelSheetHeaders, UnspecifiedDesignKeepsColumnsAndLetters) {
    TLaidOut view;
    TSheet grid(9, 15);
    view.Label(grid, MakeDesign(ThreeBetween, 2, 2, 2), false);
    ASSERT_EQ(view.RowHeight(1), view.Layout.DefaultRowHeight());
    grid.SetColCount(12);   // as an opened file without a design would

    view.Label(grid, MakeDesign(TwoWithin, 2, 2, 0), true);
    EXPECT_EQ(grid.ColCount(), 12);
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(grid.Cell(c, r), "") << c << "," << r;
    EXPECT_GT(view.RowHeight(0), 0);
    EXPECT_EQ(view.RowHeight(1), 0);
    EXPECT_EQ(view.RowHeight(2), 0);
    EXPECT_EQ(grid.Cell(8, 3), "H");   // previous letters stay
    EXPECT_EQ(grid.Cell(9, 3), "");    // a new column has none
    EXPECT_EQ(grid.Cell(0, 4), "1");
}

TEST(LabelSheetHeaders, TooSmallGridIsLeftAlone) {
    TLaidOut view;
    // The header rows in use stay as they were, too.
    const THeaderRows before{false, true};
    for (auto [cols, rows] : {std::pair{9, 3}, std::pair{0, 0}}) {
        TSheet grid(cols, rows);
        grid.SetCell(0, 0, "keep");
        view.Rows = before;
        view.Label(grid, TDesign(), false);
        EXPECT_EQ(grid.ColCount(), cols);
        EXPECT_EQ(grid.Cell(0, 0), cols > 0 && rows > 0 ? "keep" : "");
        EXPECT_EQ(view.Rows, before);
    }
    TSheet unlabelled(1, 15);
    view.Label(unlabelled, TDesign(), true);
    EXPECT_EQ(unlabelled.ColCount(), 1);
    EXPECT_EQ(view.Rows, before);
}

// An empty imported file leaves no data column; a design confirmed afterwards brings the
// design's columns back rather than leaving the sheet without any.
TEST(LabelSheetHeaders, KnownDesignRestoresColumnsOfAnEmptySheet) {
    TLaidOut view;
    TSheet grid(1, 15);
    view.Label(grid, TDesign(), false);
    EXPECT_EQ(grid.ColCount(), 9);
    EXPECT_EQ(grid.Cell(3, 3), "C");
    EXPECT_EQ(grid.Cell(0, 4), "1");
}

TEST(LabelSheetHeaders, MissingLevelNamesGiveEmptyLabels) {
    TLaidOut view;
    TSheet grid(9, 6);
    TDesign design = MakeDesign(TwoBetween, 2, 2, 0);
    design.B().LevelNames = {"only"};
    view.Label(grid, design, false);
    EXPECT_EQ(Row(grid, 1), (std::vector<std::string>{"only", "", "only", ""}));
}

TEST(SelectionStatus, Examples) {
    TLaidOut view;
    TSheet grid(9, 15);
    view.Label(grid, MakeDesign(TwoBetween, 2, 2, 0), false);
    grid.SetCell(2, 6, "4.5");

    std::string panel0 = "old", panel1 = "old";
    TGridRect selection = {2, 6, 2, 6};
    SelectionStatus(grid, selection, panel0, panel1);
    EXPECT_EQ(panel0, "B3 = 4.5");
    EXPECT_EQ(panel1, "a1 b2 ");

    selection = {1, 4, 3, 8};
    SelectionStatus(grid, selection, panel0, panel1);
    EXPECT_EQ(panel0, "5R x 3C");
    EXPECT_EQ(panel1, "");
    EXPECT_EQ(selection, (TGridRect{1, 4, 3, 8}));

    // A header cell, the label column or no selection at all: the selection goes, panel 1 stays.
    for (TGridRect header :
         {TGridRect{2, 0, 2, 0}, TGridRect{0, 5, 2, 5}, TGridRect{1, 3, 1, 6}, TGridRect{}}) {
        std::string left = "x", right = "kept";
        TGridRect dropped = header;
        SelectionStatus(grid, dropped, left, right);
        EXPECT_TRUE(dropped.Empty());
        EXPECT_EQ(dropped, TGridRect{});
        EXPECT_EQ(left, "");
        EXPECT_EQ(right, "kept");
    }
}

TEST(SheetSizing, FitColumnsAndRowHeight) {
    TSheet grid(9, 15);
    TSheetGeometry layout;
    SetSheetRowHeight(layout, grid.RowCount(), 20, 96);
    EXPECT_EQ(layout.DefaultRowHeight(), 28);
    SetSheetRowHeight(layout, grid.RowCount(), -20, 144);   // a negative height means pixels too
    EXPECT_EQ(layout.DefaultRowHeight(), 38);
    SetSheetRowHeight(layout, grid.RowCount(), 11, 120);   // 13.75 rounds to 14
    EXPECT_EQ(layout.DefaultRowHeight(), 22);

    FitSheetColumns(layout, grid.ColCount(), 1207, 20);
    EXPECT_EQ(layout.ColWidth(0), 126);
    EXPECT_EQ(layout.ColWidth(1), 135);   // (1207 - 126) div 8
    EXPECT_EQ(layout.ColWidth(8), 135);
    EXPECT_EQ(layout.DefaultColWidth(), 135);

    FitSheetColumns(layout, grid.ColCount(), 500,
                    -20);   // too narrow: never below the label column
    EXPECT_EQ(layout.ColWidth(0), 126);
    EXPECT_EQ(layout.ColWidth(3), 126);

    TSheet labelsOnly(1, 15);
    TSheetGeometry labelsLayout;
    FitSheetColumns(labelsLayout, labelsOnly.ColCount(), 700, 20);
    EXPECT_EQ(labelsLayout.ColWidth(0), 700);
}

TEST(SheetSizing, RowHeightKeepsHiddenRowsHidden) {
    TSheet grid(9, 15);
    TLaidOut view;
    view.Label(grid, MakeDesign(OneBetween, 3, 0, 0), false);
    ASSERT_EQ(view.RowHeight(1), 0);
    SetSheetRowHeight(view.Layout, grid.RowCount(), 20, 96);
    EXPECT_EQ(view.RowHeight(0), 28);
    EXPECT_EQ(view.RowHeight(1), 0);
    EXPECT_EQ(view.RowHeight(2), 0);
    EXPECT_EQ(view.RowHeight(4), 28);
}

// A grid's own sizes: the defaults until a row or column gets its own, a new default for every
// row or column again, and any row or column index the sheet may reach.
TEST(SheetGeometry, OwnSizesOverTheDefault) {
    TSheetGeometry layout;
    EXPECT_EQ(layout.RowHeight(0), layout.DefaultRowHeight());
    EXPECT_EQ(layout.ColWidth(100000), layout.DefaultColWidth());
    layout.SetRowHeight(2, 0);
    layout.SetRowHeight(50000, 7);
    layout.SetColWidth(0, 120);
    layout.SetRowHeight(-1, 9);   // ignored
    EXPECT_EQ(layout.RowHeight(2), 0);
    EXPECT_EQ(layout.RowHeight(3), layout.DefaultRowHeight());
    EXPECT_EQ(layout.RowHeight(50000), 7);
    EXPECT_EQ(layout.RowHeight(50001), layout.DefaultRowHeight());
    EXPECT_EQ(layout.RowHeight(-1), 0);
    EXPECT_EQ(layout.ColWidth(0), 120);
    EXPECT_EQ(layout.ColWidth(1), layout.DefaultColWidth());

    layout.SetDefaultRowHeight(30);
    layout.SetDefaultColWidth(90);
    EXPECT_EQ(layout.RowHeight(2), 30);
    EXPECT_EQ(layout.RowHeight(50000), 30);
    EXPECT_EQ(layout.ColWidth(0), 90);
}

TEST(SelectAllData, CoversEveryDataCell) {
    TSheet grid(9, 15);
    EXPECT_EQ(SelectAllData(grid), (TGridRect{1, 4, 8, 14}));
    TSheet noData(9, 4);
    EXPECT_TRUE(SelectAllData(noData).Empty());
}

TEST(SelectionText, TabsAndLineEnds) {
    TSheet grid(4, 6);
    grid.SetCell(1, 4, "1");
    grid.SetCell(2, 4, "2.5");
    grid.SetCell(3, 5, "x");

    // Nothing selected: every data cell, CR LF after the last row too.
    TGridRect selection;
    EXPECT_EQ(SelectionText(grid, selection), "1\t2.5\t\r\n\t\tx\r\n");
    EXPECT_EQ(selection, (TGridRect{1, 4, 3, 5}));

    selection = {2, 4, 2, 4};
    EXPECT_EQ(SelectionText(grid, selection), "2.5\r\n");

    selection = {2, 5, 3, 5};
    EXPECT_EQ(SelectionText(grid, selection), "\tx\r\n");
}

TEST(SelectionText, SelectionBeyondTheSheetIsCut) {
    TSheet grid(4, 6);
    grid.SetCell(3, 5, "z");
    TGridRect selection = {3, 5, 1000000, 2000000000};
    EXPECT_EQ(SelectionText(grid, selection), "z\r\n");
}

// A grid keeps its selection inside a sheet that shrank: cut at the new edges, or none when
// its top left cell is gone.
TEST(KeepSelectionInside, Cases) {
    struct TCase {
        TGridRect Selection;
        int Cols, Rows;
        TGridRect Kept;
    };
    const TCase cases[] = {
        {{2, 5, 8, 14}, 9, 15, {2, 5, 8, 14}},   // the sheet as it was: unchanged
        {{2, 5, 8, 14}, 9, 10, {2, 5, 8, 9}},    // rows cut
        {{2, 5, 8, 14}, 4, 10, {2, 5, 3, 9}},    // both edges cut
        {{2, 5, 8, 9}, 9, 6, {2, 5, 8, 5}},      // down to the top row
        {{2, 5, 8, 9}, 2, 10, {}},               // the left column is gone
        {{2, 5, 8, 9}, 9, 5, {}},                // the top row is gone
        {{}, 9, 15, {}},                         // none stays none
        {{1, 4, 1, 4}, 0, 0, {}},                // an empty sheet
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KeepSelectionInside(c.Selection, c.Cols, c.Rows), c.Kept)
            << c.Selection.Left << "," << c.Selection.Top << " in " << c.Cols << "x" << c.Rows;
}

// Changing either count keeps the texts of the cells that remain; a cell that was cut off
// comes back empty.
TEST(Sheet, ResizingKeepsTheRemainingTexts) {
    TSheet grid(3, 6);
    grid.SetCell(1, 4, "a");
    grid.SetCell(2, 5, "b");
    grid.SetRowCount(9);
    EXPECT_EQ(grid.Cell(1, 4), "a");
    EXPECT_EQ(grid.Cell(2, 5), "b");
    EXPECT_EQ(grid.Cell(2, 8), "");
    grid.SetRowCount(5);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.Cell(1, 4), "a");
    EXPECT_EQ(grid.Cell(2, 5), "");
    grid.SetColCount(5);
    grid.SetCell(4, 4, "c");
    grid.SetColCount(2);
    grid.SetColCount(5);
    EXPECT_EQ(grid.Cell(1, 4), "a");
    EXPECT_EQ(grid.Cell(4, 4), "");
}

// A cell keeps up to 7 bytes in itself and a longer text in the sheet's text store: every length
// across that limit, zero bytes included, survives rewriting, resizing, a data fill, copying and
// the store's clean-up after many rewrites.
TEST(Sheet, TextsOfEveryLengthSurviveEveryChange) {
    std::vector<std::string> texts;
    for (const std::size_t length : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u, 15u, 16u, 300u}) {
        std::string text(length, 'x');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        if (length > 2) text[length / 2] = '\0';
        texts.push_back(text);
    }
    const auto expectTexts = [&](const TSheet& sheet, int row, const char* step) {
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(sheet.Cell(static_cast<int>(i) + 1, row), texts[i]) << step << " " << i;
    };
    const int cols = static_cast<int>(texts.size()) + 1;
    TSheet grid(cols, 6);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        grid.SetCell(static_cast<int>(i) + 1, 4, "long text first, then the real one");
        grid.SetCell(static_cast<int>(i) + 1, 4, texts[i]);
    }
    expectTexts(grid, 4, "set");
    grid.SetRowCount(40);   // rows added within or beyond the block
    grid.SetColCount(cols + 3);
    grid.SetColCount(cols);
    expectTexts(grid, 4, "resized");

    // A cell written from its own text, whole or in part, in either form.
    grid.SetCell(9, 4, grid.Cell(9, 4));
    grid.SetCell(10, 4, grid.Cell(10, 4).substr(2, 5));
    EXPECT_EQ(grid.Cell(9, 4), texts[8]);
    EXPECT_EQ(grid.Cell(10, 4), texts[9].substr(2, 5));
    grid.SetCell(10, 4, texts[9]);

    const TSheet copy(grid);
    grid.SetCell(11, 4, "changed after the copy");
    expectTexts(copy, 4, "copy");

    // Rewriting one cell far more often than the store's slack: the dropped texts are cleared
    // away and the others keep theirs.
    const std::string big(100'000, 'b');
    for (int i = 0; i < 400; ++i) grid.SetCell(11, 5, big + std::to_string(i));
    EXPECT_EQ(grid.Cell(11, 5), big + "399");
    grid.SetCell(11, 4, texts[10]);
    expectTexts(grid, 4, "after clean-up");

    // A data fill of a new size keeps the header rows and the label column.
    grid.SetCell(3, 0, "header level name");
    grid.SetCell(0, 5, "label of row five");
    grid.BeginDataFill(cols, 8);
    for (std::size_t i = 0; i < texts.size(); ++i)
        grid.FillDataCell(static_cast<int>(i) + 1, 6, texts[i]);
    grid.EndDataFill();
    expectTexts(grid, 6, "filled");
    EXPECT_EQ(grid.Cell(3, 0), "header level name");
    EXPECT_EQ(grid.Cell(0, 5), "label of row five");
    EXPECT_EQ(grid.Cell(11, 5), "");
    EXPECT_EQ(grid.Cell(1, 4), "");
}
