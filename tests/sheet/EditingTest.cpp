// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/Editing.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"

namespace {

// Decimal point with comma as the thousands separator.
const TLocaleFormat PointFormat{'.', ','};
// Decimal comma with point as the thousands separator.
const TLocaleFormat CommaFormat{',', '.'};

// Key entry steps: Select makes the cell freshly selected again; any other step is typed.
constexpr char Select = 0;
// Standard control codes for Backspace, Enter (carriage return) and Delete.
constexpr char Backspace = 8;
constexpr char Enter = 13;
constexpr char Del = 127;

// All keys act on data cell (2, 5) of a 9 by 15 sheet, with that one cell selected. fresh starts
// false, so keys typed before any Select append to the start text. The same modified flag is
// passed to every key and is never reset, so it reports whether any key changed something.
std::string TypeInto(const std::string& start, const std::vector<char>& keys, bool& modified,
                     const TLocaleFormat& format = PointFormat) {
    TSheet grid(9, 15);
    grid.SetCell(2, 5, start);
    const TGridRect selection = {2, 5, 2, 5};
    bool fresh = false;
    for (char k : keys) {
        if (k == Select)
            fresh = true;
        else
            SheetKeyPress(grid, selection, k, fresh, modified, format);
    }
    return std::string(grid.Cell(2, 5));
}

// Collects the texts of one sheet row from column 1 on, leaving out the label column.
std::vector<std::string> DataRow(const TSheet& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 1; c < grid.ColCount(); ++c) texts.emplace_back(grid.Cell(c, row));
    return texts;
}

}   // namespace

// The cases show these rules. The first accepted key after Select replaces the text and later ones
// append. A minus is taken only on a fresh cell. Enter ends the fresh state and counts as a
// change. Keys that are refused leave both the text and the fresh state alone.
TEST(SheetKeyPress, Sequences) {
    const struct {
        const char* Name;
        const char* Start;
        std::vector<char> Keys;
        const char* Result;
        bool Modified;
    } cases[] = {
        {"first digit replaces", "12", {Select, '3'}, "3", true},
        {"later digits append", "12", {Select, '3', '4'}, "34", true},
        {"backspace drops the last", "12", {Select, '3', '4', Backspace}, "3", true},
        {"backspace on a fresh cell empties it", "12", {Select, Backspace}, "", true},
        {"delete works like backspace", "12", {'5', Del, Del}, "1", true},
        {"enter ends the fresh state", "12", {Select, Enter, '3'}, "123", true},
        {"enter alone keeps the text", "12", {Select, Enter}, "12", true},
        {"minus only when fresh", "7", {Select, '-', '5', '-'}, "-5", true},
        {"minus on a cell not fresh", "7", {'-'}, "7", false},
        {"decimal point", "", {Select, '1', '.', '5'}, "1.5", true},
        {"no check of the number's form", "", {Select, '1', '.', '.', '2'}, "1..2", true},
        {"other characters are ignored", "4", {Select, 'a', ' ', ',', '+', 'e', '\t'}, "4", false},
        {"ignored keys keep the fresh state", "4", {Select, 'x', '9'}, "9", true},
    };
    for (const auto& c : cases) {
        // Each case starts unmodified, so Modified tells whether that key sequence changed
        // anything.
        bool modified = false;
        EXPECT_EQ(TypeInto(c.Start, c.Keys, modified), c.Result) << c.Name;
        EXPECT_EQ(modified, c.Modified) << c.Name;
    }
}

TEST(SheetKeyPress, CommaLocale) {
    bool modified = false;
    // In the comma locale the point is refused and the comma is taken as the decimal separator,
    // giving "2,5".
    EXPECT_EQ(TypeInto("", {Select, '2', '.', ',', '5'}, modified, CommaFormat), "2,5");
}

TEST(SheetKeyPress, ActsOnlyOnOneDataCell) {
    // Keys act only when the selection is exactly one data cell. These are a range, an empty
    // selection, a label cell, a header cell and a cell outside the sheet.
    const TGridRect selections[] = {
        {1, 4, 2, 4},         // a range
        {1, 4, 1, 5},   {},   // none
        {0, 5, 0, 5},         // label column
        {3, 2, 3, 2},         // header row
        {20, 5, 20, 5},       // outside the sheet
    };
    for (const TGridRect& s : selections) {
        TSheet grid(9, 15);
        grid.SetCell(0, 5, "L");
        grid.SetCell(3, 2, "H");
        grid.SetCell(1, 4, "1");
        bool fresh = true, modified = false;
        SheetKeyPress(grid, s, '7', fresh, modified, PointFormat);
        EXPECT_FALSE(modified) << s.Left << "," << s.Top;
        // A refused key must not use up the fresh state either.
        EXPECT_TRUE(fresh);
        EXPECT_EQ(grid.Cell(0, 5), "L");
        EXPECT_EQ(grid.Cell(3, 2), "H");
        EXPECT_EQ(grid.Cell(1, 4), "1");
    }
}

