// SPDX-License-Identifier: GPL-3.0-or-later
// Probability functions: log gamma, the regularised incomplete beta function behind every
// p value, table look-ups of critical values, summary statistics and t tests.
#include "stats/Distributions.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

// Faults of the iterations go to the caller's list, when it keeps one; the value computed so
// far is returned all the same.
void AddStatFault(TMessages* faults, const std::string& text) {
    if (faults) faults->push_back({"Stat Unit Error: " + text, TMessageKind::Information});
}

constexpr int BetacfMaxIterations = 1000000;
constexpr double NoCriticalValue = 666.0;

// Sum of squared deviations from the mean, sumSq - sum^2/n. When all values are equal the
// exact result is 0, but the two running sums carry rounding errors of up to about
// n * eps * sumSq, so the difference can come out slightly negative (a NaN after the square
// root) or slightly positive (a standard deviation of 1e-9 that prints as 0.0001). A result
// within that rounding bound cannot be told from zero and counts as zero.
double SquaredDeviations(double n, double sumSq, double sum) {
    const double ss = sumSq - sum * sum / n;
    if (std::isnan(ss)) return ss;
    return ss > n * std::numeric_limits<double>::epsilon() * sumSq ? ss : 0.0;
}

// Rows of the studentized-range tables: error df 5..20, 24, 30, 40, 60, 120.
constexpr int TukeyRows = 21;
constexpr int TukeyRowDf[TukeyRows] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 24, 30, 40, 60, 120};

// Upper 5% points of the studentized range q(0.95; k, df), k = 2..10, two decimals, from the
// standard published table (Pearson & Hartley, Biometrika Tables for Statisticians, vol. 1,
// table 29, after Harter). Every entry agrees with R's qtukey(0.95, k, df) rounded to two
// decimals.
constexpr double Tukey05[TukeyRows][9] = {
    {3.64, 4.60, 5.22, 5.67, 6.03, 6.33, 6.58, 6.80, 6.99},   // 5
    {3.46, 4.34, 4.90, 5.30, 5.63, 5.90, 6.12, 6.32, 6.49},   // 6
    {3.34, 4.16, 4.68, 5.06, 5.36, 5.61, 5.82, 6.00, 6.16},   // 7
    {3.26, 4.04, 4.53, 4.89, 5.17, 5.40, 5.60, 5.77, 5.92},   // 8
    {3.20, 3.95, 4.41, 4.76, 5.02, 5.24, 5.43, 5.59, 5.74},   // 9
    {3.15, 3.88, 4.33, 4.65, 4.91, 5.12, 5.30, 5.46, 5.60},   // 10
    {3.11, 3.82, 4.26, 4.57, 4.82, 5.03, 5.20, 5.35, 5.49},   // 11
    {3.08, 3.77, 4.20, 4.51, 4.75, 4.95, 5.12, 5.27, 5.39},   // 12
    {3.06, 3.73, 4.15, 4.45, 4.69, 4.88, 5.05, 5.19, 5.32},   // 13
    {3.03, 3.70, 4.11, 4.41, 4.64, 4.83, 4.99, 5.13, 5.25},   // 14
    {3.01, 3.67, 4.08, 4.37, 4.59, 4.78, 4.94, 5.08, 5.20},   // 15
    {3.00, 3.65, 4.05, 4.33, 4.56, 4.74, 4.90, 5.03, 5.15},   // 16
    {2.98, 3.63, 4.02, 4.30, 4.52, 4.70, 4.86, 4.99, 5.11},   // 17
    {2.97, 3.61, 4.00, 4.28, 4.49, 4.67, 4.82, 4.96, 5.07},   // 18
    {2.96, 3.59, 3.98, 4.25, 4.47, 4.65, 4.79, 4.92, 5.04},   // 19
    {2.95, 3.58, 3.96, 4.23, 4.45, 4.62, 4.77, 4.90, 5.01},   // 20
    {2.92, 3.53, 3.90, 4.17, 4.37, 4.54, 4.68, 4.81, 4.92},   // 24
    {2.89, 3.49, 3.85, 4.10, 4.30, 4.46, 4.60, 4.72, 4.82},   // 30
    {2.86, 3.44, 3.79, 4.04, 4.23, 4.39, 4.52, 4.63, 4.73},   // 40
    {2.83, 3.40, 3.74, 3.98, 4.16, 4.31, 4.44, 4.55, 4.65},   // 60
    {2.80, 3.36, 3.68, 3.92, 4.10, 4.24, 4.36, 4.47, 4.56},   // 120
};

