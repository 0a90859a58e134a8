// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge from the cell buffer to the ANOVA engine: copies the design into a model, hands
// the engine the buffer's values where they lie and runs it.
#pragma once

#include "design/Design.h"
#include "engine/EffectRecord.h"
#include "sheet/CellBuffer.h"

struct TANOVAModel;

// Copies the factor names, level counts and kind into the model and normalises the level
// counts: an absent B makes a one-factor model (B and C at 1 level), an absent C a two-factor one.
void LoadModel(const TDesign& design, TANOVAModel& model);

// What ComputeANOVA found: whether the run took place, and the engine's record. Without a run
// the record holds only the reason to show, if any.
struct TAnovaOutcome {
    bool Ran = false;
    TAnovaRecord Record;
};

// Runs the ANOVA on the buffer. Not run, without a message, when the buffer has fewer than two
// conditions or observations; not run, with "Unable to perform ANOVA - there are empty cells.",
// when a cell is empty; with "Unable to perform ANOVA - the logarithm of 0 is not defined: some
// values are 0." when every cell holds a number but some are infinite (the log transform of 0).
// Otherwise run, also when the engine refused the design
// (then with the refusal's message, no effects and a pooled error term of 0 and 0).
// Without extendedFigures a run of equal groups leaves the effects' extended figures out. A run
// of equal groups also hands back every condition's sums of moments (Record.ColumnMoments) for
// the descriptive statistics.
TAnovaOutcome ComputeANOVA(const TCellBuffer* buffer, const TDesign& design,
                           bool extendedFigures = true);
