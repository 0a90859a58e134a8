// Building the graph table from the design and the descriptive table, and the automatic range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "design/Design.h"
#include "engine/Anova.h"
#include "graph/GraphData.h"
#include "sheet/Sheet.h"
#include "stats/NumberFormat.h"

namespace {

std::string LevelName(char letter, int i) {
    std::string name(1, letter);
    name.append(std::to_string(i));
    return name;
}

// A design with the given level counts (0 = absent) and level names "<letter><i>", and the
// model LoadModel makes of it (absent factors counted as one level).
struct TDesignFixture {
    TDesign Design;
    TANOVAModel Model;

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
        Model.AName = names[0];
        Model.BName = names[1];
        Model.CName = names[2];
        Model.ALevels = a;
        Model.BLevels = b > 1 ? b : 1;
        Model.CLevels = c > 1 ? c : 1;
        Model.FactorCount = 1 + (b > 1) + (c > 1);
    }
    int Conditions() const { return Model.ALevels * Model.BLevels * Model.CLevels; }
};

// A descriptive table whose condition column j shows the mean "j.25" and, in spread row 4 + e,
// the text of 100 j + 10 e.
TSheet NumberedTable(int conditions) {
    TSheet table(conditions + 1, 12);
    for (int j = 1; j <= conditions; ++j) {
        table.SetCell(j, 4, std::to_string(j) + ".25");
        for (int e = 1; e <= 4; ++e) table.SetCell(j, 4 + e, std::to_string(100 * j + 10 * e));
    }
    return table;
}

}   // namespace

TEST(ReadGraf, OneFactorPlotsOneLineNamedAfterTheFactor) {
    TMessages messages;
    TDesignFixture f(4, 0, 0);
    const TSheet table = NumberedTable(4);
    TGraphData data;
    TGraphOptions options;
    // The arrangement selector is ignored with one factor.
    EXPECT_TRUE(ReadGraf(data, options, {1, 3, 2}, f.Model, f.Design, table, messages));
    EXPECT_TRUE(data.Ready);
    EXPECT_EQ(data.ColumnCount, 2);
    EXPECT_EQ(data.PositionCount, 4);
    EXPECT_EQ(data.LineName(1), "Drug");
    EXPECT_EQ(data.LineFactorName, "");   // the one line already bears the factor's name
    EXPECT_EQ(options.Caption, "Drug");
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(data.PositionName(p), LevelName('a', p));
        EXPECT_FLOAT_EQ(data.Value(p, 1), p + 0.25f);
        EXPECT_FLOAT_EQ(data.Value(p, 2), 100.0f * p + 10);
    }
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
    const TSheet table = NumberedTable(f.Conditions());
    for (const TCase& c : cases) {
        SCOPED_TRACE("arrangement " + std::to_string(c.Arrangement));
        TGraphData data;
        TGraphOptions options;
        ASSERT_TRUE(ReadGraf(data, options, {2, c.Arrangement, c.Held}, f.Model, f.Design, table,
                             messages));
        EXPECT_EQ(data.PositionCount, c.Positions);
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
    const TSheet table = NumberedTable(6);
    TGraphData data;
    TGraphOptions options;
    // "BxA": B along the axis, a line per level of A; the held level is ignored.
    ASSERT_TRUE(ReadGraf(data, options, {1, 1, 2}, f.Model, f.Design, table, messages));
    EXPECT_EQ(options.Caption, "Drug*Dose");
    EXPECT_EQ(data.PositionCount, 3);
    EXPECT_EQ(data.ColumnCount, 4);
    EXPECT_EQ(data.LineName(2), "a2");
    // Line a2 at b3 is column (2-1)*3 + 3 = 6.
    EXPECT_FLOAT_EQ(data.Value(3, 2), 6.25f);
    EXPECT_FLOAT_EQ(data.Value(3, 4), 610.0f);
}

TEST(ReadGraf, HeldLevelBeyondTheHeldFactorIsBroughtInside) {
    TMessages messages;
    TDesignFixture f(2, 3, 4);
    const TSheet table = NumberedTable(f.Conditions());
    TGraphData data;
    TGraphOptions options;
    // "BxC" holds A, which has 2 levels: 99 reads the second.
    ASSERT_TRUE(ReadGraf(data, options, {0, 4, 99}, f.Model, f.Design, table, messages));
    EXPECT_EQ(options.Caption, "Dose*Time at a2");
    EXPECT_FLOAT_EQ(data.Value(1, 1), 13.25f);
}

