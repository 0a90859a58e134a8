// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ComputeAnova.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Anova.h"
#include "engine/GroupSizes.h"
#include "engine/UnequalAnova.h"

#include "design/ConditionLayout.h"
#include "sheet/SheetRoutines.h"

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

namespace {

// The number of within-subject conditions of one subject (1 without within factors).
std::int64_t WithinConditionsOf(const TANOVAModel& model) {
    const std::array<bool, 3> within = WithinFlagsOf(model.DesignKind);
    const std::array<int, 3> levels{model.ALevels, model.BLevels, model.CLevels};
    std::int64_t conditions = 1;
    for (std::size_t f = 0; f < 3; ++f)
        if (within[f] && levels[f] >= 2) conditions *= levels[f];
    return conditions;
}

// The first empty cell row by row, where groups of unequal size do not apply.
TGroupSizes FirstEmptyCell(const decltype(TCellBuffer::Values)& values, int rows, int cols) {
    TGroupSizes found;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                                   static_cast<std::size_t>(c);
            if (at >= values.size() || IsMissingValue(values[at])) {
                found.EmptyColumn = c;
                found.EmptyRow = r;
                return found;
            }
        }
    return found;
}

// Where the data are not of the shape of groups, as the sheet names it (column B, row 2).
std::string EmptyCellText(const TGroupSizes& groups) {
    const std::string column = ColumnLetters(groups.EmptyColumn + 1);
    if (groups.EmptyRow < 0) return "Column " + column + " holds no value.";
    return "Column " + column + ", row " + std::to_string(groups.EmptyRow + 1) + " is empty.";
}

}   // namespace

TAnovaOutcome ComputeANOVA(const TCellBuffer* buffer, const TDesign& design, bool extendedFigures) {
    TAnovaOutcome outcome;
    if (!buffer) return outcome;
    const int rows = buffer->DataRows;
    const int cols = buffer->DataColumns;
    if (cols < 2 || rows < 2) return outcome;

    // The engine reads the buffer where it lies; an empty (or not finite) cell stops the run.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const auto& values = buffer->Values;
    const auto end = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), count));
    const bool incomplete = values.size() < count || std::any_of(values.begin(), end, [](double v) {
                                return IsMissingValue(v);
                            });
    TANOVAModel model;
    model.Data = TDataView::ObservationMajor(values.data(), rows, cols);
    model.ExtendedFigures = extendedFigures;
    model.ColumnMoments = true;   // for the descriptive statistics, which follow every run
    LoadModel(design, model);
    if (incomplete && values.size() >= count &&
        std::none_of(values.begin(), end, [](double v) { return std::isnan(v); })) {
        // Every cell holds a number, but some are infinite: only the logarithm of 0 makes one.
        outcome.Record.Messages.push_back(
            {"Unable to perform ANOVA - the logarithm of 0 is not defined: some values are 0.",
             TMessageKind::Information});
        return outcome;
    }
    if (incomplete) {
        // Between-subject groups may be shorter than others: their subjects from the top.
        const std::int64_t withinConditions = WithinConditionsOf(model);
        TGroupSizes groups;
        if (values.size() >= count && !IsWithinOnly(design.Kind) && withinConditions > 0 &&
            cols % withinConditions == 0)
            groups = MeasureGroups(values.data(), rows, cols, withinConditions);
        else
            groups = FirstEmptyCell(values, rows, cols);
        if (!groups.Valid()) {
            outcome.Record.Messages.push_back(
                {"Unable to perform ANOVA - there are empty cells. " + EmptyCellText(groups),
                 TMessageKind::Information});
            return outcome;
        }
        outcome.Record = RunUnequalANOVA(model, groups.Sizes);
        outcome.Ran = true;
        return outcome;
    }

    outcome.Record = RunANOVA(model);
    outcome.Ran = true;
    return outcome;
}
