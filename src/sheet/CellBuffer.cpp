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

// The common form of a cell, an optional minus, digits and at most one decimal point followed
// by digits, read straight by std::from_chars. TextToNumber reads such a text the same way (its
// plain form of it is the text without the sign, negated after the conversion, which rounds
// the same), so the value is bit for bit the one it gives; every other text, and a value out
// of range, is left to it (false).
bool PlainDecimal(std::string_view text, const TLocaleFormat& format, double& value) {
    if (format.DecimalSeparator != '.' ||
        (format.ThousandSeparator >= '0' && format.ThousandSeparator <= '9') ||
        format.ThousandSeparator == '-')
        return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    // The digits are gathered into an integer on the way (at most 19 of them cannot overflow).
    std::uint64_t mantissa = 0;
    int digitCount = 0, fractionDigits = 0;
    const char* const digits = p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digitCount)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p == digits) return false;
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; p != end && *p >= '0' && *p <= '9'; ++p, ++digitCount)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (p == fraction) return false;
        fractionDigits = static_cast<int>(p - fraction);
    }
    if (p != end) return false;
    // Both the digits as an integer up to 2^53 and a power of ten up to 10^22 are exact
    // doubles, so their quotient is the one rounding of the decimal's value: the double that
    // std::from_chars gives, bit for bit, at a fraction of its cost.
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t ExactIntegers = std::uint64_t{1} << 53;
    if (digitCount <= 19 && mantissa <= ExactIntegers && fractionDigits <= 22) {
        const double magnitude = static_cast<double>(mantissa) / PowersOfTen[fractionDigits];
        value = negative ? -magnitude : magnitude;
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
