// The bridge from the cell buffer to the engine: the model it loads, the refusals before the
// engine runs, and what it hands back.
#include <gtest/gtest.h>

#include <limits>

#include "results/ComputeAnova.h"
#include "results/ResultsTestSupport.h"

using namespace results_test;

TEST(LoadModel, FactorCountFollowsTheLevelCounts) {
    struct TCase {
        int A, B, C;
        int FactorCount, BLevels, CLevels;
    } cases[] = {
        {3, 0, 4, 1, 1, 1},   // C without B is ignored
        {3, 1, 0, 1, 1, 1}, {2, 3, 0, 2, 3, 1}, {2, 3, 1, 2, 3, 1}, {2, 3, 4, 3, 3, 4},
    };
    for (const TCase& c : cases) {
        TDesign design;
        design.Kind = TwoWithin;
        design.A().Name = "Dose";
        design.B().Name = "Time";
        design.A().Levels = c.A;
        design.B().Levels = c.B;
        design.C().Levels = c.C;
        TANOVAModel model;
        LoadModel(design, model);
        EXPECT_EQ(model.AName, "Dose");
        EXPECT_EQ(model.BName, "Time");
        EXPECT_EQ(model.DesignKind, TwoWithin);
        EXPECT_EQ(model.ALevels, c.A);
        EXPECT_EQ(model.FactorCount, c.FactorCount) << c.A << c.B << c.C;
        EXPECT_EQ(model.BLevels, c.BLevels);
        EXPECT_EQ(model.CLevels, c.CLevels);
    }
}

TEST(ComputeANOVA, RefusesTooSmallBuffersSilently) {
    TMessages messages;
    TResultsMemo memo;
    double df = 5, ms = 5;
    EXPECT_FALSE(ComputeANOVA(nullptr, BetweenDesign(), memo, messages, df, ms));
    const TCellBuffer oneColumn = MakeBuffer({{1}, {2}, {3}});
    EXPECT_FALSE(ComputeANOVA(&oneColumn, BetweenDesign(), memo, messages, df, ms));
    const TCellBuffer oneRow = MakeBuffer({{1, 2, 3}});
    EXPECT_FALSE(ComputeANOVA(&oneRow, BetweenDesign(), memo, messages, df, ms));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(memo.Empty());
    EXPECT_EQ(df, 0);
    EXPECT_EQ(ms, 0);
}

TEST(ComputeANOVA, EmptyOrInfiniteCellsStopWithTheMessage) {
    for (double hole :
         {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        TMessages messages;
        TCellBuffer buffer = MakeBuffer(BetweenRows());
        buffer.Values[7] = hole;
        TResultsMemo memo;
        memo.Add("Transform applied: LOGARITHM");
        double df, ms;
        EXPECT_FALSE(ComputeANOVA(&buffer, BetweenDesign(), memo, messages, df, ms));
        EXPECT_EQ(messages, (TMessages{{"Unable to perform ANOVA - there are empty cells.",
                                        TMessageKind::Information}}));
        EXPECT_EQ(memo.Lines(), std::vector<std::string>{"Transform applied: LOGARITHM"});
    }
}

TEST(ComputeANOVA, AppendsTheReportAndHandsBackTheErrorTerm) {
    TMessages messages;
    const TCellBuffer buffer = MakeBuffer(BetweenRows());
    TResultsMemo memo;
    memo.Add("before");
    double df = 0, ms = 0;
    std::vector<TEffectResult> effects;
    ASSERT_TRUE(ComputeANOVA(&buffer, BetweenDesign(), memo, messages, df, ms, &effects));
    EXPECT_EQ(memo.Lines(),
              (std::vector<std::string>{"before", "ANOVA: Design 1 Between Subject Factor",
                                        "A F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42"}));
    EXPECT_EQ(df, 9);
    EXPECT_NEAR(ms, 17.0 / 12, 1e-12);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Label, "A");
    EXPECT_NEAR(effects[0].SS, 73.5, 1e-9);
    // R: summary(aov(y ~ g)): F = 25.94118, p = 0.0001836.
    EXPECT_NEAR(effects[0].F, 25.941176470588, 1e-9);
    EXPECT_NEAR(effects[0].P, 0.000183596, 1e-8);
}

TEST(ComputeANOVA, DesignRefusedByTheEngineStillSucceeds) {
    TMessages messages;
    // A 2 x 3 design over a buffer of 5 columns.
    const TDesign design = MakeDesign(TwoBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}});
    const TCellBuffer buffer = MakeBuffer({{1, 2, 3, 4, 5}, {2, 3, 4, 5, 7}});
    TResultsMemo memo;
    double df = 3, ms = 3;
    EXPECT_TRUE(ComputeANOVA(&buffer, design, memo, messages, df, ms));
    EXPECT_EQ(messages, (TMessages{{"Error: model describes data with 6 columns",
                                    TMessageKind::Information}}));
    EXPECT_TRUE(memo.Empty());
    EXPECT_EQ(df, 0);
    EXPECT_EQ(ms, 0);
}
