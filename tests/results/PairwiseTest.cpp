// SPDX-License-Identifier: GPL-3.0-or-later
// Which pairs are compared, which test each gets, and the exact text of every line form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "results/Descriptives.h"
#include "results/Pairwise.h"
#include "results/ResultsTestSupport.h"
#include "support/MessageTexts.h"

using namespace results_test;

namespace {

using TLines = std::vector<std::string>;

// The pairwise lines (after the empty line and the heading) of one DescriptiveStats call.
struct TPairRun {
    std::string Heading;
    TLines Lines;
    TResults Results;
};

TPairRun Pairs(const TRows& rows, const TDesign& design, double errorDf, double errorMS) {
    const TCellBuffer buffer = MakeBuffer(rows);
    TPairRun run;
    const bool withinOnly = design.Kind >= OneWithin && design.Kind <= ThreeWithin;
    DescriptiveStats(&buffer, design, false, withinOnly, errorDf, errorMS, run.Results,
                     TLocaleFormat{});
    const TLines& memo = run.Results.Memo.Lines();
    EXPECT_GE(memo.size(), 2u);
    EXPECT_EQ(memo[0], "");
    run.Heading = memo.size() > 1 ? memo[1] : "";
    if (memo.size() > 2) run.Lines.assign(memo.begin() + 2, memo.end());
    return run;
}

const std::string TukeyHeading = "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]";

}   // namespace

