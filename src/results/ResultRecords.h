// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the descriptive and pairwise stages: one per condition and one per pair. The
// descriptive grid, the pairwise lines, the JSON and the graph table are written from these.
#pragma once

#include <limits>
#include <string>

// One condition's statistics as written into the descriptive grid, unrounded.
struct TConditionResult {
    int Column = 0;     // data column, from 1
    std::string Name;   // "[a1_b2]"
    double N = 0;
    double Mean = 0, SD = 0, SE = 0, Variance = 0, CI = 0;
    double Skew = 0, ZSkew = 0;
    // Fully within-subject designs: spread of the subject-normalised values, which replaces
    // SD, SE, Variance and CI in the grid.
    bool Normalised = false;
    double NormSD = 0, NormSE = 0, NormVariance = 0, NormCI = 0;
    // Designs with a within-subject factor: the 95% half-width of the Cousineau-Morey interval
    // (results/WithinSubject.h); NaN otherwise.
    double CIMorey = std::numeric_limits<double>::quiet_NaN();
};

enum class TPairTest { Paired, Independent };

// One line of the pairwise comparisons.
struct TPairResult {
    int First = 0, Second = 0;   // data columns, from 1; the label is the two condition names
    TPairTest Test = TPairTest::Independent;
    double T = 0, DF = 0, P = 1;
    // t is 0/0: every paired difference is 0, or both conditions are constant at one value. The
    // line still reads t = 0, p = 1, but the pair has no p value: it is left out of the
    // multiplicity adjustments and its p is null in JSON.
    bool Undefined = false;
    double Difference = 0;   // mean of the first condition less that of the second
    bool HasQ = false;
    double Q = 0;
    std::string Stars;   // "", "*" or "**"
    bool HasD = false;   // Cohen's d (fully within-subject designs only)
    double D = 0;
};
