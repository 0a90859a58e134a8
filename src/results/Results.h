// SPDX-License-Identifier: GPL-3.0-or-later
// The state of the results window without any widget: the results text, the descriptive grid
// and a structured record of the same numbers (for the JSON report and for tests).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/EffectRecord.h"
#include "results/FollowUp.h"
#include "results/ResultRecords.h"
#include "results/ResultsMemo.h"
#include "sheet/Sheet.h"
#include "sheet/Transforms.h"

struct TPairReplay;   // results/Pairwise.h

struct TResults {
    static constexpr int GridRows = 12;

    TResultsMemo Memo;
    // What the run has to tell the user, in order: the caller shows them after the run.
    TMessages Messages;
    // The descriptive grid: header rows 0..3, statistics in rows 4..11, labels in column 0.
    TSheet Grid{5, GridRows};
    // The grid's header rows that carry labels (the others are hidden).
    THeaderRows GridHeaderRows;

    // What the last run handed over and found.
    TTransform Transform = TTransform::None;   // the transform actually applied (None when refused)
    std::vector<TEffectResult> Effects;
    double ErrorDf = 0, ErrorMS = 0;
    // Subjects of each between-subject group when the groups differ in size; empty otherwise.
    std::vector<int> GroupSizes;
    bool WithinOnly = false;
    std::vector<TConditionResult> Conditions;
    // The residuals of the full model, which the Q-Q plot draws; rewritten with the condition
    // records when KeepResiduals (one number a data value: commands without a Q-Q plot skip them).
    std::vector<double> Residuals;
    bool KeepResiduals = true;
    bool TukeyHeading = false;   // the heading carries the Q legend
    int DfQ = 0;                 // degrees of freedom of the studentized range
    int MeansCompared = 0;       // k: conditions with more than one value
    double QDenominator = 0;
    std::vector<TPairResult> Pairs;
    // Whether the pairs are recorded in Pairs (the text report alone needs only the lines).
    bool KeepPairs = true;
    // A run that does not keep the pairs can keep instead what makes their records again, in
    // order, with their p values: the JSON and the extended section of the command line write
    // the pairs as they are made again (ForEachPair) and never hold them all. The follow-up is
    // worked out then as well, all but the pairs' figures, which are made with each pair.
    bool ReplayPairs = false;
    std::shared_ptr<const TPairReplay> PairReplay;
    // Assumption checks, effect sizes with intervals and the like, for the JSON and the
    // extended section (worked out only when the pairs are kept or replayed).
    TFollowUp FollowUp;
    // Whether the follow-up works out the simple effects too (the JSON lists them when so).
    bool KeepSimpleEffects = false;
    // Whether the effects carry their extended figures (partial and generalised eta squared,
    // sphericity of every effect), which the JSON and the extended section show; a text
    // report without them is spared working them out.
    bool ExtendedFigures = true;

    // Start of a run: the text and the records go; the grid and the condition records it is
    // written from (which the graph reads) stay until the run rewrites them.
    void Clear() {
        Memo.Clear();
        Messages.clear();
        Transform = TTransform::None;
        Effects.clear();
        ErrorDf = ErrorMS = 0;
        GroupSizes.clear();
        WithinOnly = false;
        TukeyHeading = false;
        DfQ = MeansCompared = 0;
        QDenominator = 0;
        Pairs.clear();
        PairReplay.reset();
        FollowUp = TFollowUp();
    }
};