TEST(Pairwise, ConditionNamesFollowTheLevelsOfEachColumn) {
    const TDesign one = MakeDesign(OneBetween, {{"a1", "a2"}});
    const TDesign three =
        MakeDesign(ThreeBetween, {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2", "c3"}});
    const TDesign mixed =
        MakeDesign(TwoWithinOneBetween, {{"young", "old"}, {"t1", "t2"}, {"x", "y"}});
    struct TCase {
        const TDesign* Design;
        int Column;
        std::string Name;
    } cases[] = {
        {&one, 1, "[a1]"},
        {&one, 2, "[a2]"},
        {&three, 9, "[a2_b1_c3]"},   // A slowest, C fastest
        {&three, 12, "[a2_b2_c3]"},
        {&mixed, 6, "[old_t1_y]"},
        // Columns beyond the design's conditions (a sheet wider than its design) get default names.
        {&one, 3, "[a3]"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ConditionName(*c.Design, c.Column), c.Name) << c.Column;
    EXPECT_EQ(PairLabel(one, 1, 2), "[a1]vs[a2]");
}

TEST(Pairwise, PooledSDAndCohensD) {
    EXPECT_DOUBLE_EQ(PooledSD(3, 1, 5, 2), 1.5);   // sqrt((2 * 1 + 4 * 4) / 8)
    EXPECT_EQ(PooledSD(1, 3, 5, 2), 0);
    // Sums of (1, 2, 5) and (3, 4, 7). R: 2 / sqrt((2 * var(x) + 2 * var(y)) / 6) = 1.1766968
    EXPECT_NEAR(CohensD(3, 30, 8, 3, 74, 14), 1.1766968108291, 1e-12);
    EXPECT_EQ(CohensD(3, 12, 6, 3, 27, 9), 0);   // both samples without spread
}

TEST(Pairwise, StarsFollowTheCriticalValuesOfTheStudentizedRange) {
    // dfQ = 9 and k = 3: qtukey(0.95, 3, 9) = 3.948, qtukey(0.99, 3, 9) = 5.428.
    // Q of low vs mid2 = 2.5 / sqrt(17 / 48) = 4.2008 lies between them.
    const TRows rows = {{4, 7, 9}, {5, 8, 11}, {3, 6, 10}, {6, 7, 12}};
    const TPairRun run = Pairs(rows, BetweenDesign(), 9, 17.0 / 12);
    EXPECT_EQ(run.Heading, TukeyHeading);
    ASSERT_EQ(run.Lines.size(), 3u);
    EXPECT_NE(run.Lines[0].find("  Q=4.2008*"), std::string::npos) << run.Lines[0];
    EXPECT_EQ(run.Lines[0].substr(run.Lines[0].size() - 2), "8*");
    EXPECT_EQ(run.Results.Pairs[0].Stars, "*");
    EXPECT_NEAR(run.Results.Pairs[0].Q, 4.20084025208403, 1e-12);
    EXPECT_EQ(run.Results.DfQ, 9);
    EXPECT_EQ(run.Results.MeansCompared, 3);
}

TEST(Pairwise, FewDegreesOfFreedomGiveThePlainHeading) {
    // Three conditions of two values: dfQ = 3.
    const TDesign design = MakeDesign(OneBetween, {{"a1", "a2", "a3"}});
    const TPairRun run = Pairs({{1, 3, 6}, {2, 5, 9}}, design, 3, 1.0);
    EXPECT_EQ(run.Heading, "PAIRWISE COMPARISONS");
    ASSERT_EQ(run.Lines.size(), 3u);
    for (const std::string& line : run.Lines) EXPECT_EQ(line.find("Q="), std::string::npos);
}

TEST(Pairwise, ElevenMeansGetTheLegendButNoQ) {
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i) names.push_back(std::string("l").append(std::to_string(i)));
    const TDesign design = MakeDesign(OneBetween, {names});
    TRows rows(2, std::vector<double>(11));
    for (int c = 0; c < 11; ++c) {
        rows[0][c] = c;
        rows[1][c] = 2 * c + 1;
    }
    const TPairRun run = Pairs(rows, design, 11, 0.5);
    EXPECT_EQ(run.Heading, TukeyHeading);
    ASSERT_EQ(run.Lines.size(), 55u);
    for (const std::string& line : run.Lines) EXPECT_EQ(line.find("Q="), std::string::npos);
}

TEST(Pairwise, DegenerateTestsPrintTheirNeutralValues) {
    // Paired differences all equal and non-zero: t = 0 and p = -1.
    const TDesign within = MakeDesign(OneWithin, {{"a1", "a2"}});
    const TPairRun paired = Pairs({{1, 3}, {2, 4}, {5, 7}}, within, 2, 0.0);
    EXPECT_EQ(paired.Lines, TLines{"[a1]vs[a2] t(2)=0.00  p< -1.0000   CohensD = 1.1767"});

    // Independent samples with equal n, means and sums of squares: t = 0 and p = 1.
    const TDesign between = MakeDesign(OneBetween, {{"a1", "a2"}});
    const TPairRun equal = Pairs({{1, 1}, {2, 2}, {3, 3}}, between, 4, 0.0);
    EXPECT_EQ(equal.Lines, TLines{"[a1]vs[a2] t(4)=0.00  p< 1.0000"});
}

// Values that sum to zero or less are compared like any other.
// R: t.test(c(-1, -2, -3), c(-4, -5, -6), var.equal = TRUE): t = 3.6742, p = 0.021312.
TEST(Pairwise, NegativeConditionsAreCompared) {
    const TDesign between = MakeDesign(OneBetween, {{"a1", "a2"}});
    const TPairRun run = Pairs({{-1, -4}, {-2, -5}, {-3, -6}}, between, 4, 0.0);
    EXPECT_EQ(run.Lines, TLines{"[a1]vs[a2] t(4)=3.67  p< 0.0213"});
    EXPECT_NEAR(run.Results.Pairs[0].P, 0.0213116411287567, 1e-7);
}

// Paired tests use the rows where both conditions have a value; a pair of complete columns
// takes its sums another way than a pair with a gap, and both must agree with R:
// t.test(c1, c2, paired = TRUE) with c1 = c(5,7,6,9,8), c2 = c(4,6,NA,7,7), c3 = c(3,6,5,5,4):
// (1,2) t = 5, df = 3, p = 0.015392; (1,3) t = 3.5386, df = 4, p = 0.024044;
// (2,3) t = 2.3238, df = 3, p = 0.10273. Cohen's d from the paired rows' means and SDs.
TEST(Pairwise, PairedTestsUseTheRowsWhereBothConditionsHaveAValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TDesign within = MakeDesign(OneWithin, {{"a1", "a2", "a3"}});
    const TPairRun run =
        Pairs({{5, 4, 3}, {7, 6, 6}, {6, nan, 5}, {9, 7, 5}, {8, 7, 4}}, within, 0, 0.0);
    struct TExpected {
        double T, DF, P, D;
    } expected[] = {
        {5, 3, 0.0153924380733023, 0.920574617898323},
        {3.53860694771753, 4, 0.0240435287993738, 1.94665705356915},
        {2.32379000772445, 3, 0.102728078858399, 1.27920429813366},
    };
    ASSERT_EQ(run.Results.Pairs.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        const TPairResult& pair = run.Results.Pairs[k];
        EXPECT_NEAR(pair.T, expected[k].T, 1e-12) << k;
        EXPECT_EQ(pair.DF, expected[k].DF) << k;
        EXPECT_NEAR(pair.P, expected[k].P, 1e-7) << k;
        EXPECT_NEAR(pair.D, expected[k].D, 1e-12) << k;
    }
}

TEST(Pairwise, ConditionsWithoutEnoughValuesAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Between: the middle condition has a single value; only the outer pair is compared.
    const TDesign between = MakeDesign(OneBetween, {{"a1", "a2", "a3"}});
    const TPairRun run = Pairs({{1, 7, 4}, {2, nan, 6}, {3, nan, 5}}, between, 0, 0.0);
    ASSERT_EQ(run.Lines.size(), 1u);
    EXPECT_EQ(run.Lines[0].substr(0, 10), "[a1]vs[a3]");
    // Its descriptives: the single value as mean, no spread, no interval, one value.
    const auto stats = StatRows(run.Results.Grid);
    EXPECT_EQ(stats[0][1], "7.00");
    EXPECT_EQ(stats[1][1], "0.00");
    EXPECT_EQ(stats[4][1], "0.00");
    EXPECT_EQ(stats[5][1], "1");

    // Within: pairs are taken over the rows where both have a value; one such row is not enough.
    const TDesign within = MakeDesign(OneWithin, {{"a1", "a2", "a3"}});
    const TPairRun paired = Pairs({{1, 2, nan}, {2, nan, 5}, {4, 5, 6}}, within, 0, 0.0);
    ASSERT_EQ(paired.Lines.size(), 2u);
    EXPECT_EQ(paired.Lines[0].substr(0, 10), "[a1]vs[a2]");
    EXPECT_EQ(paired.Lines[1].substr(0, 10), "[a1]vs[a3]");
}

TEST(Pairwise, OneConditionIsRefusedBeforeAnyStatistic) {
    const TCellBuffer buffer = MakeBuffer({{1}, {2}, {3}});
    TResults results;
    // A sheet of an imported text file, whose column count the design does not decide.
    DescriptiveStats(&buffer, BetweenDesign(), true, false, 0, 0, results, TLocaleFormat{});
    EXPECT_EQ(MessageTexts(results.Messages), TLines{"You need more than 1 column to analyze."});
    EXPECT_TRUE(results.Memo.Empty());
    EXPECT_EQ(results.Grid.ColCount(), 2);
    EXPECT_EQ(results.Grid.Cell(0, 4), "Mean");
    EXPECT_EQ(results.Grid.Cell(1, 4), "");
}

// Two million pairs and more are not listed: a 50 x 41 design has 2050 conditions and would
// otherwise ask for 2.1 million lines (a 50 x 50 x 50 design for 7.8 billion).
TEST(Pairwise, TooManyConditionsAreNotListed) {
    std::vector<std::string> a, b;
    for (int i = 1; i <= 50; ++i) a.push_back(std::string("a").append(std::to_string(i)));
    for (int i = 1; i <= 41; ++i) b.push_back(std::string("b").append(std::to_string(i)));
    const TDesign design = MakeDesign(TwoBetween, {a, b});
    TRows rows(2, std::vector<double>(2050));
    for (int c = 0; c < 2050; ++c) {
        rows[0][c] = c;
        rows[1][c] = c + 1;
    }
    const TPairRun run = Pairs(rows, design, 2050, 0.5);
    EXPECT_EQ(run.Heading, TukeyHeading);
    EXPECT_EQ(run.Lines, TLines{"Pairwise comparisons are not listed for more than 2000 "
                                "conditions (this design has 2050)."});
    EXPECT_TRUE(run.Results.Pairs.empty());
}

TEST(Pairwise, HolmAndBonferroniAsRsPAdjust) {
    // R: p <- c(0.04, 0.01, 0.03, 0.01, 0.5, 0.2, 0.0001); p.adjust(p, "holm") and
    // p.adjust(p, "bonferroni"). Ties keep their order; Holm's values never decrease along
    // the ascending p values (0.03 x 4 = 0.12 follows 0.04 x 3 = 0.12).
    const std::vector<double> p{0.04, 0.01, 0.03, 0.01, 0.5, 0.2, 0.0001};
    const std::vector<double> holm{0.12, 0.06, 0.12, 0.06, 0.5, 0.4, 0.0007};
    const std::vector<double> bonferroni{0.28, 0.07, 0.21, 0.07, 1.0, 1.0, 0.0007};
    const std::vector<double> h = HolmAdjusted(p);
    const std::vector<double> b = BonferroniAdjusted(p);
    ASSERT_EQ(h.size(), p.size());
    ASSERT_EQ(b.size(), p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(h[i], holm[i], 1e-15) << i;
        EXPECT_NEAR(b[i], bonferroni[i], 1e-15) << i;
    }
    EXPECT_TRUE(HolmAdjusted({}).empty());
    EXPECT_EQ(HolmAdjusted({0.3}), std::vector<double>{0.3});
}

TEST(Pairwise, AdjustmentKeepsTheMarkerOfAnInfiniteT) {
    // -1 marks a paired comparison whose differences are all equal and not zero: it ranks as
    // the smallest p and keeps its marker; a NaN is left out of the count (R: p.adjust with NA).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> h = HolmAdjusted({0.02, -1, nan, 0.04});
    EXPECT_EQ(h[1], -1);
    EXPECT_TRUE(std::isnan(h[2]));
    // R: p.adjust(c(0.02, 0, NA, 0.04), "holm") = 0.04, 0, NA, 0.04
    EXPECT_NEAR(h[0], 0.04, 1e-15);
    EXPECT_NEAR(h[3], 0.04, 1e-15);
    const std::vector<double> b = BonferroniAdjusted({0.02, -1, nan, 0.04});
    EXPECT_NEAR(b[0], 0.06, 1e-15);
    EXPECT_EQ(b[1], -1);
    EXPECT_NEAR(b[3], 0.12, 1e-15);
}

// Holm's values of long lists, with ties, zeros, markers of an infinite t and missing values,
// against the step-down written out plainly: every value sorted, ties in their order.
TEST(Pairwise, HolmOfLongListsAsTheStepDownOverEveryValue) {
    std::mt19937_64 random(32);
    // The last lists also hold p values at the thresholds below which p values are sorted
    // (2/m, 4/m, 8/m, ... for m p values that are numbers) and their neighbours, ones and an
    // infinite p; in the very last the small p values lie far below the first threshold.
    struct List {
        std::size_t Size;
        bool Thresholds;
        double Scale;
    };
    for (const List& list :
         {List{3000, false, 1e-3}, List{70000, false, 1e-3}, List{5000, true, 1e-3},
          List{60000, true, 1e-2}, List{4000, true, 1e-9}}) {
        const std::size_t size = list.Size;
        std::vector<double> p(size);
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint64_t kind = random() % 10;
            const double u = static_cast<double>(random() >> 11) / 9007199254740992.0;
            if (kind == 0)
                p[i] = std::nan("");
            else if (kind == 1)
                p[i] = -1;
            else if (kind == 2)
                p[i] = 0;
            else if (kind < 5)
                p[i] = std::ldexp(1.0, -static_cast<int>(random() % 40));   // many ties
            else
                p[i] = u * u * u * u * list.Scale;
        }
        if (list.Thresholds) {
            const double m = static_cast<double>(CountedPValues(p));
            for (std::size_t i = 0; i < size; i += 7) {
                if (std::isnan(p[i])) continue;
                const double threshold = std::ldexp(2.0 / m, static_cast<int>(random() % 12));
                const int side = static_cast<int>(random() % 3);
                p[i] = side == 0   ? threshold
                       : side == 1 ? std::nextafter(threshold, 0.0)
                                   : std::nextafter(threshold, 1.0);
            }
            p[1] = 1.0;
            if (!std::isnan(p[2])) p[2] = std::numeric_limits<double>::infinity();
        }
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < size; ++i)
            if (!std::isnan(p[i])) order.push_back(i);
        const auto ranked = [&](std::size_t i) { return p[i] < 0 ? 0.0 : p[i]; };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return ranked(a) < ranked(b); });
        std::vector<double> expected(p);
        double running = 0;
        for (std::size_t rank = 0; rank < order.size(); ++rank) {
            const double product = static_cast<double>(order.size() - rank) * ranked(order[rank]);
            running = std::max(running, std::min(1.0, product));
            if (p[order[rank]] >= 0) expected[order[rank]] = running;
        }
        const std::vector<double> holm = HolmAdjusted(p);
        ASSERT_EQ(holm.size(), size);
        for (std::size_t i = 0; i < size; ++i) {
            if (std::isnan(p[i]))
                ASSERT_TRUE(std::isnan(holm[i])) << i;
            else
                ASSERT_EQ(holm[i], expected[i]) << i << " of " << size;
        }
    }
}