// Upper 1% points q(0.99; k, df) of the same published table.
constexpr double Tukey01[TukeyRows][9] = {
    {5.70, 6.98, 7.80, 8.42, 8.91, 9.32, 9.67, 9.97, 10.24},   // 5
    {5.24, 6.33, 7.03, 7.56, 7.97, 8.32, 8.61, 8.87, 9.10},    // 6
    {4.95, 5.92, 6.54, 7.01, 7.37, 7.68, 7.94, 8.17, 8.37},    // 7
    {4.75, 5.64, 6.20, 6.62, 6.96, 7.24, 7.47, 7.68, 7.86},    // 8
    {4.60, 5.43, 5.96, 6.35, 6.66, 6.91, 7.13, 7.33, 7.49},    // 9
    {4.48, 5.27, 5.77, 6.14, 6.43, 6.67, 6.87, 7.05, 7.21},    // 10
    {4.39, 5.15, 5.62, 5.97, 6.25, 6.48, 6.67, 6.84, 6.99},    // 11
    {4.32, 5.05, 5.50, 5.84, 6.10, 6.32, 6.51, 6.67, 6.81},    // 12
    {4.26, 4.96, 5.40, 5.73, 5.98, 6.19, 6.37, 6.53, 6.67},    // 13
    {4.21, 4.89, 5.32, 5.63, 5.88, 6.08, 6.26, 6.41, 6.54},    // 14
    {4.17, 4.84, 5.25, 5.56, 5.80, 5.99, 6.16, 6.31, 6.44},    // 15
    {4.13, 4.79, 5.19, 5.49, 5.72, 5.92, 6.08, 6.22, 6.35},    // 16
    {4.10, 4.74, 5.14, 5.43, 5.66, 5.85, 6.01, 6.15, 6.27},    // 17
    {4.07, 4.70, 5.09, 5.38, 5.60, 5.79, 5.94, 6.08, 6.20},    // 18
    {4.05, 4.67, 5.05, 5.33, 5.55, 5.73, 5.89, 6.02, 6.14},    // 19
    {4.02, 4.64, 5.02, 5.29, 5.51, 5.69, 5.84, 5.97, 6.09},    // 20
    {3.96, 4.55, 4.91, 5.17, 5.37, 5.54, 5.69, 5.81, 5.92},    // 24
    {3.89, 4.45, 4.80, 5.05, 5.24, 5.40, 5.54, 5.65, 5.76},    // 30
    {3.82, 4.37, 4.70, 4.93, 5.11, 5.26, 5.39, 5.50, 5.60},    // 40
    {3.76, 4.28, 4.59, 4.82, 4.99, 5.13, 5.25, 5.36, 5.45},    // 60
    {3.70, 4.20, 4.50, 4.71, 4.87, 5.01, 5.12, 5.21, 5.30},    // 120
};

int TukeyRowIndex(int df) {
    int rowDf;
    if (df <= 20)
        rowDf = df;
    else if (df < 24)
        rowDf = 20;
    else if (df < 30)
        rowDf = 24;
    else if (df < 40)
        rowDf = 30;
    else if (df < 60)
        rowDf = 40;
    else if (df < 120)
        rowDf = 60;
    else
        rowDf = 120;
    for (int i = 0; i < TukeyRows; ++i)
        if (TukeyRowDf[i] == rowDf) return i;
    return -1;
}

