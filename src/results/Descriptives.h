// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptive statistics of every condition into the descriptive grid, with the pairwise
// comparisons written between the two passes.
#pragma once

#include <vector>

#include "design/Design.h"
#include "results/Results.h"
#include "sheet/CellBuffer.h"
#include "stats/Moments.h"
#include "stats/NumberFormat.h"

// Fills results.Grid (12 rows, one column per condition) and the condition records from the
// buffer, appends the pairwise comparisons to results.Memo and, when withinOnly, replaces the
// spread rows by the statistics of subject-normalised values. errorDf and errorMS are the error
// term handed back by the ANOVA (0 and 0 when there is none). designUnspecified is the main
// window's flag, which decides how the grid's header rows are labelled. The grid's numbers and
// the pair lines are written in format. moments, when given, are every condition's sums of
// moments as the ANOVA's passes took them (one per condition, the skewness sums around the
// mean of the first ones), which spares the statistics passes of their own over the buffer.
void DescriptiveStats(const TCellBuffer* buffer, const TDesign& design, bool designUnspecified,
                      bool withinOnly, double errorDf, double errorMS, TResults& results,
                      const TLocaleFormat& format,
                      const std::vector<TColumnMoments>* moments = nullptr);

// Sample skewness n / ((n - 1)(n - 2)) * sum((v - mean)^3) / sd^3 of condition j and its
// ratio to sqrt(6 / n); both 0 when the sheet has fewer than 3 rows, the condition fewer than
// 3 values, or sd is 0, and the third moment is 0 when it lies within the rounding of its sums.
// mean is given as shift + meanOffset so that it keeps its digits.
void Skewness(const TCellBuffer* buffer, int j, double shift, double meanOffset, double sd,
              double& skew, double& zSkew);
