// SPDX-License-Identifier: GPL-3.0-or-later
// Regularised upper incomplete gamma function. Below x = a + 1 the power series of the lower
// function P converges quickly and Q = 1 − P loses nothing that matters (P is then at most
// about one half); above it the continued fraction of Q converges quickly and gives small tails
// with their full relative precision, down to the smallest doubles. Both stop at a relative
// change of one unit in the last place; the prefactor x^a e^-x / Γ(a) is formed in logarithms
// (with the C library's lgamma, correct to a few units in the last place) so that it neither
// overflows nor underflows before the end.
#include "stats/ChiSquare.h"

#include <cmath>
#include <limits>

namespace {

constexpr double Epsilon = std::numeric_limits<double>::epsilon();
// Both expansions need about sqrt(a) terms near x = a; this covers every df that a design of
// 50 × 50 × 50 levels can give, with room to spare.
constexpr int MaxTerms = 1000000;

// log(x^a e^-x / Γ(a)).
double LogPrefactor(double a, double x) { return a * std::log(x) - x - std::lgamma(a); }

// P(a, x) by its series: x^a e^-x / Γ(a + 1) · Σ x^n / ((a + 1)…(a + n)).
double LowerBySeries(double a, double x) {
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < MaxTerms; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * Epsilon) break;
    }
    return sum * std::exp(LogPrefactor(a, x));
}

// Q(a, x) by its continued fraction, evaluated with the modified Lentz method.
double UpperByContinuedFraction(double a, double x) {
    constexpr double Tiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / Tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < MaxTerms; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < Tiny) d = Tiny;
        c = b + an / c;
        if (std::fabs(c) < Tiny) c = Tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < Epsilon) break;
    }
    return std::exp(LogPrefactor(a, x)) * h;
}

}   // namespace

double UpperIncompleteGamma(double a, double x) {
    if (!(a > 0) || !(x >= 0)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0) return 1.0;
    if (std::isinf(x)) return 0.0;
    if (x < a + 1.0) return 1.0 - LowerBySeries(a, x);
    return UpperByContinuedFraction(a, x);
}

double ChiSquareUpperTail(double x, double df) {
    if (std::isnan(x) || !(df > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (x <= 0) return 1.0;
    return UpperIncompleteGamma(df / 2.0, x / 2.0);
}
