// SPDX-License-Identifier: GPL-3.0-or-later
// Pastes arbitrary clipboard text into a data sheet whose size, selection and locale come
// from the first bytes. The sheet must keep its size, its header rows and its label column,
// and every data cell may hold only the characters a paste lets through.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sheet/Editing.h"
#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"

namespace {

bool AllowedInPastedCell(char c, char decimal) {
    return (c >= '0' && c <= '9') || c == '-' || c == 'E' || c == 'e' || c == decimal || c == 8 ||
           c == 13 || c == 127;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const int cols = 1 + data[0] % 12;   // a sheet without data columns is possible
    const int rows = 4 + data[1] % 12;   // as is one without data rows
    TLocaleFormat format;
    format.DecimalSeparator = (data[4] & 1) ? ',' : '.';
    format.ThousandSeparator = (data[4] & 2) ? ' ' : (format.DecimalSeparator == ',' ? '.' : ',');

    TSheet sheet(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            sheet.SetCell(c, r, (r < TSheet::FixedRows || c == 0) ? "h" : "7");
    // Any selection, also one outside the sheet or on its headers.
    const int left = data[2] % 16 - 2;
    const int top = data[3] % 16 - 2;
    TGridRect selection;
    if (data[4] & 4)
        selection = TGridRect{left, top, left + (data[4] >> 5), top + ((data[4] >> 3) & 3)};

    PasteText(sheet, selection, std::string(reinterpret_cast<const char*>(data + 5), size - 5),
              format);

    FUZZ_CHECK(sheet.ColCount() == cols && sheet.RowCount() == rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::string_view cell = sheet.Cell(c, r);
            if (r < TSheet::FixedRows || c == 0) {
                FUZZ_CHECK(cell == "h");
                continue;
            }
            for (char ch : cell) FUZZ_CHECK(AllowedInPastedCell(ch, format.DecimalSeparator));
        }
    return 0;
}
