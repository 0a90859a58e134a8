// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheet/CellBuffer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "sheet/HugePages.h"
#include "sheet/Sheet.h"
#include "sheet/SheetRoutines.h"
#include "stats/NumberFormat.h"

void ResetCellBuffer(TCellBuffer& buffer, int columns, int rows) {
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    buffer.Values = decltype(buffer.Values)();
    buffer.DataColumns = columns;
    buffer.DataRows = rows;
    buffer.Reference = 0;
    buffer.Values.reserve(count);
    AdviseHugePages(buffer.Values.data(), count * sizeof(double));
    PrefaultPages(buffer.Values.data(), count * sizeof(double));
    buffer.Values.assign(count, std::numeric_limits<double>::quiet_NaN());
}

namespace {

// True when the format reads a plain decimal (see TPlainDecimal) as std::from_chars does.
// TextToNumber reads such a text so (its plain form of it is the text without the sign,
// negated after the conversion, which rounds the same) unless the point is not the decimal
// separator or a digit or minus sign groups thousands.
bool ReadsPlainDecimals(const TLocaleFormat& format) {
    return format.DecimalSeparator == '.' &&
           !(format.ThousandSeparator >= '0' && format.ThousandSeparator <= '9') &&
           format.ThousandSeparator != '-';
}

// A text that is all of a plain decimal, read straight into its double, bit for bit the one
// TextToNumber gives; every other text, and a value out of range, is left to it (false).
bool PlainDecimal(std::string_view text, const TLocaleFormat& format, double& value) {
    if (!ReadsPlainDecimals(format)) return false;
    const char* const end = text.data() + text.size();
    TPlainDecimal decimal;
    if (ScanPlainDecimal(text.data(), end, decimal) != end) return false;
    if (decimal.Exact()) {
        value = decimal.Value();
        return true;
    }
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

}   // namespace

bool TCellConverter::Convert(std::string_view text, double& value) {
    if (!PlainDecimal(text, format_, value) && !TextToNumber(text, value, format_)) return false;
    if (!referenceChosen_) {
        referenceChosen_ = true;
        // An integer of at most 2^62, held exactly by the double and the int64.
        if (std::fabs(value) >= ReferenceShiftFrom && std::fabs(value) < 4e18) {
            buffer_.Reference = std::trunc(value);
            reference_ = static_cast<std::int64_t>(buffer_.Reference);
        }
        plainKept_ = buffer_.Reference == 0 && ReadsPlainDecimals(format_);
    }
    if (buffer_.Reference != 0) {
        TDecimal exact;
        double difference = 0;
        if (TextToDecimal(text, exact, format_) && DecimalDifference(exact, reference_, difference))
            value = difference;
        else
            value -= buffer_.Reference;
    }
    return true;
}

bool CellTextReadable(std::string_view text, const TLocaleFormat& format) {
    double value;
    return PlainDecimal(text, format, value) || TextToNumber(text, value, format);
}

void ReadCells2Buffer(TSheet& sheet, TCellBuffer& buffer, TMessages& messages,
                      const TLocaleFormat& format) {
    const int columns =
        sheet.ColCount() > TSheet::FixedCols ? sheet.ColCount() - TSheet::FixedCols : 0;
    const int rows =
        sheet.RowCount() > TSheet::FixedRows ? sheet.RowCount() - TSheet::FixedRows : 0;
    ResetCellBuffer(buffer, columns, rows);

    TCellConverter converter(buffer, format);
    std::size_t p = 0;
    for (int i = 1; i <= rows; ++i) {
        const int row = i - 1 + TSheet::FixedRows;
        for (int j = 1; j <= columns; ++j, ++p) {
            const std::string_view text = sheet.Cell(j, row);
            if (text.empty()) continue;
            double value;
            if (converter.Convert(text, value)) {
                buffer.Values[p] = value;
            } else {
                messages.push_back({"Cell " + ColumnLetters(j) + std::to_string(i) +
                                        ": Unable to convert the string " + std::string(text) +
                                        " to a number",
                                    TMessageKind::Warning});
            }
        }
    }
}