TEST(ReadGraf, NoErrorBarsRepeatTheMeansAndTheRangeCoversThemOnly) {
    TMessages messages;
    TDesignFixture f(3, 0, 0);
    TSheet table(4, 12);
    const char* means[] = {"3.20", "4.50", "5.10"};
    const char* sds[] = {"0.80", "1.10", "0.90"};
    for (int j = 1; j <= 3; ++j) {
        table.SetCell(j, 4, means[j - 1]);
        table.SetCell(j, 5, sds[j - 1]);
    }
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Model, f.Design, table, messages));
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(data.Value(p, 2), data.Value(p, 1));
    EXPECT_DOUBLE_EQ(options.RangeMin, 3);
    EXPECT_DOUBLE_EQ(options.RangeMax, 6);
    EXPECT_DOUBLE_EQ(options.TickSpacing, 1);

    // With the standard deviations the scan includes them: lo 0.8, hi 5.1, spacing 1, 0..6.
    ASSERT_TRUE(ReadGraf(data, options, {1, 0, 1}, f.Model, f.Design, table, messages));
    EXPECT_FLOAT_EQ(data.Value(2, 2), 1.1f);
    EXPECT_DOUBLE_EQ(options.RangeMin, 0);
    EXPECT_DOUBLE_EQ(options.RangeMax, 6);
    EXPECT_DOUBLE_EQ(options.TickSpacing, 1);
}

TEST(ReadGraf, CellThatIsNotANumberIsReportedAndLeavesTheTableNotReady) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    const TCase cases[] = {{"", "\"\" is an invalid float"},
                           {"abc", "\"abc\" is an invalid float"}};
    for (const TCase& c : cases) {
        TMessages messages;
        TDesignFixture f(3, 0, 0);
        TSheet table = NumberedTable(3);
        table.SetCell(2, 6, c.Text);
        TGraphData data;
        TGraphOptions options;
        ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Model, f.Design, table, messages));
        EXPECT_FALSE(ReadGraf(data, options, {2, 0, 1}, f.Model, f.Design, table, messages));
        EXPECT_FALSE(data.Ready);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].Text, c.Message);
    }
}

TEST(ReadGraf, ReadsCellsWithTheLocaleDecimalSeparator) {
    TMessages messages;
    const TLocaleFormat saved = LocaleFormat();
    SetLocaleFormat({',', '.'});
    TDesignFixture f(2, 0, 0);
    TSheet table(3, 12);
    table.SetCell(1, 4, "1,50");
    table.SetCell(2, 4, "-2,25");
    TGraphData data;
    TGraphOptions options;
    const bool ok = ReadGraf(data, options, {0, 0, 1}, f.Model, f.Design, table, messages);
    SetLocaleFormat(saved);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(data.Value(1, 1), 1.5f);
    EXPECT_FLOAT_EQ(data.Value(2, 1), -2.25f);
}

TEST(ReadGraf, LongNamesAreCutTo255Characters) {
    TMessages messages;
    TDesignFixture f(2, 2, 0);
    const std::string longName(300, 'x');
    f.Design.Factors[0].LevelNames[1] = longName;
    f.Design.Factors[1].LevelNames[0] = longName;
    f.Model.AName = longName;
    const TSheet table = NumberedTable(4);
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, f.Model, f.Design, table, messages));
    EXPECT_EQ(data.PositionName(2), std::string(255, 'x'));
    EXPECT_EQ(data.LineName(1), std::string(255, 'x'));

    TDesignFixture one(2, 0, 0);
    one.Model.AName = longName;
    ASSERT_TRUE(ReadGraf(data, options, {0, 0, 1}, one.Model, one.Design, table, messages));
    EXPECT_EQ(data.LineName(1), std::string(255, 'x'));
}

TEST(ReadGraf, LineFactorWithManyLevelsKeepsEveryLine) {
    TMessages messages;
    TDesignFixture f(2, 50, 0);
    const TSheet table = NumberedTable(100);
    TGraphData data;
    TGraphOptions options;
    ASSERT_TRUE(ReadGraf(data, options, {1, 0, 1}, f.Model, f.Design, table, messages));
    EXPECT_EQ(data.ColumnCount, 100);
    EXPECT_EQ(data.LineName(50), "b50");
    // Line b50 at a2 reads condition 100; its error value is table column 50 + 50.
    EXPECT_FLOAT_EQ(data.Value(2, 50), 100.25f);
    EXPECT_FLOAT_EQ(data.Value(2, 100), 10010.0f);
}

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
        {"range above 10000", {100, 12100}, 100, 12100, 0},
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
        data.Reset(static_cast<int>(c.Values.size()), 1);
        for (std::size_t i = 0; i < c.Values.size(); ++i)
            data.SetValue(static_cast<int>(i) + 1, 1, c.Values[i]);
        TGraphOptions options;
        ASSERT_TRUE(AutoRange(data, options));
        EXPECT_NEAR(options.RangeMin, c.Min, 1e-9);
        EXPECT_NEAR(options.RangeMax, c.Max, 1e-9);
        EXPECT_DOUBLE_EQ(options.TickSpacing, c.Spacing);
    }
}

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
