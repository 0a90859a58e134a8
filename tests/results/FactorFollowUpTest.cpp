// SPDX-License-Identifier: GPL-3.0-or-later
// The multivariate tests of within-subject effects, the estimated marginal means, the post hoc
// comparisons per factor and omega squared against R on published data (ToothGrowth,
// warpbreaks, OBrienKaiser with groups of 5, 4 and 7) and on random data of all nine design
// kinds. The expected values are in FactorFollowUpReference.inc, printed by
// factor_follow_up.R beside it, which holds the R calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "results/ComputeResults.h"
#include "results/FactorFollowUp.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"

namespace {

using namespace results_test;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct TReferenceMultivariate {
    std::string Label;
    std::vector<std::vector<double>> Tests;   // Pillai, Wilks, Hotelling-Lawley, Roy: statistic,
                                              // F, df1, df2, p
};

struct TReferenceOmega {
    std::string Label;
    double Omega, Partial;
};

struct TReferenceCase {
    const char* Name;
    TDesignKind Kind;
    std::vector<std::string> FactorNames;
    std::vector<std::vector<std::string>> Levels;
    TRows Rows;
    std::vector<TReferenceMultivariate> Multivariate;
    // Per main effect, then per two-way interaction: mean, SE, df, lower, upper.
    std::vector<std::vector<std::vector<double>>> Means;
    // Per factor, per pair: difference, SE, t, df, p, lower, upper, Tukey, Holm, Bonferroni.
    std::vector<std::vector<std::vector<double>>> PostHoc;
    std::vector<TReferenceOmega> Omega;
};

#include "FactorFollowUpReference.inc"

void ExpectClose(double actual, double expected, double tolerance, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
        return;
    }
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected) + 1e-13) << what;
}

TResults RunCase(const TReferenceCase& c) {
    TDesign design = MakeDesign(c.Kind, c.Levels);
    for (std::size_t f = 0; f < c.FactorNames.size(); ++f)
        design.Factors[f].Name = c.FactorNames[f];
    TCellBuffer buffer = MakeBuffer(c.Rows);
    TResults results;
    EXPECT_TRUE(ComputeResultsFromBuffer(design, false, TTransform::None, buffer, results));
    return results;
}

class FactorFollowUpAgainstR : public testing::TestWithParam<std::size_t> {};

TEST_P(FactorFollowUpAgainstR, MultivariateTests) {
    const TReferenceCase& c = ReferenceCases[GetParam()];
    const TResults r = RunCase(c);
    const std::vector<TWithinMultivariate>& all = r.FollowUp.Factors.Multivariate;
    ASSERT_EQ(all.size(), c.Multivariate.size());
    const char* names[] = {"Pillai", "Wilks", "Hotelling-Lawley", "Roy"};
    // R orders the effects by their number of factors, the report by its own order.
    for (const TReferenceMultivariate& x : c.Multivariate) {
        const auto found = std::find_if(all.begin(), all.end(), [&](const TWithinMultivariate& m) {
            return m.Label == x.Label;
        });
        ASSERT_NE(found, all.end()) << x.Label;
        const TMultivariateTests& t = found->Tests;
        const TMultivariateTest* tests[] = {&t.Pillai, &t.Wilks, &t.HotellingLawley, &t.Roy};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string what = x.Label + " " + names[k];
            const std::vector<double>& e = x.Tests[k];
            ExpectClose(tests[k]->Statistic, e[0], 1e-9, what + " statistic");
            ExpectClose(tests[k]->F, e[1], 1e-9, what + " F");
            ExpectClose(tests[k]->Df1, e[2], 1e-9, what + " df1");
            ExpectClose(tests[k]->Df2, e[3], 1e-9, what + " df2");
            ExpectClose(tests[k]->P, e[4], 1e-10, what + " p");
        }
    }
}

TEST_P(FactorFollowUpAgainstR, MarginalMeans) {
    const TReferenceCase& c = ReferenceCases[GetParam()];
    const TResults r = RunCase(c);
    const std::vector<TMarginalMeans>& all = r.FollowUp.Factors.MarginalMeans;
    ASSERT_EQ(all.size(), c.Means.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i].Means.size(), c.Means[i].size()) << i;
        for (std::size_t k = 0; k < all[i].Means.size(); ++k) {
            const TMarginalMean& m = all[i].Means[k];
            const std::vector<double>& e = c.Means[i][k];
            std::string what = "effect " + std::to_string(i) + " level";
            for (const std::string& level : m.Levels) what += " " + level;
            ExpectClose(m.Mean, e[0], 1e-9, what + " mean");
            ExpectClose(m.SE, e[1], 1e-9, what + " SE");
            ExpectClose(m.Df, e[2], 1e-9, what + " df");
            ExpectClose(m.Lower, e[3], 1e-9, what + " lower");
            ExpectClose(m.Upper, e[4], 1e-9, what + " upper");
        }
    }
}

TEST_P(FactorFollowUpAgainstR, PostHocPerFactor) {
    const TReferenceCase& c = ReferenceCases[GetParam()];
    const TResults r = RunCase(c);
    const std::vector<TPostHocFactor>& all = r.FollowUp.Factors.PostHoc;
    ASSERT_EQ(all.size(), c.PostHoc.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i].Pairs.size(), c.PostHoc[i].size()) << all[i].Name;
        for (std::size_t k = 0; k < all[i].Pairs.size(); ++k) {
            const TPostHocPair& p = all[i].Pairs[k];
            const std::vector<double>& e = c.PostHoc[i][k];
            const std::string what = all[i].Name + " " + all[i].LevelNames[p.First] + " - " +
                                     all[i].LevelNames[p.Second];
            ExpectClose(p.Difference, e[0], 1e-9, what + " difference");
            ExpectClose(p.SE, e[1], 1e-9, what + " SE");
            ExpectClose(p.T, e[2], 1e-9, what + " t");
            ExpectClose(p.Df, e[3], 1e-9, what + " df");
            ExpectClose(p.P, e[4], 1e-10, what + " p");
            ExpectClose(p.Lower, e[5], 1e-9, what + " lower");
            ExpectClose(p.Upper, e[6], 1e-9, what + " upper");
            ExpectClose(p.Tukey, e[7], 1e-10, what + " Tukey");
            ExpectClose(p.Holm, e[8], 1e-10, what + " Holm");
            ExpectClose(p.Bonferroni, e[9], 1e-10, what + " Bonferroni");
        }
    }
}

TEST_P(FactorFollowUpAgainstR, OmegaSquared) {
    const TReferenceCase& c = ReferenceCases[GetParam()];
    const TResults r = RunCase(c);
    ASSERT_EQ(r.FollowUp.Effects.size(), r.Effects.size());
    ASSERT_EQ(r.Effects.size(), c.Omega.size());
    for (const TReferenceOmega& x : c.Omega) {
        bool found = false;
        for (std::size_t i = 0; i < r.Effects.size(); ++i) {
            if (r.Effects[i].Label != x.Label) continue;
            found = true;
            ExpectClose(r.FollowUp.Effects[i].OmegaSquared, x.Omega, 1e-9, x.Label + " omega");
            ExpectClose(r.FollowUp.Effects[i].PartialOmegaSquared, x.Partial, 1e-9,
                        x.Label + " partial omega");
        }
        EXPECT_TRUE(found) << x.Label;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, FactorFollowUpAgainstR,
                         testing::Range<std::size_t>(0, ReferenceCases.size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
    std::string name = ReferenceCases[info.param].Name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}   // namespace
