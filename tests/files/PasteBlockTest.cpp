// SPDX-License-Identifier: GPL-3.0-or-later
// Clipboard text as sheet cells: what spreadsheets in either decimal convention and text editors
// copy, headers, missing values, and the refusals that leave the sheet as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/PasteBlock.h"

namespace {

using TCells = std::vector<std::vector<std::string>>;

// Cells come out with the first member of the TLocaleFormat as their decimal mark: "21.4" for
// PointSheet and "2,5" for CommaSheet.
const TLocaleFormat PointSheet{'.', ','};
const TLocaleFormat CommaSheet{',', '.'};

}   // namespace

TEST(PasteBlock, ReadsWhatSpreadsheetsAndEditorsCopy) {
    // Each case gives the clipboard text, the sheet's locale, the cells expected and whether a
    // first line of names was skipped.
    struct TCase {
        const char* Label;
        std::string Text;
        TLocaleFormat Sheet;
        TCells Cells;
        bool Header;
    };
    const TCase cases[] = {
        {"decimal commas between tabs",
         "21,4\t24,6\r\n22,0\t25,1\r\n",
         PointSheet,
         {{"21.4", "24.6"}, {"22.0", "25.1"}},
         false},
        {"comma-separated points",
         "21.4,24.6,24.7\n",
         PointSheet,
         {{"21.4", "24.6", "24.7"}},
         false},
        {"semicolons with decimal commas",
         "21,4;24,6;24,7",
         PointSheet,
         {{"21.4", "24.6", "24.7"}},
         false},
        {"one column of decimal commas", "21,4\n24,6\n", PointSheet, {{"21.4"}, {"24.6"}}, false},
        {"header over numbers",
         "subject\tt1\tt2\n1\t5.5\t6\n2\t7\t8.25\n",
         PointSheet,
         {{"1", "5.5", "6"}, {"2", "7", "8.25"}},
         true},
        {"missing values clear their cells",
         "NA\t99\n.\t-\nNaN\t\n",
         PointSheet,
         {{"", "99"}, {"", ""}, {"", ""}},
         false},
        {"points in a comma sheet become commas only by column",
         "1;2,5\n3;4,75\n",
         CommaSheet,
         {{"1", "2,5"}, {"3", "4,75"}},
         false},
        {"exponents in plain notation, every digit kept",
         "1.5E-6\t2E15\t-1.0000000000000002e3\n",
         PointSheet,
         {{"0.0000015", "2000000000000000", "-1000.0000000000002"}},
         false},
        {"quoted fields and blanks",
         "\" 3.5 \",\"4\"\n 5 , 6 \n",
         PointSheet,
         {{"3.5", "4"}, {"5", "6"}},
         false},
        {"short lines padded with empty cells",
         "1\t2\t3\n4\n",
         PointSheet,
         {{"1", "2", "3"}, {"4", "", ""}},
         false},
        {"an empty line is a row of empty cells",
         "1\n\n3\n",
         PointSheet,
         {{"1"}, {""}, {"3"}},
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPasteBlock block;
        std::string error;
        // ReadPasteBlock returns false with a message in error on refusal. Columns must equal the
        // width of the first row, since shorter rows are padded to the widest.
        ASSERT_TRUE(ReadPasteBlock(c.Text, c.Sheet, block, error)) << error;
        EXPECT_EQ(block.Cells, c.Cells);
        EXPECT_EQ(block.HeaderSkipped, c.Header);
        EXPECT_EQ(block.Columns, static_cast<int>(c.Cells.front().size()));
    }
}

// Text that is not a number refuses the whole block, naming the line, the column and the text;
// no character is ever dropped from inside a field to make a number of it.
TEST(PasteBlock, RefusesTextThatIsNotANumber) {
    // Each case gives the text, the sheet's locale and a part of the message expected. Numbers
    // with a thousands mark, a second decimal point, or a point in a comma sheet are refused, not
    // repaired.
    struct TCase {
        std::string Text;
        TLocaleFormat Sheet;
        const char* Message;
    };
    const TCase cases[] = {
        {"s01\t5\ns02\t6\n", PointSheet,
         "Nothing was pasted: line 1, column 1 holds \"s01\", which is not a number. Missing "
         "values may be empty, NA, NaN, . or -."},
        {"1\t2\n1.2.3\t4\n", PointSheet, "line 2, column 1 holds \"1.2.3\""},
        {"1,234.5\t2\n", PointSheet, "line 1, column 1 holds \"1,234.5\""},
        {"21.4\t3\n", CommaSheet, "line 1, column 1 holds \"21.4\""},
        {"a\tb\n", PointSheet, "line 1, column 1 holds \"a\""},
        {"1\t2\nx\t3\n", PointSheet, "line 2, column 1 holds \"x\""},
    };
    for (const TCase& c : cases) {
        TPasteBlock block;
        std::string error;
        EXPECT_FALSE(ReadPasteBlock(c.Text, c.Sheet, block, error)) << c.Text;
        // The message is matched as a substring, so most cases give only the line, column and
        // field part.
        EXPECT_NE(error.find(c.Message), std::string::npos) << error;
        // A refused block leaves Cells empty; no rows read before the bad field are kept.
        EXPECT_TRUE(block.Cells.empty());
    }
}
