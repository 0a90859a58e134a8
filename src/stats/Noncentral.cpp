// SPDX-License-Identifier: GPL-3.0-or-later
// Noncentral t (AS 243) and noncentral F via the noncentral beta (AS 226), summed as R's nmath
// sums them, and the inversion of both in their noncentrality parameter.
#include "stats/Noncentral.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "stats/Distributions.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

double NormalCdf(double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); }

// Central t: P(T ≤ t) from the two-tailed p of the incomplete beta.
double CentralTCdf(double t, double df, bool lowerTail) {
    // An infinite t gives the limit at once: at +∞ the lower tail is 1 and the upper 0, at −∞ the
    // reverse.
    if (std::isinf(t)) return (t > 0) == lowerTail ? 1.0 : 0.0;
    // The two-tailed p is P(|T| ≥ |t|), so half of it is the tail beyond t on t's own side: for t
    // = 2 the lower tail is 1 − half, for t = −2 it is half.
    const double half = 0.5 * TwoTailedTProbability(t, df);
    return (t > 0) == lowerTail ? 1.0 - half : half;
}

// The lower tail of the noncentral beta I'(x; a, b, ncp) with o_x = 1 − x (pnbeta_raw).
long double NoncentralBetaLower(double x, double oX, double a, double b, double ncp) {
    constexpr double errmax = 1.0e-9;
    constexpr int itrmax = 10000;   // 100 is too few for ncp of a few hundred
    // Arguments at or beyond either end of [0, 1] give the cdf's limits without summing.
    if (x < 0. || oX > 1. || (x == 0. && oX == 1.)) return 0.;
    if (x > 1. || oX < 0. || (x == 1. && oX == 0.)) return 1.;
    const double c = ncp / 2.;
    // Start at the Poisson term near the mode, c − 7√c, and sum upwards.
    const double x0 = std::floor(std::fmax(c - 7. * std::sqrt(c), 0.));
    // Shifting the first shape by the starting Poisson index skips the negligible terms below x0:
    // ncp = 200 gives c = 100 and x0 = floor(100 − 70) = 30.
    const double a0 = a + x0;
    const double lbeta = std::lgamma(a0) + std::lgamma(b) - std::lgamma(a0 + b);
    // Above one half the identity I_x(a0, b) = 1 − I_{1−x}(b, a0) is used, with the complement
    // passed in as oX rather than recomputed from x.
    double temp = x <= 0.5 ? Betai(a0, b, x) : 1.0 - Betai(b, a0, oX);
    // gx is the amount temp loses each time the first shape rises by one; it is formed in logs,
    // with log1p keeping small x exact.
    long double gx = std::exp(a0 * std::log(x) + b * (x < .5 ? std::log1p(-x) : std::log(oX)) -
                              lbeta - std::log(a0));
    // The Poisson weight e^{−c}·c^x0/x0! is taken in logs so that neither the power nor the
    // factorial overflows; with x0 = 0 it is e^{−c}.
    long double q = a0 > a ? std::exp(-c + x0 * std::log(c) - std::lgamma(x0 + 1.)) : std::exp(-c);
    // sumq is the Poisson mass not yet summed; it bounds what the remaining terms can add.
    long double sumq = 1. - q;
    long double ans = q * temp;
    double j = std::floor(x0);
    double errbd;
    do {
        j++;
        temp -= static_cast<double>(gx);
        gx *= x * (a + b + j - 1.) / (a + j);
        q *= c / j;
        sumq -= q;
        ans += temp * q;
        // Every later beta term is below temp − gx and their weights total sumq, so the product
        // bounds the error.
        errbd = static_cast<double>((temp - gx) * sumq);
    } while (errbd > errmax && j < itrmax + x0);
    return ans;
}

