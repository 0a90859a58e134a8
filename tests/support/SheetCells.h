// SPDX-License-Identifier: GPL-3.0-or-later
// The data cells of a sheet as texts, row by row, for comparing whole sheets in tests.
#pragma once

#include <string>
#include <vector>

#include "sheet/Sheet.h"

inline std::vector<std::vector<std::string>> DataCells(const TSheet& sheet) {
    std::vector<std::vector<std::string>> rows;
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r) {
        rows.emplace_back();
        for (int c = 1; c < sheet.ColCount(); ++c) rows.back().emplace_back(sheet.Cell(c, r));
    }
    return rows;
}
