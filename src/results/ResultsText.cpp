#include "results/ResultsText.h"

#include "sheet/SheetRoutines.h"

std::string ResultsLinesText(const TResults& results, const std::string& eol) {
    std::string text;
    for (const std::string& line : results.Memo.Lines) {
        text += line;
        text += eol;
    }
    return text;
}

std::string ResultsText(const TResults& results, const std::string& eol) {
    std::string text = ResultsLinesText(results, eol);
    text += eol;
    text += "DESCRIPTIVE DETAILS";
    text += eol;
    const TSheet& grid = results.Grid;
    if (grid.ColCount() >= 2 && grid.RowCount() >= 2) {
        for (int row = 0; row < grid.RowCount(); ++row) {
            for (int col = 0; col < grid.ColCount(); ++col) {
                if (col > 0) text += '\t';
                text += grid.Cell(col, row);
            }
            text += eol;
        }
    }
    return text;
}

std::string DescriptivesText(TResults& results) {
    SelectAllData(results.Grid);
    return SelectionText(results.Grid);
}
