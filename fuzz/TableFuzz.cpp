// SPDX-License-Identifier: GPL-3.0-or-later
// Reads arbitrary bytes as a table with the options chosen by the first byte, checks the
// table's shape, and reshapes it as a long table with columns chosen by the next bytes: the
// reader and the reshaping either succeed with a consistent result or refuse with a message.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/LongTable.h"
#include "files/TableReader.h"
#include "files/TextFileIO.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static const char separators[] = {0, ',', ';', '\t'};
    const std::uint8_t flags = data[0];
    TTableReadOptions options;
    options.Separator = separators[flags & 3];
    options.DecimalComma = ((flags >> 2) & 3) % 3 - 1;
    options.Header = ((flags >> 4) & 3) % 3 - 1;
    const std::uint8_t roles = data[1];
    const std::uint8_t columns = data[2];
    const std::uint8_t more = data[3];
    const std::string text =
        DecodeFileText(std::string_view(reinterpret_cast<const char*>(data + 4), size - 4));

    TTable table;
    std::string error;
    if (!ReadTable(text, options, table, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(table.ColumnCount() > 0);
    FUZZ_CHECK(table.RowLines.size() == table.Rows.size());
    for (const auto& row : table.Rows)
        FUZZ_CHECK(static_cast<int>(row.size()) == table.ColumnCount());
    for (std::size_t r = 1; r < table.RowLines.size(); ++r)
        FUZZ_CHECK(table.RowLines[r] > table.RowLines[r - 1]);
    if (options.Separator) FUZZ_CHECK(table.Separator == options.Separator);

    // Value, subject and up to three factors from the bytes; roles pick between or within.
    const int n = table.ColumnCount();
    TLongSpec spec;
    spec.Value = columns % n;
    spec.Subject = (more & 1) ? (columns / 16) % n : -1;
    const int factors = 1 + (more >> 1) % 3;
    for (int f = 0; f < factors; ++f) {
        const int column = (roles >> (2 * f)) % n;
        ((roles >> (6 + f % 2)) & 1 ? spec.Within : spec.Between).push_back(column);
    }
    spec.DropIncomplete = (more & 8) != 0;
    TTableImport result;
    const char decimal = (more & 16) ? ',' : '.';
    if (ReshapeLongTable(table, spec, decimal, result, error)) {
        FUZZ_CHECK(result.DesignKnown);
        FUZZ_CHECK(static_cast<std::int64_t>(result.Columns.size()) ==
                   ConditionCount(result.Design));
        FUZZ_CHECK(result.Rows >= 1);
        double value;
        for (const auto& column : result.Columns) {
            FUZZ_CHECK(static_cast<int>(column.size()) == result.Rows);
            for (const std::string& cell : column) {
                if (cell.empty()) continue;   // a smaller group's rows past its last value
                FUZZ_CHECK(TableFieldToNumber(cell, decimal == ',', value));
                // Plain notation: a data file reads an exponent as a separator.
                FUZZ_CHECK(cell.find_first_of("eE") == std::string::npos);
            }
        }
        TSheet sheet;
        FillSheet(sheet, result);
        FUZZ_CHECK(sheet.ColCount() == static_cast<int>(result.Columns.size()) + 1);
    } else {
        FUZZ_CHECK(!error.empty());
    }
    std::vector<int> wide;
    for (int c = 0; c < n && c < 8; ++c)
        if ((more >> (c % 8)) & 1) wide.push_back(c);
    if (TakeWideColumns(table, wide, decimal, result, error))
        FUZZ_CHECK(result.Columns.size() == wide.size());
    else
        FUZZ_CHECK(!error.empty());
    return 0;
}
