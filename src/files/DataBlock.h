// SPDX-License-Identifier: GPL-3.0-or-later
// The data block shared by the native and the delimited text files: one line per data row of
// the sheet, fields separated by single separator characters. The reader classifies every
// character: line ends (CR, LF), number characters (digits, '.', '-', backspace, delete) and
// separators (everything else, a multi-byte UTF-8 character counting once).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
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

// The readers below take a block in consecutive parts (a file read piece by piece, see
// TTextFileParts): Add each part in turn, then Finish. Their results are those of the
// functions of the same purpose on the whole block, wherever the parts are cut.

// MeasureDataBlock in parts.
class TDataBlockMeasure {
public:
    void Add(std::string_view part);
    TDataBlockSize Finish();

private:
    TDataBlockSize size_;
    std::int64_t separators_ = 0;   // of the current line
};

// The cells of a block in parts: Add and Finish call cell(col, row, token) for every cell of the
// block's data rows, both from 1, in order, with the cell's text (points turned into commas
// for a decimal comma). A line without separators is no data row and leaves no trace. A token
// is a view of the part unless it had to be put together: a cell cut by the end of a part,
// continuation bytes inside it (which valid UTF-8 never puts there) or points turned into commas.
// The readers below are its users; its templates are defined beside them, in DataBlock.cpp.
class TDataCellScanner {
public:
    explicit TDataCellScanner(char decimalSeparator) : comma_(decimalSeparator == ',') {}
    template <typename OnCell>
    void Add(std::string_view part, OnCell&& cell);
    template <typename OnCell>
    void Finish(OnCell&& cell);
    // Add for a reader of numbers, each token's characters looked at once: a token that lies
    // within the part and is all of one plain decimal goes to plain(col, row, token, decimal)
    // with the digits read while it was found (ScanPlainDecimal); every other token, and with a
    // decimal comma every token, goes to cell as Add gives it.
    template <typename OnCell, typename OnPlain>
    void AddNumbers(std::string_view part, OnCell&& cell, OnPlain&& plain);

private:
    template <typename OnCell>
    void Store(std::string_view part, OnCell& cell);
    template <typename OnCell>
    void EndLine(std::string_view part, OnCell& cell);
    void Reset() {
        start_ = end_ = 0;
        pieced_ = false;
        piece_.clear();
    }

    bool comma_;
    int col_ = 0, row_ = 1;
    std::size_t start_ = 0, end_ = 0;   // the token part[start, end) while it is not pieced
    bool pieced_ = false;
    std::string piece_;
};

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

// MeasureDataBlockLoss in parts.
class TDataBlockLossMeasure {
public:
    explicit TDataBlockLossMeasure(std::int64_t keptColumns) : kept_(keptColumns) {}
    void Add(std::string_view part);
    TDataBlockLoss Finish();

private:
    void EndField();
    void EndLine();

    std::int64_t kept_;
    TDataBlockLoss loss_;
    std::int64_t field_ = 1;      // field of the current line, from 1
    bool fieldHasText_ = false;   // the current field holds a number character
    bool lineHasText_ = false;
};

// Reads the block into the sheet: row count := lines + 4, column count := widest + 1, every
// data cell emptied and then filled field by field. With a decimal comma every '.' of a field
// becomes ','. The header rows and the label column keep their texts. The size must fit.
void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator);
// The same with the block's size already measured (MeasureDataBlock of the same block).
void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator,
                   const TDataBlockSize& size);

// ReadDataBlock in parts. The constructor gives the sheet its size (allocating before any cell
// changes); the data cells are then written in place, in order, without being emptied first.
class TSheetBlockReader {
public:
    TSheetBlockReader(TSheet& sheet, char decimalSeparator, const TDataBlockSize& size);
    void Add(std::string_view part);
    void Finish();

private:
    TSheet& sheet_;
    TDataCellScanner scanner_;
};

