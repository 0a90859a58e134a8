// SPDX-License-Identifier: GPL-3.0-or-later
// The studentized range distribution after Copenhaver & Holland (1988), in the arrangement of
// R's nmath (ptukey.c, qtukey.c): the same nodes, interval lengths and cut-offs, so that the
// values agree with R's to rounding.
#include "stats/StudentizedRange.h"

#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Φ(x), the standard normal CDF.
double NormalCdf(double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); }

// ln Γ(x) as R's nmath forms it for x > 10, Stirling's formula with its Chebyshev-series
// correction (lgammacor): the df integration's constant holds ln Γ(df/2), near 2000 at
// df = 800, whose last bit alone moves every probability by 2e-13; forming it as R does keeps
// the two programs' results together. Below 10 the C library's lgamma is as good.
double LogGammaAsR(double x) {
    if (!(x > 10) || !(x < 94906265.62425156)) return std::lgamma(x);
    static const double algmcs[5] = {+.1666389480451863247205729650822e+0,
                                     -.1384948176067563840732986059135e-4,
                                     +.9810825646924729426157171547487e-8,
                                     -.1809129475572494194263306266719e-10,
                                     +.6221098041892605227126015543416e-13};
    const double tmp = 10 / x;
    const double t = tmp * tmp * 2 - 1;
    const double twox = t * 2;
    double b0 = 0, b1 = 0, b2 = 0;
    for (int i = 1; i <= 5; i++) {
        b2 = b1;
        b1 = b0;
        b0 = twox * b1 - b2 + algmcs[5 - i];
    }
    const double correction = (b0 - b2) * 0.5 / x;
    return 0.918938533204672741780329736406 + (x - 0.5) * std::log(x) - x + correction;
}

// P(range of cc normal values ≤ w)^rr: the probability of the range for a known standard
// deviation, integrated in Hartley's form over (w/2, 8) with 12-point Gauss–Legendre on two or
// three equal intervals.
double RangeProbability(double w, double rr, double cc) {
    constexpr int nleg = 12, ihalf = 6;
    constexpr double C1 = -30.0, C2 = -50.0, C3 = 60.0, bb = 8.0, wlar = 3.0;
    constexpr double wincr1 = 2.0, wincr2 = 3.0;
    static const double xleg[ihalf] = {0.981560634246719250690549090149,
                                       0.904117256370474856678465866119,
                                       0.769902674194304687036893833213,
                                       0.587317954286617447296702418941,
                                       0.367831498998180193752691536644,
                                       0.125233408511468915472441369464};
    static const double aleg[ihalf] = {0.047175336386511827194615961485,
                                       0.106939325995318430960254718194,
                                       0.160078328543346226334652529543,
                                       0.203167426723065921749064455810,
                                       0.233492536538354808760849898925,
                                       0.249147045813402785000562436043};

    const double qsqz = w * 0.5;
    // Beyond w = 16 the probability is 1 to within 5e-14 even for 20 means.
    if (qsqz >= bb) return 1.0;

    // (2Φ(w/2) − 1)^cc, the first term of Hartley's form, dropped below 2e-22.
    double prW = 2.0 * NormalCdf(qsqz) - 1.0;
    prW = prW >= std::exp(C2 / cc) ? std::pow(prW, cc) : 0.0;

    const double wincr = w > wlar ? wincr1 : wincr2;
    long double blb = qsqz;
    const double binc = (bb - qsqz) / wincr;
    long double bub = blb + binc;
    long double einsum = 0.0;
    const double cc1 = cc - 1.0;
    for (double wi = 1; wi <= wincr; wi++) {
        long double elsum = 0.0;
        const double a = static_cast<double>(0.5 * (bub + blb));
        const double b = static_cast<double>(0.5 * (bub - blb));
        for (int jj = 1; jj <= nleg; jj++) {
            int j;
            double xx;
            if (ihalf < jj) {
                j = nleg - jj + 1;
                xx = xleg[j - 1];
            } else {
                j = jj;
                xx = -xleg[j - 1];
            }
            const double ac = a + b * xx;
            // exp(−ac²/2) below 9e-14 adds nothing.
            const double qexpo = ac * ac;
            if (qexpo > C3) break;
            const double pplus = 2.0 * NormalCdf(ac);
            const double pminus = 2.0 * NormalCdf(ac - w);
            double rinsum = pplus * 0.5 - pminus * 0.5;
            if (rinsum >= std::exp(C1 / cc1)) {
                rinsum = aleg[j - 1] * std::exp(-(0.5 * qexpo)) * std::pow(rinsum, cc1);
                elsum += rinsum;
            }
        }
        elsum *= 2.0 * b * cc / 2.506628274631000502415765284811;   // √(2π)
        einsum += elsum;
        blb = bub;
        bub += binc;
    }
    prW += static_cast<double>(einsum);
    if (prW <= std::exp(C1 / rr)) return 0.0;
    prW = std::pow(prW, rr);
    return prW >= 1.0 ? 1.0 : prW;
}

