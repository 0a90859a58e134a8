// SPDX-License-Identifier: GPL-3.0-or-later
// Between-subject groups of different sizes: the Type III tests reach the records the report,
// JSON and extended section are written from, checked against R on published data; and the
// empty cells that are no such groups are refused with their place.
//
// Reference values (R 4, afex 1.x, car 3.x):
//   chickwts:     aov_ez("id", "weight", chickwts, between = "feed", type = 3,
//                        anova_table = list(es = c("pes", "ges")))
//                 car::Anova(lm(weight ~ feed, contrasts = list(feed = contr.sum)), type = 3)
//   Moore:        carData::Moore, fcategory as low, medium, high;
//                 aov_ez("id", "conformity", Moore, between = c("partner.status", "fcategory"),
//                        type = 3, anova_table = list(es = c("pes", "ges")))
//                 car::Anova(lm(conformity ~ partner.status * fcategory, contrasts = sum), type =
//                 3)
//   OBrienKaiser: carData::OBrienKaiser, each phase the mean of its five hours;
//                 aov_ez("id", "y", long, between = "treatment", within = "phase", type = 3,
//                        anova_table = list(es = c("pes", "ges"), correction = "none"))
//                 summary(a$Anova, multivariate = FALSE) for the sums of squares, Mauchly's
//                 test and the Greenhouse-Geisser and Huynh-Feldt epsilons and p values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/AnovaReport.h"
#include "results/ComputeAnova.h"
#include "results/ComputeResults.h"
#include "results/ResultsTestSupport.h"

using namespace results_test;

namespace {

constexpr double E = std::numeric_limits<double>::quiet_NaN();

void ExpectRelative(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected)) << what;
}

// Expected figures of one effect, NaN where not checked.
struct TExpected {
    double SS, DF, ErrorSS, ErrorDF, F, P, Ges, Pes;
};

void ExpectEffects(const TAnovaRecord& record, const std::vector<TExpected>& expected) {
    ASSERT_EQ(record.Effects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TEffectResult& r = record.Effects[i];
        const TExpected& x = expected[i];
        const std::string label = r.Label;
        ExpectRelative(r.SS, x.SS, label + " SS");
        EXPECT_EQ(r.DF, x.DF) << label;
        ExpectRelative(r.ErrorSS, x.ErrorSS, label + " error SS");
        EXPECT_EQ(r.ErrorDF, x.ErrorDF) << label;
        ExpectRelative(r.F, x.F, label + " F");
        ExpectRelative(r.P, x.P, label + " p");
        ExpectRelative(r.Extended.GeneralizedEtaSquared, x.Ges, label + " ges");
        ExpectRelative(r.Extended.PartialEtaSquared, x.Pes, label + " pes");
    }
}

TAnovaRecord RunUnequal(const TRows& rows, const TDesign& design) {
    const TCellBuffer buffer = MakeBuffer(rows);
    TAnovaOutcome outcome = ComputeANOVA(&buffer, design);
    EXPECT_TRUE(outcome.Ran);
    EXPECT_TRUE(outcome.Record.Accepted);
    return outcome.Record;
}

}   // namespace

// R's chickwts: weight by feed, 10 to 14 chicks a group.
TEST(UnequalGroups, ChickWeightsMatchR) {
    const TRows rows = {{368, 179, 309, 325, 243, 423}, {390, 160, 229, 257, 230, 340},
                        {379, 136, 181, 303, 248, 392}, {260, 227, 141, 315, 327, 339},
                        {404, 217, 260, 380, 329, 341}, {318, 168, 203, 153, 250, 226},
                        {352, 108, 148, 263, 193, 320}, {359, 124, 169, 242, 271, 295},
                        {216, 143, 213, 206, 316, 334}, {222, 140, 257, 344, 267, 322},
                        {283, E, 244, 258, 199, 297},   {332, E, 271, E, 171, 318},
                        {E, E, E, E, 158, E},           {E, E, E, E, 248, E}};
    const TAnovaRecord record =
        RunUnequal(rows, MakeDesign(OneBetween, {{"casein", "horsebean", "linseed", "meatmeal",
                                                  "soybean", "sunflower"}}));
    EXPECT_EQ(record.GroupSizes, (std::vector<int>{12, 10, 12, 11, 14, 12}));
    ExpectEffects(record, {{231129.16210292061, 5, 195556.02099567090, 65, 15.364799774712553,
                            5.9364198534712064e-10, 0.54168546567391584, 0.54168546567391584}});
    ExpectRelative(record.ErrorMS, 3008.5541691641679, "pooled error");
    EXPECT_EQ(record.ErrorDf, 65);
    EXPECT_EQ(AnovaReportLines(record, TLocaleFormat{}).front(),
              "ANOVA: Design 1 Between Subject Factor (unequal group sizes: n = 12, 10, 12, 11, "
              "14, 12)");
}

