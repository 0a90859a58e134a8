// SPDX-License-Identifier: GPL-3.0-or-later
// The data-block reader's character classes and both of its passes, and the block writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files/DataBlock.h"
#include "sheet/CellBuffer.h"
#include "stats/NumberFormat.h"
#include "support/MessageTexts.h"
#include "support/SheetCells.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

struct TReadCase {
    const char* Name;
    std::string Text;
    TRows Cells;
};

class ReadDataBlockCases : public testing::TestWithParam<TReadCase> {};

TEST_P(ReadDataBlockCases, FillsTheSheet) {
    const TReadCase& c = GetParam();
    TSheet sheet(3, 7);
    sheet.SetCell(1, 5, "old");
    ReadDataBlock(sheet, c.Text, '.');
    EXPECT_EQ(DataCells(sheet), c.Cells);
    const std::size_t width = c.Cells.empty() ? 0 : c.Cells.front().size();
    EXPECT_EQ(sheet.ColCount(), static_cast<int>(width) + 1);
    EXPECT_EQ(sheet.RowCount(), static_cast<int>(c.Cells.size()) + 4);
    const TDataBlockSize size = MeasureDataBlock(c.Text);
    EXPECT_EQ(size.Lines, static_cast<std::int64_t>(c.Cells.size()));
    EXPECT_EQ(size.Widest, static_cast<std::int64_t>(width));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDataBlockCases,
    testing::Values(
        TReadCase{"EmptyFieldBetweenCommas", "1,,3", {{"1", "", "3"}}},
        TReadCase{"BlankAfterCommaIsASeparator", "1, 2", {{"1", "", "2"}}},
        TReadCase{"ExponentSplits", "1e5", {{"1", "5"}}},
        TReadCase{"QuotesSeparate", "\"1.5\"", {{"", "1.5", ""}}},
        TReadCase{"PlusSeparates", "+1.5", {{"", "1.5"}}},
        TReadCase{"MinusStays", "-1.5,2", {{"-1.5", "2"}}},
        TReadCase{"LetterAloneIsARowOfTwoEmptyCells", "1,2\r\nx\r\n", {{"1", "2"}, {"", ""}}},
        TReadCase{"NumberAloneAddsNoRow", "1,2\r\n7\r\n3,4\r\n", {{"1", "2"}, {"3", "4"}}},
        TReadCase{"BlankLinesAddNoRows", "1,2\r\n\r\n\r\n3,4\r\n\n", {{"1", "2"}, {"3", "4"}}},
        TReadCase{"LastLineWithoutLineEnd", "1,2\r\n3,4", {{"1", "2"}, {"3", "4"}}},
        TReadCase{"AnyLineEnd", "1\t2\n3\t4\r5\t6\r\n", {{"1", "2"}, {"3", "4"}, {"5", "6"}}},
        TReadCase{"ShortLinesArePaddedWithEmptyCells",
                  "1,2,3\r\n4,5",
                  {{"1", "2", "3"}, {"4", "5", ""}}},
        TReadCase{"TitleLetters",
                  "A,B,C\r\n1,2\r\n",
                  {{"", "", "", "", "", ""}, {"1", "2", "", "", "", ""}}},
        TReadCase{"DigitsInTitles", "cond1,cond2", {{"", "", "", "", "1", "", "", "", "", "2"}}},
        TReadCase{"DecimalCommaWithSemicolons", "1,5;2,5", {{"1", "5", "2", "5"}}},
        TReadCase{"TwoBlanksMakeAnEmptyCell", "1  2", {{"1", "", "2"}}},
        TReadCase{"MultiByteCharacterSeparatesOnce",
                  "1\xC3\xA9"
                  "2",
                  {{"1", "2"}}},
        TReadCase{"EmptyRowsOfSeparators",
                  "1\t2\r\n\t\r\n\t\r\n",
                  {{"1", "2"}, {"", ""}, {"", ""}}},
        TReadCase{"NothingAtAll", "", {}}),
    [](const testing::TestParamInfo<TReadCase>& info) { return std::string(info.param.Name); });

