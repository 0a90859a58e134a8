// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the condition layout (column <-> factor levels) and the level-count normalisation
// that every part of the program shares.
#include <gtest/gtest.h>

#include <cstdint>

#include "design/ConditionLayout.h"
#include "design/Design.h"

namespace {

struct TLayoutCase {
    const char* Name;
    int A, B, C;   // level counts as given
    int CountedA, CountedB, CountedC;
};

// Absent factors (0, 1 or a count from nowhere below that) count one level.
const TLayoutCase LayoutCases[] = {
    {"one factor", 3, 0, 0, 3, 1, 1},
    {"one level counts as absent", 3, 1, 1, 3, 1, 1},
    {"negative counts as absent", 4, -2, -7, 4, 1, 1},
    {"two factors", 2, 3, 0, 2, 3, 1},
    {"three factors", 3, 4, 5, 3, 4, 5},
    {"C without B", 2, 0, 3, 2, 1, 3},
    {"largest design", 50, 50, 50, 50, 50, 50},
};

TEST(ConditionLayoutTest, RoundTripOverEveryCondition) {
    for (const TLayoutCase& c : LayoutCases) {
        SCOPED_TRACE(c.Name);
        const TConditionLayout layout(c.A, c.B, c.C);
        EXPECT_EQ(layout.Levels(0), c.CountedA);
        EXPECT_EQ(layout.Levels(1), c.CountedB);
        EXPECT_EQ(layout.Levels(2), c.CountedC);
        ASSERT_EQ(layout.Count(), std::int64_t{c.CountedA} * c.CountedB * c.CountedC);
        // Walking the columns in order counts the levels up like a number whose last digit is
        // C: an independent odometer beside the layout's arithmetic.
        TConditionLevels expected{0, 0, 0};
        for (std::int64_t j = 0; j < layout.Count(); ++j) {
            const TConditionLevels levels = layout.LevelsOf(j);
            ASSERT_EQ(levels, expected) << "column " << j;
            for (int f = 0; f < 3; ++f) ASSERT_EQ(layout.LevelOf(f, j), levels[f]);
            ASSERT_EQ(layout.IndexOf(levels), j);
            ASSERT_EQ(layout.IndexOf(levels[0], levels[1], levels[2]), j);
            for (int f = 2; f >= 0; --f) {
                if (++expected[f] < layout.Levels(f)) break;
                if (f > 0) expected[f] = 0;
            }
        }
    }
}

TEST(ConditionLayoutTest, ColumnsPastTheDesignReadAsFurtherLevelsOfA) {
    // A sheet wider than its design names its extra columns on from the last level of A.
    const TConditionLayout layout(2, 3, 0);
    EXPECT_EQ(layout.LevelsOf(6), (TConditionLevels{2, 0, 0}));
    EXPECT_EQ(layout.LevelsOf(10), (TConditionLevels{3, 1, 0}));
    EXPECT_EQ(layout.IndexOf(3, 1, 0), 10);
}

TEST(ConditionLayoutTest, DesignUsesItsFactorsLevels) {
    TDesign design;
    design.ApplyKind(TwoWithinOneBetween);
    design.SetLevels(0, 2);
    design.SetLevels(1, 3);
    design.SetLevels(2, 4);
    const TConditionLayout layout = design.Layout();
    EXPECT_EQ(layout.Count(), 24);
    EXPECT_EQ(ConditionCount(design), 24);
    for (std::int64_t j = 1; j <= 24; ++j) {
        int a = -1, b = -1, c = -1;
        ConditionLevels(design, j, a, b, c);
        EXPECT_EQ((TConditionLevels{a, b, c}), layout.LevelsOf(j - 1)) << "column " << j;
    }
}

TEST(LevelCountTest, NormalisedAsTheAnalysisUsesThem) {
    struct Case {
        const char* Name;
        int A, B, C;
        int WantA, WantB, WantC, WantFactors;
    };
    const Case cases[] = {
        {"one factor", 3, 0, 0, 3, 1, 1, 1},
        {"B of one level is absent", 3, 1, 4, 3, 1, 1, 1},
        {"C without B is dropped", 2, 0, 3, 2, 1, 1, 1},
        {"two factors", 2, 3, 0, 2, 3, 1, 2},
        {"C of one level is absent", 2, 3, 1, 2, 3, 1, 2},
        {"three factors", 2, 3, 4, 2, 3, 4, 3},
        {"A is kept for the analysis to refuse", 1, 3, 4, 1, 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLevelCounts counts = NormaliseLevelCounts(c.A, c.B, c.C);
        EXPECT_EQ(counts.A, c.WantA);
        EXPECT_EQ(counts.B, c.WantB);
        EXPECT_EQ(counts.C, c.WantC);
        EXPECT_EQ(counts.FactorCount, c.WantFactors);
    }
}

}   // namespace
