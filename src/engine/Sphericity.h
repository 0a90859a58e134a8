// SPDX-License-Identifier: GPL-3.0-or-later
// Greenhouse-Geisser and Huynh-Feldt corrections for the main effects of within-subject
// designs, and the note written under the A*B interaction.
#pragma once

#include "engine/Anova.h"
#include "engine/DataView.h"
#include "engine/Matrix.h"

struct TSphericityResult {
    double GreenhouseGeisserEpsilon = 1;
    double GreenhouseGeisserP = 1;
    double HuynhFeldtEpsilon = 1;
    double HuynhFeldtP = 1;
};

// Box's epsilon of a subjects x levels matrix; 1 for fewer than 3 columns, fewer than 2 rows,
// or a covariance matrix without any variation left after double centring. A common offset of
// a column does not change it, to the last digit where the offset keeps the values exactly.
double GreenhouseGeisserEpsilon(const TDataView& m);

// Huynh-Feldt epsilon from the Greenhouse-Geisser estimate for an effect with k1 degrees of
// freedom and n subjects, clamped to [0, 1]. NaN where the formula has no value: its denominator
// is 0 or negative (n − 1 ≤ k1 ε, too few subjects for the levels), which also covers 0/0.
double HuynhFeldtEpsilon(double ggEpsilon, int k1, int n);

// Upper-tail p of F with df1 and df2 scaled by epsilon; 1 when both scaled dfs are 0, NaN when
// epsilon is NaN.
double CorrectedFProbability(double F, double df1, double df2, double epsilon);

// Subjects x levels matrix of factor 1 (A), 2 (B) or 3 (C) of model.Data: element (r, l) sums
// row r over the conditions at level l, each value less shift.
TMatrix LevelSumsMatrix(const TANOVAModel& model, int factor, double shift = 0);

// What the report writes after effect 1..4: for a main effect the Greenhouse-Geisser/Huynh-Feldt
// line, for the A*B interaction the note, or nothing when the design kind or the effect's
// numbers rule it out.
enum class TSphericityKind { None, Correction, InteractionNote };
struct TSphericityStep {
    TSphericityKind Kind = TSphericityKind::None;
    TSphericityResult Correction;   // the numbers of a Correction
};
TSphericityStep SphericityStep(const TANOVAModel& model, int effect);
