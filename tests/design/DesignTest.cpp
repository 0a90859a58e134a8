// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the design model: kinds, level names, the condition-to-column mapping and the
// within blocks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "design/Design.h"

namespace {

const char* const Unsupported = "WARNING: unsupported mixed design.";

// Applies the kind before setting the levels, so the given counts replace whatever ApplyKind
// chose. For example, MakeDesign(OneBetween, 3, 1, 0) keeps B at one level, which still counts as
// absent.
TDesign MakeDesign(TDesignKind kind, int a, int b, int c) {
    TDesign d;
    d.ApplyKind(kind);
    d.SetLevels(0, a);
    d.SetLevels(1, b);
    d.SetLevels(2, c);
    return d;
}

// The within flags run A, B, C. In each mixed kind the between factor comes first and the within
// factors last: OneWithinOneBetween marks only B, and OneWithinTwoBetween marks only C.
TEST(DesignKindTest, TextsFactorCountsAndWithinFlags) {
    struct Case {
        TDesignKind kind;
        const char* text;
        int factors;
        bool a, b, c;
    };
    const Case cases[] = {
        {OneBetween, "1 Between Subject Factor", 1, false, false, false},
        {TwoBetween, "2 Between Subject Factors", 2, false, false, false},
        {ThreeBetween, "3 Between Subject Factors", 3, false, false, false},
        {OneWithin, "1 Within Subject Factor", 1, true, false, false},
        {TwoWithin, "2 Within Subject Factors", 2, true, true, false},
        {ThreeWithin, "3 Within Subject Factors", 3, true, true, true},
        {OneWithinOneBetween, "2 Factors 1 Within, 1 Between", 2, false, true, false},
        {OneWithinTwoBetween, "3 Factors 1 Within, 2 Between", 3, false, false, true},
        {TwoWithinOneBetween, "3 Factors 2 Within, 1 Between", 3, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesignKindText(c.kind), c.text);
        EXPECT_EQ(FactorCountOf(c.kind), c.factors) << c.text;
        const auto flags = WithinFlagsOf(c.kind);
        EXPECT_EQ(flags[0], c.a) << c.text;
        EXPECT_EQ(flags[1], c.b) << c.text;
        EXPECT_EQ(flags[2], c.c) << c.text;
    }
    // Codes outside 0..DesignKindCount-1 have no text, while DesignKindOf below clamps them
    // instead of failing.
    EXPECT_EQ(DesignKindText(static_cast<TDesignKind>(-1)), "");
    EXPECT_EQ(DesignKindText(static_cast<TDesignKind>(DesignKindCount)), "");
    // The codes are the list's order, and a code outside it gives the nearest kind.
    for (int code = 0; code < DesignKindCount; ++code)
        EXPECT_EQ(DesignKindCode(DesignKindOf(code)), code);
    // Code 6 is the seventh entry of the list above, so the codes follow that order.
    EXPECT_EQ(DesignKindCode(OneWithinOneBetween), 6);
    EXPECT_EQ(DesignKindOf(-1), OneBetween);
    EXPECT_EQ(DesignKindOf(DesignKindCount), TwoWithinOneBetween);
}

// The start-up design is three between factors of two levels each, named by lower-case letter and
// number. That gives 2 * 2 * 2 = 8 conditions.
TEST(DesignTest, StartUpDesign) {
    const TDesign d;
    EXPECT_EQ(d.Kind, ThreeBetween);
    EXPECT_EQ(d.Observations, 9);
    const std::vector<std::vector<std::string>> names = {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}};
    const char* factorNames[] = {"A", "B", "C"};
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(d.Factors[f].Name, factorNames[f]);
        EXPECT_EQ(d.Factors[f].Levels, 2);
        EXPECT_EQ(d.Factors[f].LevelNames, names[f]);
        EXPECT_FALSE(d.Factors[f].Within);
    }
    EXPECT_EQ(ConditionCount(d), 8);
}

