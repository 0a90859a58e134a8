// SPDX-License-Identifier: GPL-3.0-or-later
// Figures a reviewer asks for beside the ANOVA table, worked out from the data of a run:
// Levene's and the Brown-Forsythe tests across the between-subject cells, the Shapiro-Wilk
// test of the model residuals, omega squared and the interval of partial eta squared per
// effect, exact 95% interval half-widths and the exact SE of skewness per condition, the
// exact Tukey p and labelled effect sizes per listed pair, and Welch's ANOVA with the
// Games-Howell comparisons in one-factor between-subject designs.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "results/FactorFollowUp.h"
#include "stats/Levene.h"
#include "stats/ShapiroWilk.h"
#include "stats/Welch.h"

struct TDesign;
struct TCellBuffer;
struct TResults;

// Levene's (mean-centred) and the Brown-Forsythe (median-centred) test over the between cells,
// for one within-subject condition of a mixed design (Within names it) or for the whole
// between-subject design (Within empty).
struct TVarianceTests {
    std::string Within;
    TFTest Levene, BrownForsythe;
};

// An effect size with the limits of its interval; NaN where a figure is not given.
struct TEffectEstimate {
    double Estimate = std::numeric_limits<double>::quiet_NaN();
    double Lower = std::numeric_limits<double>::quiet_NaN();
    double Upper = std::numeric_limits<double>::quiet_NaN();
};

struct TFollowUpEffect {
    double OmegaSquared = std::numeric_limits<double>::quiet_NaN();
    double PartialOmegaSquared = std::numeric_limits<double>::quiet_NaN();
    TEffectEstimate PartialEtaSquared90;   // partial eta squared with its 90% interval
};

struct TFollowUpCondition {
    double CI95 = std::numeric_limits<double>::quiet_NaN();   // half-width with qt
    double SkewSE = std::numeric_limits<double>::quiet_NaN();
};

// Effect sizes of one pair, each with its 95% interval (NaN limits where none is given).
// Paired pairs have dz and d_av; independent pairs Cohen's d (df n1 + n2 - 2), Hedges' g and
// d_av. Figures a pair has not are NaN.
struct TFollowUpPair {
    double TukeyP = std::numeric_limits<double>::quiet_NaN();
    TEffectEstimate Dz, Dav, D, G;
};

struct TFollowUp {
    bool Present = false;
    std::vector<TVarianceTests> Variance;   // empty for within-only designs
    TShapiroWilk Residuals;
    double ResidualCount = 0;
    std::vector<TFollowUpEffect> Effects;         // as results.Effects
    std::vector<TFollowUpCondition> Conditions;   // as results.Conditions
    std::vector<TFollowUpPair> Pairs;             // as results.Pairs (none when replayed)
    bool PairIntervals = false;                   // false when the list is too long for them
    bool HasWelch = false;                        // one-factor between-subject designs
    TFTest Welch;
    std::vector<TGamesHowellPair> GamesHowell;   // empty when there are too many groups
    // Multivariate tests, estimated marginal means and post hoc comparisons per factor.
    TFactorFollowUp Factors;
};

// Pair lists longer than this carry effect-size estimates without intervals, and designs with
// more groups than this have no Games-Howell list.
constexpr std::size_t MaxFollowUpIntervalPairs = 4950;
constexpr int MaxGamesHowellGroups = 100;

// The quantile of Student's t on df degrees of freedom for the lower-tail probability p, to
// full double precision (R: qt(p, df)); NaN for df <= 0 or p outside (0, 1).
double StudentTQuantile(double p, double df);

// The exact standard error of the sample skewness of n values,
// sqrt(6n(n - 1) / ((n - 2)(n + 1)(n + 3))); NaN for n < 3.
double SkewnessSE(double n);

// The figures of one pair of the run, from the run's records and results.FollowUp's
// PairIntervals (ComputeFollowUp keeps them in FollowUp.Pairs for kept pairs).
struct TPairResult;
TFollowUpPair FollowUpPairFigures(const TResults& results, const TPairResult& pair);

// Fills results.FollowUp from the run's data (complete, as the ANOVA ran on it) and records;
// results.Residuals must be this run's when results.KeepResiduals.
void ComputeFollowUp(const TCellBuffer& buffer, const TDesign& design, TResults& results);
