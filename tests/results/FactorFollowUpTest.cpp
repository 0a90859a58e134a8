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
#include "results/ExtendedReport.h"
#include "results/FactorFollowUp.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "support/JsonReader.h"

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

// The simple effects of Factor at each level of By, the levels of By one after another.
struct TReferenceSimple {
    std::string Factor, By;
    std::vector<std::vector<double>> Pairs;   // as TReferenceCase::PostHoc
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
    std::vector<TReferenceSimple> Simple;
};

#include "FactorFollowUpReference.inc"

void ExpectClose(double actual, double expected, double tolerance, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
        return;
    }
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected) + 1e-13) << what;
}

// Difference, SE, t, df, p, lower, upper, Tukey, Holm, Bonferroni as R gives them.
void ExpectPair(const TPostHocPair& p, const std::vector<double>& e, const std::string& what) {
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

TResults RunCase(const TReferenceCase& c, bool simpleEffects = false) {
    TDesign design = MakeDesign(c.Kind, c.Levels);
    for (std::size_t f = 0; f < c.FactorNames.size(); ++f)
        design.Factors[f].Name = c.FactorNames[f];
    TCellBuffer buffer = MakeBuffer(c.Rows);
    TResults results;
    results.KeepSimpleEffects = simpleEffects;
    EXPECT_TRUE(ComputeResultsFromBuffer(design, false, TTransform::None, buffer, results,
                                         TLocaleFormat{}));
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
            ExpectPair(p, c.PostHoc[i][k],
                       all[i].Name + " " + all[i].LevelNames[p.First] + " - " +
                           all[i].LevelNames[p.Second]);
        }
    }
    // Asked for nothing, the run works out no simple effects.
    EXPECT_TRUE(r.FollowUp.Factors.SimpleEffects.empty());
}