// Tukey-Kramer between groups of different n: q = |diff| / sqrt(MSe / 2 * (1 / n1 + 1 / n2));
// R: m <- tapply(weight, feed, mean); n <- table(feed); abs(m[2] - m[3]) /
// sqrt(3008.5541691641679 / 2 * (1 / n[2] + 1 / n[3])) = 3.525675 (horsebean 10, linseed 12).
TEST(UnequalGroups, TukeyKramerUsesEachPairsCounts) {
    TCellBuffer buffer = MakeBuffer({{1, 2, 5}, {2, 4, 6}, {3, 6, 7}, {4, E, 8}, {E, E, 9}});
    TResults results;
    ASSERT_TRUE(ComputeResultsFromBuffer(MakeDesign(OneBetween, {{"x", "y", "z"}}), false,
                                         TTransform::None, buffer, results, TLocaleFormat{}));
    EXPECT_EQ(results.GroupSizes, (std::vector<int>{4, 3, 5}));
    ASSERT_EQ(results.Conditions.size(), 3u);
    EXPECT_EQ(results.Conditions[0].N, 4);
    EXPECT_EQ(results.Conditions[1].N, 3);
    EXPECT_EQ(results.Conditions[2].N, 5);
    // MSe = (5 + 8 + 10) / 9; x and y have means 2.5 and 4: q = 1.5 / sqrt(MSe / 2 * (1 / 4 +
    // 1 / 3)), not 1.5 over the root of MSe by the harmonic mean of all three counts.
    EXPECT_DOUBLE_EQ(results.ErrorMS, 23.0 / 9);
    ASSERT_EQ(results.Pairs.size(), 3u);
    ASSERT_TRUE(results.Pairs[0].HasQ);
    EXPECT_NEAR(results.Pairs[0].Q, 1.5 / std::sqrt(23.0 / 18 * (1.0 / 4 + 1.0 / 3)), 1e-12);
}

// carData::Moore: conformity by partner's status and authoritarianism, 4 to 11 a cell.
TEST(UnequalGroups, MooreMatchesR) {
    const TRows rows = {{21, 12, 19, 8, 12, 4}, {23, 17, 9, 7, 4, 8},    {15, 14, 7, 10, 4, 13},
                        {12, 16, 11, 6, 9, 9},  {16, 20, 14, 13, E, 24}, {E, 8, 13, 12, E, 7},
                        {E, 14, 10, 7, E, 23},  {E, 17, E, 6, E, 13},    {E, 7, E, 8, E, E},
                        {E, 17, E, 12, E, E},   {E, 15, E, E, E, E}};
    const TAnovaRecord record =
        RunUnequal(rows, MakeDesign(TwoBetween, {{"high", "low"}, {"low", "medium", "high"}}));
    const double error = 817.76396103896082;
    ExpectEffects(record, {{239.56236979347932, 1, error, 39, 11.424974524526116,
                            0.0016571126800988152, 0.2265737292335, 0.2265737292335},
                           {36.01870562770570, 2, error, 39, 0.85888446202485325,
                            0.4314916102264249, 0.042187206456567823, 0.042187206456567823},
                           {175.48892784992790, 2, error, 39, 4.1846232606361555,
                            0.0225724417916786, 0.17668101428452945, 0.17668101428452945}});
    // The effect-size block from the Type III sums of squares.
    ASSERT_TRUE(record.EffectSizes.Present);
    ExpectRelative(record.Effects[0].Eta, 239.56236979347932 / (239.56236979347932 + error), "eta");
}

