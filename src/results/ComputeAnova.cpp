#include "results/ComputeAnova.h"

#include <string>

void LoadModel(const TDesign& design, TANOVAModel& model) {
    model.AName = design.A().Name;
    model.BName = design.B().Name;
    model.CName = design.C().Name;
    model.ALevels = design.A().Levels;
    model.BLevels = design.B().Levels;
    model.CLevels = design.C().Levels;
    model.DesignKind = design.Kind;
    if (model.BLevels < 2) {
        model.FactorCount = 1;
        model.BLevels = 1;
        model.CLevels = 1;
    } else if (model.CLevels < 2) {
        model.CLevels = 1;
        model.FactorCount = 2;
    } else {
        model.FactorCount = 3;
    }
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