TEST_P(FactorFollowUpAgainstR, SimpleEffects) {
    const TReferenceCase& c = ReferenceCases[GetParam()];
    const TResults r = RunCase(c, true);
    const std::vector<TSimpleEffects>& all = r.FollowUp.Factors.SimpleEffects;
    ASSERT_EQ(all.size(), c.Simple.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TSimpleEffects& e = all[i];
        EXPECT_EQ(e.Name, c.Simple[i].Factor);
        EXPECT_EQ(e.ByName, c.Simple[i].By);
        ASSERT_EQ(e.At.size(), e.ByLevelNames.size());
        std::size_t k = 0;
        for (std::size_t b = 0; b < e.At.size(); ++b)
            for (const TPostHocPair& p : e.At[b]) {
                ASSERT_LT(k, c.Simple[i].Pairs.size()) << e.Name << " by " << e.ByName;
                ExpectPair(p, c.Simple[i].Pairs[k++],
                           e.Name + " " + e.LevelNames[p.First] + " - " + e.LevelNames[p.Second] +
                               " at " + e.ByName + " = " + e.ByLevelNames[b]);
            }
        EXPECT_EQ(k, c.Simple[i].Pairs.size()) << e.Name << " by " << e.ByName;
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

// Multivariate tests need a within-subject part of 2 or more df and more error df (N − g) than
// that; with N − g = p the error matrix is still invertible, but the effect is left out.
TEST(FactorFollowUp, MultivariateTestsOnlyWithEnoughSubjects) {
    struct TCase {
        const char* Name;
        TDesign Design;
        TRows Rows;
        std::size_t Tests;
    };
    const std::vector<TCase> cases{
        {"3 levels, 5 subjects: 4 error df for 2", WithinDesign(), WithinRows(), 1},
        {"3 levels, 3 subjects: 2 error df for 2",
         WithinDesign(),
         {{10, 12, 15}, {8, 11, 12}, {12, 13, 17}},
         0},
        {"2 levels: 1 df",
         MakeDesign(OneWithin, {{"x", "y"}}),
         {{1, 2}, {2, 4}, {3, 3}, {5, 8}},
         0},
        {"mixed, 2 groups of 2: 2 error df for 2",
         MakeDesign(OneWithinOneBetween, {{"g1", "g2"}, {"t1", "t2", "t3"}}),
         {{1, 3, 2, 4, 6, 9}, {2, 2, 5, 5, 8, 7}},
         0},
        {"mixed, 2 groups of 3: 4 error df for 2 (B and A*B)",
         MakeDesign(OneWithinOneBetween, {{"g1", "g2"}, {"t1", "t2", "t3"}}),
         {{1, 3, 2, 4, 6, 9}, {2, 2, 5, 5, 8, 7}, {3, 5, 5, 6, 6, 10}},
         2},
    };
    for (const TCase& c : cases) {
        TCellBuffer buffer = MakeBuffer(c.Rows);
        TResults r;
        ASSERT_TRUE(
            ComputeResultsFromBuffer(c.Design, false, TTransform::None, buffer, r, TLocaleFormat{}))
            << c.Name;
        EXPECT_EQ(r.FollowUp.Factors.Multivariate.size(), c.Tests) << c.Name;
    }
}

// The figures reach the JSON and the extended section: OBrienKaiser (treatment between with
// groups of 5, 4 and 7, phase within) has multivariate tests for phase and treatment*phase only,
// means of both factors and their interaction, and a Tukey p for treatment alone.
TEST(FactorFollowUp, JsonAndExtendedSectionCarryTheFigures) {
    const TReferenceCase& c = ReferenceCases[2];
    ASSERT_STREQ(c.Name, "OBrienKaiser");
    TDesign design = MakeDesign(c.Kind, c.Levels);
    for (std::size_t f = 0; f < c.FactorNames.size(); ++f)
        design.Factors[f].Name = c.FactorNames[f];
    const TResults r = RunCase(c);
    TJson doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, r), doc));
    const TJson& effects = doc["anova"]["effects"];
    ASSERT_EQ(effects.Items.size(), 3u);
    EXPECT_FALSE(effects[0].Has("multivariate"));   // treatment: no within part
    // summary(fit$Anova, multivariate = TRUE), term phase: Pillai 0.79089072586263, F(2, 12)
    const TJson& phase = effects[1]["multivariate"];
    EXPECT_EQ(phase["contrasts"].Value, 2);
    EXPECT_EQ(phase["hypothesisDf"].Value, 1);
    EXPECT_EQ(phase["errorDf"].Value, 13);
    EXPECT_NEAR(phase["pillai"]["statistic"].Value, 0.79089072586263, 1e-12);
    EXPECT_EQ(phase["wilks"]["df2"].Value, 12);
    // term treatment:phase: Roy 1.778646624509757, F 11.56120305931342 on 2 and 13 df
    const TJson& interaction = effects[2]["multivariate"];
    EXPECT_NEAR(interaction["roy"]["statistic"].Value, 1.778646624509757, 1e-12);
    EXPECT_NEAR(interaction["roy"]["f"].Value, 11.56120305931342, 1e-11);
    EXPECT_EQ(interaction["roy"]["df1"].Value, 2);

    const TJson& means = doc["marginalMeans"];
    ASSERT_EQ(means.Items.size(), 3u);
    EXPECT_EQ(means[2]["factors"][1].Text, "phase");
    ASSERT_EQ(means[2]["means"].Items.size(), 9u);
    // emmeans(fit, ~treatment:phase): A, pre first-slowest order: the fourth is A pre, 5.00
    EXPECT_EQ(means[2]["means"][3]["levels"][0].Text, "A");
    EXPECT_EQ(means[2]["means"][3]["levels"][1].Text, "pre");
    EXPECT_NEAR(means[2]["means"][3]["mean"].Value, 5.0, 1e-12);

    const TJson& postHoc = doc["postHoc"];
    ASSERT_EQ(postHoc.Items.size(), 2u);
    EXPECT_FALSE(postHoc[0]["within"].Boolean);
    EXPECT_TRUE(postHoc[0]["pairs"][0].Has("pTukey"));
    EXPECT_TRUE(postHoc[1]["within"].Boolean);
    EXPECT_FALSE(postHoc[1]["pairs"][0].Has("pTukey"));
    EXPECT_EQ(postHoc[1]["pairs"][0]["first"].Text, "pre");
    EXPECT_EQ(postHoc[1]["pairs"][0]["second"].Text, "post");

    const std::string text = ExtendedStatisticsText(r, "\n", TLocaleFormat{});
    for (
        const char* expected :
        {"\nMultivariate tests (effects with a within-subject part of 2 or more df; approximate F)\n",
         "\nEstimated marginal means (cells weighted equally; 95% CI with the exact t quantile)\n",
         "\ntreatment*phase ", "\nA_pre ", "\ncontrolvsA ", "\nprevspost "})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The Roy line of the interaction, as car prints it: 1.778647, F 11.5612 on 2 and 13 df.
    EXPECT_NE(text.find(
                  "\ntreatment*phase  Roy                 1.778647     11.5612        2         "
                  "13    0.001303\n"),
              std::string::npos)
        << text;
}

