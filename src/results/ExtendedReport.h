// SPDX-License-Identifier: GPL-3.0-or-later
// The "EXTENDED STATISTICS" section of the results: per effect F with its df, the exact p value,
// partial and generalized eta squared; Mauchly's test and the Greenhouse-Geisser and
// Huynh-Feldt corrections of every effect with a within-subject part of 2 or more df; per
// pair the signed difference, t, df, p and the Holm and Bonferroni adjusted p values. Plain
// columns of text, padded with blanks, to read and to paste.
#pragma once

#include <string>
#include <vector>

#include "results/Results.h"
#include "stats/NumberFormat.h"

// Appends the section to memo: an empty line, the heading "EXTENDED STATISTICS", then its
// blocks. Nothing when the run has neither effects nor pairs. Numbers are written in format.
// simpleEffects adds the block of simple effects the run worked out after the post hoc tests.
void AppendExtendedStatistics(const TResults& results, TResultsMemo& memo,
                              const TLocaleFormat& format, bool simpleEffects = false);

// The same lines, each ended by eol.
std::string ExtendedStatisticsText(const TResults& results, const std::string& eol,
                                   const TLocaleFormat& format, bool simpleEffects = false);

// The pairs' p values adjusted over all pairs listed, in the order of the pairs; a pair whose t
// is undefined is left out of the count, as R's p.adjust leaves out NaN, and its values are NaN.
void AdjustedPairPValues(const TResults& results, std::vector<double>& holm,
                         std::vector<double>& bonferroni);

// Whether the pairs have their follow-up figures (the run worked out the follow-up), and those
// of pair `index`, record `pair`: kept with the run's kept pairs, made now for replayed ones.
bool PairFiguresGiven(const TResults& results);
TFollowUpPair PairFigures(const TResults& results, std::size_t index, const TPairResult& pair);

// An exact p value: 6 decimals from 0.001 up, below it 4 significant digits in scientific
// notation ("3.901e-05"), with format's decimal separator; "0" for 0 (and for the marker
// -1 of an infinite t), "-" when not a number.
std::string FormatExactP(double p, const TLocaleFormat& format);
