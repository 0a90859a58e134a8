#include "results/ComputeAnova.h"

#include <algorithm>
#include <cstddef>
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

    // The engine reads the buffer where it lies; an empty (or not finite) cell stops the run.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::vector<double>& values = buffer->Values;
    const bool incomplete =
        values.size() < count ||
        std::any_of(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count),
                    IsMissingValue);
    if (incomplete) {
        messages.push_back(
            {"Unable to perform ANOVA - there are empty cells.", TMessageKind::Information});
        return false;
    }

    TANOVAModel model;
    model.Data = TDataView::ObservationMajor(values.data(), rows, cols);
    LoadModel(design, model);
    std::vector<std::string> lines;
    RunANOVA(lines, model, errorDf, errorMS);
    memo.AddLines(lines);
    messages.insert(messages.end(), model.Messages.begin(), model.Messages.end());
    if (effects) *effects = model.Results;
    return true;
}
