// SPDX-License-Identifier: GPL-3.0-or-later
// Building the graph table from the design and the condition records, and the automatic range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "design/Design.h"
#include "graph/GraphData.h"
#include "results/ResultRecords.h"
#include "stats/NumberFormat.h"

namespace {

// The letter followed by the 1-based index, so ('b', 3) gives "b3".
std::string LevelName(char letter, int i) {
    std::string name(1, letter);
    name.append(std::to_string(i));
    return name;
}

// A design with the given level counts (0 = absent) and level names "<letter><i>".
struct TDesignFixture {
    // All three factors are always filled; a factor with count 0 has no level names.
    TDesign Design;
    // The number of conditions of the design, used to size the record table.
    int Count = 0;   // conditions

    // Sets each factor's name, level count and level names "<letter><i>".
    TDesignFixture(int a, int b, int c) {
        const int counts[3] = {a, b, c};
        const char letters[3] = {'a', 'b', 'c'};
        const char* names[3] = {"Drug", "Dose", "Time"};
        for (int f = 0; f < 3; ++f) {
            TFactor& factor = Design.Factors[f];
            factor.Name = names[f];
            factor.Levels = counts[f];
            factor.LevelNames.clear();
            for (int i = 1; i <= counts[f]; ++i)
                factor.LevelNames.push_back(LevelName(letters[f], i));
        }
        // b counts only above one level, and c only when b does too: (2, 3, 4) gives 24, (4, 0, 0)
        // gives 4, and (2, 0, 4) gives 2.
        Count = a * (b > 1 ? b : 1) * (b > 1 && c > 1 ? c : 1);
    }
    int Conditions() const { return Count; }
};

// Condition records where condition j has the mean j.25 and spread e (1 SD, 2 SE, 3 variance,
// 4 confidence interval) 100 j + 10 e.
std::vector<TConditionResult> NumberedConditions(int count) {
    // Records are stored 0-based, while their Column numbers run from 1.
    std::vector<TConditionResult> conditions(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j) {
        TConditionResult& c = conditions[static_cast<std::size_t>(j - 1)];
        // Condition 3, for example, gets mean 3.25, SD 310, SE 320, variance 330 and CI 340.
        c.Column = j;
        c.Mean = j + 0.25;
        c.SD = 100 * j + 10;
        c.SE = 100 * j + 20;
        c.Variance = 100 * j + 30;
        c.CI = 100 * j + 40;
    }
    return conditions;
}

}   // namespace

