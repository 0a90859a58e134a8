// SPDX-License-Identifier: GPL-3.0-or-later
// Shapiro–Wilk W and p after Royston's AS R94, in the arrangement of R's swilk.c.
#include "stats/ShapiroWilk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The upper tail 1 − Φ(x) is taken from erfc rather than as 1 − Φ(x), so small tail probabilities
// for large x keep their precision.
double NormalUpper(double x) { return 0.5 * std::erfc(x * M_SQRT1_2); }

}   // namespace

// Φ⁻¹(p) for 0 < p < 1 by Wichura's AS 241 (PPND16), accurate to about 1e-16.
double NormalQuantile(double p) {
    // The central region |q| ≤ 0.425 uses one rational function in r = 0.425² − q². At p = 0.5, r
    // is 0.180625 and the result is exactly 0.
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q *
               (((((((r * 2509.0809287301226727 + 33430.575583588128105) * r +
                     67265.770927008700853) *
                        r +
                    45921.953931549871457) *
                       r +
                   13731.693765509461125) *
                      r +
                  1971.5909503065514427) *
                     r +
                 133.14166789178437745) *
                    r +
                3.387132872796366608) /
               (((((((r * 5226.495278852545925 + 28729.085735721942674) * r +
                     39307.89580009271061) *
                        r +
                    21213.794301586595867) *
                       r +
                   5394.1960214247511077) *
                      r +
                  687.1870074920579083) *
                     r +
                 42.313330701600911252) *
                    r +
                1.);
    }
    // r is the smaller tail, min(p, 1 − p), mapped to √(−ln r). For p = 0.01 that is √4.605 ≈
    // 2.15, which takes the first tail branch; for p = 1e-12 it is ≈ 5.26, which takes the
    // far-tail branch.
    double r = q < 0 ? p : 1.0 - p;
    r = std::sqrt(-std::log(r));
    double value;
    if (r <= 5.) {
        r -= 1.6;
        value = (((((((r * 7.7454501427834140764e-4 + .0227238449892691845833) * r +
                      .24178072517745061177) *
                         r +
                     1.27045825245236838258) *
                        r +
                    3.64784832476320460504) *
                       r +
                   5.7694972214606914055) *
                      r +
                  4.6303378461565452959) *
                     r +
                 1.42343711074968357734) /
                (((((((r * 1.05075007164441684324e-9 + 5.475938084995344946e-4) * r +
                      .0151986665636164571966) *
                         r +
                     .14810397642748007459) *
                        r +
                    .68976733498510000455) *
                       r +
                   1.6763848301838038494) *
                      r +
                  2.05319162663775882187) *
                     r +
                 1.);
    } else {
        r -= 5.;
        value = (((((((r * 2.01033439929228813265e-7 + 2.71155556874348757815e-5) * r +
                      .0012426609473880784386) *
                         r +
                     .026532189526576123093) *
                        r +
                    .29656057182850489123) *
                       r +
                   1.7848265399172913358) *
                      r +
                  5.4637849111641143699) *
                     r +
                 6.6579046435011037772) /
                (((((((r * 2.04426310338993978564e-15 + 1.4215117583164458887e-7) * r +
                      1.8463183175100546818e-5) *
                         r +
                     7.868691311456132591e-4) *
                        r +
                    .0148753612908506148525) *
                       r +
                   .13692988092273580531) *
                      r +
                  .59983220655588793769) *
                     r +
                 1.);
    }
    // Both tail formulas give the positive quantile of the smaller tail. A lower-tail p gets its
    // sign back here.
    return q < 0.0 ? -value : value;
}