// A root of the decreasing function f in ncp, f(lo) > 0 > f(hi), by bisection until the
// bracket stops shrinking.
template <typename F>
double DecreasingRoot(F f, double lo, double hi) {
    // The count only guards the loop; halving stops far sooner, once no double lies between the
    // ends.
    for (int i = 0; i < 2000; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        if (f(mid) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

}   // namespace

double NoncentralTCdf(double t, double df, double ncp, bool lowerTail) {
    if (std::isnan(t) || std::isnan(df) || std::isnan(ncp) || !(df > 0.0)) return NaN;
    if (ncp == 0.0) return CentralTCdf(t, df, lowerTail);
    // For a nonzero ncp the tails at ±∞ are exact, e.g. t = −∞ with the lower tail gives 0.
    if (std::isinf(t)) return (t < 0) == lowerTail ? 0.0 : 1.0;
    constexpr int itrmax = 1000;
    constexpr double errmax = 1.e-12;
    bool negdel;
    double tt, del;
    // By P(T ≤ t; ncp) = P(T ≥ −t; −ncp), a negative t is reflected so the series runs on tt ≥ 0,
    // and negdel swaps the tail at the end.
    if (t >= 0.) {
        negdel = false;
        tt = t;
        del = ncp;
    } else {
        // P(T ≤ t) ≤ P(T ≤ 0) = Φ(−ncp): negligible for ncp > 40.
        if (ncp > 40 && lowerTail) return 0.0;
        negdel = true;
        tt = -t;
        del = -ncp;
    }
    // Beyond these bounds the series' weight e^{−del²/2} would underflow a double, so the normal
    // approximation is taken.
    if (df > 4e5 || del * del > 2 * M_LN2 * -(DBL_MIN_EXP)) {
        const double s = 1. / (4. * df);
        const double z = (tt * (1. - s) - del) / std::sqrt(1. + tt * tt * 2. * s);
        return lowerTail != negdel ? NormalCdf(z) : NormalCdf(-z);
    }

    // Guenther's (1978) twin series.
    double x = t * t;
    // x = t²/(t² + df) is the beta argument; t = 0 gives x = 0 and leaves only the normal term.
    x = x / (x + df);
    long double tnc;
    if (x > 0.) {
        const double lambda = del * del;
        // p and q are the Poisson weights of the odd and the even beta terms.
        long double p = .5 * std::exp(-.5 * lambda);
        if (p == 0.) return NaN;   // underflow: no series for this case
        long double q = std::sqrt(2.0 / M_PI) * p * del;
        // s is the Poisson mass still unsummed; for tiny λ, .5 − p cancels and expm1 recovers it.
        long double s = .5 - p;
        if (s < 1e-7) s = -0.5 * std::expm1(-0.5 * lambda);
        double a = .5;
        const double b = .5 * df;
        const double rxb = std::pow(1. - x, b);
        const double albeta = 0.5 * std::log(M_PI) + std::lgamma(b) - std::lgamma(.5 + b);
        long double xodd = Betai(a, b, x);
        long double godd = 2. * rxb * std::exp(a * std::log(x) - albeta);
        double tncTerm = b * x;
        // For b·x below DBL_EPSILON, 1 − (1 − x)^b cancels to nothing, so its first-order value
        // b·x stands in.
        long double xeven = tncTerm < DBL_EPSILON ? tncTerm : 1. - rxb;
        long double geven = tncTerm * rxb;
        tnc = p * xodd + q * xeven;
        for (int it = 1; it <= itrmax; it++) {
            a += 1.;
            xodd -= godd;
            xeven -= geven;
            godd *= x * (a + b - 1.) / a;
            geven *= x * (a + b - .5) / (a + .5);
            p *= lambda / (2 * it);
            q *= lambda / (2 * it + 1);
            tnc += p * xodd + q * xeven;
            s -= p;
            if (s < -1.e-10) break;   // rounding has overtaken the remainder
            if (s <= 0 && it > 1) break;
            const double errbd = static_cast<double>(2. * s * (xodd - godd));
            if (std::fabs(errbd) < errmax) break;
        }
    } else {
        tnc = 0.;
    }
    // Φ(−del) is P(T ≤ 0); the series adds the mass between 0 and tt.
    tnc += NormalCdf(-del);
    const bool lower = lowerTail != negdel;
    // Rounding can push the sum just past 1.
    const double value = std::fmin(static_cast<double>(tnc), 1.);
    return lower ? value : 0.5 - value + 0.5;
}

double NoncentralFCdf(double f, double df1, double df2, double ncp, bool lowerTail) {
    if (std::isnan(f) || !(df1 > 0.) || !(df2 > 0.) || !(ncp >= 0) || std::isinf(ncp) ||
        (std::isinf(df1) && std::isinf(df2)))
        return NaN;
    if (f <= 0.) return lowerTail ? 0.0 : 1.0;
    if (std::isinf(f)) return lowerTail ? 1.0 : 0.0;
    // Both x and 1 − x are formed from y, so neither loses digits to a subtraction: f = 3, df1 =
    // 2, df2 = 10 give y = 0.6, x = 0.375, oX = 0.625.
    const double y = (df1 / df2) * f;
    long double ans = NoncentralBetaLower(y / (1. + y), 1. / (1. + y), df1 / 2., df2 / 2., ncp);
    if (lowerTail) return static_cast<double>(ans);
    // Clamped so that rounding above 1 cannot give a negative upper tail.
    if (ans > 1.0) ans = 1.0;
    return static_cast<double>(1. - ans);
}

TInterval FNoncentralityInterval(double f, double df1, double df2, double level) {
    if (!std::isfinite(f) || !(f >= 0) || !(df1 > 0) || !(df2 > 0) || !std::isfinite(df1) ||
        !std::isfinite(df2) || !(level > 0 && level < 1))
        return {NaN, NaN};
    // The cdf at a fixed f falls as ncp grows, so g decreases and DecreasingRoot applies.
    auto limit = [&](double target) {
        auto g = [&](double ncp) { return NoncentralFCdf(f, df1, df2, ncp) - target; };
        if (g(0.0) <= 0) return 0.0;
        // The bracket starts at max(1, f·df1) and doubles up to 1e7; a g still positive there
        // gives NaN.
        double hi = std::fmax(1.0, f * df1);
        while (g(hi) > 0 && hi < 1e7) hi *= 2;
        return g(hi) > 0 ? NaN : DecreasingRoot(g, 0.0, hi);
    };
    // The larger target needs the smaller ncp, so it gives the lower limit: level 0.90 takes 0.95
    // and 0.05.
    return {limit((1 + level) / 2), limit((1 - level) / 2)};
}

TInterval TNoncentralityInterval(double t, double df, double level) {
    if (!std::isfinite(t) || !(df > 0) || !std::isfinite(df) || !(level > 0 && level < 1))
        return {NaN, NaN};
    auto limit = [&](double target) {
        auto g = [&](double ncp) { return NoncentralTCdf(t, df, ncp) - target; };
        double step = 1.0 + std::fabs(t);
        // The bracket widens outwards from t in doubling steps: t = 2 starts at lo = −1 and hi =
        // 5, then lo = −7 and −19.
        double lo = t - step, hi = t + step;
        while (g(lo) <= 0 && lo > -1e4) lo -= (step *= 2);
        step = 1.0 + std::fabs(t);
        while (g(hi) > 0 && hi < 1e4) hi += (step *= 2);
        // NaN when either end reaches ±1e4 without the sign change.
        return g(lo) <= 0 || g(hi) > 0 ? NaN : DecreasingRoot(g, lo, hi);
    };
    return {limit((1 + level) / 2), limit((1 - level) / 2)};
}

TEffectSize PartialEtaSquaredFromF(double f, double df1, double df2, double level) {
    const TInterval ncp = FNoncentralityInterval(f, df1, df2, level);
    if (std::isnan(ncp.Lower)) return {NaN, NaN, NaN};
    auto eta2 = [&](double lambda) { return lambda / (lambda + df2); };
    // f = 4, df1 = 2, df2 = 20 give 8/28 ≈ 0.286.
    return {f * df1 / (f * df1 + df2), eta2(ncp.Lower), eta2(ncp.Upper)};
}

TEffectSize DFromT(double t, double df, bool paired, double level) {
    const TInterval ncp = TNoncentralityInterval(t, df, level);
    if (std::isnan(ncp.Lower)) return {NaN, NaN, NaN};
    // t = 3 on 36 df for two independent groups gives d = 3·2/6 = 1.
    const double factor = (paired ? 1.0 : 2.0) / std::sqrt(df);
    return {t * factor, ncp.Lower * factor, ncp.Upper * factor};
}

TEffectSize CohensD(double mean1, double var1, double n1, double mean2, double var2, double n2,
                    bool hedges, double level) {
    const double df = n1 + n2 - 2;
    if (!(n1 >= 1) || !(n2 >= 1) || !(df > 0) || !(var1 >= 0) || !(var2 >= 0))
        return {NaN, NaN, NaN};
    const double pooled = std::sqrt(((n1 - 1) * var1 + (n2 - 1) * var2) / df);
    if (!(pooled > 0) || !std::isfinite(pooled)) return {NaN, NaN, NaN};
    const double d = (mean1 - mean2) / pooled;
    // scale turns d into t: n1 = n2 = 10 give √0.2 ≈ 0.447, so d = 0.8 is t ≈ 1.79 on 18 df.
    const double scale = std::sqrt(1 / n1 + 1 / n2);
    const TInterval ncp = TNoncentralityInterval(d / scale, df, level);
    if (std::isnan(ncp.Lower)) return {NaN, NaN, NaN};
    double j = 1.0;
    if (hedges) {
        if (!(df > 1)) return {NaN, NaN, NaN};
        // J is formed from lgamma so that Γ does not overflow for large df; df = 18 gives J ≈
        // 0.958.
        j = std::exp(std::lgamma(df / 2) - std::log(std::sqrt(df / 2)) - std::lgamma((df - 1) / 2));
    }
    return {d * j, ncp.Lower * scale * j, ncp.Upper * scale * j};
}

TEffectSize PairedCohensD(double meanDifference, double sdDifference, double n, double level) {
    if (!(n >= 2) || !(sdDifference > 0) || !std::isfinite(sdDifference) ||
        !std::isfinite(meanDifference))
        return {NaN, NaN, NaN};
    const double d = meanDifference / sdDifference;
    // dz·√n is the paired t: n = 16 and dz = 0.5 give t = 2 on 15 df.
    const TInterval ncp = TNoncentralityInterval(d * std::sqrt(n), n - 1, level);
    if (std::isnan(ncp.Lower)) return {NaN, NaN, NaN};
    return {d, ncp.Lower / std::sqrt(n), ncp.Upper / std::sqrt(n)};
}