TEST(ReadDataBlock, KeepsHeaderRowsAndLabelsAndEmptiesOldCells) {
    TSheet sheet(4, 8);
    sheet.SetCell(0, 0, "A");
    sheet.SetCell(2, 3, "B");
    sheet.SetCell(3, 6, "stale");
    ReadDataBlock(sheet, "1,2,3\r\n4,5\r\n6,7\r\n", '.');
    EXPECT_EQ(sheet.Cell(0, 0), "A");
    EXPECT_EQ(sheet.Cell(2, 3), "B");
    EXPECT_EQ(sheet.Cell(3, 5), "");
    EXPECT_EQ(sheet.Cell(3, 6), "");   // a short line leaves no stale text behind
    EXPECT_EQ(sheet.RowCount(), 7);
}

TEST(ReadDataBlock, DecimalCommaLocaleTurnsPointsIntoCommas) {
    TSheet sheet;
    ReadDataBlock(sheet, "2.5,3\r\n-0.25,1.5\r\n", ',');
    EXPECT_EQ(DataCells(sheet), (TRows{{"2,5", "3"}, {"-0,25", "1,5"}}));
}

TEST(ReadDataBlock, CharacterClasses) {
    for (char c : std::string("0123456789.-\x08\x7F"))
        EXPECT_EQ(ClassifyBlockChar(c), TBlockChar::Number) << int(c);
    for (char c : std::string("\r\n")) EXPECT_EQ(ClassifyBlockChar(c), TBlockChar::LineEnd);
    for (char c : std::string("\t,; aEe+\"'x/"))
        EXPECT_EQ(ClassifyBlockChar(c), TBlockChar::Separator) << c;
    EXPECT_EQ(ClassifyBlockChar('\xC3'), TBlockChar::Separator);
    EXPECT_EQ(ClassifyBlockChar('\xA9'), TBlockChar::Continuation);
}

TEST(DataBlockFits, RefusesSheetsBeyondTheCellLimit) {
    EXPECT_TRUE(DataBlockFits({1000, 1000}));
    EXPECT_TRUE(DataBlockFits({9999, 2000}));      // 2000 columns of 9999 rows
    EXPECT_TRUE(DataBlockFits({10'000'000, 2}));   // ten million rows of two conditions
    EXPECT_FALSE(DataBlockFits({MaxDataBlockCells / 2 + 1, 2}));
    EXPECT_FALSE(DataBlockFits({1, std::int64_t{1} << 40}));
}

// The limit counts what the sheet allocates, (lines + 4) x (widest + 1), not lines x widest:
// one line of 19,999,999 tabs is 20 million fields but 100 million cells of the sheet.
TEST(DataBlockFits, CountsTheCellsTheSheetAllocates) {
    const TDataBlockSize tabLine{1, 20'000'000};
    EXPECT_LE(tabLine.Lines * tabLine.Widest, MaxDataBlockCells);
    EXPECT_EQ(SheetCellsForBlock(tabLine), 5 * 20'000'001LL);
    EXPECT_FALSE(DataBlockFits(tabLine));
    EXPECT_FALSE(DataBlockFits({MaxDataBlockCells, 1}));   // 40 million cells allocated
    // Around the limit for a single line: 5 rows of widest + 1 cells.
    const std::int64_t widestFitting = MaxSheetCells / 5 - 1;
    EXPECT_TRUE(DataBlockFits({1, widestFitting}));
    EXPECT_FALSE(DataBlockFits({1, widestFitting + 1}));
    EXPECT_EQ(SheetCellsForBlock({9999, 2000}), 10003LL * 2001);
    // The sheet a fitting block is read into has exactly the counted cells.
    const std::string block = "1\t2\t3\r\n4\t5\r\n";
    TSheet sheet;
    ReadDataBlock(sheet, block, '.');
    EXPECT_EQ(SheetCellCount(sheet.ColCount(), sheet.RowCount()),
              SheetCellsForBlock(MeasureDataBlock(block)));
}