// Each tab-separated field keeps only digits, the locale's decimal separator, minus and E. A field
// with an exponent is rewritten in full decimal form, while other fields keep their filtered text,
// as in "1234.50". A field that ends up empty or does not convert leaves its cell as it was. CR
// LF, LF and CR each end a line, and a final line end adds no row.
TEST(PasteText, Cases) {
    const struct {
        const char* Name;
        TGridRect Selection;
        const char* Text;
        // Expected texts of data rows 4..6 of a sheet with 3 data columns and 3 data rows.
        std::vector<std::vector<std::string>> Rows;
    } cases[] = {
        {"letters and blanks fall away",
         {1, 4, 1, 4},
         "a1 2.5",
         {{"12.5", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"exponent is written out",
         {2, 4, 2, 4},
         "1.5E3",
         {{"o", "1500", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"small exponent",
         {1, 4, 1, 4},
         "2.5e-3\t-1E2",
         {{"0.0025", "-100", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"every digit, never an exponent, however small or long",
         {1, 4, 1, 4},
         "1.5E-6\t1.2345678901234567E20",
         {{"0.0000015", "123456789012345670000", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"lone E leaves the cell",
         {1, 4, 1, 4},
         "E\t5",
         {{"o", "5", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"bad exponent leaves the cell",
         {1, 4, 1, 4},
         "1e2e3",
         {{"o", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"overflow leaves the cell",
         {1, 4, 1, 4},
         "1e999",
         {{"o", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"empty kept text leaves the cell",
         {1, 4, 1, 4},
         "abc\t\t3",
         {{"o", "o", "3"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"cells right of the sheet are dropped",
         {3, 4, 3, 4},
         "1\t2\t3",
         {{"o", "o", "1"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"rows below the sheet are dropped",
         {1, 5, 1, 5},
         "1\r\n2\r\n3\r\n4\r\n",
         {{"o", "o", "o"}, {"1", "o", "o"}, {"2", "o", "o"}}},
        {"line feed alone ends a line",
         {1, 4, 1, 4},
         "20\n13",
         {{"20", "o", "o"}, {"13", "o", "o"}, {"o", "o", "o"}}},
        {"carriage return alone ends a line",
         {1, 4, 1, 4},
         "20\r13\r",
         {{"20", "o", "o"}, {"13", "o", "o"}, {"o", "o", "o"}}},
        {"mixed line ends",
         {1, 4, 1, 4},
         "1\t2\n3\r\n4\r",
         {{"1", "2", "o"}, {"3", "o", "o"}, {"4", "o", "o"}}},
        {"final line feed adds no row",
         {1, 5, 1, 5},
         "1\n2\n",
         {{"o", "o", "o"}, {"1", "o", "o"}, {"2", "o", "o"}}},
        {"LF block at the last row",
         {2, 6, 2, 6},
         "5\t6\n7\t8\n",
         {{"o", "o", "o"}, {"o", "o", "o"}, {"o", "5", "6"}}},
        {"empty LF line uses a row",
         {1, 4, 1, 4},
         "1\n\n2\n",
         {{"1", "o", "o"}, {"o", "o", "o"}, {"2", "o", "o"}}},
        {"empty line uses a row",
         {1, 4, 1, 4},
         "1\r\n\r\n2\r\n",
         {{"1", "o", "o"}, {"o", "o", "o"}, {"2", "o", "o"}}},
        {"trailing line end adds no row",
         {2, 4, 2, 4},
         "1\t2\r\n3\t4\r\n",
         {{"o", "1", "2"}, {"o", "3", "4"}, {"o", "o", "o"}}},
        {"range selection pastes at its top left",
         {2, 5, 3, 6},
         "9",
         {{"o", "o", "o"}, {"o", "9", "o"}, {"o", "o", "o"}}},
        {"no selection pastes at the first data cell",
         {},
         "8\t7",
         {{"8", "7", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"header selection pastes at the first data cell",
         {2, 1, 2, 1},
         "6",
         {{"6", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"empty clipboard", {1, 4, 1, 4}, "", {{"o", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"a comma is not this locale's separator",
         {1, 4, 1, 4},
         "1,5",
         {{"15", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
        {"currency and thousands",
         {1, 4, 1, 4},
         "$1,234.50",
         {{"1234.50", "o", "o"}, {"o", "o", "o"}, {"o", "o", "o"}}},
    };
    for (const auto& c : cases) {
        // The 3 by 3 data block at rows 4 to 6 holds "o" and every other cell holds "h". Any write
        // outside the data area, or any skipped write, shows up in the checks below.
        TSheet grid(4, 7);
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 4; ++col) grid.SetCell(col, r, r >= 4 && col >= 1 ? "o" : "h");
        TGridRect selection = c.Selection;
        PasteText(grid, selection, c.Text, PointFormat);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(DataRow(grid, r + 4), c.Rows[r]) << c.Name << " row " << r;
        for (int r = 0; r < 7; ++r) EXPECT_EQ(grid.Cell(0, r), "h") << c.Name;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_EQ(grid.Cell(col, r), "h") << c.Name;
        // Pasting never grows the sheet; anything beyond its edges is dropped.
        EXPECT_EQ(grid.ColCount(), 4) << c.Name;
        EXPECT_EQ(grid.RowCount(), 7) << c.Name;
    }
}

TEST(PasteText, AreaCoversTheLinesAndTheWidestLineWithinTheSheet) {
    const TSheet grid(4, 7);   // data columns 1..3, data rows 4..6
    // Two lines, with the widest holding 2 fields, starting at (1, 4), cover columns 1 to 2 and
    // rows 4 to 5.
    EXPECT_EQ(PasteArea(grid, 1, 4, "1\t2\n3\n"), (TGridRect{1, 4, 2, 5}));
    // Three fields from column 2 would reach column 4, and four lines from row 5 would reach row
    // 8. Both are cut to the sheet's last data column 3 and last data row 6.
    EXPECT_EQ(PasteArea(grid, 2, 5, "1\t2\t3\r\n4\r\n5\r\n6"), (TGridRect{2, 5, 3, 6}));
    EXPECT_TRUE(PasteArea(grid, 1, 4, "").Empty());
}

TEST(PasteText, CommaLocale) {
    TSheet grid(4, 6);
    TGridRect selection = {1, 4, 1, 4};
    PasteText(grid, selection, "2,5\t1.234,5\t1,5E3\r\n2.5e1", CommaFormat);
    // In this locale the point is a thousands separator and falls away, so "1.234,5" keeps
    // "1234,5". "1,5E3" is written out as 1500.
    EXPECT_EQ(DataRow(grid, 4), (std::vector<std::string>{"2,5", "1234,5", "1500"}));
    // "2.5e1" keeps "25e1" (the point falls away) and converts to 250.
    EXPECT_EQ(grid.Cell(1, 5), "250");

    selection = {1, 4, 1, 4};
    PasteText(grid, selection, "1,25E-1", CommaFormat);
    // The written-out value uses the locale's comma: 1.25 * 10^-1 = 0.125.
    EXPECT_EQ(grid.Cell(1, 4), "0,125");
}

TEST(PasteText, CopyThenPasteRoundTrip) {
    TSheet source(4, 7);
    const char* texts[3][3] = {{"1", "2.5", ""}, {"-3", "", "4e"}, {"", "", "7"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) source.SetCell(c + 1, r + 4, texts[r][c]);
    TGridRect all;
    // The empty rectangle copies every data cell as tab-separated lines, each ending in CR LF.
    const std::string copied = SelectionText(source, all);

    TSheet target(4, 7);
    TGridRect selection = {1, 4, 1, 4};
    // Empty source fields leave their target cells unchanged, which are empty here as well, so
    // plain texts come back as they were.
    PasteText(target, selection, copied, PointFormat);
    for (int r = 4; r < 7; ++r)
        for (int c = 1; c < 4; ++c) {
            if (std::string(texts[r - 4][c - 1]) != "4e") {
                EXPECT_EQ(target.Cell(c, r), source.Cell(c, r)) << c << "," << r;
            }
        }
    EXPECT_EQ(target.Cell(3, 5), "");   // "4e" does not convert: the cell keeps its text
}

TEST(ClearAllCells, EmptiesDataCellsOnly) {
    TSheet grid(9, 16);
    THeaderRows headerRows;
    // The default design labels the header rows and the label column. These must survive the
    // clearing.
    LabelSheetHeaders(grid, TDesign(), false, headerRows);
    for (int r = 4; r < 16; ++r)
        for (int c = 1; c < 9; ++c) grid.SetCell(c, r, "5");
    // Only data cells, from row 4 and column 1 on, are emptied; the sheet keeps its size.
    ClearAllCells(grid);
    for (int r = 4; r < 16; ++r)
        for (int c = 1; c < 9; ++c) EXPECT_EQ(grid.Cell(c, r), "");
    EXPECT_EQ(grid.ColCount(), 9);
    EXPECT_EQ(grid.RowCount(), 16);
    // The label column numbers the data rows from 1, so sheet row 15 shows 12.
    EXPECT_EQ(grid.Cell(0, 4), "1");
    EXPECT_EQ(grid.Cell(0, 15), "12");
    EXPECT_EQ(grid.Cell(1, 0), "a1");
    EXPECT_EQ(grid.Cell(8, 2), "c2");
    EXPECT_EQ(grid.Cell(8, 3), "H");
}
