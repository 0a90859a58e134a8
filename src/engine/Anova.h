// The ANOVA engine: sums of squares, degrees of freedom, error terms, F tests and the report
// lines for the nine design kinds of balanced designs.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "design/Design.h"
#include "engine/DataView.h"
#include "engine/ExtendedStats.h"
#include "engine/Matrix.h"
#include "stats/Messages.h"

// One tested effect as reported, for callers that want numbers rather than text
// (the JSON report). Epsilons and corrected p values are NaN where not computed.
struct TEffectResult {
    int Term = 0;        // 1..7
    std::string Label;   // "A", "A*B", ...
    double DF = 0, ErrorDF = 0, SS = 0, ErrorSS = 0;
    double F = 0, P = 1, ErrorMS = 0;
    double GreenhouseGeisserEpsilon = std::numeric_limits<double>::quiet_NaN();
    double GreenhouseGeisserP = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtEpsilon = std::numeric_limits<double>::quiet_NaN();
    double HuynhFeldtP = std::numeric_limits<double>::quiet_NaN();
    // Effect sizes, and sphericity figures for every effect with a within-subject part of two
    // or more df (the epsilons above, where the report has them, are the same numbers).
    TExtendedEffect Extended;
};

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
    // Filled by RunANOVA in report order.
    std::vector<TEffectResult> Results;
    // What RunANOVA has to tell the user (a refusal of the model, a fault of the p values),
    // in order; the caller shows them.
    TMessages Messages;
};

// Validates the model (a refusal goes to model.Messages), computes every effect and appends the
// report to lines. errorDf and errorMS receive the pooled error term (0 and 0 when refused and for
// mixed designs).
void RunANOVA(std::vector<std::string>& lines, TANOVAModel& model, double& errorDf,
              double& errorMS);

// The checks of RunANOVA; adds its message to model.Messages and returns false on refusal.
// labelWidth is the length of the longest effect label.
bool ValidateModel(TANOVAModel& model, int& labelWidth);

// F test of one effect against its error term.
void EffectTest(double ss, double df, double errorSS, double errorDF, double& F, double& p,
                double& errorMS, TMessages* faults = nullptr);