// The lower-tail probability, integrated over the distribution of s/σ (chi on df degrees of
// freedom) with 16-point Gauss–Legendre on up to 50 intervals whose length falls with df.
double LowerProbability(double q, double rr, double cc, double df) {
    constexpr int nlegq = 16, ihalfq = 8;
    constexpr double eps1 = -30.0, eps2 = 1.0e-14;
    constexpr double dhaf = 100.0, dquar = 800.0, deigh = 5000.0, dlarg = 25000.0;
    static const double xlegq[ihalfq] = {
        0.989400934991649932596154173450, 0.944575023073232576077988415535,
        0.865631202387831743880467897712, 0.755404408355003033895101194847,
        0.617876244402643748446671764049, 0.458016777657227386342419442984,
        0.281603550779258913230460501460, 0.950125098376374401853193354250e-1};
    static const double alegq[ihalfq] = {
        0.271524594117540948517805724560e-1, 0.622535239386478928628438369944e-1,
        0.951585116824927848099251076022e-1, 0.124628971255533872052476282192,
        0.149595988816576732081501730547,    0.169156519395002538189312079030,
        0.182603415044923588866763667969,    0.189450610455068496285396723208};

    if (df > dlarg) return RangeProbability(q, rr, cc);

    const double f2 = df * 0.5;
    double f2lf = f2 * std::log(df) - df * M_LN2 - LogGammaAsR(f2);
    const double f21 = f2 - 1.0;
    const double ff4 = df * 0.25;
    const double ulen = df <= dhaf ? 1.0 : df <= dquar ? 0.5 : df <= deigh ? 0.25 : 0.125;
    f2lf += std::log(ulen);

    double ans = 0.0;
    double otsum = 0.0;
    for (int i = 1; i <= 50; i++) {
        otsum = 0.0;
        const double twa1 = (2 * i - 1) * ulen;
        for (int jj = 1; jj <= nlegq; jj++) {
            int j;
            double t1;
            if (ihalfq < jj) {
                j = jj - ihalfq - 1;
                t1 = f2lf + f21 * std::log(twa1 + xlegq[j] * ulen) - (xlegq[j] * ulen + twa1) * ff4;
            } else {
                j = jj - 1;
                t1 = f2lf + f21 * std::log(twa1 - xlegq[j] * ulen) + (xlegq[j] * ulen - twa1) * ff4;
            }
            // exp(t1) below 9e-14 adds nothing.
            if (t1 >= eps1) {
                const double qsqz = ihalfq < jj ? q * std::sqrt((xlegq[j] * ulen + twa1) * 0.5)
                                                : q * std::sqrt((-(xlegq[j] * ulen) + twa1) * 0.5);
                otsum += RangeProbability(qsqz, rr, cc) * alegq[j] * std::exp(t1);
            }
        }
        // Stop once an interval adds less than 1e-14, but cover at least (0, 1) so that a small
        // area in the left tail is not missed.
        if (i * ulen >= 1.0 && otsum <= eps2) break;
        ans += otsum;
    }
    return ans > 1.0 ? 1.0 : ans;
}

// Odeh & Evans' (1974) approximation of the quantile, the secant iteration's starting point.
double StartingQuantile(double p, double c, double v) {
    constexpr double p0 = 0.322232421088, q0 = 0.993484626060e-01;
    constexpr double p1 = -1.0, q1 = 0.588581570495;
    constexpr double p2 = -0.342242088547, q2 = 0.531103462366;
    constexpr double p3 = -0.204231210125, q3 = 0.103537752850;
    constexpr double p4 = -0.453642210148e-04, q4 = 0.38560700634e-02;
    constexpr double c1 = 0.8832, c2 = 0.2368, c3 = 1.214, c4 = 1.208, c5 = 1.4142;
    constexpr double vmax = 120.0;
    const double ps = 0.5 - 0.5 * p;
    const double yi = std::sqrt(std::log(1.0 / (ps * ps)));
    double t = yi + ((((yi * p4 + p3) * yi + p2) * yi + p1) * yi + p0) /
                        ((((yi * q4 + q3) * yi + q2) * yi + q1) * yi + q0);
    if (v < vmax) t += (t * t * t + t) / v / 4.0;
    double q = c1 - c2 * t;
    if (v < vmax) q += -c3 / v + c4 * t / v;
    return t * (q * std::log(c - 1.0) + c5);
}

bool ValidParameters(double nmeans, double df, double nranges) {
    return df >= 2 && nranges >= 1 && nmeans >= 2;   // false for NaN as well
}

}   // namespace

double StudentizedRangeP(double q, double nmeans, double df, bool lowerTail, double nranges) {
    if (std::isnan(q) || !ValidParameters(nmeans, df, nranges)) return NaN;
    if (q <= 0) return lowerTail ? 0.0 : 1.0;
    if (std::isinf(q)) return lowerTail ? 1.0 : 0.0;
    const double lower = LowerProbability(q, nranges, nmeans, df);
    return lowerTail ? lower : 0.5 - lower + 0.5;
}

double StudentizedRangeQuantile(double p, double nmeans, double df, double nranges) {
    if (std::isnan(p) || !ValidParameters(nmeans, df, nranges) || p < 0 || p > 1) return NaN;
    if (p == 0) return 0.0;
    if (p == 1) return std::numeric_limits<double>::infinity();

    constexpr double eps = 0.0001;
    constexpr int maxiter = 50;
    double x0 = StartingQuantile(p, nmeans, df);
    double valx0 = LowerProbability(x0, nranges, nmeans, df) - p;
    // The second point lies one unit below the first when the first is too high, above otherwise.
    double x1 = valx0 > 0.0 ? std::fmax(0.0, x0 - 1.0) : x0 + 1.0;
    double valx1 = LowerProbability(x1, nranges, nmeans, df) - p;
    double ans = 0.0;
    for (int iter = 1; iter < maxiter; iter++) {
        ans = x1 - valx1 * (x1 - x0) / (valx1 - valx0);
        valx0 = valx1;
        x0 = x1;
        if (ans < 0.0) ans = 0.0;
        valx1 = (ans > 0.0 ? LowerProbability(ans, nranges, nmeans, df) : 0.0) - p;
        x1 = ans;
        if (std::fabs(x1 - x0) < eps) return ans;
    }
    return ans;
}
