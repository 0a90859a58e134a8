// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge from the cell buffer to the engine: the model it loads, the refusals before the
// engine runs, and what it hands back.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Anova.h"
#include "engine/AnovaReport.h"
#include "results/ComputeAnova.h"
#include "results/ResultsTestSupport.h"

using namespace results_test;

// Each row gives the level counts of A, B and C and the expected factor count and loaded B and C
// levels. B with fewer than 2 levels stops the count at one factor, and C then counts only when it
// has at least 2 levels. A missing or single level is loaded as 1. For example, {2, 3, 1} gives
// two factors with CLevels 1.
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
        // The three level counts are streamed one after another, so a failure names its case:
        // "340" for the first row.
        EXPECT_EQ(model.FactorCount, c.FactorCount) << c.A << c.B << c.C;
        EXPECT_EQ(model.BLevels, c.BLevels);
        EXPECT_EQ(model.CLevels, c.CLevels);
    }
}

// A null buffer, a single column and a single row are all turned down before the engine runs. The
// outcome keeps a blank record: no messages, no effects and a zero error term.
TEST(ComputeANOVA, RefusesTooSmallBuffersSilently) {
    const TCellBuffer oneColumn = MakeBuffer({{1}, {2}, {3}});
    const TCellBuffer oneRow = MakeBuffer({{1, 2, 3}});
    for (const TCellBuffer* buffer :
         {static_cast<const TCellBuffer*>(nullptr), &oneColumn, &oneRow}) {
        const TAnovaOutcome outcome = ComputeANOVA(buffer, BetweenDesign());
        EXPECT_FALSE(outcome.Ran);
        EXPECT_TRUE(outcome.Record.Messages.empty());
        EXPECT_TRUE(outcome.Record.Effects.empty());
        EXPECT_EQ(outcome.Record.ErrorDf, 0);
        EXPECT_EQ(outcome.Record.ErrorMS, 0);
    }
}

// A hole above a value of its column is no shorter group: the message names the cell.
TEST(ComputeANOVA, EmptyOrInfiniteCellsStopWithTheMessage) {
    // An empty cell (NaN) says so; a minus infinity among numbers is the logarithm of 0.
    const struct {
        double Hole;
        const char* Message;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(),
         "Unable to perform ANOVA - there are empty cells. Column B, row 3 is empty."},
        {-std::numeric_limits<double>::infinity(),
         "Unable to perform ANOVA - the logarithm of 0 is not defined: some values are 0."},
    };
    for (const auto& c : cases) {
        TCellBuffer buffer = MakeBuffer(BetweenRows());
        // The same buffer slot takes each hole, so only the hole's value decides which message is
        // given.
        buffer.Values[7] = c.Hole;
        const TAnovaOutcome outcome = ComputeANOVA(&buffer, BetweenDesign());
        EXPECT_FALSE(outcome.Ran);
        EXPECT_EQ(outcome.Record.Messages, (TMessages{{c.Message, TMessageKind::Information}}));
        // A refused run leaves a record from which the report prints no lines at all.
        EXPECT_TRUE(AnovaReportLines(outcome.Record, TLocaleFormat{}).empty());
    }
}

// F(2,9) means 3 groups and 12 values. MSe = 17/12 gives SSe = 12.75, and F = (73.5 / 2) / (17 /
// 12) = 441 / 17 ≈ 25.94.
TEST(ComputeANOVA, HandsBackTheReportAndTheErrorTerm) {
    const TCellBuffer buffer = MakeBuffer(BetweenRows());
    const TAnovaOutcome outcome = ComputeANOVA(&buffer, BetweenDesign());
    ASSERT_TRUE(outcome.Ran);
    EXPECT_TRUE(outcome.Record.Messages.empty());
    EXPECT_EQ(AnovaReportLines(outcome.Record, TLocaleFormat{}),
              (std::vector<std::string>{"ANOVA: Design 1 Between Subject Factor",
                                        "A F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42"}));
    EXPECT_EQ(outcome.Record.ErrorDf, 9);
    EXPECT_NEAR(outcome.Record.ErrorMS, 17.0 / 12, 1e-12);
    const std::vector<TEffectResult>& effects = outcome.Record.Effects;
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].Label, "A");
    EXPECT_NEAR(effects[0].SS, 73.5, 1e-9);
    // R: summary(aov(y ~ g)): F = 25.94118, p = 0.0001836.
    EXPECT_NEAR(effects[0].F, 25.941176470588, 1e-9);
    EXPECT_NEAR(effects[0].P, 0.000183596, 1e-8);
}

// A 2 x 3 design needs 6 columns, one for each condition, but the buffer has 5.
TEST(ComputeANOVA, DesignRefusedByTheEngineStillSucceeds) {
    // A 2 x 3 design over a buffer of 5 columns.
    const TDesign design = MakeDesign(TwoBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}});
    const TCellBuffer buffer = MakeBuffer({{1, 2, 3, 4, 5}, {2, 3, 4, 5, 7}});
    const TAnovaOutcome outcome = ComputeANOVA(&buffer, design);
    // Ran is true because the engine was called; its refusal shows only as Accepted being false
    // and its message.
    EXPECT_TRUE(outcome.Ran);
    EXPECT_FALSE(outcome.Record.Accepted);
    EXPECT_EQ(outcome.Record.Messages, (TMessages{{"Error: model describes data with 6 columns",
                                                   TMessageKind::Information}}));
    EXPECT_TRUE(AnovaReportLines(outcome.Record, TLocaleFormat{}).empty());
    // After the engine's refusal no error term is handed back, so both figures stay 0.
    EXPECT_EQ(outcome.Record.ErrorDf, 0);
    EXPECT_EQ(outcome.Record.ErrorMS, 0);
}