// The selector reads {error choice, arrangement, held level}; error choice 1 gives the SD column,
// as the checks below show.
TEST(ReadGraf, OneFactorPlotsOneLineNamedAfterTheFactor) {
    TMessages messages;
    TDesignFixture f(4, 0, 0);
    const std::vector<TConditionResult> table = NumberedConditions(4);
    TGraphData data;
    TGraphOptions options;
    // The arrangement selector is ignored with one factor.
    EXPECT_TRUE(ReadGraf(data, options, {1, 3, 2}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_TRUE(data.Ready);
    // One line gives one mean column plus one error column.
    EXPECT_EQ(data.ColumnCount, 2);
    EXPECT_EQ(data.PositionCount, 4);
    EXPECT_EQ(data.LineName(1), "Drug");
    EXPECT_EQ(data.LineFactorName, "");   // the one line already bears the factor's name
    EXPECT_EQ(options.Caption, "Drug");
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(data.PositionName(p), LevelName('a', p));
        // Position 2 reads condition 2: mean 2.25 and SD 210.
        EXPECT_FLOAT_EQ(data.Value(p, 1), p + 0.25f);
        EXPECT_FLOAT_EQ(data.Value(p, 2), 100.0f * p + 10);
    }
    // A successful read leaves no messages.
    EXPECT_TRUE(messages.empty());
}

// Every arrangement of a 2 x 3 x 4 design: the point (p, l) reads column
// (a-1)*12 + (b-1)*4 + c with (a, b, c) from the arrangement and the held level.
TEST(ReadGraf, ArrangementsReadTheRightConditionAndNameTheGraph) {
    struct TCase {
        int Arrangement, Held;
        int Positions, Lines;
        int P, L, Column;
        const char* LineName;
        const char* PositionName;
        const char* Caption;
        const char* LineFactor;   // heads the legend
    };
    // For arrangement 2 with held level 2, the point (2, 4) maps to a = 2, b = 2, c = 4, so the
    // column is 1*12 + 1*4 + 4 = 20 and the mean is 20.25.
    const TCase cases[] = {
        {0, 3, 2, 3, 2, 3, 23, "b3", "a2", "Drug*Dose at c3", "Dose"},   // (p, l, h) = (2, 3, 3)
        {1, 3, 3, 2, 2, 1, 7, "a1", "b2", "Drug*Dose at c3", "Drug"},    // (l, p, h) = (1, 2, 3)
        {2, 2, 2, 4, 2, 4, 20, "c4", "a2", "Drug*Time at b2", "Time"},   // (p, h, l) = (2, 2, 4)
        {3, 3, 4, 2, 4, 1, 12, "a1", "c4", "Drug*Time at b3", "Drug"},   // (l, h, p) = (1, 3, 4)
        {4, 2, 3, 4, 3, 2, 22, "c2", "b3", "Dose*Time at a2", "Time"},   // (h, p, l) = (2, 3, 2)
        {5, 1, 4, 3, 1, 3, 9, "b3", "c1", "Dose*Time at a1", "Dose"},    // (h, l, p) = (1, 3, 1)
    };
    TMessages messages;
    TDesignFixture f(2, 3, 4);
    // The table holds 24 records, one per condition of the 2 x 3 x 4 design.
    const std::vector<TConditionResult> table = NumberedConditions(f.Conditions());
    for (const TCase& c : cases) {
        SCOPED_TRACE("arrangement " + std::to_string(c.Arrangement));
        // Fresh data and options for each case, so no result carries over between arrangements.
        TGraphData data;
        TGraphOptions options;
        ASSERT_TRUE(ReadGraf(data, options, {2, c.Arrangement, c.Held}, f.Design, table, messages,
                             TLocaleFormat{}));
        EXPECT_EQ(data.PositionCount, c.Positions);
        // Each line has a mean column and an error column.
        EXPECT_EQ(data.ColumnCount, 2 * c.Lines);
        EXPECT_EQ(data.LineName(c.L), c.LineName);
        EXPECT_EQ(data.PositionName(c.P), c.PositionName);
        EXPECT_EQ(options.Caption, c.Caption);
        EXPECT_EQ(data.LineFactorName, c.LineFactor);
        EXPECT_FLOAT_EQ(data.Value(c.P, c.L), c.Column + 0.25f);
        // Error choice 2 reads row 6: 100 j + 20, in the column of the same line after the means.
        EXPECT_FLOAT_EQ(data.Value(c.P, c.Lines + c.L), 100.0f * c.Column + 20);
    }
}

TEST(ReadGraf, TwoFactorsHaveNoHeldLevelInTheCaption) {
    TMessages messages;
    TDesignFixture f(2, 3, 0);
    const std::vector<TConditionResult> table = NumberedConditions(6);
    TGraphData data;
    TGraphOptions options;
    // "BxA": B along the axis, a line per level of A; the held level is ignored.
    ASSERT_TRUE(ReadGraf(data, options, {1, 1, 2}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(options.Caption, "Drug*Dose");
    EXPECT_EQ(data.PositionCount, 3);
    EXPECT_EQ(data.ColumnCount, 4);
    EXPECT_EQ(data.LineName(2), "a2");
    // Line a2 at b3 is column (2-1)*3 + 3 = 6.
    EXPECT_FLOAT_EQ(data.Value(3, 2), 6.25f);
    EXPECT_FLOAT_EQ(data.Value(3, 4), 610.0f);
}

// Arrangement 4 holds A; the held level 99 is brought down to 2, and position b1 on line c1 reads
// column 12 + 0 + 1 = 13, giving 13.25.
TEST(ReadGraf, HeldLevelBeyondTheHeldFactorIsBroughtInside) {
    TMessages messages;
    TDesignFixture f(2, 3, 4);
    const std::vector<TConditionResult> table = NumberedConditions(f.Conditions());
    TGraphData data;
    TGraphOptions options;
    // "BxC" holds A, which has 2 levels: 99 reads the second.
    ASSERT_TRUE(ReadGraf(data, options, {0, 4, 99}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(options.Caption, "Dose*Time at a2");
    EXPECT_FLOAT_EQ(data.Value(1, 1), 13.25f);
}

// With error choice 0 the error column repeats the mean, so the range is taken from the means
// alone: 3.2 to 5.1 gives 3 to 6 with spacing 1.
TEST(ReadGraf, NoErrorBarsRepeatTheMeansAndTheRangeCoversThemOnly) {
    TMessages messages;
    TDesignFixture f(3, 0, 0);
    std::vector<TConditionResult> table(3);
    const double means[] = {3.2, 4.5, 5.1};
    const double sds[] = {0.8, 1.1, 0.9};
    // Only Mean and SD are set; every other field keeps its default.
    for (int j = 1; j <= 3; ++j) {
        table[j - 1].Mean = means[j - 1];
        table[j - 1].SD = sds[j - 1];
    }
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(data.Value(p, 2), data.Value(p, 1));
    EXPECT_DOUBLE_EQ(options.RangeMin, 3);
    EXPECT_DOUBLE_EQ(options.RangeMax, 6);
    EXPECT_DOUBLE_EQ(options.TickSpacing, 1);

    // With the standard deviations the scan includes them: lo 0.8, hi 5.1, spacing 1, 0..6.
    ASSERT_TRUE(ReadGraf(data, options, {1, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_FLOAT_EQ(data.Value(2, 2), 1.1f);
    EXPECT_DOUBLE_EQ(options.RangeMin, 0);
    EXPECT_DOUBLE_EQ(options.RangeMax, 6);
    EXPECT_DOUBLE_EQ(options.TickSpacing, 1);
}

// The first case gives only 2 records for 3 conditions; the second gives condition 2 a NaN
// standard error.
TEST(ReadGraf, ValueThatIsNotANumberIsReportedAndLeavesTheTableNotReady) {
    struct TCase {
        const char* Name;
        int Count;   // condition records
        double SE;   // of condition 2
        const char* Message;
    };
    const TCase cases[] = {
        {"condition without a record", 2, 220, "\"\" is an invalid float"},
        {"standard error not a number", 3, std::nan(""), "\"NaN\" is an invalid float"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessages messages;
        TDesignFixture f(3, 0, 0);
        std::vector<TConditionResult> table = NumberedConditions(c.Count);
        // In the first case 220 is the value this record already has, so only the missing third
        // record is at fault.
        if (c.Count >= 2) table[1].SE = c.SE;
        TGraphData data;
        TGraphOptions options;
        // In the NaN case a read without error bars first succeeds, since SE is not read then; the
        // failed read that follows must clear Ready again.
        if (c.Count == 3)
            ASSERT_TRUE(
                ReadGraf(data, options, {0, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
        EXPECT_FALSE(
            ReadGraf(data, options, {2, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
        EXPECT_FALSE(data.Ready);
        // Exactly one message names the bad value.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Text, c.Message);
    }
}

// The graph plots the records' own numbers, not the grid's two-decimal texts, and the
// spreads of a fully within-subject design are the normalised ones. Means 0.0041 and 0.0063
// stay apart and get ticks of their own magnitude.
TEST(ReadGraf, PlotsTheUnroundedNumbersOfTheRecords) {
    TMessages messages;
    TDesignFixture f(2, 0, 0);
    std::vector<TConditionResult> table(2);
    table[0].Mean = 3.14159;
    table[0].SD = 0.126;
    table[1].Mean = -2.004;
    table[1].SD = 7;
    table[1].Normalised = true;
    table[1].NormSD = 1.005001;
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {1, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    // Exact float equality shows each value is the float of the record's double, with no rounding
    // to two decimals.
    EXPECT_EQ(data.Value(1, 1), 3.14159f);
    EXPECT_EQ(data.Value(1, 2), 0.126f);
    EXPECT_EQ(data.Value(2, 1), -2.004f);
    EXPECT_EQ(data.Value(2, 2), 1.005001f);

    // Records are reset to their defaults before the small-magnitude example.
    table[0] = {};
    table[1] = {};
    table[0].Mean = 0.0041;
    table[1].Mean = 0.0063;
    table[0].SE = table[1].SE = 0.00078;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(data.Value(1, 1), 0.0041f);
    EXPECT_EQ(data.Value(2, 1), 0.0063f);
    // With SE bars the scan includes 0.00078, so the minimum drops to 0; the range is 0 to 0.007
    // with spacing 0.001.
    ASSERT_TRUE(ReadGraf(data, options, {2, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(data.Value(1, 2), 0.00078f);
    EXPECT_DOUBLE_EQ(options.TickSpacing, 0.001);
    EXPECT_NEAR(options.RangeMin, 0, 1e-12);
    EXPECT_NEAR(options.RangeMax, 0.007, 1e-12);
    EXPECT_TRUE(messages.empty());
}

// With a comma decimal separator, the means still come back as 1.5 and -2.25 and no message is
// raised.
TEST(ReadGraf, ReadsNumbersWithTheLocaleDecimalSeparator) {
    TMessages messages;
    const TLocaleFormat comma{',', '.'};
    TDesignFixture f(2, 0, 0);
    std::vector<TConditionResult> table(2);
    table[0].Mean = 1.5;
    table[1].Mean = -2.25;
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Design, table, messages, comma));
    EXPECT_FLOAT_EQ(data.Value(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(data.Value(2, 1), -2.25f);
    EXPECT_TRUE(messages.empty());
}

// Level names and factor names longer than 255 characters are cut to their first 255.
TEST(ReadGraf, LongNamesAreCutTo255Characters) {
    TMessages messages;
    TDesignFixture f(2, 2, 0);
    const std::string longName(300, 'x');
    f.Design.Factors[0].LevelNames[1] = longName;
    f.Design.Factors[1].LevelNames[0] = longName;
    f.Design.Factors[0].Name = longName;
    const std::vector<TConditionResult> table = NumberedConditions(4);
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(data.PositionName(2), std::string(255, 'x'));
    EXPECT_EQ(data.LineName(1), std::string(255, 'x'));

    // The one-factor design reuses the four-record table, which has more records than its two
    // conditions need.
    TDesignFixture one(2, 0, 0);
    one.Design.Factors[0].Name = longName;
    // With one factor the line is named after the factor, so the cut applies to the factor name
    // too.
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, one.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(data.LineName(1), std::string(255, 'x'));
}

// Fifty lines give 50 mean columns and 50 error columns, 100 in all.
TEST(ReadGraf, LineFactorWithManyLevelsKeepsEveryLine) {
    TMessages messages;
    TDesignFixture f(2, 50, 0);
    const std::vector<TConditionResult> table = NumberedConditions(100);
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {1, 0, 1}, f.Design, table, messages, TLocaleFormat{}));
    EXPECT_EQ(data.ColumnCount, 100);
    EXPECT_EQ(data.LineName(50), "b50");
    // Line b50 at a2 reads condition 100; its error value is table column 50 + 50.
    EXPECT_FLOAT_EQ(data.Value(2, 50), 100.25f);
    // Its SD is 100*100 + 10 = 10010, stored in the error column 50 + 50 = 100.
    EXPECT_FLOAT_EQ(data.Value(2, 100), 10010.0f);
}

// Each case lists the scanned values with the expected minimum, maximum and spacing; neighbouring
// cases mark the boundaries, for example a range of 250 gets spacing 25 while 251 gets 50, and
// equal values give spacing 0 with minimum equal to maximum.
TEST(AutoRange, ExamplesAndBoundaries) {
    struct TCase {
        const char* Name;
        std::vector<float> Values;
        double Min, Max, Spacing;
    };
    const TCase cases[] = {
        {"means and SDs", {3.2f, 4.5f, 5.1f, 0.8f, 1.1f, 0.9f}, 0, 6, 1},
        {"around zero", {-0.35f, 0.42f}, -0.4, 0.5, 0.1},
        {"all equal", {3, 3, 3}, 3, 3, 0},
        {"range 12000", {100, 12100}, 0, 12500, 2500},
        {"range 400000", {0, 400000}, 0, 450000, 50000},
        {"range 0.0022", {0.0041f, 0.0063f}, 0.004, 0.007, 0.001},
        {"range 0.08", {0.2f, 0.28f}, 0.2, 0.29, 0.01},
        {"range 0.00005", {-0.000025f, 0.000025f}, -0.00003, 0.00003, 0.00001},
        {"negative multiple moves down", {-5, -1}, -6, 0, 1},
        {"zero ends stay", {0, 7}, 0, 8, 1},
        {"range exactly 1", {2, 3}, 2, 3.1, 0.1},
        {"range exactly 10", {0, 10}, 0, 11, 1},
        {"range 250", {0, 250}, 0, 275, 25},
        {"range 251", {10, 261}, 0, 300, 50},
        {"range 600", {120, 720}, 100, 800, 100},
        {"range 2000", {-30, 1970}, -250, 2000, 250},
        {"range 4000", {0, 4000}, 0, 4500, 500},
        {"range 10000", {1, 10001}, 0, 11000, 1000},
        {"range 50", {-2, 48}, -10, 50, 10},
        {"not-a-number skipped", {std::nanf(""), 2, 5}, 2, 6, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGraphData data;
        // One column with one position per value, so every value is scanned.
        data.Reset(static_cast<int>(c.Values.size()), 1);
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            data.SetValue(static_cast<int>(i) + 1, 1, c.Values[i]);
        TGraphOptions options;
        // AutoRange returns true when the table has values to scan.
        ASSERT_TRUE(AutoRange(data, options));
        EXPECT_NEAR(options.RangeMin, c.Min, 1e-9);
        EXPECT_NEAR(options.RangeMax, c.Max, 1e-9);
        EXPECT_DOUBLE_EQ(options.TickSpacing, c.Spacing);
    }
}

// No table, zero columns or zero positions each make AutoRange return false and leave the preset
// range and spacing untouched.
TEST(AutoRange, EmptyTableChangesNothing) {
    TGraphOptions options;
    options.RangeMin = -1;
    options.RangeMax = 9;
    options.TickSpacing = 2;
    TGraphData data;
    EXPECT_FALSE(AutoRange(data, options));
    data.Reset(3, 0);
    EXPECT_FALSE(AutoRange(data, options));
    data.Reset(0, 2);
    EXPECT_FALSE(AutoRange(data, options));
    EXPECT_EQ(options.RangeMin, -1);
    EXPECT_EQ(options.RangeMax, 9);
    EXPECT_EQ(options.TickSpacing, 2);
}
