// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/DataBlock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <string>
#include <utility>

#include "sheet/HugePages.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"
#include "stats/Utf8.h"

namespace {

constexpr TBlockChar ClassOfByte(unsigned char c) {
    if (c == '\r' || c == '\n') return TBlockChar::LineEnd;
    if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 8 || c == 127)
        return TBlockChar::Number;
    if (IsUtf8Continuation(static_cast<char>(c))) return TBlockChar::Continuation;
    return TBlockChar::Separator;
}

// Every byte's class looked up rather than worked out: the readers classify each byte of files
// of up to a hundred megabytes.
constexpr auto ByteClasses = [] {
    std::array<TBlockChar, 256> classes{};
    for (int c = 0; c < 256; ++c) classes[c] = ClassOfByte(static_cast<unsigned char>(c));
    return classes;
}();

inline TBlockChar ClassOf(char c) { return ByteClasses[static_cast<unsigned char>(c)]; }

}   // namespace

TBlockChar ClassifyBlockChar(char ch) { return ClassOf(ch); }

TDataBlockSize MeasureDataBlock(std::string_view block) {
    TDataBlockMeasure measure;
    measure.Add(block);
    return measure.Finish();
}

void TDataBlockMeasure::Add(std::string_view part) {
    // One look-up a byte: bit 0 counts a separator without a branch (separators alternate with
    // numbers every few bytes), bit 1 marks a line end, a byte in thousands.
    static constexpr auto weights = [] {
        std::array<std::uint8_t, 256> w{};
        for (int c = 0; c < 256; ++c)
            w[c] = ByteClasses[c] == TBlockChar::Separator ? 1
                   : ByteClasses[c] == TBlockChar::LineEnd ? 2
                                                           : 0;
        return w;
    }();
    std::int64_t separators = separators_;
    for (const char c : part) {
        const unsigned weight = weights[static_cast<unsigned char>(c)];
        separators += weight & 1;
        if ((weight & 2) && separators > 0) [[unlikely]] {
            size_.Widest = std::max(size_.Widest, separators + 1);
            ++size_.Lines;
            separators = 0;
        }
    }
    separators_ = separators;
}

TDataBlockSize TDataBlockMeasure::Finish() {
    Add("\n");   // the end of the text ends the last line
    return size_;
}

std::int64_t SheetCellsForBlock(const TDataBlockSize& size) {
    return SheetCellCount(size.Widest + TSheet::FixedCols, size.Lines + TSheet::FixedRows);
}

bool DataBlockFits(const TDataBlockSize& size) {
    // Each count alone is at most the file's size in bytes, so the products cannot overflow.
    if (size.Lines > INT_MAX - TSheet::FixedRows || size.Widest > INT_MAX - TSheet::FixedCols)
        return false;
    return size.Lines * size.Widest <= MaxDataBlockCells &&
           SheetCellsForBlock(size) <= MaxSheetCells;
}

TDataBlockLoss MeasureDataBlockLoss(std::string_view block, std::int64_t keptColumns) {
    TDataBlockLossMeasure measure(keptColumns);
    measure.Add(block);
    return measure.Finish();
}

void TDataBlockLossMeasure::EndField() {
    if (fieldHasText_ && field_ > kept_) ++loss_.CellsBeyond;
    fieldHasText_ = false;
}

void TDataBlockLossMeasure::EndLine() {
    if (field_ > 1)
        EndField();
    else if (lineHasText_)
        ++loss_.LonelyValues;
    field_ = 1;
    fieldHasText_ = lineHasText_ = false;
}

void TDataBlockLossMeasure::Add(std::string_view part) {
    for (const char c : part) {
        switch (ClassOf(c)) {
            case TBlockChar::Number: fieldHasText_ = lineHasText_ = true; break;
            case TBlockChar::Separator:
                if (c != '\t' && c != ',' && c != ';' && c != ' ') ++loss_.OtherCharacters;
                EndField();
                ++field_;
                break;
            case TBlockChar::LineEnd: EndLine(); break;
            case TBlockChar::Continuation: break;
        }
    }
}

