#include "results/ResultsText.h"

#include "sheet/SheetRoutines.h"

namespace {

void AppendLines(std::string& text, const TResultsMemo& memo, const std::string& eol) {
    if (eol == "\n") {
        text += memo.Text();
        return;
    }
    text.reserve(text.size() + memo.Text().size() + memo.LineCount() * eol.size());
    for (std::size_t i = 0; i < memo.LineCount(); ++i) {
        text += memo.Line(i);
        text += eol;
    }
}

}  // namespace

std::string ResultsLinesText(const TResults& results, const std::string& eol) {
    std::string text;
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
    // The lines can be tens of megabytes: one allocation for the whole text, one copy of each.
    std::string text;
    text.reserve(results.Memo.Text().size() * (eol.size() == 1 ? 1 : 2) + details.size());
    AppendLines(text, results.Memo, eol);
    text += details;
    return text;
}

std::string DescriptivesText(TResults& results) {
    SelectAllData(results.Grid);
    return SelectionText(results.Grid);
}
