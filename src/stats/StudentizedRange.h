// SPDX-License-Identifier: GPL-3.0-or-later
// The distribution of the studentized range: the largest of nranges ranges of nmeans normal
// means, each divided by an independent estimate of their standard deviation on df degrees of
// freedom. Used for Tukey's and Games–Howell's adjusted p values and intervals.
#pragma once

// P(Q ≤ q) (or P(Q > q) when lowerTail is false) by the double Gauss–Legendre integration of
// Copenhaver & Holland (1988), as R's nmath computes it (R: ptukey(q, nmeans, df, nranges,
// lower.tail)). df ≥ 2 (above 25 000, and for infinite df, the limit df = ∞ is taken),
// nmeans ≥ 2, nranges ≥ 1; NaN otherwise or for a NaN argument.
double StudentizedRangeP(double q, double nmeans, double df, bool lowerTail = true,
                         double nranges = 1);

// The p quantile of the same distribution by the secant iteration of R's qtukey from
// Odeh & Evans' starting value, to the same precision (R: qtukey(p, nmeans, df, nranges)).
// 0 for p = 0, +∞ for p = 1, NaN for p outside [0, 1] or invalid parameters.
double StudentizedRangeQuantile(double p, double nmeans, double df, double nranges = 1);
