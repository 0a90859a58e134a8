// SPDX-License-Identifier: GPL-3.0-or-later
// One analysis run, from the sheet's texts to the results text and the descriptive grid.
#pragma once

#include <memory>

#include "design/Design.h"
#include "results/Results.h"
#include "sheet/CellBuffer.h"
#include "sheet/Sheet.h"
#include "sheet/Transforms.h"

// Clears the results text, reads the sheet into a new cell buffer (reporting and emptying
// unreadable cells), applies the transform, runs the ANOVA and the
// descriptive statistics with the pairwise comparisons. What the run has to tell the user goes
// to results.Messages, in the order it was found. False when the ANOVA could not run
// (fewer than two data columns or rows, or an empty cell); the results then hold only what was
// written before (transform lines) and the grid keeps the previous run's values.
// The cells are read, and the results' numbers written, in format.
bool ComputeResults(TSheet& sheet, const TDesign& design, bool designUnspecified,
                    TTransform transform, std::unique_ptr<TCellBuffer>& buffer, TResults& results,
                    const TLocaleFormat& format);

// The same run on a buffer that already holds the data cells as numbers (the command-line
// report reads the file straight into it). The results' numbers are written in format.
bool ComputeResultsFromBuffer(const TDesign& design, bool designUnspecified, TTransform transform,
                              TCellBuffer& buffer, TResults& results, const TLocaleFormat& format);