// ReadDataBlock in parts for a block not measured before: the cells go into cells of their own
// (TSheet::TNewData) as the block is measured on the way (Size, Fits), with room taken at the
// start for the rows and columns that the first part and the block's length in bytes
// (blockBytes, 0 when not known) promise. Once the block has outgrown the sheet
// (DataBlockFits) nothing more is stored. After Finish, PutInto gives the sheet the cells read,
// as ReadDataBlock would; until then the sheet is not touched.
class TNewSheetBlockReader {
public:
    TNewSheetBlockReader(char decimalSeparator, std::uint64_t blockBytes);
    ~TNewSheetBlockReader();
    TNewSheetBlockReader(const TNewSheetBlockReader&) = delete;
    TNewSheetBlockReader& operator=(const TNewSheetBlockReader&) = delete;
    void Add(std::string_view part);
    void Finish();
    // The block's size as MeasureDataBlock gives it, after Finish.
    TDataBlockSize Size() const { return seen_; }
    // False when the block does not fit in the sheet (DataBlockFits of Size), after Finish.
    bool Fits() const { return !tooLarge_ && DataBlockFits(seen_); }
    // Only for a block that fits; the cells read are then gone from the reader.
    void PutInto(TSheet& sheet);

private:
    void Cell(int col, int row, std::string_view token);

    TDataCellScanner scanner_;
    std::uint64_t blockBytes_ = 0;
    std::unique_ptr<TSheet::TNewData> data_;
    TDataBlockSize seen_;
    bool tooLarge_ = false;
};

// Reads the block's data cells straight into buffer as numbers, exactly as ReadDataBlock into a
// sheet whose data columns then become `columns` (LabelledDataColumns), followed by
// ReadCells2Buffer under the same format, would: the same cells, the same values, and the same
// message in messages for each text that does not convert; fields beyond `columns` are dropped
// unread. No sheet of texts is made.
void ReadDataBlockValues(std::string_view block, const TLocaleFormat& format,
                         const TDataBlockSize& size, int columns, TCellBuffer& buffer,
                         TMessages& messages);

// ReadDataBlockValues in parts.
class TValuesBlockReader {
public:
    TValuesBlockReader(const TLocaleFormat& format, const TDataBlockSize& size, int columns,
                       TCellBuffer& buffer, TMessages& messages);
    // The same for a block not measured before: the block is measured as it is read (Size,
    // Fits), the buffer growing row by row, with room taken at the start for the rows that
    // the first part and the block's length in bytes (blockBytes, 0 when not known) promise.
    // Once the block has outgrown the sheet (DataBlockFits) nothing more is stored, and the
    // caller refuses the block; otherwise the buffer ends as the measured reader leaves it.
    TValuesBlockReader(const TLocaleFormat& format, int columns, std::uint64_t blockBytes,
                       TCellBuffer& buffer, TMessages& messages);
    ~TValuesBlockReader();
    TValuesBlockReader(const TValuesBlockReader&) = delete;
    TValuesBlockReader& operator=(const TValuesBlockReader&) = delete;
    void Add(std::string_view part);
    void Finish();
    // The block's size as MeasureDataBlock gives it, after Finish.
    TDataBlockSize Size() const;
    // False when the block does not fit in the sheet (DataBlockFits of Size), after Finish.
    bool Fits() const;

private:
    struct TState;
    TDataCellScanner scanner_;
    std::uint64_t blockBytes_ = 0;
    bool roomTaken_ = false;
    std::unique_ptr<TState> state_;
};

// Writes the text of a block that comes in parts, as DataFileText writes the sheet that
// ReadDataBlock makes of it once its data columns have become `columns` (LabelledDataColumns):
// the same bytes, without the sheet. header comes first, taken as it is; write gets the text
// in pieces of about a megabyte and returns false when writing failed (Add and Finish then
// write no more and return false).
class TDataBlockTextWriter {
public:
    TDataBlockTextWriter(TFileFormat format, char decimalSeparator, const TDataBlockSize& size,
                         int columns, const std::string& header,
                         std::function<bool(std::string_view)> write);
    bool Add(std::string_view part);
    bool Finish();

private:
    void Cell(int col, int row, std::string_view token);
    // Writes the empty cells and line ends up to cell (col, row), which comes next.
    void MoveTo(int col, int row);
    void Flush();

    TDataCellScanner scanner_;
    char separator_;
    std::int64_t rows_;
    int columns_;
    int row_ = 1, col_ = 1;   // the next cell to be written
    std::string out_;
    std::function<bool(std::string_view)> write_;
    bool failed_ = false;
};

// The sheet's data cells, rows from row 4 down joined by CR LF (none after the last), the
// cells of a row (columns 1..) joined by separator.
std::string DataBlockText(const TSheet& sheet, char separator);

// The data block as a file of the format carries it: a tab between fields (a comma for the
// comma-delimited format in a locale with a decimal point); in a locale with a decimal comma
// every ',' becomes '.' and then every tab ','. Followed by CR LF. header, when given, comes
// first and is taken as it is.
std::string DataFileText(const TSheet& sheet, TFileFormat format, char decimalSeparator,
                         const std::string& header = std::string());
