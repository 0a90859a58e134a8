// SPDX-License-Identifier: GPL-3.0-or-later
// Small builders shared by the results tests: designs with named levels, sheets from cell
// texts, and the three data sets used throughout (one between factor, one within factor,
// one between and one within factor).
#pragma once

#include <charconv>
#include <string>
#include <vector>

#include "design/Design.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"

namespace results_test {

using TRows = std::vector<std::vector<double>>;

// A design of the given kind whose used factors get the given level names (and as many levels).
inline TDesign MakeDesign(TDesignKind kind,
                          const std::vector<std::vector<std::string>>& levelNames) {
    TDesign design;
    design.ApplyKind(kind);
    for (std::size_t f = 0; f < levelNames.size(); ++f) {
        design.SetLevels(static_cast<int>(f), static_cast<int>(levelNames[f].size()));
        design.Factors[f].LevelNames = levelNames[f];
    }
    return design;
}

// Fixed notation, so that large offsets do not turn into exponent texts.
inline std::string CellText(double value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, r.ptr);
}

// A sheet whose data rows hold the given texts (one inner vector per observation).
inline TSheet MakeSheet(const std::vector<std::vector<std::string>>& rows) {
    const int cols = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    TSheet sheet(cols + 1, static_cast<int>(rows.size()) + 4);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            sheet.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 4, rows[r][c]);
    return sheet;
}

inline TSheet MakeSheet(const TRows& rows, double offset = 0) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : rows) {
        texts.emplace_back();
        for (double v : row) texts.back().push_back(CellText(v + offset));
    }
    return MakeSheet(texts);
}

inline TCellBuffer MakeBuffer(const TRows& rows, double offset = 0) {
    TCellBuffer buffer;
    buffer.DataRows = static_cast<std::int32_t>(rows.size());
    buffer.DataColumns = rows.empty() ? 0 : static_cast<std::int32_t>(rows.front().size());
    for (const auto& row : rows)
        for (double v : row) buffer.Values.push_back(v + offset);
    return buffer;
}

// One between-subject factor, levels low, mid, high; 4 observations.
inline const TRows& BetweenRows() {
    static const TRows rows = {{4, 6, 9}, {5, 7, 11}, {3, 6, 10}, {6, 8, 12}};
    return rows;
}
inline TDesign BetweenDesign() { return MakeDesign(OneBetween, {{"low", "mid", "high"}}); }

// One within-subject factor, levels low, mid, high; 5 subjects.
inline const TRows& WithinRows() {
    static const TRows rows = {{10, 12, 15}, {8, 11, 12}, {12, 13, 17}, {9, 12, 14}, {11, 12, 16}};
    return rows;
}
inline TDesign WithinDesign() { return MakeDesign(OneWithin, {{"low", "mid", "high"}}); }

// A between (a1, a2), B within (b1, b2); 4 subjects per group.
inline const TRows& MixedRows() {
    static const TRows rows = {{5, 7, 8, 12}, {6, 9, 9, 11}, {4, 6, 7, 10}, {7, 8, 10, 13}};
    return rows;
}
inline TDesign MixedDesign() {
    return MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2"}});
}

// Rows 4..11 of the descriptive grid, column by column: result[row - 4][col - 1].
inline std::vector<std::vector<std::string>> StatRows(const TSheet& grid) {
    std::vector<std::vector<std::string>> out;
    for (int row = 4; row < 12; ++row) {
        out.emplace_back();
        for (int col = 1; col < grid.ColCount(); ++col)
            out.back().emplace_back(grid.Cell(col, row));
    }
    return out;
}

}   // namespace results_test
