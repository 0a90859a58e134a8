// The state of the results window without any widget: the results text, the descriptive grid
// and a structured record of the same numbers (for the JSON report and for tests).
#pragma once

#include <string>
#include <vector>

#include "engine/Anova.h"
#include "results/ResultsMemo.h"
#include "sheet/Sheet.h"
#include "sheet/Transforms.h"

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
};

enum class TPairTest { Paired, Independent };

// One line of the pairwise comparisons.
struct TPairResult {
    int First = 0, Second = 0;   // data columns, from 1; the label is the two condition names
    TPairTest Test = TPairTest::Independent;
    double T = 0, DF = 0, P = 1;
    double Difference = 0;   // mean of the first condition less that of the second
    bool HasQ = false;
    double Q = 0;
    std::string Stars;   // "", "*" or "**"
    bool HasD = false;   // Cohen's d (fully within-subject designs only)
    double D = 0;
};

struct TResults {
    static constexpr int GridRows = 12;

    TResultsMemo Memo;
    // What the run has to tell the user, in order: the caller shows them after the run.
    TMessages Messages;
    // The descriptive grid: header rows 0..3, statistics in rows 4..11, labels in column 0.
    TSheet Grid{5, GridRows};

    // What the last run handed over and found.
    TTransform Transform = TTransform::None;   // the transform actually applied (None when refused)
    std::vector<TEffectResult> Effects;
    double ErrorDf = 0, ErrorMS = 0;
    bool WithinOnly = false;
    std::vector<TConditionResult> Conditions;
    bool TukeyHeading = false;   // the heading carries the Q legend
    int DfQ = 0;                 // degrees of freedom of the studentized range
    int MeansCompared = 0;       // k: conditions with more than one value
    double QDenominator = 0;
    std::vector<TPairResult> Pairs;
    // Whether the pairs are recorded in Pairs (the text report alone needs only the lines).
    bool KeepPairs = true;

    // Start of a run: the text and the records go; the grid keeps its texts until rewritten.
    void Clear() {
        Memo.Clear();
        Messages.clear();
        Transform = TTransform::None;
        Effects.clear();
        ErrorDf = ErrorMS = 0;
        WithinOnly = false;
        Conditions.clear();
        TukeyHeading = false;
        DfQ = MeansCompared = 0;
        QDenominator = 0;
        Pairs.clear();
    }
};
