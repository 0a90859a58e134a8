// SPDX-License-Identifier: GPL-3.0-or-later
// The follow-up figures of a run (assumption checks, omega squared, effect-size intervals,
// exact Tukey p, Welch's ANOVA, exact condition intervals) against R. The R calls that give
// each expected value stand beside it.
#include <gtest/gtest.h>

#include <cmath>

#include "results/ComputeResults.h"
#include "results/FollowUp.h"
#include "results/ResultsTestSupport.h"

namespace {

using namespace results_test;

TResults RunFollowUp(const TDesign& design, const TRows& rows) {
    TCellBuffer buffer = MakeBuffer(rows);
    TResults results;
    EXPECT_TRUE(ComputeResultsFromBuffer(design, false, TTransform::None, buffer, results,
                                         TLocaleFormat{}));
    return results;
}

// effectsize finds interval limits with uniroot's default tolerance, so its printed limits are
// roots only to about 1e-7: pt(-2*sqrt(5), 4, -3.56748869564648*sqrt(5)) is 0.97499998620,
// while the limit found here, -3.5674889144852804, gives 0.975 to all digits R prints. The
// limits are therefore compared to 1e-6.
constexpr double IntervalTolerance = 1e-6;

void ExpectRelative(double actual, double expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected)))
        << "expected " << expected;
}

// ToothGrowth as published (R's datasets): supp (OJ, VC) x dose (0.5, 1, 2), 10 per cell;
// columns OJ.0.5, OJ.1, OJ.2, VC.0.5, VC.1, VC.2.
const TRows& ToothGrowthRows() {
    static const TRows rows = {
        {15.2, 19.7, 25.5, 4.2, 16.5, 23.6}, {21.5, 23.3, 26.4, 11.5, 16.5, 18.5},
        {17.6, 23.6, 22.4, 7.3, 15.2, 33.9}, {9.7, 26.4, 24.5, 5.8, 17.3, 25.5},
        {14.5, 20, 24.8, 6.4, 22.5, 26.4},   {10, 25.2, 30.9, 10, 17.3, 32.5},
        {8.2, 25.8, 26.4, 11.2, 13.6, 26.7}, {9.4, 21.2, 27.3, 11.2, 14.5, 21.5},
        {16.5, 14.5, 29.4, 5.2, 18.8, 23.3}, {9.7, 27.3, 23, 7, 15.5, 29.5}};
    return rows;
}

TEST(FollowUp, ToothGrowthTwoBetweenFactors) {
    const TResults r =
        RunFollowUp(MakeDesign(TwoBetween, {{"OJ", "VC"}, {"d05", "d1", "d2"}}), ToothGrowthRows());
    const TFollowUp& f = r.FollowUp;
    ASSERT_TRUE(f.Present);
    // tg$dose <- factor(tg$dose); car::leveneTest(len ~ supp*dose, tg, center = mean / median)
    ASSERT_EQ(f.Variance.size(), 1u);
    EXPECT_TRUE(f.Variance[0].Within.empty());
    ExpectRelative(f.Variance[0].Levene.F, 1.94013030866143);
    ExpectRelative(f.Variance[0].Levene.P, 0.102729774898857, 1e-10);
    ExpectRelative(f.Variance[0].BrownForsythe.F, 1.70857823314489);
    ExpectRelative(f.Variance[0].BrownForsythe.P, 0.148360585928705, 1e-10);
    // shapiro.test(residuals(aov(len ~ supp*dose, tg)))
    ExpectRelative(f.Residuals.W, 0.984988430406403);
    ExpectRelative(f.Residuals.P, 0.669424198312735, 1e-6);
    EXPECT_EQ(f.ResidualCount, 60);
    // effectsize::omega_squared(fit, partial = FALSE / TRUE); eta_squared(fit, ci = .9,
    // alternative = "two.sided"); effects in the order supp, dose, supp:dose
    const double omega[] = {0.0554519094362620, 0.6925787712495727, 0.0236465593883999};
    const double partial[] = {0.1954082426064565, 0.7520660437665260, 0.0938469788812519};
    const double low[] = {0.0802280084435741, 0.6827339456561085, 0.0117011871015772};
    const double high[] = {0.374674660503172, 0.829236254858561, 0.265673044841107};
    ASSERT_EQ(f.Effects.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(r.Effects[i].Label);
        ExpectRelative(f.Effects[i].OmegaSquared, omega[i]);
        ExpectRelative(f.Effects[i].PartialOmegaSquared, partial[i]);
        ExpectRelative(f.Effects[i].PartialEtaSquared90.Lower, low[i], IntervalTolerance);
        ExpectRelative(f.Effects[i].PartialEtaSquared90.Upper, high[i], IntervalTolerance);
    }
    // qt(.975, 54) * sqrt(MSE / 10) with MSE = 712.106 / 54; skewness SE at n = 10
    ASSERT_EQ(f.Conditions.size(), 6u);
    ExpectRelative(f.Conditions[0].CI95, 2.30230932174152);
    ExpectRelative(f.Conditions[0].SkewSE, 0.687042918621517);
    EXPECT_FALSE(f.HasWelch);
}