TEST(Pairwise, DifferenceIsFirstLessSecond) {
    // Independent pairs of the between data (means 4.5, 6.75, 10.5) and paired pairs of the
    // within data (means 10, 12, 14.8), each with 1e6 added: the difference keeps its digits.
    for (double offset : {0.0, 1e6}) {
        TRows between = BetweenRows();
        TRows within = WithinRows();
        for (auto* rows : {&between, &within})
            for (auto& row : *rows)
                for (double& v : row) v += offset;
        const TPairRun b = Pairs(between, BetweenDesign(), 9, 17.0 / 12);
        ASSERT_EQ(b.Results.Pairs.size(), 3u);
        EXPECT_NEAR(b.Results.Pairs[0].Difference, -2.25, 1e-9);
        EXPECT_NEAR(b.Results.Pairs[1].Difference, -6.0, 1e-9);
        EXPECT_NEAR(b.Results.Pairs[2].Difference, -3.75, 1e-9);
        const TPairRun w = Pairs(within, WithinDesign(), 8, 29.0 / 60);
        ASSERT_EQ(w.Results.Pairs.size(), 3u);
        EXPECT_NEAR(w.Results.Pairs[0].Difference, -2.0, 1e-9);
        EXPECT_NEAR(w.Results.Pairs[2].Difference, -2.8, 1e-9);
    }
}

