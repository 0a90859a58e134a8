#include "results/ComputeAnova.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/Anova.h"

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

TAnovaOutcome ComputeANOVA(const TCellBuffer* buffer, const TDesign& design) {
    TAnovaOutcome outcome;
    if (!buffer) return outcome;
    const int rows = buffer->DataRows;
    const int cols = buffer->DataColumns;
    if (cols < 2 || rows < 2) return outcome;

    // The engine reads the buffer where it lies; an empty (or not finite) cell stops the run.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::vector<double>& values = buffer->Values;
    const auto end = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), count));
    const bool incomplete =
        values.size() < count || std::any_of(values.begin(), end, IsMissingValue);
    if (incomplete) {
        // Every cell holds a number, but some are infinite: only the logarithm of 0 makes one.
        const bool infinite =
            values.size() >= count &&
            std::none_of(values.begin(), end, [](double v) { return std::isnan(v); });
        outcome.Record.Messages.push_back(
            {infinite ? "Unable to perform ANOVA - the logarithm of 0 is not defined: some values "
                        "are 0."
                      : "Unable to perform ANOVA - there are empty cells.",
             TMessageKind::Information});
        return outcome;
    }

    TANOVAModel model;
    model.Data = TDataView::ObservationMajor(values.data(), rows, cols);
    LoadModel(design, model);
    outcome.Record = RunANOVA(model);
    outcome.Ran = true;
    return outcome;
}