TDataBlockLoss TDataBlockLossMeasure::Finish() {
    EndLine();
    return loss_;
}

template <typename OnCell>
void TDataCellScanner::Store(std::string_view part, OnCell& cell) {
    ++col_;
    std::string_view token =
        pieced_ ? std::string_view(piece_) : part.substr(start_, end_ - start_);
    if (comma_ && token.find('.') != std::string_view::npos) {
        if (!pieced_) piece_.assign(token);
        std::replace(piece_.begin(), piece_.end(), '.', ',');
        token = piece_;
    }
    cell(col_, row_, token);
    Reset();
}

template <typename OnCell>
void TDataCellScanner::EndLine(std::string_view part, OnCell& cell) {
    if (col_ > 0) {
        Store(part, cell);
        ++row_;
        col_ = 0;
    }
    Reset();
}

template <typename OnCell>
void TDataCellScanner::Add(std::string_view part, OnCell&& cell) {
    const char* const data = part.data();
    const std::size_t size = part.size();
    for (std::size_t i = 0; i < size;) {
        switch (ClassOf(data[i])) {
            case TBlockChar::Number: {
                // The whole run of number characters at once.
                std::size_t j = i + 1;
                while (j < size && ClassOf(data[j]) == TBlockChar::Number) ++j;
                if (pieced_) {
                    piece_.append(data + i, j - i);
                } else if (start_ == end_) {
                    start_ = i;
                    end_ = j;
                } else {
                    piece_.assign(data + start_, end_ - start_);
                    piece_.append(data + i, j - i);
                    pieced_ = true;
                }
                i = j;
                continue;
            }
            case TBlockChar::Separator: Store(part, cell); break;
            case TBlockChar::LineEnd: EndLine(part, cell); break;
            case TBlockChar::Continuation: break;
        }
        ++i;
    }
    // A token cut by the end of the part goes on in the next one.
    if (!pieced_ && start_ != end_) {
        piece_.assign(data + start_, end_ - start_);
        pieced_ = true;
    }
    start_ = end_ = 0;
}

template <typename OnCell, typename OnPlain>
void TDataCellScanner::AddNumbers(std::string_view part, OnCell&& cell, OnPlain&& plain) {
    if (comma_) {
        Add(part, cell);
        return;
    }
    const char* const data = part.data();
    const std::size_t size = part.size();
    // The token part[start_, end_) is all of decimal while isPlain; such a token never outlasts
    // the part (one cut by its end is pieced).
    TPlainDecimal decimal;
    bool isPlain = false;
    const auto store = [&] {
        if (!isPlain) {
            Store(part, cell);
            return;
        }
        ++col_;
        plain(col_, row_, part.substr(start_, end_ - start_), decimal);
        start_ = end_ = 0;   // not pieced: nothing else to reset
        isPlain = false;
    };
    for (std::size_t i = 0; i < size;) {
        switch (ClassOf(data[i])) {
            case TBlockChar::Number: {
                if (!pieced_ && start_ == end_) {
                    // A new token: its digits are read as its end is found.
                    const char* const stop = ScanPlainDecimal(data + i, data + size, decimal);
                    std::size_t j = stop != nullptr ? static_cast<std::size_t>(stop - data) : i + 1;
                    isPlain = stop != nullptr;
                    for (; j < size && ClassOf(data[j]) == TBlockChar::Number; ++j) isPlain = false;
                    start_ = i;
                    end_ = j;
                    i = j;
                    continue;
                }
                // A token that goes on after continuation bytes, as in Add.
                std::size_t j = i + 1;
                while (j < size && ClassOf(data[j]) == TBlockChar::Number) ++j;
                if (!pieced_) piece_.assign(data + start_, end_ - start_);
                piece_.append(data + i, j - i);
                pieced_ = true;
                isPlain = false;
                i = j;
                continue;
            }
            case TBlockChar::Separator: store(); break;
            case TBlockChar::LineEnd:
                if (col_ > 0) {
                    store();
                    ++row_;
                    col_ = 0;
                }
                Reset();
                isPlain = false;
                break;
            case TBlockChar::Continuation: break;
        }
        ++i;
    }
    // A token cut by the end of the part goes on in the next one, as any token.
    if (!pieced_ && start_ != end_) {
        piece_.assign(data + start_, end_ - start_);
        pieced_ = true;
    }
    start_ = end_ = 0;
}

