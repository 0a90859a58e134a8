// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the engine tests: matrices from rows and one-call engine runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Anova.h"
#include "engine/AnovaReport.h"
#include "engine/Matrix.h"

// A matrix from its rows, in the order observations x conditions.
inline TMatrix MatrixFromRows(const std::vector<std::vector<double>>& rows) {
    const int n = static_cast<int>(rows.size());
    const int k = n > 0 ? static_cast<int>(rows[0].size()) : 0;
    TMatrix m(n, k);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < k; ++c) m.SetElement(r + 1, c + 1, rows[r][c]);
    return m;
}

// One engine run with its inputs, its record, the report and the messages it showed.
struct TEngineRun {
    std::unique_ptr<TMatrix> Data;
    TANOVAModel Model;
    TAnovaRecord Record;
    std::vector<std::string> Lines;
    double ErrorDf = -1;
    double ErrorMS = -1;
    std::vector<std::string> Messages;
};

// The report lines are written in format.
inline TEngineRun RunEngine(int kind, const std::vector<std::string>& names,
                            const std::vector<int>& levels, TMatrix data,
                            const TLocaleFormat& format = TLocaleFormat{}) {
    TEngineRun run;
    run.Data = std::make_unique<TMatrix>(std::move(data));
    run.Model.AName = names.size() > 0 ? names[0] : "A";
    run.Model.BName = names.size() > 1 ? names[1] : "B";
    run.Model.CName = names.size() > 2 ? names[2] : "C";
    run.Model.DesignKind = static_cast<TDesignKind>(kind);   // codes outside 0..8 too
    run.Model.ALevels = levels.size() > 0 ? levels[0] : 0;
    run.Model.BLevels = levels.size() > 1 ? levels[1] : 0;
    run.Model.CLevels = levels.size() > 2 ? levels[2] : 0;
    run.Model.Data = run.Data.get();
    run.Record = RunANOVA(run.Model);
    run.Lines = AnovaReportLines(run.Record, format);
    run.ErrorDf = run.Record.ErrorDf;
    run.ErrorMS = run.Record.ErrorMS;
    for (const TMessage& message : run.Record.Messages) run.Messages.push_back(message.Text);
    return run;
}

// Dose (2 levels) x Time (3 levels), four subjects; conditions Dose 1 with Time 1..3, then Dose 2.
inline const std::vector<std::vector<double>>& DoseTimeRows() {
    static const std::vector<std::vector<double>> rows{{3, 4, 6, 4, 6, 9},
                                                       {2, 4, 5, 3, 5, 7},
                                                       {4, 5, 8, 5, 7, 10},
                                                       {3, 3, 5, 4, 6, 8}};
    return rows;
}

// Task with three levels, four subjects.
inline const std::vector<std::vector<double>>& TaskRows() {
    static const std::vector<std::vector<double>> rows{{3, 5, 7}, {2, 4, 9}, {4, 6, 8}, {3, 7, 10}};
    return rows;
}
