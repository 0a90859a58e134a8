// Tests of the probability functions: reference p values from R, table look-ups, and the
// guards that keep degenerate samples from dividing by zero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/ScriptedPlatformServices.h"
#include "stats/Distributions.h"

namespace {

// Betacf stops at a relative change of 3e-7, so p values agree with R to about six
// significant digits; 2e-6 relative leaves room without hiding a wrong formula.
constexpr double PRelTol = 2e-6;

double TwoTailedP(double t, double df) { return Betai(df / 2, 0.5, df / (df + t * t)); }
double UpperFP(double f, double df1, double df2) {
    return Betai(df2 / 2, df1 / 2, df2 / (df2 + df1 * f));
}

TEST(LogGammaTest, MatchesReferenceValues) {
    struct Case {
        double x;
        double expected;  // R: lgamma(x)
        double tol;
    };
    const Case cases[] = {
        {5.0, std::log(24.0), 1e-9},
        {0.5, std::log(std::sqrt(M_PI)), 1e-10},
        {10.3, 13.482036786138, 1e-9},
        {1.0, 0.0, 1e-9},
        {2.0, 0.0, 1e-9},
        {100.0, 359.134205369575, 1e-8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LogGamma(c.x), c.expected, c.tol) << "x = " << c.x;
}

TEST(BetaiTest, StudentTPValuesMatchR) {
    struct Case {
        double t, df, p;  // p: R 2*pt(-t, df)
    };
    const Case cases[] = {
        {2.0, 10, 0.0733880347707},
        {1.2, 5, 0.283891056706},
        {3.7, 28, 9.33537127136e-04},
        {0.3, 2, 0.79248566084},
        {2.5, 120, 0.013769534925},
        {6.0, 3, 0.00927271489228},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TwoTailedP(c.t, c.df), c.p, c.p * PRelTol) << "t = " << c.t << ", df = " << c.df;
}

TEST(BetaiTest, FRatioPValuesMatchR) {
    struct Case {
        double f, df1, df2, p;  // p: R pf(f, df1, df2, lower.tail = FALSE)
    };
    const Case cases[] = {
        {4.10, 2, 10, 0.0500775484811},
        {3.5, 1, 20, 0.0760740240452},
        {2.2, 4, 36, 0.088529182011},
        {10.0, 3, 12, 0.00138590729518},
        {0.5, 2, 30, 0.611495708208},
        {5.2, 1.37, 10.96, 0.0351658018805},  // degrees of freedom after a sphericity correction
        {25.0, 2, 8, 3.61949493907e-04},
        {1.0, 1, 1, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(UpperFP(c.f, c.df1, c.df2), c.p, c.p * PRelTol)
            << "F = " << c.f << ", df = " << c.df1 << ", " << c.df2;
}

TEST(BetaiTest, WorkedExamplesToFourDecimals) {
    EXPECT_NEAR(Betai(5, 0.5, 10.0 / 14), 0.0734, 5e-5);
    EXPECT_NEAR(Betai(5, 1, 10 / 18.2), 0.0501, 5e-5);
}

TEST(BetaiTest, EndsAndNonPositiveParameters) {
    TScriptedPlatformServices platform;
    EXPECT_EQ(Betai(0, 2, 0.5), 1.0);
    EXPECT_EQ(Betai(3, 0, 0.5), 1.0);
    EXPECT_EQ(Betai(-1, 2, 0.5), 1.0);
    EXPECT_EQ(Betai(3, 2, 0.0), 0.0);
    EXPECT_EQ(Betai(3, 2, 1.0), 1.0);
    // An infinite F ratio gives x = 0 and so p = 0.
    EXPECT_EQ(UpperFP(std::numeric_limits<double>::infinity(), 2, 10), 0.0);
    EXPECT_TRUE(platform.Messages.empty());
}

TEST(BetaiTest, ArgumentOutsideUnitIntervalIsReportedAndClamped) {
    TScriptedPlatformServices platform;
    EXPECT_EQ(Betai(2, 3, -0.25), 0.0);
    EXPECT_EQ(Betai(2, 3, 1.5), 1.0);
    ASSERT_EQ(platform.Messages.size(), 2u);
    EXPECT_EQ(platform.Messages[0].Text, "Stat Unit Error: Error in Betai function: p<0 or p>1.");
    EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Information);
}

TEST(BetacfTest, NoConvergenceIsReportedAndLastValueReturned) {
    TScriptedPlatformServices platform;
    const double p = Betai(1e5, 1e5, 0.5);
    EXPECT_TRUE(std::isfinite(p));
    ASSERT_FALSE(platform.Messages.empty());
    EXPECT_EQ(platform.Messages[0].Text,
              "Stat Unit Error: Error in Betacf function: a or b to big or itmax to small.");
}

TEST(TCrit95Test, TableAndRanges) {
    const std::pair<int, double> cases[] = {
        {-5, 1.962}, {0, 1.962},    {1, 12.706},  {2, 4.303},   {10, 2.228},  {20, 2.086},
        {29, 2.045}, {30, 2.042},   {39, 2.042},  {40, 2.021},  {50, 2.009},  {59, 2.009},
        {60, 2.000}, {79, 2.000},   {80, 1.990},  {100, 1.984}, {120, 1.980}, {140, 1.977},
        {150, 1.976}, {160, 1.975}, {180, 1.973}, {199, 1.973}, {200, 1.972}, {999, 1.972},
        {1000, 1.962}, {100000, 1.962},
    };
    for (const auto& [df, value] : cases)
        EXPECT_EQ(TCrit95(df), value) << "df = " << df;
}

TEST(TukeyQCritTest, OutsideTheTableGives666) {
    const std::pair<int, int> cases[] = {{4, 3}, {10, 11}, {10, 1}, {0, 5}, {-3, 2}};
    for (const auto& [df, k] : cases) {
        double c05 = 0, c01 = 0;
        TukeyQCrit(df, k, c05, c01);
        EXPECT_EQ(c05, 666.0) << df << ", " << k;
        EXPECT_EQ(c01, 666.0) << df << ", " << k;
    }
}

TEST(TukeyQCritTest, RowChoiceFromErrorDf) {
    struct Case {
        int df, k;
        double c05, c01;
    };
    const Case cases[] = {
        {5, 2, 3.64, 5.70},   {20, 10, 5.01, 6.09}, {23, 3, 3.58, 4.64}, {24, 3, 3.53, 4.55},
        {29, 4, 3.90, 4.91},  {39, 5, 4.10, 5.05},  {59, 2, 2.86, 3.82}, {60, 2, 2.83, 3.76},
        {119, 6, 4.16, 4.99}, {120, 7, 4.24, 5.01}, {500, 2, 2.80, 3.70},
    };
    for (const Case& c : cases) {
        double c05 = 0, c01 = 0;
        TukeyQCrit(c.df, c.k, c05, c01);
        EXPECT_EQ(c05, c.c05) << "df = " << c.df << ", k = " << c.k;
        EXPECT_EQ(c01, c.c01) << "df = " << c.df << ", k = " << c.k;
    }
}

// Independent values: R's qtukey rounded to two decimals, one entry from every table row.
// The published 1% point for df 7, k = 5 is 7.01 where qtukey gives 7.004992, so the 1% table
// is allowed one unit in the last place.
TEST(TukeyQCritTest, TablesAgreeWithQtukey) {
    struct Case {
        int df, k;
        double q95;  // R: round(qtukey(0.95, k, df), 2)
        double q99;  // R: round(qtukey(0.99, k, df), 2)
    };
    const Case cases[] = {
        {5, 10, 6.99, 10.24}, {6, 3, 4.34, 6.33},  {7, 5, 5.06, 7.00},  {8, 9, 5.77, 7.68},
        {9, 4, 4.41, 5.96},   {10, 6, 4.91, 6.43}, {11, 2, 3.11, 4.39}, {12, 8, 5.12, 6.51},
        {13, 7, 4.88, 6.19},  {14, 10, 5.25, 6.54}, {15, 3, 3.67, 4.84}, {16, 5, 4.33, 5.49},
        {17, 6, 4.52, 5.66},  {18, 9, 4.96, 6.08}, {19, 2, 2.96, 4.05}, {20, 4, 3.96, 5.02},
        {24, 8, 4.68, 5.69},  {30, 10, 4.82, 5.76}, {40, 7, 4.39, 5.26}, {60, 5, 3.98, 4.82},
        {120, 9, 4.47, 5.21},
    };
    for (const Case& c : cases) {
        double c05 = 0, c01 = 0;
        TukeyQCrit(c.df, c.k, c05, c01);
        EXPECT_NEAR(c05, c.q95, 1e-9) << "df = " << c.df << ", k = " << c.k;
        EXPECT_NEAR(c01, c.q99, 0.01 + 1e-9) << "df = " << c.df << ", k = " << c.k;
    }
}

TEST(SummaryStatsTest, CountsSumsAndDegenerateSamples) {
    struct Case {
        double n, sumSq, sum;
        double mean, variance;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {1, 25, 5, 5, 0},
        {4, 30, 10, 2.5, 5.0 / 3},   // 1, 2, 3, 4
        {3, 0.75, -1.5, -0.5, 0},    // -0.5 three times
    };
    for (const Case& c : cases) {
        double mean = -1, variance = -1, sd = -1, se = -1;
        SummaryStats(c.n, c.sumSq, c.sum, mean, variance, sd, se);
        EXPECT_DOUBLE_EQ(mean, c.mean) << "n = " << c.n;
        EXPECT_NEAR(variance, c.variance, 1e-15) << "n = " << c.n;
        EXPECT_NEAR(sd, std::sqrt(c.variance), 1e-15);
        EXPECT_NEAR(se, c.n > 1 ? std::sqrt(c.variance / c.n) : 0.0, 1e-15);
    }
}

// Sums of equal values accumulated as the callers do: the cancellation in sumSq - sum^2/n
// leaves rounding noise of either sign, which must give zero spread (not NaN, and not a
// standard deviation of 1e-9 that would print as 0.0001), and for paired differences the
// "identical non-zero differences" result p = -1.
TEST(SummaryStatsTest, EqualValuesGiveZeroSpreadDespiteRounding) {
    const std::pair<double, int> samples[] = {{0.1, 9},    {0.3, 12},      {1.1, 50},
                                              {0.7, 9999}, {3.3, 100},     {123.456, 1000},
                                              {0.01, 30},  {2.2, 7}};
    for (const auto& [v, n] : samples) {
        double sum = 0, sumSq = 0;
        for (int i = 0; i < n; ++i) {
            sum += v;
            sumSq += v * v;
        }
        double mean, variance, sd, se;
        SummaryStats(n, sumSq, sum, mean, variance, sd, se);
        EXPECT_EQ(variance, 0.0) << v << " x " << n;
        EXPECT_EQ(sd, 0.0) << v << " x " << n;
        EXPECT_EQ(se, 0.0) << v << " x " << n;

        double t, p, df;
        OneSampleT(n, sumSq, sum, t, p, df);
        EXPECT_EQ(t, 0.0) << v << " x " << n;
        EXPECT_EQ(p, -1.0) << v << " x " << n;
    }
}

TEST(SummaryStatsTest, SmallGenuineSpreadIsKept) {
    // 1, 1, 1, 1.000001: variance 2.5e-13 (exact: 0.75e-12 / 3)
    const double values[] = {1, 1, 1, 1.000001};
    double sum = 0, sumSq = 0;
    for (double v : values) {
        sum += v;
        sumSq += v * v;
    }
    double mean, variance, sd, se;
    SummaryStats(4, sumSq, sum, mean, variance, sd, se);
    EXPECT_NEAR(variance, 2.5e-13, 2.5e-13 * 1e-3);
}

TEST(ConfidenceTest, PooledAndSampleBounds) {
    EXPECT_DOUBLE_EQ(PooledCI95(4, 10, 2.25), 2.228 * 0.75);
    EXPECT_DOUBLE_EQ(PooledCI95(4, 10, -2.25), 2.228 * 0.75);
    EXPECT_EQ(PooledCI95(0, 10, 2.25), 0.0);

    double lower = 1, upper = 1;
    CI95Bounds(9, -3.0, 10.0, lower, upper);  // c = TCrit95(8) = 2.306
    EXPECT_DOUBLE_EQ(lower, 10.0 - 2.306);
    EXPECT_DOUBLE_EQ(upper, 10.0 + 2.306);
    CI95Bounds(0, 3.0, 10.0, lower, upper);
    EXPECT_EQ(lower, 0.0);
    EXPECT_EQ(upper, 0.0);
}

TEST(OneSampleTTest, MatchesRAndGuards) {
    // x <- c(1.5, 2.25, 0.5, 3, 2.75); t.test(x): t = 4.40385506051, df = 4, p = 0.0116561706689
    double t, p, df;
    OneSampleT(5, 1.5 * 1.5 + 2.25 * 2.25 + 0.25 + 9 + 2.75 * 2.75, 10.0, t, p, df);
    EXPECT_NEAR(t, 4.40385506051, 1e-10);
    EXPECT_NEAR(p, 0.0116561706689, 0.0116561706689 * PRelTol);
    EXPECT_EQ(df, 4.0);

    struct Case {
        double n, sumSq, sum;
        double t, p, df;
    };
    const Case guards[] = {
        {3, 12, 6, 0, -1, 2},  // 2, 2, 2: identical non-zero differences
        {2, 2, 0, 0, 1, 1},    // 1, -1: sum zero
        {3, 0, 0, 0, 1, 2},    // all zero
        {1, 4, 2, 0, 1, 0},    // one value: df zero
        {0, 0, 0, 0, 1, -1},   // no values
        {2, 2 - 1e-15, 2, 0, -1, 1},  // 1, 1 with rounding that leaves a negative variance
    };
    for (const Case& c : guards) {
        OneSampleT(c.n, c.sumSq, c.sum, t, p, df);
        EXPECT_EQ(t, c.t) << "n = " << c.n << ", sum = " << c.sum;
        EXPECT_EQ(p, c.p) << "n = " << c.n << ", sum = " << c.sum;
        EXPECT_EQ(df, c.df) << "n = " << c.n << ", sum = " << c.sum;
    }
}

TEST(TwoSampleTTest, MatchesRPooledVarianceTest) {
    // a <- c(4, 5, 6, 5.5, 7); b <- c(6, 7.5, 8, 9, 6.5, 7); t.test(a, b, var.equal = TRUE):
    // t = -2.75959863302, df = 9, p = 0.0221266773828
    const double sumA = 27.5, sumSqA = 16 + 25 + 36 + 30.25 + 49;
    const double sumB = 44, sumSqB = 36 + 56.25 + 64 + 81 + 42.25 + 49;
    double t, p, df;
    TwoSampleT(5, 6, sumSqA, sumSqB, sumA, sumB, t, p, df);
    EXPECT_NEAR(t, -2.75959863302, 1e-10);
    EXPECT_NEAR(p, 0.0221266773828, 0.0221266773828 * PRelTol);
    EXPECT_EQ(df, 9.0);
}

TEST(TwoSampleTTest, Guards) {
    struct Case {
        const char* name;
        double n1, n2, sumSq1, sumSq2, sum1, sum2;
        double t, p, df;
    };
    const Case cases[] = {
        {"identical samples", 4, 4, 30, 30, 10, 10, 0, 1, 6},
        {"empty first sample", 0, 4, 0, 30, 0, 10, 0, 1, 0},
        {"one value each", 1, 1, 4, 9, 2, 3, 0, 1, 0},
        {"constant samples, equal means", 3, 3, 12, 12, 6, 6, 0, 1, 4},
        {"constant samples, different means", 3, 3, 12, 27, 6, 9, 0, 1, 4},
    };
    for (const Case& c : cases) {
        double t = -9, p = -9, df = -9;
        TwoSampleT(c.n1, c.n2, c.sumSq1, c.sumSq2, c.sum1, c.sum2, t, p, df);
        EXPECT_EQ(t, c.t) << c.name;
        EXPECT_EQ(p, c.p) << c.name;
        EXPECT_EQ(df, c.df) << c.name;
    }
}

}  // namespace