template <typename OnCell>
void TDataCellScanner::Finish(OnCell&& cell) {
    EndLine(std::string_view(), cell);
}

void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator) {
    ReadDataBlock(sheet, block, decimalSeparator, MeasureDataBlock(block));
}

void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator,
                   const TDataBlockSize& size) {
    TSheetBlockReader reader(sheet, decimalSeparator, size);
    reader.Add(block);
    reader.Finish();
}

TSheetBlockReader::TSheetBlockReader(TSheet& sheet, char decimalSeparator,
                                     const TDataBlockSize& size)
    : sheet_(sheet), scanner_(decimalSeparator) {
    sheet_.BeginDataFill(static_cast<int>(size.Widest) + TSheet::FixedCols,
                         static_cast<int>(size.Lines) + TSheet::FixedRows);
}

void TSheetBlockReader::Add(std::string_view part) {
    scanner_.Add(part, [this](int col, int row, std::string_view token) {
        sheet_.FillDataCell(col, row + TSheet::FixedRows - 1, token);
    });
}

void TSheetBlockReader::Finish() {
    scanner_.Finish([this](int col, int row, std::string_view token) {
        sheet_.FillDataCell(col, row + TSheet::FixedRows - 1, token);
    });
    sheet_.EndDataFill();
}

struct TValuesBlockReader::TState {
    TState(int columns, std::int64_t rowLimit, TCellBuffer& buffer, TMessages& messages,
           const TLocaleFormat& format)
        : Columns(columns),
          RowLimit(rowLimit),
          Buffer(buffer),
          Messages(messages),
          Converter(buffer, format) {}
    int Columns;
    // The rows the buffer may take: the measured ones, or every row while the block still
    // fits (Measured false).
    std::int64_t RowLimit;
    bool Measured = false;
    TCellBuffer& Buffer;
    TMessages& Messages;
    TCellConverter Converter;
    TDataBlockSize Seen;     // the block's size as far as it has been read
    bool TooLarge = false;   // the block has outgrown the sheet: nothing more is stored
    std::int64_t RowsHeld = 0;

    // Row `row` begins (rows come one after the other): the buffer takes a row of empty
    // cells for it.
    void BeginRow(int row) {
        while (Seen.Lines < row) {
            ++Seen.Lines;
            if (!Measured && !TooLarge && !DataBlockFits(Seen)) TooLarge = true;
            if (TooLarge || Seen.Lines > RowLimit || Columns == 0) continue;
            Buffer.Values.resize(Buffer.Values.size() + static_cast<std::size_t>(Columns),
                                 std::numeric_limits<double>::quiet_NaN());
            RowsHeld = Seen.Lines;
        }
    }

    // Where cell (col, row) is kept, once the block's size has taken it in: nullptr for a cell
    // that the buffer does not hold.
    double* Place(int col, int row) {
        if (row > Seen.Lines) [[unlikely]]
            BeginRow(row);
        if (col > Seen.Widest) [[unlikely]] {
            Seen.Widest = col;
            if (!Measured && !TooLarge && !DataBlockFits(Seen)) TooLarge = true;
        }
        if (col > Columns || row > RowsHeld) return nullptr;
        return Buffer.Values.data() +
               (static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(Columns) +
                static_cast<std::size_t>(col - 1));
    }