TEST(FollowUp, OneBetweenWelchTukeyAndHedges) {
    const TResults r = RunFollowUp(BetweenDesign(), BetweenRows());
    const TFollowUp& f = r.FollowUp;
    // b <- data.frame(g = factor(rep(1:3, each = 4)), y = c(4,5,3,6, 6,7,6,8, 9,11,10,12))
    // oneway.test(y ~ g, b, var.equal = FALSE)
    ASSERT_TRUE(f.HasWelch);
    ExpectRelative(f.Welch.F, 19.9727157037414);
    ExpectRelative(f.Welch.Df2, 5.86533665835412);
    ExpectRelative(f.Welch.P, 0.00241035709879867, 1e-10);
    EXPECT_EQ(f.GamesHowell.size(), 3u);
    // car::leveneTest(y ~ g, b, center = mean)
    ExpectRelative(f.Variance[0].Levene.F, 0.3);
    ExpectRelative(f.Variance[0].Levene.P, 0.747946860892297, 1e-10);
    // effectsize::omega_squared(aov(y ~ g, b), partial = FALSE)
    ExpectRelative(f.Effects[0].OmegaSquared, 0.806083650190114);
    // TukeyHSD(aov(y ~ g, b)): p adj of 2-1, 3-1, 3-2
    const double tukey[] = {0.060151301236100019, 0.000145222903881415, 0.004061189337305260};
    ASSERT_EQ(r.Pairs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(r.Pairs[i].HasQ);
        ExpectRelative(f.Pairs[i].TukeyP, tukey[i], 1e-8);
    }
    // effectsize::hedges_g(b$y[b$g == 1], b$y[b$g == 2], ci = .95)
    ExpectRelative(f.Pairs[0].G.Estimate, -1.71965157030599);
    ExpectRelative(f.Pairs[0].G.Lower, -3.21178034477401, IntervalTolerance);
    ExpectRelative(f.Pairs[0].G.Upper, -0.144456821005353, IntervalTolerance);
}

TEST(FollowUp, OneWithinResidualsOmegaAndDz) {
    const TResults r = RunFollowUp(WithinDesign(), WithinRows());
    const TFollowUp& f = r.FollowUp;
    EXPECT_TRUE(f.Variance.empty());
    // w <- data.frame(id = factor(rep(1:5, 3)), c = factor(rep(1:3, each = 5)),
    //   y = c(10,8,12,9,11, 12,11,13,12,12, 15,12,17,14,16))
    // shapiro.test(residuals(lm(y ~ id + c, w)))
    ExpectRelative(f.Residuals.W, 0.96438468719309);
    ExpectRelative(f.Residuals.P, 0.768001266965204, 1e-6);
    // omega_squared(aov(y ~ c + Error(id/c), w), partial = FALSE / TRUE)
    ExpectRelative(f.Effects[0].OmegaSquared, 0.630514705882353);
    ExpectRelative(f.Effects[0].PartialOmegaSquared, 0.630514705882353);
    // cohens_d(y[c == 1], y[c == 2], paired = TRUE, ci = .95)
    ASSERT_EQ(r.Pairs[0].Test, TPairTest::Paired);
    ExpectRelative(f.Pairs[0].Dz.Estimate, -2);
    ExpectRelative(f.Pairs[0].Dz.Lower, -3.56748869564648, IntervalTolerance);
    ExpectRelative(f.Pairs[0].Dz.Upper, -0.381195978293408, IntervalTolerance);
}

TEST(FollowUp, StudentTQuantileAndSkewnessSE) {
    // qt(.975, 54), qt(.025, 3), qt(.9, 1)
    ExpectRelative(StudentTQuantile(0.975, 54), 2.00487928818806);
    ExpectRelative(StudentTQuantile(0.025, 3), -3.18244630528371);
    ExpectRelative(StudentTQuantile(0.9, 1), 3.07768353717525);
    EXPECT_TRUE(std::isnan(StudentTQuantile(1, 5)));
    EXPECT_TRUE(std::isnan(SkewnessSE(2)));
}

}   // namespace