TEST(DataBlockText, JoinsCellsAndRowsWithoutFinalLineEnd) {
    TSheet sheet(4, 7);
    sheet.SetCell(0, 4, "1");   // labels are not data
    sheet.SetCell(1, 4, "1.5");
    sheet.SetCell(3, 4, "3");
    sheet.SetCell(2, 5, "-2");
    EXPECT_EQ(DataBlockText(sheet, '\t'), "1.5\t\t3\r\n\t-2\t\r\n\t\t");
    EXPECT_EQ(DataBlockText(TSheet(1, 6), ','), "\r\n");
}

struct TFileTextCase {
    const char* Name;
    TFileFormat Format;
    char Decimal;
    std::string Expected;
};

class DataFileTextCases : public testing::TestWithParam<TFileTextCase> {};

TEST_P(DataFileTextCases, SeparatorAndDecimalMark) {
    const TFileTextCase& c = GetParam();
    TSheet sheet(3, 6);
    const std::string half = c.Decimal == ',' ? "2,5" : "2.5";
    sheet.SetCell(1, 4, half);
    sheet.SetCell(2, 4, "3");
    sheet.SetCell(1, 5, "1");
    EXPECT_EQ(DataFileText(sheet, c.Format, c.Decimal), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DataFileTextCases,
    testing::Values(TFileTextCase{"PointCsv", TFileFormat::CommaDelimited, '.', "2.5,3\r\n1,\r\n"},
                    TFileTextCase{"PointTxt", TFileFormat::TabDelimited, '.', "2.5\t3\r\n1\t\r\n"},
                    TFileTextCase{"PointNative", TFileFormat::Native, '.', "2.5\t3\r\n1\t\r\n"},
                    TFileTextCase{"CommaCsv", TFileFormat::CommaDelimited, ',', "2.5,3\r\n1,\r\n"},
                    TFileTextCase{"CommaTxt", TFileFormat::TabDelimited, ',', "2.5,3\r\n1,\r\n"},
                    TFileTextCase{"CommaNative", TFileFormat::Native, ',', "2.5,3\r\n1,\r\n"}),
    [](const testing::TestParamInfo<TFileTextCase>& info) { return std::string(info.param.Name); });

TEST(DataBlock, WrittenBlockReadsBackToTheSameCellsInBothLocales) {
    for (const char decimal : {'.', ','}) {
        TSheet sheet(4, 8);
        const std::string sep(1, decimal);
        sheet.SetCell(1, 4, "1" + sep + "25");
        sheet.SetCell(3, 4, "-7");
        sheet.SetCell(2, 5, "0" + sep + "5");
        // rows 6 and 7 stay empty and must come back as empty rows
        for (TFileFormat format :
             {TFileFormat::Native, TFileFormat::CommaDelimited, TFileFormat::TabDelimited}) {
            TSheet back;
            ReadDataBlock(back, DataFileText(sheet, format, decimal), decimal);
            EXPECT_EQ(DataCells(back), DataCells(sheet)) << decimal << int(format);
        }
    }
}

// Texts that cut awkwardly: tokens longer than a cell holds inline, continuation bytes inside a
// token, every kind of line end, ragged and empty lines, no final line end.
const std::string AwkwardBlocks[] = {
    "1.5\t2\t3\r\n4\t5\t6\r\n",
    "12345678901234567890.5,-1\n\n7\r8,9\r\n,\n",
    "1\x80"
    "2\t3\xC3\xA9"
    "4\r\n5\t\t\t6\n",
    "-.5;;0.25\r\n\r\n1\r\n2;3;4;5;6\r\n7",
    "x,y\r\n1.1,2.2\r\n\t\r\n",
    "",
    "\r\n\r\n",
};

// Feeds text to reader in parts of `size` bytes.
template <typename TReader>
void AddInParts(TReader& reader, std::string_view text, std::size_t size) {
    for (std::size_t at = 0; at < text.size(); at += size) reader.Add(text.substr(at, size));
}

// Every reader in parts gives what the whole-block function gives, for parts of every size.
TEST(DataBlockInParts, EveryCutGivesTheWholeBlocksResult) {
    for (const std::string& text : AwkwardBlocks) {
        const TDataBlockSize whole = MeasureDataBlock(text);
        const TDataBlockLoss wholeLoss = MeasureDataBlockLoss(text, 2);
        for (const char decimal : {'.', ','}) {
            TSheet reference;
            ReadDataBlock(reference, text, decimal);
            for (std::size_t size = 1; size <= text.size() + 1; ++size) {
                const std::string where = testing::PrintToString(text) + " in parts of " +
                                          std::to_string(size) + " " + decimal;
                TDataBlockMeasure measure;
                AddInParts(measure, text, size);
                const TDataBlockSize parts = measure.Finish();
                EXPECT_EQ(parts.Lines, whole.Lines) << where;
                EXPECT_EQ(parts.Widest, whole.Widest) << where;

                TDataBlockLossMeasure lossMeasure(2);
                AddInParts(lossMeasure, text, size);
                const TDataBlockLoss loss = lossMeasure.Finish();
                EXPECT_EQ(loss.CellsBeyond, wholeLoss.CellsBeyond) << where;
                EXPECT_EQ(loss.LonelyValues, wholeLoss.LonelyValues) << where;
                EXPECT_EQ(loss.OtherCharacters, wholeLoss.OtherCharacters) << where;

                TSheet sheet;
                TSheetBlockReader reader(sheet, decimal, whole);
                AddInParts(reader, text, size);
                reader.Finish();
                EXPECT_EQ(DataCells(sheet), DataCells(reference)) << where;

                // Unmeasured, into cells of its own, with the block's length known or not
                // (room too small from the start: rows and columns grow as they come).
                for (const std::uint64_t bytes : {std::uint64_t{0}, std::uint64_t{text.size()}}) {
                    TSheet grown;
                    TNewSheetBlockReader newReader(decimal, bytes);
                    AddInParts(newReader, text, size);
                    newReader.Finish();
                    EXPECT_EQ(newReader.Size().Lines, whole.Lines) << where;
                    EXPECT_EQ(newReader.Size().Widest, whole.Widest) << where;
                    EXPECT_TRUE(newReader.Fits()) << where;
                    newReader.PutInto(grown);
                    EXPECT_EQ(grown.ColCount(), reference.ColCount()) << where;
                    EXPECT_EQ(grown.RowCount(), reference.RowCount()) << where;
                    EXPECT_EQ(DataCells(grown), DataCells(reference)) << where;
                }
            }
        }
    }
}

// Reading a block into a sheet that holds data already (the same size, so that the cells are
// rewritten in place, or another size) leaves nothing of the old cells but the header rows and
// the label column: the same data cells as a read into a new sheet.
TEST(ReadDataBlock, InPlaceOverOldCellsGivesWhatANewSheetGets) {
    const std::string longText = "a text longer than a cell holds inline";
    for (const std::string& text : AwkwardBlocks) {
        TSheet fresh;
        ReadDataBlock(fresh, text, '.');
        for (const int extraCols : {0, -1, 2}) {
            for (const int extraRows : {0, 1, -1}) {
                TSheet sheet(std::max(fresh.ColCount() + extraCols, 1),
                             std::max(fresh.RowCount() + extraRows, TSheet::FixedRows));
                for (int r = 0; r < sheet.RowCount(); ++r)
                    for (int c = 0; c < sheet.ColCount(); ++c)
                        sheet.SetCell(c, r, (r + c) % 2 ? longText : "9");
                const TSheet before = sheet;
                TSheet taking = sheet;
                const std::uint64_t revision = sheet.Revision();
                ReadDataBlock(sheet, text, '.');
                // The same block read unmeasured and then put into the sheet.
                TNewSheetBlockReader reader('.', text.size());
                AddInParts(reader, text, 7);
                reader.Finish();
                const std::uint64_t takingRevision = taking.Revision();
                reader.PutInto(taking);
                const std::string where = testing::PrintToString(text) + " " +
                                          std::to_string(extraCols) + " " +
                                          std::to_string(extraRows);
                EXPECT_EQ(DataCells(sheet), DataCells(fresh)) << where;
                EXPECT_EQ(DataCells(taking), DataCells(fresh)) << where;
                EXPECT_GT(sheet.Revision(), revision) << where;
                EXPECT_GT(taking.Revision(), takingRevision) << where;
                EXPECT_EQ(taking.ColCount(), sheet.ColCount()) << where;
                EXPECT_EQ(taking.RowCount(), sheet.RowCount()) << where;
                for (int r = 0; r < sheet.RowCount(); ++r)
                    for (int c = 0; c < sheet.ColCount(); ++c) {
                        if ((r < TSheet::FixedRows || c == 0) && r < before.RowCount() &&
                            c < before.ColCount())
                            EXPECT_EQ(sheet.Cell(c, r), before.Cell(c, r)) << where;
                        EXPECT_EQ(taking.Cell(c, r), sheet.Cell(c, r)) << where;
                    }
            }
        }
    }
}

// A file read again after it was measured may have changed (another program writing it): the
// readers keep to the measured size, so the sheet and the buffer get the cells of the new text
// that fit and nothing beyond, without reading or writing out of bounds.
TEST(DataBlockInParts, ABlockChangedAfterMeasuringKeepsToTheMeasuredSize) {
    struct TCase {
        const char* Changed;
        TRows Cells;   // the 2 x 2 data cells the sheet gets
    };
    const std::string measured = "1 2\n3 4\n";
    const TCase cases[] = {
        {"1 2 9 9\n3 4\n", {{"1", "2"}, {"3", "4"}}},         // a wider line
        {"1 2\n3 4\n5 6\n7 8\n", {{"1", "2"}, {"3", "4"}}},   // more lines
        {"1 2\n", {{"1", "2"}, {"", ""}}},                    // fewer lines
        {"", {{"", ""}, {"", ""}}},                           // emptied
        {"12345678901234567890 7\n8 9\n", {{"12345678901234567890", "7"}, {"8", "9"}}},
    };
    const TDataBlockSize size = MeasureDataBlock(measured);
    for (const TCase& c : cases) {
        TSheet sheet;
        TSheetBlockReader reader(sheet, '.', size);
        reader.Add(c.Changed);
        reader.Finish();
        EXPECT_EQ(sheet.ColCount(), 3) << c.Changed;
        EXPECT_EQ(sheet.RowCount(), TSheet::FixedRows + 2) << c.Changed;
        EXPECT_EQ(DataCells(sheet), c.Cells) << c.Changed;

        TCellBuffer buffer;
        TMessages messages;
        TValuesBlockReader values(TLocaleFormat{}, size, 2, buffer, messages);
        values.Add(c.Changed);
        values.Finish();
        EXPECT_EQ(buffer.DataRows, 2) << c.Changed;
        EXPECT_EQ(buffer.DataColumns, 2) << c.Changed;
        EXPECT_EQ(buffer.Values.size(), 4u) << c.Changed;
    }
}

// The export writes a block without a sheet: the bytes of DataFileText on the sheet that reading
// the block and giving it the design's columns makes, in every format and locale, wherever the
// parts are cut.
TEST(DataBlockTextWriter, WritesWhatTheSheetOfTheBlockWouldWrite) {
    for (const std::string& text : AwkwardBlocks) {
        const TDataBlockSize size = MeasureDataBlock(text);
        if (size.Lines == 0) continue;   // a save of a sheet without data rows writes nothing
        for (const char decimal : {'.', ','}) {
            for (const TFileFormat format :
                 {TFileFormat::Native, TFileFormat::CommaDelimited, TFileFormat::TabDelimited}) {
                for (const int columns :
                     {1, static_cast<int>(size.Widest), static_cast<int>(size.Widest) + 2}) {
                    TSheet sheet;
                    ReadDataBlock(sheet, text, decimal);
                    sheet.SetColCount(columns + TSheet::FixedCols);
                    const std::string header = format == TFileFormat::Native ? "#H\r\n" : "";
                    const std::string expected = DataFileText(sheet, format, decimal, header);
                    for (const std::size_t partSize :
                         {std::size_t{1}, std::size_t{3}, text.size()}) {
                        std::string written;
                        int pieces = 0;
                        TDataBlockTextWriter writer(format, decimal, size, columns, header,
                                                    [&](std::string_view piece) {
                            written.append(piece);
                            ++pieces;
                            return true;
                        });
                        for (std::size_t at = 0; at < text.size(); at += partSize)
                            EXPECT_TRUE(writer.Add(std::string_view(text).substr(at, partSize)));
                        EXPECT_TRUE(writer.Finish());
                        EXPECT_EQ(written, expected)
                            << testing::PrintToString(text) << " " << decimal << " " << int(format)
                            << " " << columns << " " << partSize;
                    }
                }
            }
        }
    }
}

TEST(DataBlockTextWriter, StopsAtTheFirstFailedWrite) {
    std::string block;
    for (int r = 0; r < 100000; ++r) block += "1.25\t2.5\t3\r\n";   // several pieces of output
    int calls = 0;
    TDataBlockTextWriter writer(TFileFormat::TabDelimited, '.', MeasureDataBlock(block), 3, "",
                                [&](std::string_view) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(writer.Add(block));
    EXPECT_FALSE(writer.Finish());
    EXPECT_EQ(calls, 1);
}

// The report reads a block straight into the cell buffer. It must give what the desktop's way
// gives: the block read into the sheet, the sheet given the design's columns, then every
// cell converted (with a message for each text that does not convert).
TEST(ReadDataBlockValues, GivesTheBufferOfTheSheetWay) {
    struct TCase {
        const char* Name;
        std::string Text;
        int Columns;    // the data columns the design labels
        char Decimal;   // the locale's decimal separator
    };
    const TCase cases[] = {
        {"plain", "1.5\t2\t3\r\n4\t5\t6\r\n", 3, '.'},
        {"ragged lines and empty fields", "1\t\t3\r\n4\r\n\r\n7\t8\n9\t\n", 3, '.'},
        {"texts that do not convert", "1-2\t-\t..\r\n.5\t-.5\t5.\r\n", 3, '.'},
        {"design narrower than the file: cut-off fields are not read", "1\t2\t-\r\n4\t5\t-x\r\n", 2,
         '.'},
        {"design wider than the file", "1\t2\r\n3\t4\r\n", 4, '.'},
        {"decimal comma", "1.5\t2,5\t3\r\n", 3, ','},
        {"multi-byte separators",
         "1\xC2\xA0"
         "2\xE2\x80\xAF"
         "3\r\n4\xC3\xA9"
         "5\t6",
         3, '.'},
        {"no data line", "just words\r\n", 2, '.'},
        // The first value of a million or more fixes the reference that every value is kept
        // relative to, in exact decimal arithmetic.
        {"values of a million and more", "-\t1000000000000.4\r\n999999999999.9\t0.1\r\n", 2, '.'},
        {"a large value after a small one", "0.5\t1e7\r\n12345678.25\t3\r\n", 2, '.'},
        {"empty", "", 2, '.'},
    };
    for (const TCase& c : cases) {
        TLocaleFormat format;
        format.DecimalSeparator = c.Decimal;
        format.ThousandSeparator = c.Decimal == ',' ? '.' : ',';

        TCellBuffer bySheet;
        std::vector<std::string> sheetMessages;
        {
            TMessages messages;
            TSheet sheet(3, 7);
            ReadDataBlock(sheet, c.Text, c.Decimal);
            sheet.SetColCount(c.Columns + TSheet::FixedCols);
            ReadCells2Buffer(sheet, bySheet, messages, format);
            sheetMessages = MessageTexts(messages);
        }
        TCellBuffer direct;
        direct.Values.assign(5, 1.0);   // what a buffer held before is replaced
        std::vector<std::string> directMessages;
        {
            TMessages messages;
            ReadDataBlockValues(c.Text, format, MeasureDataBlock(c.Text), c.Columns, direct,
                                messages);
            directMessages = MessageTexts(messages);
        }
        // The same in parts, wherever they are cut.
        for (const std::size_t partSize : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            TCellBuffer parted;
            TMessages messages;
            TValuesBlockReader reader(format, MeasureDataBlock(c.Text), c.Columns, parted,
                                      messages);
            AddInParts(reader, c.Text, partSize);
            reader.Finish();
            EXPECT_EQ(parted.Reference, direct.Reference) << c.Name << " " << partSize;
            ASSERT_EQ(parted.Values.size(), direct.Values.size()) << c.Name;
            for (std::size_t i = 0; i < direct.Values.size(); ++i)   // empty cells are NaN
                EXPECT_EQ(std::bit_cast<std::uint64_t>(parted.Values[i]),
                          std::bit_cast<std::uint64_t>(direct.Values[i]))
                    << c.Name << " " << partSize << " value " << i;
            EXPECT_EQ(MessageTexts(messages), directMessages) << c.Name << " " << partSize;

            // Measured on the way, with room for the right number of rows, for none, or for
            // far too many.
            for (const std::uint64_t blockBytes :
                 {std::uint64_t{c.Text.size()}, std::uint64_t{0}, std::uint64_t{1} << 20}) {
                const std::string where = std::string(c.Name) + " " + std::to_string(partSize) +
                                          " " + std::to_string(blockBytes);
                TCellBuffer grown;
                grown.Values.assign(7, 2.0);
                grown.Reference = 5;
                TMessages grownMessages;
                TValuesBlockReader unmeasured(format, c.Columns, blockBytes, grown, grownMessages);
                AddInParts(unmeasured, c.Text, partSize);
                unmeasured.Finish();
                const TDataBlockSize size = MeasureDataBlock(c.Text);
                EXPECT_EQ(unmeasured.Size().Lines, size.Lines) << where;
                EXPECT_EQ(unmeasured.Size().Widest, size.Widest) << where;
                EXPECT_TRUE(unmeasured.Fits()) << where;
                EXPECT_EQ(grown.DataRows, direct.DataRows) << where;
                EXPECT_EQ(grown.DataColumns, direct.DataColumns) << where;
                EXPECT_EQ(grown.Reference, direct.Reference) << where;
                ASSERT_EQ(grown.Values.size(), direct.Values.size()) << where;
                for (std::size_t i = 0; i < direct.Values.size(); ++i)
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(grown.Values[i]),
                              std::bit_cast<std::uint64_t>(direct.Values[i]))
                        << where << " value " << i;
                EXPECT_EQ(MessageTexts(grownMessages), directMessages) << where;
            }
        }

        EXPECT_EQ(direct.DataRows, bySheet.DataRows) << c.Name;
        EXPECT_EQ(direct.DataColumns, bySheet.DataColumns) << c.Name;
        EXPECT_EQ(direct.Reference, bySheet.Reference) << c.Name;
        ASSERT_EQ(direct.Values.size(), bySheet.Values.size()) << c.Name;
        for (std::size_t i = 0; i < direct.Values.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(direct.Values[i]),
                      std::bit_cast<std::uint64_t>(bySheet.Values[i]))
                << c.Name << " value " << i;
        EXPECT_EQ(directMessages, sheetMessages) << c.Name;
    }
}

// Random blocks of the texts a file may hold, read in parts cut anywhere: every value and
// message is the one the sheet's way gives. Plain decimals take the reader's short way (their
// digits read as the token is found) once the first value is below a million, the converter's
// way before that and after a first value of a million or more; the other texts always go the
// converter's way, and a token cut by a part's end or broken by continuation bytes is put
// together first.
TEST(ReadDataBlockValues, RandomBlocksGiveTheBufferOfTheSheetWay) {
    const TLocaleFormat PointFormat{'.', ','};
    std::mt19937_64 random(3632);
    const auto digits = [&](int count) {
        std::string text;
        for (int d = 0; d < count; ++d) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    const auto cell = [&]() -> std::string {
        switch (random() % 14) {
            case 0: return "";
            case 1: return "-" + digits(1 + static_cast<int>(random() % 3));
            case 2: return digits(1 + static_cast<int>(random() % 22));   // past 19 digits
            case 3: return digits(1 + static_cast<int>(random() % 4)) + "." + digits(24);
            case 4: return "-0";
            case 5: return "1000000." + digits(3);
            case 6:
                return std::vector<std::string>{"5.",  ".5",  "-", "1.2.3", "1-2",
                                                "--1", "1e5", "x", "7\x7f"}[random() % 9];
            case 7: return digits(2) + "\xC3\xA9" + digits(2);   // a separator inside
            case 8: return digits(2) + "\x80" + digits(1);       // a stray continuation byte
            default:
                return (random() % 2 ? "-" : "") + digits(1 + static_cast<int>(random() % 3)) +
                       "." + digits(1 + static_cast<int>(random() % 4));
        }
    };
    for (int block = 0; block < 40; ++block) {
        std::string text;
        // Some blocks open with a value of a million or more, which fixes a reference.
        if (block % 4 == 1) text += "1234567.25\t";
        const int rows = 1 + static_cast<int>(random() % 60);
        for (int r = 0; r < rows; ++r) {
            const int fields = 1 + static_cast<int>(random() % 7);
            for (int f = 0; f < fields; ++f) {
                if (f > 0) text += random() % 8 == 0 ? " " : "\t";
                text += cell();
            }
            text += random() % 3 == 0 ? "\n" : "\r\n";
        }
        const int columns = 1 + static_cast<int>(random() % 6);
        TCellBuffer bySheet;
        std::vector<std::string> sheetMessages;
        {
            TMessages messages;
            TSheet sheet(3, 7);
            ReadDataBlock(sheet, text, '.');
            sheet.SetColCount(columns + TSheet::FixedCols);
            ReadCells2Buffer(sheet, bySheet, messages, PointFormat);
            sheetMessages = MessageTexts(messages);
        }
        for (const std::size_t partSize : {std::size_t{3}, std::size_t{17}, text.size() + 1}) {
            TCellBuffer direct;
            TMessages messages;
            TValuesBlockReader reader(PointFormat, columns, text.size(), direct, messages);
            AddInParts(reader, text, partSize);
            reader.Finish();
            const std::string where = std::to_string(block) + " " + std::to_string(partSize);
            EXPECT_EQ(direct.Reference, bySheet.Reference) << where;
            EXPECT_EQ(direct.DataRows, bySheet.DataRows) << where;
            ASSERT_EQ(direct.Values.size(), bySheet.Values.size()) << where;
            for (std::size_t i = 0; i < direct.Values.size(); ++i)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(direct.Values[i]),
                          std::bit_cast<std::uint64_t>(bySheet.Values[i]))
                    << where << " value " << i;
            EXPECT_EQ(MessageTexts(messages), sheetMessages) << where;
        }
    }
}

// A block measured while it is read is found too large as MeasureDataBlock finds it, whatever
// the design's columns, and the buffer stops growing once it is.
TEST(ReadDataBlockValues, MeasuredOnTheWayRefusesWhatMeasuringRefuses) {
    // One line of 6,000,001 fields is the widest that fits (5 rows of 6,000,002 cells as the
    // sheet allocates them); lines after a line too wide are not stored.
    const std::string wide = "1" + std::string(6'000'001, '\t') + "\r\n1\t2\r\n3\t4\r\n";
    const std::string fitting = "1" + std::string(6'000'000, '\t') + "\r\n";
    for (const std::string* text : {&wide, &fitting}) {
        const TDataBlockSize measured = MeasureDataBlock(*text);
        for (const int columns : {0, 2, 40}) {
            TCellBuffer buffer;
            TMessages messages;
            TValuesBlockReader reader(TLocaleFormat{}, columns, text->size(), buffer, messages);
            AddInParts(reader, *text, 256 * 1024);
            reader.Finish();
            EXPECT_EQ(reader.Size().Lines, measured.Lines);
            EXPECT_EQ(reader.Size().Widest, measured.Widest);
            EXPECT_EQ(reader.Fits(), DataBlockFits(measured)) << columns;
            EXPECT_EQ(reader.Fits(), text == &fitting) << columns;
            EXPECT_EQ(buffer.Values.size(), static_cast<std::size_t>(columns));
        }
    }
}

}   // namespace