    void Refuse(int col, int row, std::string_view token) {
        Messages.push_back({"Cell " + ColumnLetters(col) + std::to_string(row) +
                                ": Unable to convert the string " + std::string(token) +
                                " to a number",
                            TMessageKind::Warning});
    }

    void Cell(int col, int row, std::string_view token) {
        double* const at = Place(col, row);
        if (at == nullptr || token.empty()) return;
        double value;
        if (Converter.Convert(token, value))
            *at = value;
        else
            Refuse(col, row, token);
    }

    // A token that is all of one plain decimal, its digits read.
    void Plain(int col, int row, std::string_view token, const TPlainDecimal& decimal) {
        double* const at = Place(col, row);
        if (at == nullptr) return;
        double value;
        if (Converter.ConvertPlain(token, decimal, value))
            *at = value;
        else
            Refuse(col, row, token);
    }
};

namespace {

// Empties the buffer for `columns` conditions and makes room for `rows` rows of them, asking
// for huge pages before the room is filled. The previous storage is released first, so that
// two large buffers never exist at once.
void PrepareValuesBuffer(TCellBuffer& buffer, int columns, std::int64_t rows) {
    buffer.Values = decltype(buffer.Values)();
    buffer.DataColumns = columns;
    buffer.DataRows = 0;
    buffer.Reference = 0;
    const std::size_t count = static_cast<std::size_t>(columns) *
                              static_cast<std::size_t>(std::max<std::int64_t>(rows, 0));
    buffer.Values.reserve(count);
    AdviseHugePages(buffer.Values.data(), count * sizeof(double));
    PrefaultPages(buffer.Values.data(), count * sizeof(double));
}

// The rows a block of blockBytes bytes likely holds, judged by the line ends in its first
// part, with a little to spare: room taken but never filled costs no memory.
std::int64_t EstimatedRows(std::string_view firstPart, std::uint64_t blockBytes) {
    if (firstPart.empty()) return 0;
    std::size_t ends =
        static_cast<std::size_t>(std::count(firstPart.begin(), firstPart.end(), '\n'));
    if (ends == 0)
        ends = static_cast<std::size_t>(std::count(firstPart.begin(), firstPart.end(), '\r'));
    const double perByte = static_cast<double>(ends) / static_cast<double>(firstPart.size());
    const double rows =
        perByte * static_cast<double>(std::max<std::uint64_t>(blockBytes, firstPart.size()));
    return static_cast<std::int64_t>(
               std::min(rows * 1.02, static_cast<double>(MaxDataBlockCells))) +
           2;
}

}   // namespace

TValuesBlockReader::TValuesBlockReader(const TLocaleFormat& format, const TDataBlockSize& size,
                                       int columns, TCellBuffer& buffer, TMessages& messages)
    : scanner_(format.DecimalSeparator) {
    columns = std::max(columns, 0);
    PrepareValuesBuffer(buffer, columns, size.Lines);
    state_ = std::make_unique<TState>(columns, size.Lines, buffer, messages, format);
    state_->Measured = true;
}

TValuesBlockReader::TValuesBlockReader(const TLocaleFormat& format, int columns,
                                       std::uint64_t blockBytes, TCellBuffer& buffer,
                                       TMessages& messages)
    : scanner_(format.DecimalSeparator), blockBytes_(blockBytes) {
    columns = std::max(columns, 0);
    PrepareValuesBuffer(buffer, columns, 0);
    state_ = std::make_unique<TState>(columns, std::numeric_limits<std::int64_t>::max(), buffer,
                                      messages, format);
}

TValuesBlockReader::~TValuesBlockReader() = default;

void TValuesBlockReader::Add(std::string_view part) {
    if (!state_->Measured && !roomTaken_) {
        roomTaken_ = true;
        const std::int64_t rows = EstimatedRows(part, blockBytes_);
        PrepareValuesBuffer(
            state_->Buffer, state_->Columns,
            std::min<std::int64_t>(rows, MaxDataBlockCells / std::max(state_->Columns, 1) + 1));
    }
    scanner_.AddNumbers(
        part, [this](int col, int row, std::string_view token) { state_->Cell(col, row, token); },
        [this](int col, int row, std::string_view token, const TPlainDecimal& decimal) {
        state_->Plain(col, row, token, decimal);
        });
}

