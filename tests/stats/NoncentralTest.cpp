// The noncentral t and F distributions and the effect-size intervals found by inverting them,
// against R's pt / pf and the effectsize package.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/Noncentral.h"

namespace {

void ExpectRelative(double actual, double expected, double tolerance) {
    if (expected == 0)
        EXPECT_EQ(actual, 0.0);
    else
        EXPECT_NEAR(actual / expected, 1.0, tolerance) << actual << " vs " << expected;
}

TEST(Noncentral, TDistributionAgreesWithR) {
    // sprintf("%.17g", pt(t, df, ncp)): both signs of t and ncp, the series for small and large
    // t, and the normal approximation beyond df = 4e5.
    const struct {
        double t, df, ncp, expected;
    } cases[] = {
        {2.5, 10, 1, 0.89654560439762354},    {-1.3, 5, 0.7, 0.035502618534103303},
        {0.5, 3, 2, 0.065478985564606768},    {4, 30, 3.5, 0.66034051153732676},
        {10, 20, 8, 0.8429884424412839},      {-2, 12, -1.5, 0.33582314429564253},
        {1.2, 1e+06, 1, 0.57925956397127287}, {3, 7, -0.5, 0.99697502664062487},
        {25, 40, 20, 0.95201278408900691},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " df " << c.df << " ncp " << c.ncp);
        ExpectRelative(NoncentralTCdf(c.t, c.df, c.ncp), c.expected, 1e-9);
        ExpectRelative(NoncentralTCdf(c.t, c.df, c.ncp, false), 1 - c.expected, 1e-9);
    }
}

TEST(Noncentral, FDistributionAgreesWithR) {
    // sprintf("%.17g", pf(f, df1, df2, ncp)), ncp from 0.5 to 150 (the series then starts near
    // the largest Poisson term, 75 − 7√75).
    const struct {
        double f, df1, df2, ncp, expected;
    } cases[] = {
        {2.5, 2, 10, 1, 0.75948903000060231},      {4, 3, 40, 12, 0.38420811797057758},
        {1, 1, 5, 0.5, 0.53562999819343615},       {0.3, 4, 20, 2, 0.057103200802196906},
        {8, 5, 100, 60, 0.058507186534613662},     {3.2, 2, 30, 150, 5.4800586637428179e-21},
        {1.5, 10, 1000, 20, 0.046310888316087789},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "f " << c.f << " df " << c.df1 << ", " << c.df2 << " ncp " << c.ncp);
        ExpectRelative(NoncentralFCdf(c.f, c.df1, c.df2, c.ncp), c.expected, 1e-9);
    }
}

TEST(Noncentral, NoncentralityLimitsAreTheRootsRFinds) {
    // The ncp with pf(f, df1, df2, ncp) = .95 and .05, and with pt(t, df, ncp) = .975 and .025,
    // found in R by uniroot(function(x) pf(f, df1, df2, x) - p, c(0, 1000), tol = 1e-14)
    // (0 where pf(f, df1, df2, 0) is already below p) and likewise for pt.
    const struct {
        double f, df1, df2, lower, upper;
    } fCases[] = {
        {5.2, 2, 27, 1.2512775587171792, 23.720355093689594},
        {12.3, 1, 40, 2.9615567947538741, 27.593976424360118},
        {1.1, 3, 60, 0, 9.2658577769451362},
        {3.4, 4, 12, 0.17428924320667111, 28.791573282688297},
    };
    for (const auto& c : fCases) {
        SCOPED_TRACE(testing::Message() << "F " << c.f << " df " << c.df1 << ", " << c.df2);
        const TInterval ncp = FNoncentralityInterval(c.f, c.df1, c.df2, 0.90);
        ExpectRelative(ncp.Lower, c.lower, 1e-9);
        ExpectRelative(ncp.Upper, c.upper, 1e-9);
    }
    const struct {
        double t, df, lower, upper;
    } tCases[] = {
        {2.3, 18, 0.17512038224637569, 4.3693369928362022},
        {-1.7, 9, -3.767058428132823, 0.44728911981135777},
        {0.4, 40, -1.5643977720597482, 2.3594233911642384},
        {6.1, 5, 1.9069655097952896, 10.204873733162474},
    };
    for (const auto& c : tCases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " df " << c.df);
        const TInterval ncp = TNoncentralityInterval(c.t, c.df, 0.95);
        ExpectRelative(ncp.Lower, c.lower, 1e-9);
        ExpectRelative(ncp.Upper, c.upper, 1e-9);
    }
}

TEST(Noncentral, UndefinedArguments) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(NoncentralTCdf(1, 0, 1)));
    EXPECT_TRUE(std::isnan(NoncentralTCdf(nan, 5, 1)));
    EXPECT_TRUE(std::isnan(NoncentralFCdf(1, 0, 5, 1)));
    EXPECT_TRUE(std::isnan(NoncentralFCdf(1, 2, 5, -1)));
    EXPECT_EQ(NoncentralFCdf(0, 2, 5, 3), 0.0);
    EXPECT_EQ(NoncentralFCdf(std::numeric_limits<double>::infinity(), 2, 5, 3), 1.0);
    const TEffectSize eta = PartialEtaSquaredFromF(nan, 2, 10);
    EXPECT_TRUE(std::isnan(eta.Estimate) && std::isnan(eta.Lower) && std::isnan(eta.Upper));
    const TEffectSize d = CohensD(1, 0, 3, 1, 0, 3);   // no variance: d undefined
    EXPECT_TRUE(std::isnan(d.Estimate) && std::isnan(d.Lower));
    EXPECT_TRUE(std::isnan(PairedCohensD(1, 2, 1).Estimate));
}

}   // namespace
