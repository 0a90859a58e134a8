// SPDX-License-Identifier: GPL-3.0-or-later
// The noncentral t and F distributions and the effect-size intervals found by inverting them,
// against R's pt / pf and the effectsize package.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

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

// effectsize finds the noncentrality limits with optim (Nelder–Mead, abstol 1e-9 on the sum of
// the two probability errors), which leaves its limits some 1e-7 relative from the roots. Each
// case therefore holds the limits to 1e-9 against the exact roots in R (uniroot, tol = 1e-14,
// converted as effectsize converts) and to 1e-5 against effectsize's own printed values.
TEST(Noncentral, PartialEtaSquaredIntervalAgreesWithEffectsize) {
    // e <- effectsize::F_to_eta2(f, df1, df2, ci = .9, alternative = "two.sided") (0.8.3):
    // e$Eta2_partial, e$CI_low, e$CI_high; exact: lo/(lo + df2), hi/(hi + df2) with lo, hi the
    // uniroot roots of pf(f, df1, df2, ncp) = .95 and .05 (0 when pf(f, df1, df2) < p).
    const struct {
        double f, df1, df2, eta2, lower, upper, effectsizeLower, effectsizeUpper;
    } cases[] = {
        {5.2, 2, 27, 0.27807486631016043, 0.044291007941730645, 0.46766934202005972,
         0.044291054626671662, 0.4676693307556879},
        {12.3, 1, 40, 0.23518164435946465, 0.068935043692725684, 0.40823129343838327,
         0.068935030381475582, 0.40823129166062311},
        {1.1, 3, 60, 0.052132701421800952, 0, 0.1337723674307725, 0, 0.133772370195155},
        {3.4, 4, 12, 0.53125, 0.014316174006127346, 0.70582159416016621, 0.014316173797042435,
         0.7058215936951121},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "F " << c.f << " df " << c.df1 << ", " << c.df2);
        const TEffectSize eta = PartialEtaSquaredFromF(c.f, c.df1, c.df2, 0.90);
        ExpectRelative(eta.Estimate, c.eta2, 1e-12);
        ExpectRelative(eta.Lower, c.lower, 1e-9);
        ExpectRelative(eta.Upper, c.upper, 1e-9);
        ExpectRelative(eta.Lower, c.effectsizeLower, 1e-5);
        ExpectRelative(eta.Upper, c.effectsizeUpper, 1e-5);
    }
}

TEST(Noncentral, StandardisedDifferencesAgreeWithEffectsize) {
    // effectsize::t_to_d(t, df, paired, ci = .95, alternative = "two.sided"): d, CI_low,
    // CI_high; exact: the uniroot roots of pt(t, df, ncp) = .975 and .025 times 2/sqrt(df)
    // (1/sqrt(df) paired).
    const struct {
        double t, df;
        bool paired;
        double d, lower, upper, effectsizeLower, effectsizeUpper;
    } cases[] = {
        {2.3, 18, false, 1.0842303978193728, 0.082552539873595038, 2.0597252112824775,
         0.082552680761893066, 2.0597250106568423},
        {-1.7, 9, true, -0.56666666666666665, -1.2556861427109409, 0.14909637327045258,
         -1.2556861136566848, 0.14909665478556977},
        {6.1, 5, false, 5.4560058650994865, 1.7056418042599233, 9.1275165476613367,
         1.7056417862218347, 9.127516225093494},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t << " df " << c.df);
        const TEffectSize d = DFromT(c.t, c.df, c.paired, 0.95);
        ExpectRelative(d.Estimate, c.d, 1e-12);
        ExpectRelative(d.Lower, c.lower, 1e-9);
        ExpectRelative(d.Upper, c.upper, 1e-9);
        ExpectRelative(d.Lower, c.effectsizeLower, 1e-5);
        ExpectRelative(d.Upper, c.effectsizeUpper, 1e-5);
    }
}