void TValuesBlockReader::Finish() {
    scanner_.Finish(
        [this](int col, int row, std::string_view token) { state_->Cell(col, row, token); });
    TState& state = *state_;
    const std::int64_t rows = state.Measured ? state.RowLimit : state.RowsHeld;
    // A block that ends early (a file that shrank since it was measured) leaves empty rows,
    // as does a design without conditions.
    state.Buffer.Values.resize(static_cast<std::size_t>(rows) *
                                   static_cast<std::size_t>(state.Columns),
                               std::numeric_limits<double>::quiet_NaN());
    state.Buffer.DataRows = static_cast<std::int32_t>(rows);
}

TDataBlockSize TValuesBlockReader::Size() const { return state_->Seen; }

bool TValuesBlockReader::Fits() const { return !state_->TooLarge && DataBlockFits(state_->Seen); }

TNewSheetBlockReader::TNewSheetBlockReader(char decimalSeparator, std::uint64_t blockBytes)
    : scanner_(decimalSeparator), blockBytes_(blockBytes) {}

TNewSheetBlockReader::~TNewSheetBlockReader() = default;

void TNewSheetBlockReader::Add(std::string_view part) {
    if (!data_) {
        // The room that the lines whole in the first part promise: as wide as the widest of
        // them, as many rows as the block's length holds at their rate.
        TDataBlockMeasure first;
        first.Add(part);
        const TDataBlockSize size = first.Finish();
        const std::int64_t widest = std::clamp<std::int64_t>(size.Widest, 1, MaxDataBlockCells);
        // A quarter more rows than the first lines promise: the first lines of a file are
        // often shorter than the rest, and room never written costs no memory.
        const std::int64_t estimate = EstimatedRows(part, blockBytes_);
        const std::int64_t rows = std::min(estimate + estimate / 4, MaxDataBlockCells / widest + 1);
        data_ = std::make_unique<TSheet::TNewData>(static_cast<int>(widest), rows);
    }
    scanner_.Add(part, [this](int col, int row, std::string_view token) { Cell(col, row, token); });
}

void TNewSheetBlockReader::Finish() {
    scanner_.Finish([this](int col, int row, std::string_view token) { Cell(col, row, token); });
}

void TNewSheetBlockReader::Cell(int col, int row, std::string_view token) {
    if (row > seen_.Lines || col > seen_.Widest) [[unlikely]] {
        seen_.Lines = std::max<std::int64_t>(seen_.Lines, row);
        seen_.Widest = std::max<std::int64_t>(seen_.Widest, col);
        if (!tooLarge_ && !DataBlockFits(seen_)) tooLarge_ = true;
        if (tooLarge_) return;
        data_->Reserve(col, row);
    }
    if (tooLarge_ || token.empty()) return;
    data_->Set(col, row, token);
}

void TNewSheetBlockReader::PutInto(TSheet& sheet) {
    if (!data_) data_ = std::make_unique<TSheet::TNewData>(0, 0);
    sheet.TakeData(*data_, static_cast<int>(seen_.Widest), static_cast<int>(seen_.Lines));
}

void ReadDataBlockValues(std::string_view block, const TLocaleFormat& format,
                         const TDataBlockSize& size, int columns, TCellBuffer& buffer,
                         TMessages& messages) {
    TValuesBlockReader reader(format, size, columns, buffer, messages);
    reader.Add(block);
    reader.Finish();
}

namespace {

// The separator between the fields of a written data block (see DataFileText).
char WrittenSeparator(TFileFormat format, char decimalSeparator) {
    // In a locale with a decimal comma the tabs become commas.
    return format == TFileFormat::CommaDelimited || decimalSeparator == ',' ? ',' : '\t';
}

constexpr std::size_t WritePieceSize = std::size_t{1} << 20;

}   // namespace