// Stirling's correction S(z) = ln Γ(z) − [(z − ½)·ln z − z + ½·ln 2π] from its asymptotic series,
// for z ≥ 7: the terms are B_2k / (2k (2k − 1) z^(2k−1)); at z = 7 the twelfth is below 1e-20
// and the truncation error below that, so the sum is exact to the rounding of its first term.
double StirlingSeries(double z) {
    static constexpr double coefficients[] = {
        1.0 / 12.0,         -1.0 / 360.0,         1.0 / 1260.0,     -1.0 / 1680.0,
        1.0 / 1188.0,       -691.0 / 360360.0,    1.0 / 156.0,      -3617.0 / 122400.0,
        43867.0 / 244188.0, -174611.0 / 125400.0, 77683.0 / 5796.0, -236364091.0 / 1506960.0,
    };
    const double w = 1.0 / (z * z);
    double sum = 0.0;
    for (int k = std::size(coefficients) - 1; k >= 0; --k) sum = sum * w + coefficients[k];
    return sum / z;
}

constexpr double LogSqrt2Pi = 0.918938533204672741780329736406;   // ½·ln 2π
constexpr double StirlingSeriesFrom = 7.0;

// Stirling's correction for every z > 0; below 7 from ln Γ, to a few units in the last place
// of ln Γ(8) ≈ 8.5 (4e-15 absolute, which is all a p value sees of it).
double StirlingCorrection(double z) {
    if (z >= StirlingSeriesFrom) return StirlingSeries(z);
    return LogGamma(z) - ((z - 0.5) * std::log(z) - z + LogSqrt2Pi);
}

// Deviance a·ln(a / m) + m − a of a count a from its expectation m = a + d (Loader's bd0),
// which is ≥ 0. Near m = a the two terms cancel, so there it is summed as the series
// 2a·Σ_j≥1 v^(2j+1)/(2j+1) − d·v with v = −d / (2a + d), |v| < ½, accurate to a few units in
// the last place of the result; outside (m below a/3 or above 3a) the direct form loses at
// most a factor of ten. Both m and d are passed, each formed with a single rounding.
double Deviance(double a, double d, double m) {
    const double sum = 2.0 * a + d;
    const double v = -d / sum;
    if (std::fabs(v) < 0.5) {
        double s = d * d / sum;
        double term = 2.0 * a * v;
        const double v2 = v * v;
        for (int j = 1; j < 200; ++j) {
            term *= v2;
            const double next = s + term / (2 * j + 1);
            if (next == s) break;
            s = next;
        }
        return s;
    }
    return a * std::log(a / m) + d;
}

// The difference λ = a − (a + b)·x = (a + b)·y − b between a and its expectation, formed from
// the smaller of x and y with one rounding (fma, with the rounding of a + b carried along).
// Near x = 1 every formula in x alone is as sensitive to the last bit of x as the tail is to
// y/x times that, so the prefactor and the continued fraction take λ from here.
double ExpectationGap(const TBetaConstants& c, double x, double y) {
    return x <= y ? -(std::fma(c.N, x, -c.A) + c.NError * x)
                  : std::fma(c.N, y, -c.B) + c.NError * y;
}

// x^a y^b / B(a, b) (y = 1 − x), the factor in front of the continued fraction. Written as
// Loader's saddle-point form √(ab / (2πn))·exp(S(n) − S(a) − S(b) − bd0(a, nx) − bd0(b, ny))
// (n = a + b, S Stirling's correction), so that no term is much larger than the result: the
// direct form ln Γ(a + b) − ln Γ(a) − ln Γ(b) + a·ln x + b·ln y loses the digits of
// ln Γ(10^6) ≈ 1.3e7 (about 1e-9 of every p value at a million degrees of freedom).
// The factors that depend on a and b alone, √(ab / (2πn)) and S(n) − S(a) − S(b), come from
// BetaConstants.
double BetaPrefactor(const TBetaConstants& c, double x, double y, double lambda) {
    return c.Scale *
           std::exp(c.Stirling - Deviance(c.A, -lambda, c.N * x) - Deviance(c.B, lambda, c.N * y));
}

