#include "files/DataBlock.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <string>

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
    TDataBlockSize size;
    std::int64_t separators = 0;
    const auto endLine = [&] {
        if (separators > 0) {
            size.Widest = std::max(size.Widest, separators + 1);
            ++size.Lines;
            separators = 0;
        }
    };
    for (const char c : block) {
        switch (ClassOf(c)) {
            case TBlockChar::Separator: ++separators; break;
            case TBlockChar::LineEnd: endLine(); break;
            case TBlockChar::Number:
            case TBlockChar::Continuation: break;
        }
    }
    endLine();   // the end of the text ends the last line
    return size;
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
    TDataBlockLoss loss;
    std::int64_t field = 1;      // field of the current line, from 1
    bool fieldHasText = false;   // the current field holds a number character
    bool lineHasText = false;
    const auto endField = [&] {
        if (fieldHasText && field > keptColumns) ++loss.CellsBeyond;
        fieldHasText = false;
    };
    const auto endLine = [&] {
        if (field > 1)
            endField();
        else if (lineHasText)
            ++loss.LonelyValues;
        field = 1;
        fieldHasText = lineHasText = false;
    };
    for (const char c : block) {
        switch (ClassOf(c)) {
            case TBlockChar::Number: fieldHasText = lineHasText = true; break;
            case TBlockChar::Separator:
                if (c != '\t' && c != ',' && c != ';' && c != ' ') ++loss.OtherCharacters;
                endField();
                ++field;
                break;
            case TBlockChar::LineEnd: endLine(); break;
            case TBlockChar::Continuation: break;
        }
    }
    endLine();
    return loss;
}

namespace {

// Calls cell(col, row, token) for every cell of the block's data rows, both from 1, with the
// cell's text (points turned into commas for a comma locale). A line without separators is no
// data row and leaves no trace. A token is a view of the block itself unless it has to be
// put together: continuation bytes inside it (which valid UTF-8 never puts there) or points to
// turn into commas.
template <typename OnCell>
void ForEachDataCell(std::string_view block, char decimalSeparator, OnCell cell) {
    int col = 0, row = 1;
    std::size_t start = 0, end = 0;   // the token block[start, end) while it is not pieced
    bool pieced = false;
    std::string piece;
    const auto store = [&] {
        ++col;
        std::string_view token =
            pieced ? std::string_view(piece) : block.substr(start, end - start);
        if (decimalSeparator == ',' && token.find('.') != std::string_view::npos) {
            if (!pieced) piece.assign(token);
            std::replace(piece.begin(), piece.end(), '.', ',');
            token = piece;
        }
        cell(col, row, token);
        start = end = 0;
        pieced = false;
        piece.clear();
    };
    const auto endLine = [&] {
        if (col > 0) {
            store();
            ++row;
            col = 0;
        }
        start = end = 0;
        pieced = false;
        piece.clear();
    };
    const char* const data = block.data();
    const std::size_t size = block.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        switch (ClassOf(c)) {
            case TBlockChar::Number:
                if (pieced) {
                    piece.push_back(c);
                } else if (start == end) {
                    start = i;
                    end = i + 1;
                } else if (end == i) {
                    ++end;
                } else {
                    piece.assign(block.substr(start, end - start));
                    piece.push_back(c);
                    pieced = true;
                }
                break;
            case TBlockChar::Separator: store(); break;
            case TBlockChar::LineEnd: endLine(); break;
            case TBlockChar::Continuation: break;
        }
    }
    endLine();
}

}   // namespace

void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator) {
    ReadDataBlock(sheet, block, decimalSeparator, MeasureDataBlock(block));
}

void ReadDataBlock(TSheet& sheet, std::string_view block, char decimalSeparator,
                   const TDataBlockSize& size) {
    const int lines = static_cast<int>(size.Lines);
    const int widest = static_cast<int>(size.Widest);
    // Cells that the resize adds are empty already; only those kept from before are cleared.
    const int oldCols = sheet.ColCount(), oldRows = sheet.RowCount();
    sheet.Resize(widest + TSheet::FixedCols, lines + TSheet::FixedRows);
    const int keptRows = std::min(oldRows, lines + TSheet::FixedRows);
    const int keptCols = std::min(oldCols - 1, widest);
    for (int r = TSheet::FixedRows; r < keptRows; ++r)
        for (int c = 1; c <= keptCols; ++c) sheet.SetCell(c, r, std::string());

    ForEachDataCell(block, decimalSeparator, [&](int col, int row, std::string_view token) {
        sheet.SetCell(col, row + TSheet::FixedRows - 1, token);
    });
}

void ReadDataBlockValues(std::string_view block, char decimalSeparator, const TDataBlockSize& size,
                         int columns, TCellBuffer& buffer, TMessages& messages) {
    const int rows = static_cast<int>(size.Lines);
    if (columns < 0) columns = 0;
    ResetCellBuffer(buffer, columns, rows);

    TCellConverter converter(buffer, LocaleFormat());
    ForEachDataCell(block, decimalSeparator, [&](int col, int row, std::string_view token) {
        if (col > columns || row > rows || token.empty()) return;
        double value;
        if (converter.Convert(token, value)) {
            buffer.Values[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns) +
                          static_cast<std::size_t>(col - 1)] = value;
        } else {
            messages.push_back({"Cell " + ColumnLetters(col) + std::to_string(row) +
                                    ": Unable to convert the string " + std::string(token) +
                                    " to a number",
                                TMessageKind::Warning});
        }
    });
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
