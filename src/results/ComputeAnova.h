// The bridge from the cell buffer to the ANOVA engine: copies the design into a model, hands
// the engine the buffer's values where they lie, runs it and appends its report to the results
// text.
#pragma once

#include <vector>

#include "design/Design.h"
#include "engine/Anova.h"
#include "results/ResultsMemo.h"
#include "sheet/CellBuffer.h"

// Copies the factor names, level counts and kind into the model and normalises the level
// counts: an absent B makes a one-factor model (B and C at 1 level), an absent C a two-factor one.
void LoadModel(const TDesign& design, TANOVAModel& model);

// Runs the ANOVA on the buffer. False, without a message, when the buffer has fewer than two
// conditions or observations; false with "Unable to perform ANOVA - there are empty cells."
// added to messages when a cell is empty or not finite. Otherwise appends the engine's report
// to memo and its messages to messages and returns true, also when the engine refused the
// design (then with an empty report and both outputs 0). When effects is given it receives
// the engine's per-effect numbers.
bool ComputeANOVA(const TCellBuffer* buffer, const TDesign& design, TResultsMemo& memo,
                  TMessages& messages, double& errorDf, double& errorMS,
                  std::vector<TEffectResult>* effects = nullptr);
