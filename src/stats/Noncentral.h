// SPDX-License-Identifier: GPL-3.0-or-later
// The noncentral t and F distributions and confidence intervals of effect sizes found by
// inverting them in the noncentrality parameter, as R's pt / pf and the effectsize package
// compute them.
#pragma once

// P(T ≤ t) for T noncentral t with df degrees of freedom and noncentrality ncp, by the twin
// series of Lenth's AS 243 as R's nmath (pnt.c) sums them; for df > 4e5 or |ncp| > 37.62 the
// normal approximation of Abramowitz & Stegun 26.7.10 that R takes there
// (R: pt(t, df, ncp, lower.tail)). NaN for df ≤ 0 or a NaN argument.
double NoncentralTCdf(double t, double df, double ncp, bool lowerTail = true);

// P(F' ≤ f) for F' noncentral F on df1 and df2 degrees of freedom with noncentrality ncp, as
// the noncentral beta I'(y / (1 + y); df1/2, df2/2, ncp), y = f·df1/df2, by the Poisson
// series of AS 226 started at its largest term, as R's pnbeta.c (R: pf(f, df1, df2, ncp,
// lower.tail)). NaN for df1 ≤ 0, df2 ≤ 0, ncp < 0 or not finite, or a NaN argument.
double NoncentralFCdf(double f, double df1, double df2, double ncp, bool lowerTail = true);

// Two limits of an interval; NaN where undefined.
struct TInterval {
    double Lower = 0;
    double Upper = 0;
};

// The two-sided `level` confidence limits of the noncentrality of an observed F ratio f: the
// ncp with pf(f, df1, df2, ncp) = (1 + level)/2 (lower) and (1 − level)/2 (upper), each 0
// when the central distribution already lies beyond it. Found by bisection to the last bits.
TInterval FNoncentralityInterval(double f, double df1, double df2, double level);

// Likewise for an observed t: the ncp with pt(t, df, ncp) = (1 + level)/2 (lower) and
// (1 − level)/2 (upper).
TInterval TNoncentralityInterval(double t, double df, double level);

// An effect size with the two-sided confidence interval of the given level; all NaN where the
// input cannot give one.
struct TEffectSize {
    double Estimate = 0;
    double Lower = 0;
    double Upper = 0;
};

// Partial η² = F·df1 / (F·df1 + df2) of an F ratio, with the interval from the F's
// noncentrality limits taken as F ratios ncp / df1 and converted alike, η² = ncp / (ncp + df2)
// (R: effectsize::F_to_eta2(f, df1, df2, ci = level, alternative = "two.sided"), the interval
// of effectsize::eta_squared(fit, ci = level, alternative = "two.sided")).
TEffectSize PartialEtaSquaredFromF(double f, double df1, double df2, double level = 0.90);

// d = 2t/√df for two independent groups, t/√df for a paired t (dz), with the interval from
// the t's noncentrality limits converted alike
// (R: effectsize::t_to_d(t, df, paired, ci = level, alternative = "two.sided")).
TEffectSize DFromT(double t, double df, bool paired, double level = 0.95);

// Cohen's d of two independent groups, (mean1 − mean2) / s_pooled with
// s_pooled² = ((n1 − 1)·var1 + (n2 − 1)·var2) / (n1 + n2 − 2); the interval is the
// noncentrality interval of t = d / √(1/n1 + 1/n2) on n1 + n2 − 2 df times √(1/n1 + 1/n2)
// (R: effectsize::cohens_d(x, y, ci = level)). With hedges, Hedges' g: d and its limits times
// J = Γ(df/2) / (√(df/2)·Γ((df − 1)/2)) (R: effectsize::hedges_g(x, y, ci = level)).
TEffectSize CohensD(double mean1, double var1, double n1, double mean2, double var2, double n2,
                    bool hedges = false, double level = 0.95);

// Cohen's dz of paired values, mean / sd of the differences, with the interval of
// t = dz·√n on n − 1 df divided by √n (R: effectsize::cohens_d(x, y, paired = TRUE, ci = level)).
TEffectSize PairedCohensD(double meanDifference, double sdDifference, double n,
                          double level = 0.95);