// Cohen's d of complete conditions is formed from sums taken of both sides' values minus the
// first condition's first value, in row order. The pair loop gets them three ways: the first
// side from the first pass, the second side in the loop that sums the differences, or, when both
// conditions start with the same value, from the second condition's first pass. Each way must
// give the d of the plain computation bit for bit (the JSON report prints d to full precision).
// Odd and even row counts (the loop takes two rows a step), values near 1000 and near zero.
TEST(Pairwise, CohensDOfCompleteConditionsIsThatOfTheShiftedSums) {
    const TDesign design = MakeDesign(OneWithin, {{"a1", "a2", "a3", "a4", "a5"}});
    const TRows base = {
        {3.1, 2.7, 3.1, 5.9, -0.3}, {4.4, 3.9, 2.2, 6.1, 0.7}, {2.9, 3.3, 4.8, 7.4, 0.1},
        {5.2, 2.1, 3.7, 6.6, -1.1}, {3.8, 4.6, 2.9, 5.3, 0.2}, {4.1, 3.0, 4.4, 8.2, -0.6},
        {3.3, 3.8, 3.5, 6.9, 0.4},
    };
    for (const double offset : {0.0, 1000.3}) {
        for (const std::size_t rowCount : {std::size_t{7}, std::size_t{6}}) {
            TRows rows(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(rowCount));
            for (auto& row : rows)
                for (double& v : row) v += offset;
            const TPairRun run = Pairs(rows, design, 0, 0.0);
            ASSERT_EQ(run.Results.Pairs.size(), 10u);
            for (const TPairResult& pair : run.Results.Pairs) {
                const std::size_t i = static_cast<std::size_t>(pair.First - 1);
                const std::size_t j = static_cast<std::size_t>(pair.Second - 1);
                const double shift = rows[0][i];
                double sum1 = 0, sumSq1 = 0, sum2 = 0, sumSq2 = 0;
                for (const auto& row : rows) {
                    const double x = row[i] - shift, y = row[j] - shift;
                    sum1 += x;
                    sumSq1 += x * x;
                    sum2 += y;
                    sumSq2 += y * y;
                }
                const double n = static_cast<double>(rows.size());
                ASSERT_TRUE(pair.HasD);
                EXPECT_EQ(pair.D, CohensD(n, sumSq1, sum1, n, sumSq2, sum2))
                    << "offset " << offset << ", " << rowCount << " rows, pair " << pair.First
                    << " " << pair.Second;
            }
        }
    }
    // R, for the seven rows without offset, conditions 1 and 2:
    // x <- c(3.1, 4.4, 2.9, 5.2, 3.8, 4.1, 3.3); y <- c(2.7, 3.9, 3.3, 2.1, 4.6, 3.0, 3.8)
    // abs(mean(x) - mean(y)) / sqrt((6 * var(x) + 6 * var(y)) / 14) = 0.637325755058146
    const TPairRun run = Pairs(base, design, 0, 0.0);
    EXPECT_NEAR(run.Results.Pairs[0].D, 0.637325755058146, 1e-12);
}