namespace {

// cc[0] + cc[1]·x + … + cc[nord − 1]·x^(nord − 1).
double Poly(const double* cc, int nord, double x) {
    // Horner's rule from the highest coefficient down, with cc[0] added last. With nord 1 the
    // result is cc[0]; with nord 2 it is cc[0] + cc[1]·x.
    double value = cc[0];
    if (nord > 1) {
        double p = x * cc[nord - 1];
        for (int j = nord - 2; j > 0; j--) p = (p + cc[j]) * x;
        value += p;
    }
    return value;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}   // namespace

TShapiroWilk ShapiroWilk(std::vector<double> values) {
    // NaN values are removed before the size check, so the limits of 3 and 5000 count only real
    // values.
    std::erase_if(values, [](double v) { return std::isnan(v); });
    const TShapiroWilk undefined{NaN, NaN, false};
    // A sample outside the test's range is not sorted: the residuals of a large design are
    // hundreds of thousands of values.
    if (values.size() < 3 || values.size() > 5000) return undefined;
    // Ascending order pairs the negative coefficients of the lower half with the smallest values.
    std::sort(values.begin(), values.end());
    const int n = static_cast<int>(values.size());
    double range = values[n - 1] - values[0];
    // The test on range also catches a NaN range, such as +inf − inf. Identical values give range
    // 0 and an undefined result.
    if (!(range >= 1e-10) || std::isinf(range)) return undefined;
    // Values of range below 1 are scaled to range 1 first, as shapiro.test does.
    if (range < 1) {
        for (double& v : values) v /= range;
        range = values[n - 1] - values[0];
    }
    const std::vector<double>& x = values;

    static const double g[2] = {-2.273, .459};
    static const double c1[6] = {0., .221157, -.147981, -2.07119, 4.434685, -2.706056};
    static const double c2[6] = {0., .042981, -.293762, -1.752461, 5.682633, -3.582633};
    static const double c3[4] = {.544, -.39978, .025054, -6.714e-4};
    static const double c4[4] = {1.3822, -.77857, .062767, -.0020322};
    static const double c5[4] = {-1.5861, -.31082, -.083751, .0038915};
    static const double c6[3] = {-.4803, -.082676, .0030302};

    // The coefficients a[1..n/2] (1-based) of the lower half, by symmetry.
    const int nn2 = n / 2;
    // a is 1-based, and a[0] is never read. Each entry ends up as the positive magnitude of a
    // coefficient of the upper half; its sign comes from Sign(i − j) where it is used.
    std::vector<double> a(nn2 + 1);
    const double an = n;
    if (n == 3) {
        a[1] = M_SQRT1_2;
    } else {
        const double an25 = an + .25;
        double summ2 = 0.0;
        for (int i = 1; i <= nn2; i++) {
            // Normal scores m_i = Φ⁻¹((i − .375)/(n + .25)) are negative for the lower half. For n
            // = 10 and i = 1 the argument is 0.625/10.25 ≈ 0.061.
            a[i] = NormalQuantile((i - .375) / an25);
            summ2 += a[i] * a[i];
        }
        summ2 *= 2.;
        const double ssumm2 = std::sqrt(summ2);
        const double rsn = 1. / std::sqrt(an);
        // The end coefficient is m's normalised value corrected by a polynomial in 1/√n. Because
        // a[1] is negative, −a[1]/ssumm2 is positive.
        const double a1 = Poly(c1, 6, rsn) - a[1] / ssumm2;
        int i1;
        double fac;
        if (n > 5) {
            i1 = 3;
            const double a2 = -a[2] / ssumm2 + Poly(c2, 6, rsn);
            // fac scales the remaining scores so that all n coefficients have squares summing to
            // 1. The two corrected ends contribute 2a1² + 2a2², and the rest contribute summ2 −
            // 2m1² − 2m2² divided by fac².
            fac = std::sqrt((summ2 - 2. * (a[1] * a[1]) - 2. * (a[2] * a[2])) /
                            (1. - 2. * (a1 * a1) - 2. * (a2 * a2)));
            a[2] = a2;
        } else {
            i1 = 2;
            fac = std::sqrt((summ2 - 2. * (a[1] * a[1])) / (1. - 2. * (a1 * a1)));
        }
        a[1] = a1;
        // Dividing by −fac also turns the negative lower-half scores into positive magnitudes.
        for (int i = i1; i <= nn2; i++) a[i] /= -fac;
    }

    // i and j are the 1-based index of the next value and its mirror, n + 1 − i. The middle value
    // of an odd n has coefficient 0. sa sums the antisymmetric coefficients, which is zero up to
    // rounding.
    double sx = x[0] / range;
    double sa = -a[1];
    for (int i = 1, j = n - 1; i < n; j--) {
        sx += x[i] / range;
        i++;
        if (i != j) sa += Sign(i - j) * a[std::min(i, j)];
    }

    // W as the squared correlation of the data and the coefficients; 1 − W is formed
    // directly, since W lies very near 1 in large samples.
    sa /= n;
    sx /= n;
    double ssa = 0., ssx = 0., sax = 0.;
    for (int i = 0, j = n - 1; i < n; i++, j--) {
        // In this loop i and j are 0-based, hence a[1 + min(i, j)]. The middle value again takes
        // only −sa.
        const double asa = i != j ? Sign(i - j) * a[1 + std::min(i, j)] - sa : -sa;
        const double xsx = x[i] / range - sx;
        ssa += asa * asa;
        ssx += xsx * xsx;
        sax += asa * xsx;
    }
    const double ssassx = std::sqrt(ssa * ssx);
    // 1 − W = 1 − sax²/(ssa·ssx), written as a difference of squares over ssa·ssx, so no
    // subtraction from 1 loses the digits of a W near 1.
    const double w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
    TShapiroWilk result{1. - w1, 1., true};

    // W for n = 3 is never below 0.75, where asin √W equals π/3. The max keeps rounding from
    // giving a negative p.
    if (n == 3) {   // exact: p = 6/π·(asin √W − π/3)
        constexpr double pi6 = 1.90985931710274, stqr = 1.04719755119660;
        result.P = std::max(0.0, pi6 * (std::asin(std::sqrt(result.W)) - stqr));
        return result;
    }
    // y = ln(1 − W) is the quantity that both normalising transformations below start from.
    double y = std::log(w1);
    const double lxx = std::log(an);
    double m, s;
    if (n <= 11) {
        // γ = −2.273 + 0.459n; for n = 10 that is 2.317. When ln(1 − W) reaches γ, −ln(γ − y) has
        // no value.
        const double gamma = Poly(g, 2, an);
        if (y >= gamma) {
            result.P = 1e-99;   // W so small that the transformation fails: p is tiny
            return result;
        }
        y = -std::log(gamma - y);
        m = Poly(c3, 4, an);
        s = std::exp(Poly(c4, 4, an));
    } else {
        // From n = 12 on, the mean and the log standard deviation of ln(1 − W) are polynomials in
        // ln n.
        m = Poly(c5, 4, lxx);
        s = std::exp(Poly(c6, 3, lxx));
    }
    // A larger 1 − W gives a larger standardised y and a smaller upper-tail p.
    result.P = NormalUpper((y - m) / s);
    return result;
}