// Simple effects come only on request and then change nothing else: OBrienKaiser without them
// has no "simpleEffects" key and no block; with them the JSON lists treatment at each phase
// (Tukey) and phase at each treatment (paired), and the extended text is the same but for the
// block, which sits after the post hoc tests.
TEST(FactorFollowUp, SimpleEffectsOnlyOnRequest) {
    const TReferenceCase& c = ReferenceCases[2];
    ASSERT_STREQ(c.Name, "OBrienKaiser");
    TDesign design = MakeDesign(c.Kind, c.Levels);
    for (std::size_t f = 0; f < c.FactorNames.size(); ++f)
        design.Factors[f].Name = c.FactorNames[f];
    const TResults plain = RunCase(c);
    const TResults asked = RunCase(c, true);

    TJson without, doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, plain), without));
    EXPECT_FALSE(without.Has("simpleEffects"));
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, asked), doc));
    const TJson& simple = doc["simpleEffects"];
    ASSERT_EQ(simple.Items.size(), 2u);
    EXPECT_EQ(simple[0]["factor"].Text, "treatment");
    EXPECT_EQ(simple[0]["by"].Text, "phase");
    EXPECT_FALSE(simple[0]["within"].Boolean);
    ASSERT_EQ(simple[0]["levels"].Items.size(), 3u);
    EXPECT_EQ(simple[0]["levels"][2]["level"].Text, "fup");
    const TJson& first = simple[0]["levels"][2]["pairs"][0];
    EXPECT_EQ(first["first"].Text, "control");
    EXPECT_EQ(first["second"].Text, "A");
    const std::vector<double>& expected = c.Simple[0].Pairs[6];   // fup, control - A
    EXPECT_NEAR(first["difference"].Value, expected[0], 1e-9 * std::fabs(expected[0]));
    EXPECT_NEAR(first["pTukey"].Value, expected[7], 1e-10 * expected[7]);
    EXPECT_EQ(simple[1]["factor"].Text, "phase");
    EXPECT_TRUE(simple[1]["within"].Boolean);
    EXPECT_FALSE(simple[1]["levels"][0]["pairs"][0].Has("pTukey"));
    EXPECT_EQ(simple[1]["levels"][1]["level"].Text, "A");

    const std::string before = ExtendedStatisticsText(plain, "\n", TLocaleFormat{});
    EXPECT_EQ(ExtendedStatisticsText(asked, "\n", TLocaleFormat{}), before);
    const std::string after = ExtendedStatisticsText(asked, "\n", TLocaleFormat{}, true);
    const std::size_t start = after.find("\n\nSimple effects: ");
    ASSERT_NE(start, std::string::npos) << after;
    EXPECT_GT(start, after.find("\nPost hoc comparisons per factor"));
    const std::size_t end = after.find("\n\n", start + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(after.substr(0, start) + after.substr(end), before);
    const std::string block = after.substr(start, end - start);
    for (const char* heading : {"\ntreatment at phase = pre ", "\ntreatment at phase = fup ",
                                "\nphase at treatment = B (paired) "})
        EXPECT_NE(block.find(heading), std::string::npos) << heading << block;
    EXPECT_NE(block.find("\ncontrolvsA "), std::string::npos) << block;
}

}   // namespace