// A pair line is written from its record: the three kinds of test, with and without Q.
TEST(Pairwise, PairLineIsWrittenFromTheRecord) {
    TPairResult paired;
    paired.Test = TPairTest::Paired;
    paired.DF = 9;
    paired.T = 2.5;
    paired.P = 0.0339;
    TPairResult within = paired;
    within.HasD = true;
    within.D = 0.81234;
    within.HasQ = true;
    within.Q = 4.56789;
    within.Stars = "*";
    TPairResult independent = paired;
    independent.Test = TPairTest::Independent;
    independent.DF = 18;
    independent.HasQ = true;
    independent.Q = 1.5;
    const struct {
        const char* Name;
        const TPairResult& Pair;
        const char* Line;
    } cases[] = {
        {"paired", paired, "[a1]vs[a2] PAIRED t(9)=2.50  p< 0.0339 "},
        {"within", within, "[a1]vs[a2] t(9)=2.50  p< 0.0339   Q=4.5679*  CohensD = 0.8123"},
        {"independent", independent, "[a1]vs[a2] t(18)=2.50  p< 0.0339  Q=1.5000"},
    };
    for (const auto& c : cases) {
        std::string line = "kept ";
        AppendPairLine(line, "[a1]", "[a2]", c.Pair, TLocaleFormat{});
        EXPECT_EQ(line, std::string("kept ") + c.Line) << c.Name;
    }
}
