// SPDX-License-Identifier: GPL-3.0-or-later
// The upper tail of the chi-square distribution, for Mauchly's test of sphericity: the
// regularised upper incomplete gamma function Q(df / 2, x / 2), to a relative error below 1e-10
// for every df up to 1e5 (far smaller for small df).
#pragma once

// Q(a, x) = Γ(a, x) / Γ(a) for a > 0 and x ≥ 0; NaN for other arguments, 1 at x = 0.
double UpperIncompleteGamma(double a, double x);

// P(X > x) for X chi-square with df degrees of freedom (df > 0); 1 for x ≤ 0, 0 for x = +∞.
double ChiSquareUpperTail(double x, double df);
