// SPDX-License-Identifier: GPL-3.0-or-later
// The records the ANOVA engine hands back: one per tested effect, and the run's own. The report
// text, the JSON, the extended section and the results window are all written from these.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "stats/Messages.h"
#include "stats/Moments.h"

enum class TDesignKind : int;   // design/Design.h

// Mauchly's test of sphericity, with the chi-square approximation and the correction of its
// p value that R's mauchly.test applies.
struct TMauchlyTest {
    double W = std::numeric_limits<double>::quiet_NaN();
    double ChiSquare = std::numeric_limits<double>::quiet_NaN();
    double DF = std::numeric_limits<double>::quiet_NaN();
    double P = std::numeric_limits<double>::quiet_NaN();
};

// The extended figures of one effect. NaN where a figure does not apply.
struct TExtendedEffect {
    double PartialEtaSquared = std::numeric_limits<double>::quiet_NaN();
    double GeneralizedEtaSquared = std::numeric_limits<double>::quiet_NaN();
    // Degrees of freedom of the effect's within-subject part (0 when it has none). The
    // sphericity figures below are given when it is 2 or more.
    int WithinDF = 0;
    double GreenhouseGeisserEpsilon = std::numeric_limits<double>::quiet_NaN();
    double GreenhouseGeisserP = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtEpsilon = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtP = std::numeric_limits<double>::quiet_NaN();
    bool HasMauchly = false;
    TMauchlyTest Mauchly;

    bool HasSphericity() const { return WithinDF >= 2; }
};

// One tested effect. Epsilons and corrected p values are NaN where the report has no
// sphericity line for the effect.
struct TEffectResult {
    int Term = 0;        // 1..7
    std::string Label;   // "A", "A*B", ...
    double DF = 0, ErrorDF = 0, SS = 0, ErrorSS = 0;
    double F = 0, P = 1, ErrorMS = 0;
    double GreenhouseGeisserEpsilon = std::numeric_limits<double>::quiet_NaN();
    double GreenhouseGeisserP = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtEpsilon = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtP = std::numeric_limits<double>::quiet_NaN();
    // Whether the sphericity correction was computed (the report's Greenhouse-Geisser and
    // Huynh-Feldt line).
    bool Corrected = false;
    // The A*B interaction of a within design whose correction is not computed: the report
    // carries a note under it instead of the line.
    bool InteractionNote = false;
    // Eta of the two-factor effect-size block (NaN in other designs).
    double Eta = std::numeric_limits<double>::quiet_NaN();
    // Effect sizes, and sphericity figures for every effect with a within-subject part of two
    // or more df (the epsilons above, where the report has them, are the same numbers).
    TExtendedEffect Extended;
};

// The error sums of squares of a two-factor design's effect-size block.
struct TEffectSizeSummary {
    bool Present = false;
    double ErrorA = 0, ErrorB = 0, ErrorAB = 0, Remainder = 0;
};

// One run of the engine.
struct TAnovaRecord {
    bool Accepted = false;   // false when the model was refused (see Messages)
    TDesignKind DesignKind{};
    int LabelWidth = 0;                   // the length of the longest effect label
    std::vector<TEffectResult> Effects;   // in report order
    TEffectSizeSummary EffectSizes;
    // The pooled error term handed to the pairwise comparisons (0 and 0 when refused and for
    // mixed designs).
    double ErrorDf = 0, ErrorMS = 0;
    // Subjects of each between-subject group when the groups differ in size (Type III tests);
    // empty when every group has the same number.
    std::vector<int> GroupSizes;
    // What the run has to tell the user (a refusal of the model, a fault of the p values), in
    // order; the caller shows them.
    TMessages Messages;
    // Every condition's sums of moments, taken by the run's passes over the data when the model
    // asked for them (TANOVAModel::ColumnMoments); empty otherwise.
    std::vector<TColumnMoments> ColumnMoments;
};
