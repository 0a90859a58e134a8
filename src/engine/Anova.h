// SPDX-License-Identifier: GPL-3.0-or-later
// The ANOVA engine: sums of squares, degrees of freedom, error terms and F tests for the nine
// design kinds of balanced designs, handed back as records (engine/EffectRecord.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "design/Design.h"
#include "engine/DataView.h"
#include "engine/EffectRecord.h"
#include "engine/Matrix.h"
#include "stats/Messages.h"

struct TANOVAModel {
    std::string AName, BName, CName;
    TDesignKind DesignKind = OneBetween;
    std::int32_t ALevels = 0, BLevels = 0, CLevels = 0;
    std::int32_t FactorCount = 0;
    // Observations x conditions, read where they lie (a matrix or the cell buffer; not owned).
    TDataView Data;
    std::array<double, 8> EffectSS{};
    std::array<double, 8> BetweenTerm{};
    std::array<double, 8> SubjectTerm{};
    std::array<double, 8> EffectDF{};
    std::array<double, 8> ErrorDF{};
    std::array<double, 8> ErrorSS{};
    // Whether the run works out every effect's extended figures (TEffectResult::Extended),
    // which only the JSON and the extended section show.
    bool ExtendedFigures = true;
    // Whether the run's passes over the data also take every condition's sums of moments
    // (TAnovaRecord::ColumnMoments) for the descriptive statistics, while each column is at hand.
    bool ColumnMoments = false;
};

// Validates the model, computes every effect and returns the run's record; a refusal of the
// model is a record that is not Accepted, with its message. The arrays of the model receive the
// terms of the run.
TAnovaRecord RunANOVA(TANOVAModel& model);

// The checks of RunANOVA; they normalise the model's level counts.
struct TModelCheck {
    bool Accepted = false;
    int LabelWidth = 0;   // the length of the longest effect label
    TMessages Messages;   // the refusal
};
TModelCheck ValidateModel(TANOVAModel& model);

// The start of every run: a record of the model's kind carrying the checks' label width and
// messages. True when the model passed the checks and its kind is one of the nine, so that the
// run may go on; the record is not yet Accepted either way.
bool StartRecord(TANOVAModel& model, TAnovaRecord& record);

// F test of one effect against its error term; a fault of the p value goes to faults.
struct TEffectTest {
    double F = 0, P = 1, ErrorMS = 0;
};
TEffectTest EffectTest(double ss, double df, double errorSS, double errorDF,
                       TMessages* faults = nullptr);
