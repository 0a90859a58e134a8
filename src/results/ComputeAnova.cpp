#include "results/ComputeAnova.h"

#include <string>

#include "design/ConditionLayout.h"

void LoadModel(const TDesign& design, TANOVAModel& model) {
    model.AName = design.A().Name;
    model.BName = design.B().Name;
    model.CName = design.C().Name;
    const TLevelCounts counts =
        NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
    model.ALevels = counts.A;
    model.BLevels = counts.B;
    model.CLevels = counts.C;
    model.FactorCount = counts.FactorCount;
    model.DesignKind = design.Kind;
}

bool ComputeANOVA(const TCellBuffer* buffer, const TDesign& design, TResultsMemo& memo,
                  TMessages& messages, double& errorDf, double& errorMS,
                  std::vector<TEffectResult>* effects) {
    errorDf = 0;
    errorMS = 0;
    if (effects) effects->clear();
    if (!buffer) return false;
    const int rows = buffer->DataRows;
    const int cols = buffer->DataColumns;
    if (cols < 2 || rows < 2) return false;

    TMatrix data(rows, cols);
    bool incomplete = false;
    for (int j = 1; j <= cols; ++j) {
        for (int i = 1; i <= rows; ++i) {
            double value = 0;
            if (GetCellValue(buffer, i, j, value)) {
                data.SetElement(i, j, value);
            } else {
                data.SetElement(i, j, 0.0);
                incomplete = true;
            }
        }
    }
    if (incomplete) {
        messages.push_back(
            {"Unable to perform ANOVA - there are empty cells.", TMessageKind::Information});
        return false;
    }

    TANOVAModel model;
    model.Data = &data;
    LoadModel(design, model);
    std::vector<std::string> lines;
    RunANOVA(lines, model, errorDf, errorMS);
    memo.AddLines(lines);
    messages.insert(messages.end(), model.Messages.begin(), model.Messages.end());
    if (effects) *effects = model.Results;
    return true;
}
