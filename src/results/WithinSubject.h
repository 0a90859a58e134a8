// SPDX-License-Identifier: GPL-3.0-or-later
// Figures taken from the subjects' rows of designs with a within-subject factor, worked out at
// every run because the graph reads them: the residuals of the full model and the
// Cousineau-Morey intervals of the conditions.
#pragma once

#include <vector>

struct TDesign;
struct TCellBuffer;
struct TConditionResult;

// Residuals of the full model, condition by condition, subject by subject: in between-subject
// designs the value less its cell mean; with a within-subject factor the value less its
// subject's mean and its cell's mean plus the mean of the subject's between cell
// (R: residuals(lm(y ~ subject + cell))), for the subjects with a value in every within
// condition. Empty when the data columns do not match the design's conditions.
std::vector<double> ModelResiduals(const TCellBuffer& buffer, const TDesign& design);

// The 95% half-width of each condition's within-subject interval after Cousineau and Morey:
// every value y_ij moved to y_ij - (subject i's mean over the J within conditions) + (the mean
// of the subject's between cell), the SD of the moved values of each condition taken with the
// variance multiplied by J / (J - 1), and the half-width qt(.975, n - 1) * sd / sqrt(n). Only
// subjects with a value in every within condition count. NaN for every condition in a design
// without a within-subject factor, or when the columns do not match the design; NaN for a
// condition with fewer than two subjects. One value per data column.
std::vector<double> MoreyHalfWidths(const TCellBuffer& buffer, const TDesign& design);

// Writes MoreyHalfWidths into the condition records (record j - 1 is data column j).
void AddMoreyIntervals(const TCellBuffer& buffer, const TDesign& design,
                       std::vector<TConditionResult>& conditions);
