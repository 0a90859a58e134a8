// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/Editing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"
#include "stats/PlainNumber.h"

namespace {

// Character codes of the control keys that both key entry and pasting let through.
constexpr char Backspace = 8;
constexpr char CarriageReturn = 13;
constexpr char Delete = 127;

// Grid indices count the fixed columns and rows too, so the first data cell is (FixedCols,
// FixedRows) and the last is (ColCount() - 1, RowCount() - 1).
bool IsDataCell(const TSheet& grid, int col, int row) {
    return col >= TSheet::FixedCols && row >= TSheet::FixedRows && col < grid.ColCount() &&
           row < grid.RowCount();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters of a pasted cell text that survive: digits, signs of a number and the few
// control characters that key entry accepts too.
std::string KeptCharacters(std::string_view text, char decimalSeparator) {
    std::string kept;
    kept.reserve(text.size());
    // With '.' as the separator, "1,234.5 kg" keeps "1234.5": the grouping comma, the space and
    // the letters are dropped.
    for (char c : text) {
        if (IsDigit(c) || c == '-' || c == 'E' || c == 'e' || c == Backspace ||
            c == CarriageReturn || c == Delete || c == decimalSeparator)
            kept += c;
    }
    return kept;
}

void PasteCell(TSheet& grid, int col, int row, std::string_view text, const TLocaleFormat& format) {
    // Only the column is checked here, because the caller's loop already keeps the row inside the
    // sheet. Fields past the right edge are dropped, since the sheet never grows.
    if (col >= grid.ColCount()) return;
    std::string kept = KeptCharacters(text, format.DecimalSeparator);
    if (kept.empty()) return;
    // Any 'E' or 'e' sends the whole kept text through PlainNumberText.
    if (kept.find_first_of("Ee") != std::string::npos) {
        // A number in exponent form is written out in full, every digit it has, in plain
        // notation (a saved file has no exponents); one that does not convert (or overflows)
        // leaves the cell as it was.
        std::string plain = PlainNumberText(kept, format, format.DecimalSeparator);
        if (!plain.empty()) grid.SetCell(col, row, std::move(plain));
        return;
    }
    grid.SetCell(col, row, std::move(kept));
}

}   // namespace

void SheetKeyPress(TSheet& grid, const TGridRect& selection, char c, bool& cellFreshlySelected,
                   bool& dataModified, const TLocaleFormat& format) {
    // A '-' typed after a cell's first key is ignored, so a minus can only begin a new text.
    const bool accepted = IsDigit(c) || c == format.DecimalSeparator || c == Backspace ||
                          c == Delete || c == CarriageReturn || (c == '-' && cellFreshlySelected);
    if (!accepted) return;
    const TGridRect s = selection;
    // A range selection or a fixed cell takes no key.
    if (s.Top != s.Bottom || s.Left != s.Right || !IsDataCell(grid, s.Left, s.Top)) return;

    dataModified = true;
    // The first key on a freshly selected cell replaces its text, so a backspace there empties the
    // cell.
    std::string text = cellFreshlySelected ? std::string() : std::string(grid.Cell(s.Left, s.Top));
    cellFreshlySelected = false;
    if (c == Backspace || c == Delete) {
        if (!text.empty()) text.pop_back();
    } else if (c == CarriageReturn) {
        // Nothing is written, yet dataModified is already set and the fresh flag cleared, so the
        // next key appends to the current text.
        return;
    } else {
        text += c;
    }
    grid.SetCell(s.Left, s.Top, std::move(text));
}

void PasteText(TSheet& grid, TGridRect& selection, const std::string& text,
               const TLocaleFormat& format) {
    // The new selection is passed back to the caller.
    if (!IsDataCell(grid, selection.Left, selection.Top)) selection = SelectAllData(grid);
    if (selection.Empty()) return;
    const int left = selection.Left;
    int row = selection.Top;

    std::string_view rest(text);
    std::string_view line;
    // An empty line writes nothing but still moves down a row. In "1\t\t2" the middle field keeps
    // no character and leaves its cell as it was.
    while (row < grid.RowCount() && NextTextLine(rest, line)) {
        int col = left;
        while (!line.empty()) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                PasteCell(grid, col, row, line, format);
                line = std::string_view();
            } else {
                PasteCell(grid, col, row, line.substr(0, tab), format);
                line.remove_prefix(tab + 1);
            }
            ++col;
        }
        ++row;
    }
}

bool NextTextLine(std::string_view& rest, std::string_view& line) {
    if (rest.empty()) return false;
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        line = rest;
        rest = std::string_view();
        return true;
    }
    line = rest.substr(0, end);
    // A CR is joined with a following LF as one line end. A CR that ends rest counts alone.
    const std::size_t endLength =
        rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n' ? 2 : 1;
    rest.remove_prefix(end + endLength);
    return true;
}

TGridRect PasteArea(const TSheet& grid, int left, int top, std::string_view text) {
    int lines = 0, widest = 0;
    std::string_view line;
    // This counts lines and fields the way PasteText walks them. For "1\t2\n3" at (1, 4) it gives
    // columns 1 to 2 and rows 4 to 5 in a wide enough sheet.
    while (top + lines < grid.RowCount() && NextTextLine(text, line)) {
        int fields = 1;
        for (char c : line)
            if (c == '\t') ++fields;
        widest = std::max(widest, fields);
        ++lines;
    }
    if (lines == 0 || left < 0 || top < 0) return TGridRect{};
    return TGridRect{left, top, std::min(left + widest, grid.ColCount()) - 1, top + lines - 1};
}

void ClearAllCells(TSheet& grid) {
    // Only cells that hold text are rewritten.
    for (int r = TSheet::FixedRows; r < grid.RowCount(); ++r)
        for (int c = TSheet::FixedCols; c < grid.ColCount(); ++c)
            if (!grid.Cell(c, r).empty()) grid.SetCell(c, r, std::string());
}

void ClearRange(TSheet& grid, const TGridRect& area) {
    if (area.Empty()) return;
    // The area is clipped to the data cells, so headers and labels inside it stay.
    const int top = std::max(area.Top, TSheet::FixedRows);
    const int left = std::max(area.Left, TSheet::FixedCols);
    const int bottom = std::min(area.Bottom, grid.RowCount() - 1);
    const int right = std::min(area.Right, grid.ColCount() - 1);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (!grid.Cell(c, r).empty()) grid.SetCell(c, r, std::string());
}

TGridRect DataArea(const TSheet& grid) {
    // A sheet with only fixed columns or rows gives an empty rectangle.
    if (grid.ColCount() <= TSheet::FixedCols || grid.RowCount() <= TSheet::FixedRows) return {};
    return TGridRect{TSheet::FixedCols, TSheet::FixedRows, grid.ColCount() - 1,
                     grid.RowCount() - 1};
}
