// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsText.h"

#include "sheet/SheetRoutines.h"

namespace {

// Bytes of the results lines each ended by eol (the memo ends each with '\n'). The lines can be
// tens of megabytes: the texts reserve this once, so that each line is copied once.
std::size_t LinesSize(const TResultsMemo& memo, const std::string& eol) {
    return memo.TextSizeEstimate(eol.size());
}

void AppendLines(std::string& text, const TResultsMemo& memo, const std::string& eol) {
    memo.AppendText(text, eol);
}

}   // namespace

std::string ResultsLinesText(const TResults& results, const std::string& eol) {
    std::string text;
    text.reserve(LinesSize(results.Memo, eol));
    AppendLines(text, results.Memo, eol);
    return text;
}

std::string ResultsDetailsText(const TResults& results, const std::string& eol) {
    std::string details = eol;
    details += "DESCRIPTIVE DETAILS";
    details += eol;
    const TSheet& grid = results.Grid;
    if (grid.ColCount() >= 2 && grid.RowCount() >= 2) {
        for (int row = 0; row < grid.RowCount(); ++row) {
            for (int col = 0; col < grid.ColCount(); ++col) {
                if (col > 0) details += '\t';
                details += grid.Cell(col, row);
            }
            details += eol;
        }
    }
    return details;
}

std::string ResultsText(const TResults& results, const std::string& eol) {
    const std::string details = ResultsDetailsText(results, eol);
    std::string text;
    text.reserve(LinesSize(results.Memo, eol) + details.size());
    AppendLines(text, results.Memo, eol);
    text += details;
    return text;
}

std::string DescriptivesText(TResults& results) {
    TGridRect all = SelectAllData(results.Grid);
    return SelectionText(results.Grid, all);
}
