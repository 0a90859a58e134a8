// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ComputeResults.h"

#include "engine/AnovaReport.h"
#include "results/ComputeAnova.h"
#include "results/Descriptives.h"
#include "results/FollowUp.h"
#include "results/WithinSubject.h"
#include "sheet/Transforms.h"

#include <string>
#include <vector>

// The caller keeps the buffer across runs: a new one is made only when the pointer is empty, and
// the sheet refills it on every run.
bool ComputeResults(TSheet& sheet, const TDesign& design, bool designUnspecified,
                    TTransform transform, std::unique_ptr<TCellBuffer>& buffer, TResults& results,
                    const TLocaleFormat& format) {
    results.Clear();
    if (!buffer) buffer = std::make_unique<TCellBuffer>();
    // The cells' messages are gathered apart from results because ComputeResultsFromBuffer begins
    // with results.Clear(), which would drop anything already in results.Messages.
    TMessages cellMessages;
    ReadCells2Buffer(sheet, *buffer, cellMessages, format);
    const bool done =
        ComputeResultsFromBuffer(design, designUnspecified, transform, *buffer, results, format);
    // The cells' messages come first, as the cells are read first.
    results.Messages.insert(results.Messages.begin(), cellMessages.begin(), cellMessages.end());
    return done;
}

bool ComputeResultsFromBuffer(const TDesign& design, bool designUnspecified, TTransform transform,
                              TCellBuffer& buffer, TResults& results, const TLocaleFormat& format) {
    results.Clear();
    // The transform runs only on a non-empty buffer. results.Transform is set only when
    // ApplyTransform succeeds, but its memo lines and messages are kept either way.
    if (transform != TTransform::None && !buffer.Values.empty()) {
        std::vector<std::string> lines;
        if (ApplyTransform(buffer, transform, lines, results.Messages))
            results.Transform = transform;
        results.Memo.AddLines(lines);
    }

    TAnovaOutcome anova = ComputeANOVA(&buffer, design, results.ExtendedFigures);
    TMessages& anovaMessages = anova.Record.Messages;
    // The ANOVA's messages are appended before Ran is checked, so the reason a run did not take
    // place still reaches the user.
    results.Messages.insert(results.Messages.end(), anovaMessages.begin(), anovaMessages.end());
    if (!anova.Ran) return false;
    results.Memo.AddLines(AnovaReportLines(anova.Record, format));
    results.ErrorDf = anova.Record.ErrorDf;
    results.ErrorMS = anova.Record.ErrorMS;
    results.GroupSizes = anova.Record.GroupSizes;
    // Below this line only the record's ColumnMoments are read, so its effects can be moved out.
    results.Effects = std::move(anova.Record.Effects);

    // The engine's passes have taken the conditions' sums when the data were complete.
    const std::vector<TColumnMoments>& moments = anova.Record.ColumnMoments;
    // DescriptiveStats fills results.Conditions, which AddMoreyIntervals and the follow-up then
    // read. Empty moments are passed as null, so the statistics take their own passes over the
    // buffer.
    DescriptiveStats(&buffer, design, designUnspecified, design.WithinOnly(), results.ErrorDf,
                     results.ErrorMS, results, format, moments.empty() ? nullptr : &moments);
    AddMoreyIntervals(buffer, design, results.Conditions);
    if (results.KeepResiduals) results.Residuals = ModelResiduals(buffer, design);
    if (results.KeepPairs || results.ReplayPairs) ComputeFollowUp(buffer, design, results);
    return true;
}