// carData::OBrienKaiser: treatment between (5, 4 and 7 subjects) by phase within.
TEST(UnequalGroups, OBrienKaiserMatchesRWithSphericity) {
    const TRows rows = {{2, 3, 3, 8, 9, 9, 4, 7, 8}, {4, 3, 4, 5, 8, 9, 3, 5, 6},
                        {6, 5, 7, 3, 5, 6, 6, 9, 8}, {5, 3, 4, 4, 4, 5, 6, 6, 8},
                        {4, 6, 4, E, E, E, 2, 5, 6}, {E, E, E, E, E, E, 3, 7, 7},
                        {E, E, E, E, E, E, 5, 7, 8}};
    const TAnovaRecord record =
        RunUnequal(rows, MakeDesign(OneWithinOneBetween,
                                    {{"control", "A", "B"}, {"pre", "post", "fup"}}));
    EXPECT_EQ(record.GroupSizes, (std::vector<int>{5, 4, 7}));
    ExpectEffects(record, {{37.349999999999987, 2, 83.316666666666649, 13, 2.9138827765553108,
                            0.090040875387844305, 0.26851186196980587, 0.30953038674033151},
                           {27.357831325301184, 2, 18.433333333333334, 26, 19.293949759253998,
                            7.2893437507698771e-06, 0.2118990850087952, 0.59744781617260112},
                           {15.399999999999984, 4, 18.433333333333334, 26, 5.4303797468354373,
                            0.0025781078931310891, 0.13145539906103276, 0.45517241379310325}});
    const double gg = 0.87070992944553016;
    const double hf = 0.99390321621277222;
    const double ggP[] = {2.3752825051575493e-05, 0.004301327036365433};
    const double hfP[] = {7.7060722408755694e-06, 0.0026408170259707223};
    for (int i = 1; i <= 2; ++i) {
        const TExtendedEffect& x = record.Effects[static_cast<std::size_t>(i)].Extended;
        ASSERT_TRUE(x.HasSphericity());
        ExpectRelative(x.GreenhouseGeisserEpsilon, gg, "GG");
        ExpectRelative(x.GreenhouseGeisserP, ggP[i - 1], "GG p");
        ExpectRelative(x.HuynhFeldtEpsilon, hf, "HF");
        ExpectRelative(x.HuynhFeldtP, hfP[i - 1], "HF p");
        ASSERT_TRUE(x.HasMauchly);
        ExpectRelative(x.Mauchly.W, 0.85151189140934369, "Mauchly W");
        ExpectRelative(x.Mauchly.P, 0.38119246178101934, "Mauchly p");
    }
    // Mixed designs hand no pooled error term to the pairs, as with equal groups.
    EXPECT_EQ(record.ErrorDf, 0);
}

// Empty cells that are not a shorter group are refused, naming the first such cell.
TEST(UnequalGroups, RefusalsNameTheCell) {
    struct TCase {
        const char* Name;
        TDesign Design;
        TRows Rows;
        std::string Message;
    };
    const std::string empty = "Unable to perform ANOVA - there are empty cells. ";
    const TDesign mixed = MakeDesign(OneWithinOneBetween, {{"x", "y"}, {"t1", "t2"}});
    const std::vector<TCase> cases{
        {"a hole inside a column",
         BetweenDesign(),
         {{1, 2, 3}, {2, E, 4}, {3, 4, 5}, {4, 5, E}},
         empty + "Column B, row 2 is empty."},
        {"a subject missing one within condition",
         mixed,
         {{1, 2, 3, 4}, {2, 3, E, 5}, {3, 5, 6, 7}},
         empty + "Column C, row 2 is empty."},
        {"a group without subjects",
         mixed,
         {{1, 2, E, E}, {2, 3, E, E}, {3, 5, E, E}},
         empty + "Column C holds no value."},
        {"within-only designs have no groups",
         WithinDesign(),
         {{1, 2, 3}, {2, 3, 4}, {3, 4, E}},
         empty + "Column C, row 3 is empty."},
    };
    for (const TCase& c : cases) {
        const TCellBuffer buffer = MakeBuffer(c.Rows);
        const TAnovaOutcome outcome = ComputeANOVA(&buffer, c.Design);
        EXPECT_FALSE(outcome.Ran) << c.Name;
        EXPECT_EQ(outcome.Record.Messages, (TMessages{{c.Message, TMessageKind::Information}}))
            << c.Name;
    }
}

// Groups of one subject each leave the error without degrees of freedom.
TEST(UnequalGroups, SingleSubjectGroupsLeaveNoError) {
    const TDesign mixed = MakeDesign(OneWithinOneBetween, {{"x", "y"}, {"t1", "t2"}});
    const TCellBuffer buffer = MakeBuffer({{1, 2, 3, 5}, {E, E, E, E}});
    TCellBuffer twoRows = buffer;
    const TAnovaOutcome outcome = ComputeANOVA(&twoRows, mixed);
    EXPECT_TRUE(outcome.Record.Effects.empty());
    EXPECT_FALSE(outcome.Record.Accepted);
    EXPECT_TRUE(AnovaReportLines(outcome.Record, TLocaleFormat{}).empty());
    EXPECT_EQ(outcome.Record.Messages,
              (TMessages{{"ANOVA error: every group has a single subject; the error needs a "
                          "group of two or more.",
                          TMessageKind::Information}}));
}
