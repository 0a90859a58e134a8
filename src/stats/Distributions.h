// SPDX-License-Identifier: GPL-3.0-or-later
// Probability functions shared by the ANOVA engine and the results: the incomplete beta
// function behind every p value, table look-ups of critical values, summary statistics and
// t tests. All functions are pure (TTProbabilityCache only keeps constants it has made); where
// an iteration fails they append "Stat Unit Error: …" to the caller's message list (when one is
// given) and return the value reached.
#pragma once

#include <unordered_map>

#include "stats/Messages.h"

double LogGamma(double x);
double Betacf(double a, double b, double x, TMessages* faults = nullptr);
// Regularised incomplete beta function I_x(a, b).
double Betai(double a, double b, double x, TMessages* faults = nullptr);
// Upper-tail p of an F ratio, Betai(df2/2, df1/2, df2/(df2 + df1·F)), with both x and 1 − x
// taken from F (R: pf(F, df1, df2, lower.tail = FALSE)).
double UpperFProbability(double F, double df1, double df2, TMessages* faults = nullptr);
// Two-tailed p of Student's t, Betai(df/2, 1/2, df/(df + t²)), likewise (R: 2·pt(−|t|, df)).
double TwoTailedTProbability(double t, double df, TMessages* faults = nullptr);

// The factors of I_x(a, b) that depend on a and b alone: n = a + b with its rounding error
// (a + b = N + NError exactly), √(ab / (2πn)) and Stirling's corrections S(n) − S(a) − S(b).
// Every p value above is formed from these and x; many p values of one pair of degrees of
// freedom can share them.
struct TBetaConstants {
    double A = 0, B = 0;
    double N = 0, NError = 0;
    double Scale = 0;
    double Stirling = 0;
};
TBetaConstants BetaConstants(double a, double b);

// TwoTailedTProbability for many t values, the constants of the incomplete beta made once for
// each df met: the pairwise t tests of one run share one df or a few. Every p value is bit for
// bit that of TwoTailedTProbability (the same arithmetic on the same constants).
class TTProbabilityCache {
public:
    double TwoTailed(double t, double df, TMessages* faults = nullptr);

private:
    std::unordered_map<double, TBetaConstants> byDf_;
    const TBetaConstants* last_ = nullptr;   // the entry of lastDf_ (map entries do not move)
    double lastDf_ = 0;
};

double TCrit95(int df);
// Critical values of the studentized range of k means; 666.0 in both when there is none.
void TukeyQCrit(int df, int k, double& crit05, double& crit01);

void SummaryStats(double n, double sumSq, double sum, double& mean, double& variance, double& sd,
                  double& se);
double PooledCI95(int n, int df, double ms);
void CI95Bounds(int n, double sd, double mean, double& lower, double& upper);
// The t tests take their p values from probabilities when one is given (the same values).
// Without withP they leave p at 1 (or -1 for an infinite t) where the incomplete beta would
// give it: for a caller that has the p value already and wants t and df again.
void OneSampleT(double n, double sumSq, double sum, double& t, double& p, double& df,
                TMessages* faults = nullptr, TTProbabilityCache* probabilities = nullptr,
                bool withP = true);
void TwoSampleT(double n1, double n2, double sumSq1, double sumSq2, double sum1, double sum2,
                double& t, double& p, double& df, TMessages* faults = nullptr,
                TTProbabilityCache* probabilities = nullptr, bool withP = true);