// Resizing keeps names already set by position ("high" survives) and fills new places with
// defaults. After shrinking to 3 and growing to 5, place four reads "a4" again.
TEST(DesignTest, LevelNamesFollowTheCount) {
    TDesign d;
    d.A().LevelNames[1] = "high";
    d.SetLevels(0, 4);
    EXPECT_EQ(d.A().LevelNames, (std::vector<std::string>{"a1", "high", "a3", "a4"}));
    d.SetLevels(0, 3);
    EXPECT_EQ(d.A().LevelNames, (std::vector<std::string>{"a1", "high", "a3"}));
    d.SetLevels(0, 5);
    EXPECT_EQ(d.A().LevelNames, (std::vector<std::string>{"a1", "high", "a3", "a4", "a5"}));
    EXPECT_EQ(d.A().Levels, 5);
    // Counts are kept within 0..50.
    d.SetLevels(0, 500);
    EXPECT_EQ(d.A().Levels, 50);
    EXPECT_EQ(d.A().LevelNames.size(), 50u);
    EXPECT_EQ(d.A().LevelNames.back(), "a50");
    d.SetLevels(1, -3);
    EXPECT_EQ(d.B().Levels, 0);
}

// SetLevels(2, 3) makes the C names c1, c2, c3 before "third" replaces the last one.
TEST(DesignTest, AbsentFactorKeepsItsNamesForLater) {
    TDesign d;
    d.B().LevelNames = {"left", "right"};
    d.SetLevels(2, 3);
    d.C().LevelNames[2] = "third";
    // Dropping B and C zeroes their counts but leaves their name lists untouched, so a later kind
    // can reuse them.
    d.ApplyKind(OneBetween);
    EXPECT_EQ(d.B().Levels, 0);
    EXPECT_EQ(d.C().Levels, 0);
    EXPECT_EQ(d.B().LevelNames, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(d.C().LevelNames, (std::vector<std::string>{"c1", "c2", "third"}));
    EXPECT_EQ(ConditionCount(d), 2);

    // ThreeBetween raises B and C to two levels, which trims C's names to two. "third" is lost,
    // while B's own names come back.
    d.ApplyKind(ThreeBetween);
    EXPECT_EQ(d.B().Levels, 2);
    EXPECT_EQ(d.C().Levels, 2);
    EXPECT_EQ(d.B().LevelNames, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(d.C().LevelNames, (std::vector<std::string>{"c1", "c2"}));

    // A single level also counts as absent and keeps the names.
    d.SetLevels(1, 1);
    EXPECT_EQ(d.B().LevelNames, (std::vector<std::string>{"left", "right"}));
    // SetLevels(1, 1) leaves B's stored names alone, but the analysis sees B as a single level,
    // that is, absent.
    EXPECT_EQ(EffectiveLevels(d.B()), 1);
}

// B is set to four before the kind is applied, so ApplyKind keeps that count rather than resetting
// it.
TEST(DesignTest, ApplyKindSetsFlagsAndLevelInvariants) {
    TDesign d;
    d.SetLevels(1, 4);
    d.ApplyKind(TwoWithin);
    EXPECT_TRUE(d.A().Within);
    EXPECT_TRUE(d.B().Within);
    EXPECT_FALSE(d.C().Within);
    EXPECT_EQ(d.B().Levels, 4);   // already used: kept
    EXPECT_EQ(d.C().Levels, 0);

    // A kind that does not use B zeroes it.
    d.ApplyKind(OneWithin);
    EXPECT_EQ(d.B().Levels, 0);
    // A kind that needs B from 0 raises it to the minimum of 2.
    d.ApplyKind(OneWithinOneBetween);
    EXPECT_EQ(d.B().Levels, 2);   // raised to 2 from below 2
    EXPECT_FALSE(d.A().Within);
    EXPECT_TRUE(d.B().Within);

    d.ApplyKind(TwoWithinOneBetween);
    EXPECT_EQ(d.Kind, TwoWithinOneBetween);
    EXPECT_EQ(d.C().Levels, 2);
    EXPECT_FALSE(d.A().Within);
    EXPECT_TRUE(d.B().Within);
    EXPECT_TRUE(d.C().Within);
}

// Every combination of used factors and within flags: the nine kinds, and the combinations
// outside them, which warn and fall back.
TEST(KindFromFactorsTest, KindsAndUnsupportedCombinations) {
    // Levels and within flags are set directly, as a caller would before asking which kind they
    // form. A factor of 0 or 1 level is unused, so "one within" with B = 1 is a one-factor design.
    struct Case {
        const char* name;
        int a, b, c;
        bool wA, wB, wC;
        TDesignKind kind;
        bool warns;
    };
    const Case cases[] = {
        {"one between", 3, 0, 0, false, false, false, OneBetween, false},
        {"one within", 3, 1, 0, true, false, false, OneWithin, false},
        {"two between", 2, 3, 0, false, false, false, TwoBetween, false},
        {"two within", 2, 3, 0, true, true, false, TwoWithin, false},
        {"B within", 2, 3, 0, false, true, false, OneWithinOneBetween, false},
        {"three between", 2, 2, 2, false, false, false, ThreeBetween, false},
        {"three within", 2, 2, 2, true, true, true, ThreeWithin, false},
        {"C within", 2, 2, 2, false, false, true, OneWithinTwoBetween, false},
        {"B and C within", 2, 2, 2, false, true, true, TwoWithinOneBetween, false},
        {"A within, B between", 2, 3, 0, true, false, false, OneWithinOneBetween, true},
        {"only A within of three", 2, 2, 2, true, false, false, TwoWithinOneBetween, true},
        {"A and C within", 2, 2, 2, true, false, true, TwoWithinOneBetween, true},
        {"only B within of three", 2, 2, 2, false, true, false, TwoWithinOneBetween, true},
        {"no used factor", 1, 0, 0, false, false, false, TwoWithinOneBetween, true},
    };
    for (const Case& c : cases) {
        TMessages messages;
        TDesign d;
        d.SetLevels(0, c.a);
        d.SetLevels(1, c.b);
        d.SetLevels(2, c.c);
        d.A().Within = c.wA;
        d.B().Within = c.wB;
        d.C().Within = c.wC;
        EXPECT_EQ(KindFromFactors(d, messages), c.kind) << c.name;
        // Supported combinations add no message. Unsupported ones add exactly one warning and fall
        // back by the number of used factors: two give OneWithinOneBetween, and three or none give
        // TwoWithinOneBetween.
        if (!c.warns) {
            EXPECT_TRUE(messages.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].Text, Unsupported);
        EXPECT_EQ(messages[0].Kind, TMessageKind::Warning);
    }
}

// The default design with C removed leaves A within and B between, which is unsupported.
// Reapplying the fallback kind then overwrites the caller's flags with that kind's own: A between,
// B within.
TEST(KindFromFactorsTest, FlagsOfTheFallbackKindAfterReapplying) {
    TMessages messages;
    TDesign d;
    d.SetLevels(2, 0);
    d.A().Within = true;
    d.B().Within = false;
    d.ApplyKind(KindFromFactors(d, messages));
    EXPECT_EQ(d.Kind, OneWithinOneBetween);
    EXPECT_FALSE(d.A().Within);
    EXPECT_TRUE(d.B().Within);
    EXPECT_EQ(messages, (TMessages{{Unsupported, TMessageKind::Warning}}));
}

// Columns are 1-based and levels 0-based, with C varying fastest. Worked example: with 3, 4, 5
// levels, column 27 gives index 26, so a = 26 / 20 = 1, the remainder 6 gives b = 6 / 5 = 1, and c
// = 6 % 5 = 1.
TEST(ConditionMappingTest, LevelsOfColumns) {
    struct Case {
        int a, b, c;   // level counts
        int j;         // column
        int la, lb, lc;
    };
    const Case cases[] = {
        {2, 3, 0, 5, 1, 1, 0},   // a2 b2
        {2, 3, 0, 3, 0, 2, 0},   // a1 b3
        {2, 3, 0, 1, 0, 0, 0},  {2, 3, 0, 6, 1, 2, 0},
        {2, 2, 2, 6, 1, 0, 1},   // a2 b1 c2
        {3, 4, 5, 60, 2, 3, 4}, {3, 4, 5, 27, 1, 1, 1},
        {3, 1, 0, 3, 2, 0, 0},   // one level counts as absent
    };
    for (const Case& c : cases) {
        TDesign d;
        d.SetLevels(0, c.a);
        d.SetLevels(1, c.b);
        d.SetLevels(2, c.c);
        int la = -1, lb = -1, lc = -1;
        // The levels start at -1 so that a value left unwritten fails the check.
        ConditionLevels(d, c.j, la, lb, lc);
        EXPECT_EQ(la, c.la) << "column " << c.j;
        EXPECT_EQ(lb, c.lb) << "column " << c.j;
        EXPECT_EQ(lc, c.lc) << "column " << c.j;
        // ConditionIndex must invert ConditionLevels for each case.
        EXPECT_EQ(ConditionIndex(d, la, lb, lc), c.j);
    }
}

TEST(ConditionMappingTest, CountsAndRoundTrip) {
    const TDesign oneFactor = MakeDesign(OneBetween, 3, 1, 0);
    EXPECT_EQ(ConditionCount(oneFactor), 3);
    // The largest design is 50 * 50 * 50 = 125000 columns. A stride of 997 samples them from
    // column 1 up without walking every one.
    const TDesign big = MakeDesign(ThreeWithin, 50, 50, 50);
    EXPECT_EQ(ConditionCount(big), 125000);
    for (std::int64_t j = 1; j <= ConditionCount(big); j += 997) {
        int a, b, c;
        ConditionLevels(big, j, a, b, c);
        EXPECT_EQ(ConditionIndex(big, a, b, c), j);
    }
}

TEST(WithinBlockTest, BlockSizesAndMembership) {
    // The block is the product of the within factors' levels, here B * C = 3 * 2 = 6. Columns 1..6
    // share A's first level and 7..12 its second, so columns 6 and 7 fall in different blocks.
    const TDesign mixed = MakeDesign(TwoWithinOneBetween, 2, 3, 2);
    EXPECT_EQ(WithinBlockSize(mixed), 6);
    EXPECT_TRUE(SameWithinBlock(mixed, 1, 6));
    EXPECT_TRUE(SameWithinBlock(mixed, 7, 12));
    EXPECT_FALSE(SameWithinBlock(mixed, 6, 7));

    // With no within factor the block size is 1, so a column is only in a block with itself.
    const TDesign between = MakeDesign(TwoBetween, 2, 3, 0);
    EXPECT_EQ(WithinBlockSize(between), 1);
    EXPECT_FALSE(SameWithinBlock(between, 1, 2));
    EXPECT_TRUE(SameWithinBlock(between, 4, 4));

    const TDesign within = MakeDesign(TwoWithin, 2, 3, 0);
    EXPECT_EQ(WithinBlockSize(within), 6);
    EXPECT_TRUE(SameWithinBlock(within, 1, 6));

    // Only C varies within subjects, so the blocks are C's four levels: columns 5..8 together, and
    // columns 4 and 5 apart.
    const TDesign cWithin = MakeDesign(OneWithinTwoBetween, 2, 2, 4);
    EXPECT_EQ(WithinBlockSize(cWithin), 4);
    EXPECT_TRUE(SameWithinBlock(cWithin, 5, 8));
    EXPECT_FALSE(SameWithinBlock(cWithin, 4, 5));
}

TEST(DesignKindTest, PredicatesFollowTheFactorsOfEachKind) {
    // The within-only kinds are those whose every used factor varies within subjects, the
    // between-only kinds those with none; the rest mix both.
    const int expectedFactors[DesignKindCount] = {1, 2, 3, 1, 2, 3, 2, 3, 3};
    for (int code = 0; code < DesignKindCount; ++code) {
        const TDesignKind kind = DesignKindOf(code);
        const int factors = FactorCountOf(kind);
        EXPECT_EQ(factors, expectedFactors[code]) << DesignKindText(kind);
        const std::array<bool, 3> within = WithinFlagsOf(kind);
        int withinCount = 0;
        for (int f = 0; f < 3; ++f) {
            // A factor past the kind's count is never flagged as within.
            if (f >= factors) {
                EXPECT_FALSE(within[f]) << DesignKindText(kind) << " factor " << f;
            }
            if (within[f]) ++withinCount;
        }
        EXPECT_EQ(IsWithinOnly(kind), withinCount == factors) << DesignKindText(kind);
        EXPECT_EQ(IsBetweenOnly(kind), withinCount == 0) << DesignKindText(kind);
        // A design that applies the kind must agree with the kind-level predicate.
        TDesign design;
        design.ApplyKind(kind);
        EXPECT_EQ(design.WithinOnly(), IsWithinOnly(kind));
    }
}

}   // namespace
