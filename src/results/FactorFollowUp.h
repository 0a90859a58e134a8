// SPDX-License-Identifier: GPL-3.0-or-later
// Figures per factor beside the ANOVA table: the multivariate tests of every effect with a
// within-subject part of two or more df, the estimated marginal means of every main effect and
// two-way interaction, and the pairwise comparisons of every factor's levels.
//
// All of them rest on one model: the subjects' values in the within-subject conditions as a
// multivariate response whose mean differs between the between-subject cells and whose
// covariance is pooled within them (divisor N − g, N subjects in g cells). A marginal mean is
// the equally weighted average of the cell means it covers; its variance is the pooled
// variance of the subjects' average over the conditions it covers, times the sum of the
// squared cell weights divided by the cells' sizes. Between-subject designs have one
// condition and so the ANOVA's error mean square; within-subject ones give paired tests.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "engine/SymmetricEigen.h"

struct TDesign;
struct TCellBuffer;
struct TEffectResult;

// The four multivariate tests of one effect record.
struct TWithinMultivariate {
    int Term = 0;              // the effect record's term
    std::string Label;         // its label
    int Contrasts = 0;         // p: df of the effect's within-subject part
    double HypothesisDf = 0;   // df of its between-subject part, 1 when it has none
    double ErrorDf = 0;        // N − g
    TMultivariateTests Tests;
};

// One estimated marginal mean with its standard error and 95% interval (qt on Df).
struct TMarginalMean {
    std::vector<std::string> Levels;   // one level name per factor of the effect
    double Mean = std::numeric_limits<double>::quiet_NaN();
    double SE = std::numeric_limits<double>::quiet_NaN();
    double Df = 0;
    double Lower = std::numeric_limits<double>::quiet_NaN();
    double Upper = std::numeric_limits<double>::quiet_NaN();
};

// The marginal means of one main effect or two-way interaction, the first factor's levels
// varying slowest.
struct TMarginalMeans {
    std::vector<int> Factors;   // 0 = A, 1 = B, 2 = C
    std::vector<std::string> FactorNames;
    std::vector<TMarginalMean> Means;
};

// One pair of a factor's levels: first less second on the marginal means.
struct TPostHocPair {
    int First = 0, Second = 0;   // levels, from 0
    double Difference = 0, SE = 0, T = 0, Df = 0, P = 1;
    double Lower = 0, Upper = 0;   // 95% interval of the difference, unadjusted
    double Tukey = std::numeric_limits<double>::quiet_NaN();   // between-subject factors only
    double Holm = 1, Bonferroni = 1;                           // over the factor's pairs
};

struct TPostHocFactor {
    int Factor = 0;   // 0 = A, 1 = B, 2 = C
    std::string Name;
    std::vector<std::string> LevelNames;
    bool Within = false;
    std::vector<TPostHocPair> Pairs;
};

// The pairs of one factor's levels within each level of another factor (simple effects), the
// remaining factor of a three-factor design averaged with equal weights. Tukey, Holm and
// Bonferroni adjust over the pairs at one level of the other factor.
struct TSimpleEffects {
    int Factor = 0, By = 0;   // 0 = A, 1 = B, 2 = C
    std::string Name, ByName;
    std::vector<std::string> LevelNames, ByLevelNames;
    bool Within = false;                         // the compared factor is within-subject
    std::vector<std::vector<TPostHocPair>> At;   // per level of By
};

struct TFactorFollowUp {
    std::vector<TWithinMultivariate> Multivariate;
    std::vector<TMarginalMeans> MarginalMeans;
    std::vector<TPostHocFactor> PostHoc;
    // Only when asked for: every ordered pair of factors, the compared one varying slowest.
    std::vector<TSimpleEffects> SimpleEffects;
};

// The factors of an effect record's term as bits (1 = A, 2 = B, 4 = C); 0 outside 1..7.
unsigned EffectFactorBits(int term);

// Effects whose between-subject part has more df than this get no multivariate tests.
constexpr int MaxMultivariateHypothesisDf = 500;

// Works the figures out from the run's data: groupSizes as the run recorded them (empty when
// every between-subject group fills all rows). Everything stays empty when the data do not
// have the design's shape, a subject lacks a value or the error has no df; an effect whose
// within-subject part has fewer than 2 df, or as many as N − g or more, has no multivariate
// tests. simpleEffects adds the simple effects.
TFactorFollowUp ComputeFactorFollowUp(const TCellBuffer& buffer, const TDesign& design,
                                      const std::vector<int>& groupSizes,
                                      const std::vector<TEffectResult>& effects,
                                      bool simpleEffects = false);