// Continued fraction r with I_x(a, b) = x^a y^b / B(a, b) · r, in the form of Didonato and
// Morris (ACM TOMS 708, BFRAC), whose coefficients take x and y only as factors and the
// cancelling a − (a + b)·x as λ, evaluated by the modified Lentz method (each factor of the
// convergents' ratio kept away from zero by a tiny floor). It converges for λ ≥ 0, that is x
// up to the mean a/(a + b), in a number of steps that grows like √max(a, b) (about 1 500 at
// a = b = 5·10^5), and stops when a step changes the value by less than two units in the last
// place; the rounding of all steps together stays below 1e-14 relative. The limit of one
// million steps covers degrees of freedom beyond 10^10.
double BetaFraction(double a, double b, double x, double y, double lambda, TMessages* faults) {
    constexpr double tiny = 1e-300;
    constexpr double tolerance = 2.0 * std::numeric_limits<double>::epsilon();
    const double c = lambda + 1.0;
    const double c0 = b / a;
    const double c1 = 1.0 / a + 1.0;
    const double yp1 = y + 1.0;
    double f = c / c1;
    if (std::fabs(f) < tiny) f = tiny;
    double C = f;
    double D = 0.0;
    double p = 1.0;
    double s = a + 1.0;
    const bool valid = !std::isnan(a) && !std::isnan(b) && !std::isnan(x) && !std::isnan(y);
    for (int m = 1; valid && m <= BetacfMaxIterations; ++m) {
        const double n = m;
        const double t = n / a;
        const double w = n * (b - n) * x;
        double e = a / s;
        const double alpha = p * (p + c0) * e * e * (w * x);
        e = (t + 1.0) / (c1 + t + t);
        const double beta = n + w / s + e * (c + n * yp1);
        p = t + 1.0;
        s += 2.0;
        D = beta + alpha * D;
        if (std::fabs(D) < tiny) D = tiny;
        C = beta + alpha / C;
        if (std::fabs(C) < tiny) C = tiny;
        D = 1.0 / D;
        const double step = C * D;
        f *= step;
        if (std::fabs(step - 1.0) <= tolerance) return 1.0 / f;
    }
    AddStatFault(faults, "Error in Betacf function: a or b to big or itmax to small.");
    return 1.0 / f;
}

// I_x(a, b) with y = 1 − x given as well, so that a caller who knows the smaller of the two
// to full relative precision (the tail of an F ratio or a t value) does not lose it to 1 − x.
// The continued fraction is taken for the tail below the mean, I_x(a, b) directly when
// λ ≥ 0 and 1 − I_y(b, a) otherwise.
double IncompleteBeta(const TBetaConstants& c, double x, double y, TMessages* faults) {
    if (x == 0.0 || y == 0.0) return x == 0.0 ? 0.0 : 1.0;
    const double lambda = ExpectationGap(c, x, y);
    const double prefactor = BetaPrefactor(c, x, y, lambda);
    if (lambda >= 0.0) return prefactor * BetaFraction(c.A, c.B, x, y, lambda, faults);
    return 1.0 - prefactor * BetaFraction(c.B, c.A, y, x, -lambda, faults);
}

// The constants of the incomplete beta for Student's t with df degrees of freedom.
TBetaConstants TConstants(double df) { return BetaConstants(df / 2, 0.5); }

}   // namespace