TEST(Noncentral, CohensDAndHedgesGOfSamples) {
    // x <- PlantGrowth$weight[1:10]; y <- PlantGrowth$weight[21:30] (ctrl, trt2):
    // mean 5.032, 5.526; var 0.33999555555555561, 0.19587111111111108.
    // effectsize::cohens_d(x, y, ci = .95): -0.95436295971206087 [-1.8722028855359756,
    // -0.013071687255097077]; hedges_g(x, y, ci = .95): -0.91394227845203757
    // [-1.7929084039970258, -0.012518054595015215] (optim-found limits: 1e-5).
    const TEffectSize d = CohensD(5.032, 0.33999555555555561, 10, 5.526, 0.19587111111111108, 10);
    ExpectRelative(d.Estimate, -0.95436295971206087, 1e-12);
    ExpectRelative(d.Lower, -1.8722028855359756, 1e-5);
    ExpectRelative(d.Upper, -0.013071687255097077, 1e-5);
    const TEffectSize g =
        CohensD(5.032, 0.33999555555555561, 10, 5.526, 0.19587111111111108, 10, true);
    ExpectRelative(g.Estimate, -0.91394227845203757, 1e-12);
    ExpectRelative(g.Lower, -1.7929084039970258, 1e-5);
    ExpectRelative(g.Upper, -0.012518054595015215, 1e-5);

    // Unequal groups, x <- c(3.1, 4.5, 2.2, 5.0, 4.4, 3.9), y <- c(5.5, 6.1, 4.8, 7.0, 5.2, 6.6,
    // 5.9, 6.3): hedges_g(x, y) = -2.2313907929375416; exact limits
    // uniroot(pt(d/s, 12, ncp) = .975, .025)·s·J with s = sqrt(1/6 + 1/8),
    // J = exp(lgamma(6) - log(sqrt(6)) - lgamma(5.5)): -3.5325603974625994, -0.87908621875506632.
    const double x[] = {3.1, 4.5, 2.2, 5.0, 4.4, 3.9},
                 y[] = {5.5, 6.1, 4.8, 7.0, 5.2, 6.6, 5.9, 6.3};
    auto meanVar = [](const double* v, int n) {
        double m = 0, ss = 0;
        for (int i = 0; i < n; ++i) m += v[i] / n;
        for (int i = 0; i < n; ++i) ss += (v[i] - m) * (v[i] - m);
        return std::pair<double, double>{m, ss / (n - 1)};
    };
    const auto [mx, vx] = meanVar(x, 6);
    const auto [my, vy] = meanVar(y, 8);
    const TEffectSize g2 = CohensD(mx, vx, 6, my, vy, 8, true);
    ExpectRelative(g2.Estimate, -2.2313907929375416, 1e-12);
    ExpectRelative(g2.Lower, -3.5325603974625994, 1e-9);
    ExpectRelative(g2.Upper, -0.87908621875506632, 1e-9);

    // Paired, sleep: x <- sleep$extra[1:10]; y <- sleep$extra[11:20]; d = x - y has mean -1.58,
    // sd 1.2299954832798732. cohens_d(x, y, paired = TRUE, ci = .95): -1.2845575625910546
    // [-2.1180165952232968, -0.41462766205538737]; exact: uniroot(pt(t, 9, ncp) = .975, .025)
    // / sqrt(10) with t = mean/sd·sqrt(10): -2.1180165139770675, -0.41462775638014376.
    const TEffectSize dz = PairedCohensD(-1.58, 1.2299954832798732, 10);
    ExpectRelative(dz.Estimate, -1.2845575625910546, 1e-12);
    ExpectRelative(dz.Lower, -2.1180165139770675, 1e-9);
    ExpectRelative(dz.Upper, -0.41462775638014376, 1e-9);
    ExpectRelative(dz.Lower, -2.1180165952232968, 1e-5);
    ExpectRelative(dz.Upper, -0.41462766205538737, 1e-5);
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
