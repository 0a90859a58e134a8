// The data block shared by the native and the delimited text files: one line per data row of
// the sheet, fields separated by single separator characters. The reader classifies every
// character: line ends (CR, LF), number characters (digits, '.', '-', backspace, delete) and
// separators (everything else, a multi-byte UTF-8 character counting once).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/FileFormat.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"

enum class TBlockChar { LineEnd, Number, Separator, Continuation };
// Continuation marks the second and later bytes of a UTF-8 character; they belong to the
// character before them and are skipped.
TBlockChar ClassifyBlockChar(char c);

struct TDataBlockSize {
    std::int64_t Lines = 0;    // lines holding at least one separator
    std::int64_t Widest = 0;   // fields of the widest such line
};

// Pass 1 of the reader: the sheet size that the block needs.
TDataBlockSize MeasureDataBlock(std::string_view block);

// The most data cells a file may bring into the sheet: room for 2000 conditions of 10000
// observations, which the sheet, the buffer and the analysis handle within a few GB.
constexpr std::int64_t MaxDataBlockCells = 20'000'000;
// The cells the sheet allocates for a block of that size: lines + 4 rows of widest + 1 cells.
std::int64_t SheetCellsForBlock(const TDataBlockSize& size);
// False when a block of that size is too large for the sheet: more than MaxDataBlockCells data
// cells, or more than MaxSheetCells cells as the sheet allocates them (one line of millions of
// fields). Checked before anything is allocated.
bool DataBlockFits(const TDataBlockSize& size);

// What of a block the sheet does not keep, so that a conversion can say what it drops.
struct TDataBlockLoss {
    std::int64_t CellsBeyond = 0;       // non-empty fields past the kept columns
    std::int64_t LonelyValues = 0;      // lines with number characters but no separator
    std::int64_t OtherCharacters = 0;   // letters, quotes and other characters that separate
                                        // fields; tab, ',', ';' and blank are not counted
};
// keptColumns: the data columns the sheet keeps (for a native file, the design's conditions).
TDataBlockLoss MeasureDataBlockLoss(std::string_view block, std::int64_t keptColumns);

// Reads the block into the sheet: row count := lines + 4, column count := widest + 1, every
// data cell emptied and then filled field by field. With a decimal comma every '.' of a field
// becomes ','. The header rows and the label column keep their texts. The size must fit.
void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator);
// The same with the block's size already measured (MeasureDataBlock of the same block).
void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator,
                   const TDataBlockSize& size);

// Reads the block's data cells straight into buffer as numbers, exactly as ReadDataBlock into a
// sheet whose data columns then become `columns` (LabelledDataColumns), followed by
// ReadCells2Buffer, would: the same cells, the same values, and the same message in messages for
// each text that does not convert; fields beyond `columns` are dropped unread. No sheet of
// texts is made.
void ReadDataBlockValues(std::string_view block, char decimalSeparator, const TDataBlockSize& size,
                         int columns, TCellBuffer& buffer, TMessages& messages);

// The sheet's data cells, rows from row 4 down joined by CR LF (none after the last), the
// cells of a row (columns 1..) joined by separator.
std::string DataBlockText(const TSheet& sheet, char separator);

// The data block as a file of the format carries it: a tab between fields (a comma for the
// comma-delimited format in a locale with a decimal point); in a locale with a decimal comma
// every ',' becomes '.' and then every tab ','. Followed by CR LF. header, when given, comes
// first and is taken as it is.
std::string DataFileText(const TSheet& sheet, TFileFormat format, char decimalSeparator,
                         const std::string& header = std::string());