// ln Γ(x) for x > 0. From 7 on, Stirling's formula with the series above; below, the
// recurrence ln Γ(x) = ln Γ(x + k) − ln(x (x + 1) … (x + k − 1)) up to x + k ≥ 7. Accurate to a
// few units in the last place of the larger of |ln Γ(x)| and ln Γ(x + k) (at most ln Γ(8) ≈ 8.5):
// about 1e-15 relative above 7, 4e-15 absolute below (near the zeros at 1 and 2, where the
// result is exactly 0, that is the bound that counts). Betai needs only the absolute error.
double LogGamma(double x) {
    if (!(x > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 1.0 || x == 2.0) return 0.0;
    double product = 1.0;
    double z = x;
    while (z < StirlingSeriesFrom) {
        product *= z;
        z += 1.0;
    }
    const double stirling = (z - 0.5) * std::log(z) - z + LogSqrt2Pi + StirlingSeries(z);
    return product == 1.0 ? stirling : stirling - std::log(product);
}

// The continued fraction of I_x(a, b) = x^a (1 − x)^b / (a·B(a, b)) · Betacf(a, b, x); see
// BetaFraction above.
double Betacf(double a, double b, double x, TMessages* faults) {
    return a *
           BetaFraction(a, b, x, 1.0 - x, ExpectationGap(BetaConstants(a, b), x, 1.0 - x), faults);
}

TBetaConstants BetaConstants(double a, double b) {
    TBetaConstants c;
    c.A = a;
    c.B = b;
    c.N = a + b;
    c.NError = (a - (c.N - (c.N - a))) + (b - (c.N - a));   // a + b = N + NError exactly
    c.Scale = std::sqrt(a / (2.0 * M_PI) * (b / c.N));
    c.Stirling = StirlingCorrection(c.N) - StirlingCorrection(a) - StirlingCorrection(b);
    return c;
}

// The regularised incomplete beta function, accurate to about 3e-13 relative in the tail that
// is computed directly, down to the smallest normal double, and to 1e-16 absolute in the
// other (checked against R's pf and pt over degrees of freedom 1 to 10^6). The argument x is
// taken as exact and 1 − x is formed from it (exactly for x ≥ ½); a caller whose x lies near 1
// and who knows 1 − x better uses UpperFProbability or TwoTailedTProbability.
double Betai(double a, double b, double x, TMessages* faults) {
    if (a <= 0.0 || b <= 0.0) return 1.0;
    if (x < 0.0 || x > 1.0) {
        // No caller builds such an x; after the report the argument is clamped, so the
        // result is that of the nearer end of [0, 1]: 0 below, 1 above.
        AddStatFault(faults, "Error in Betai function: p<0 or p>1.");
        return x < 0.0 ? 0.0 : 1.0;
    }
    return IncompleteBeta(BetaConstants(a, b), x, 1.0 - x, faults);
}

// Betai(df2/2, df1/2, x) with x = df2 / (df2 + df1·F) and 1 − x = df1·F / (df2 + df1·F) each
// formed from F, not one from the other: for a small F ratio x lies so near 1 that 1 − x
// computed from it keeps only the digits of F·df1/df2 that x held.
double UpperFProbability(double F, double df1, double df2, TMessages* faults) {
    const double denominator = df2 + df1 * F;
    if (!(F > 0.0) || std::isinf(F) || !(df1 > 0.0) || !(df2 > 0.0))
        return Betai(df2 / 2, df1 / 2, df2 / denominator, faults);
    return IncompleteBeta(BetaConstants(df2 / 2, df1 / 2), df2 / denominator, df1 * F / denominator,
                          faults);
}

double TwoTailedTProbability(double t, double df, TMessages* faults) {
    const double t2 = t * t;
    const double denominator = df + t2;
    if (!(t2 > 0.0) || std::isinf(t2) || !(df > 0.0))
        return Betai(df / 2, 0.5, df / denominator, faults);
    return IncompleteBeta(TConstants(df), df / denominator, t2 / denominator, faults);
}

double TTProbabilityCache::TwoTailed(double t, double df, TMessages* faults) {
    const double t2 = t * t;
    const double denominator = df + t2;
    // The cases that never reach the continued fraction, and a df that cannot be a key.
    if (!(t2 > 0.0) || std::isinf(t2) || !(df > 0.0) || std::isinf(df))
        return TwoTailedTProbability(t, df, faults);
    if (!last_ || lastDf_ != df) {
        auto [entry, added] = byDf_.try_emplace(df);
        if (added) entry->second = TConstants(df);
        last_ = &entry->second;
        lastDf_ = df;
    }
    return IncompleteBeta(*last_, df / denominator, t2 / denominator, faults);
}

double TCrit95(int df) {
    static constexpr double small[30] = {
        12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
        2.201,  2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086,
        2.080,  2.074, 2.069, 2.064, 2.060, 2.056, 2.052, 2.048, 2.045,
    };
    if (df < 1 || df >= 1000) return 1.962;
    if (df <= 29) return small[df - 1];
    if (df <= 39) return 2.042;
    if (df <= 49) return 2.021;
    if (df <= 59) return 2.009;
    if (df <= 79) return 2.000;
    if (df <= 99) return 1.990;
    if (df <= 119) return 1.984;
    if (df <= 139) return 1.980;
    if (df <= 149) return 1.977;
    if (df <= 159) return 1.976;
    if (df <= 179) return 1.975;
    if (df <= 199) return 1.973;
    return 1.972;
}

void TukeyQCrit(int df, int k, double& crit05, double& crit01) {
    crit05 = NoCriticalValue;
    crit01 = NoCriticalValue;
    if (k < 2 || k > 10 || df < 5) return;
    const int row = TukeyRowIndex(df);
    if (row < 0) return;
    crit05 = Tukey05[row][k - 2];
    crit01 = Tukey01[row][k - 2];
}

void SummaryStats(double n, double sumSq, double sum, double& mean, double& variance, double& sd,
                  double& se) {
    mean = 0.0;
    variance = 0.0;
    sd = 0.0;
    se = 0.0;
    if (n > 0.0) mean = sum / n;
    if (n > 1.0) {
        variance = SquaredDeviations(n, sumSq, sum) / (n - 1.0);
        sd = std::sqrt(variance);
        se = sd / std::sqrt(n);
    }
}

double PooledCI95(int n, int df, double ms) {
    if (n < 1) return 0.0;
    return TCrit95(df) * std::sqrt(std::fabs(ms) / n);
}

void CI95Bounds(int n, double sd, double mean, double& lower, double& upper) {
    lower = 0.0;
    upper = 0.0;
    if (n < 1) return;
    const double c = TCrit95(n - 1);
    const double half = std::fabs(sd) / std::sqrt(static_cast<double>(n)) * c;
    lower = mean - half;
    upper = mean + half;
}

void OneSampleT(double n, double sumSq, double sum, double& t, double& p, double& df,
                TMessages* faults, TTProbabilityCache* probabilities, bool withP) {
    df = n - 1.0;
    t = 0.0;
    p = 1.0;
    if (sumSq == 0.0 || sum == 0.0 || df == 0.0 || n == 0.0) return;
    const double se = std::sqrt(SquaredDeviations(n, sumSq, sum) / (n * df));
    if (se == 0.0) {
        p = -1.0;   // all values equal and not zero
        return;
    }
    t = (sum / n) / se;
    if (!withP) return;
    p = probabilities ? probabilities->TwoTailed(t, df, faults)
                      : TwoTailedTProbability(t, df, faults);
}

void TwoSampleT(double n1, double n2, double sumSq1, double sumSq2, double sum1, double sum2,
                double& t, double& p, double& df, TMessages* faults,
                TTProbabilityCache* probabilities, bool withP) {
    t = 0.0;
    p = 1.0;
    df = 0.0;
    if (n1 == 0.0 || n2 == 0.0 || n1 + n2 - 2.0 < 1.0) return;
    const double mean1 = sum1 / n1;
    const double mean2 = sum2 / n2;
    df = n1 + n2 - 2.0;
    if (n1 == n2 && mean1 == mean2 && sumSq1 == sumSq2 && sum1 * sum1 == sum2 * sum2) return;
    if (n1 < 1.0 || n2 == 0.0 || df == 0.0) return;
    const double pooled =
        (SquaredDeviations(n1, sumSq1, sum1) + SquaredDeviations(n2, sumSq2, sum2)) / df;
    const double se = std::sqrt((1.0 / n1 + 1.0 / n2) * pooled);
    if (se != 0.0) t = (mean1 - mean2) / se;
    if (t * t + df == 0.0 || t == 0.0 || !withP) return;
    const double roundedDf = std::nearbyint(df);
    p = probabilities ? probabilities->TwoTailed(t, roundedDf, faults)
                      : TwoTailedTProbability(t, roundedDf, faults);
}