TDataBlockTextWriter::TDataBlockTextWriter(TFileFormat format, char decimalSeparator,
                                           const TDataBlockSize& size, int columns,
                                           const std::string& header,
                                           std::function<bool(std::string_view)> write)
    // The cell texts are written as they stand in the block: a sheet holds them with commas for
    // points in a decimal-comma locale, and DataFileText turns those back into points.
    : scanner_('.'),
      separator_(WrittenSeparator(format, decimalSeparator)),
      rows_(size.Lines),
      columns_(std::max(columns, 0)),
      write_(std::move(write)) {
    out_.reserve(WritePieceSize + 4096);
    out_ = header;
}

void TDataBlockTextWriter::Flush() {
    if (!failed_ && !out_.empty() && !write_(out_)) failed_ = true;
    out_.clear();
}

void TDataBlockTextWriter::MoveTo(int col, int row) {
    while (row_ < row) {
        for (; col_ <= columns_; ++col_)
            if (col_ > 1) out_.push_back(separator_);
        out_ += "\r\n";
        ++row_;
        col_ = 1;
    }
    for (; col_ < col; ++col_)
        if (col_ > 1) out_.push_back(separator_);
}

void TDataBlockTextWriter::Cell(int col, int row, std::string_view token) {
    // Cells beyond the sheet's columns are dropped with them; rows beyond the measured ones
    // come only from a file that changed since it was measured.
    if (col > columns_ || row > rows_ || row < row_ || (row == row_ && col < col_)) return;
    MoveTo(col, row);
    if (col > 1) out_.push_back(separator_);
    out_.append(token);
    col_ = col + 1;
    if (out_.size() >= WritePieceSize) Flush();
}

bool TDataBlockTextWriter::Add(std::string_view part) {
    if (failed_) return false;
    scanner_.Add(part, [this](int col, int row, std::string_view token) { Cell(col, row, token); });
    return !failed_;
}

bool TDataBlockTextWriter::Finish() {
    if (failed_) return false;
    scanner_.Finish([this](int col, int row, std::string_view token) { Cell(col, row, token); });
    // Rows joined by CR LF, and CR LF after the last.
    if (rows_ > 0) MoveTo(columns_ + 1, static_cast<int>(rows_));
    out_ += "\r\n";
    Flush();
    return !failed_;
}

namespace {

// Appends the data block to text (see DataBlockText).
void AppendDataBlockText(std::string& text, const TSheet& sheet, char separator) {
    // The size first, so that a sheet of millions of cells is written without regrowing.
    std::size_t size = 0;
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
        for (int c = 1; c < sheet.ColCount(); ++c) size += sheet.Cell(c, r).size() + 1;
    text.reserve(text.size() + size + 2 * static_cast<std::size_t>(std::max(sheet.RowCount(), 0)) +
                 2);
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r) {
        if (r > TSheet::FixedRows) text += "\r\n";
        for (int c = 1; c < sheet.ColCount(); ++c) {
            if (c > 1) text.push_back(separator);
            text += sheet.Cell(c, r);
        }
    }
}

}   // namespace

std::string DataBlockText(const TSheet& sheet, char separator) {
    std::string text;
    AppendDataBlockText(text, sheet, separator);
    return text;
}

std::string DataFileText(const TSheet& sheet, TFileFormat format, char decimalSeparator,
                         const std::string& header) {
    const bool decimalComma = decimalSeparator == ',';
    const char separator = format == TFileFormat::CommaDelimited && !decimalComma ? ',' : '\t';
    std::string text = header;
    AppendDataBlockText(text, sheet, separator);
    if (decimalComma) {
        const auto block = text.begin() + static_cast<std::ptrdiff_t>(header.size());
        std::replace(block, text.end(), ',', '.');
        std::replace(block, text.end(), '\t', ',');
    }
    text += "\r\n";
    return text;
}
