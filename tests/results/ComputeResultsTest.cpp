// SPDX-License-Identifier: GPL-3.0-or-later
// One analysis run from sheet texts to the results text and the descriptive grid, on the three
// worked data sets (one between factor, one within factor, one of each).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "results/ComputeAnova.h"
#include "results/ComputeResults.h"
#include "results/Descriptives.h"
#include "results/ResultsTestSupport.h"
#include "support/MessageTexts.h"

using namespace results_test;

namespace {

using TLines = std::vector<std::string>;
using TTable = std::vector<std::vector<std::string>>;

struct TRun {
    bool Ok = false;
    TResults Results;
    std::unique_ptr<TCellBuffer> Buffer;
    std::vector<std::string> Messages;
};

TRun Analyse(TSheet sheet, const TDesign& design, TTransform transform = TTransform::None,
             bool unspecified = false) {
    TRun run;
    run.Ok = ComputeResults(sheet, design, unspecified, transform, run.Buffer, run.Results,
                            TLocaleFormat{});
    run.Messages = MessageTexts(run.Results.Messages);
    return run;
}

const std::string TukeyHeading = "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]";

}   // namespace

// ANOVA lines: R, summary(aov(y ~ g)) gives F = 25.94118, p = 0.0001836, MSe = 1.4166667.
// t and p of the pairs: R, t.test(low, mid, var.equal = TRUE): t = -2.7998, p = 0.031173.
TEST(ComputeResults, OneBetweenFactorExample) {
    TRun run = Analyse(MakeSheet(BetweenRows()), BetweenDesign());
    ASSERT_TRUE(run.Ok);
    EXPECT_TRUE(run.Messages.empty());
    EXPECT_EQ(run.Results.Memo.Lines(),
              (TLines{"ANOVA: Design 1 Between Subject Factor",
                      "A F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42", "", TukeyHeading,
                      "[low]vs[mid] t(6)=2.80  p< 0.0312  Q=3.7808",
                      "[low]vs[high] t(6)=6.57  p< 0.0006  Q=10.0820**",
                      "[mid]vs[high] t(6)=4.67  p< 0.0034  Q=6.3013**"}));
    EXPECT_EQ(StatRows(run.Results.Grid), (TTable{{"4.50", "6.75", "10.50"},
                                                  {"1.29", "0.96", "1.29"},
                                                  {"0.65", "0.48", "0.65"},
                                                  {"1.67", "0.92", "1.67"},
                                                  {"1.35", "1.35", "1.35"},
                                                  {"4", "4", "4"},
                                                  {"0.000", "0.855", "0.000"},
                                                  {"0.000", "0.698", "0.000"}}));
    const TSheet& grid = run.Results.Grid;
    ASSERT_EQ(grid.ColCount(), 4);
    ASSERT_EQ(grid.RowCount(), 12);
    EXPECT_EQ(grid.Cell(0, 0), "A");
    EXPECT_EQ(grid.Cell(2, 0), "mid");
    EXPECT_EQ(grid.Cell(3, 3), "C");
    EXPECT_FALSE(run.Results.GridHeaderRows.Row1);
    const TLines labels = {"Mean", "StDev", "SE", "Var", "CI95%", "N", "Skew", "zSkew"};
    for (int row = 4; row < 12; ++row) EXPECT_EQ(grid.Cell(0, row), labels[row - 4]);

    EXPECT_DOUBLE_EQ(run.Results.ErrorDf, 9);
    EXPECT_NEAR(run.Results.ErrorMS, 17.0 / 12, 1e-12);
    ASSERT_EQ(run.Results.Pairs.size(), 3u);
    const TPairResult& lowMid = run.Results.Pairs[0];
    EXPECT_EQ(lowMid.Test, TPairTest::Independent);
    EXPECT_NEAR(lowMid.T, 2.7997695757721481, 1e-12);
    EXPECT_NEAR(lowMid.P, 0.0311734121287354, 1e-7);
    EXPECT_TRUE(lowMid.HasQ);
    EXPECT_EQ(lowMid.Stars, "");   // qtukey(0.95, 3, 9) = 3.948 > 3.7808
    EXPECT_FALSE(lowMid.HasD);
    EXPECT_EQ(run.Results.Pairs[1].Stars, "**");   // qtukey(0.99, 3, 9) = 5.428 < 10.082
}

// GG and HF: R, cov() of the data and the double-centred estimate give eps = 0.554384;
// pf(F, 2 * eps, 8 * eps, lower.tail = FALSE) = 0.00089776, and HF 0.612859 with p 0.00052206.
// Paired t: R, t.test(low, mid, paired = TRUE): t = -4.4721, p = 0.011056.
TEST(ComputeResults, OneWithinFactorExample) {
    TRun run = Analyse(MakeSheet(WithinRows()), WithinDesign());
    ASSERT_TRUE(run.Ok);
    EXPECT_EQ(run.Results.Memo.Lines(),
              (TLines{"ANOVA: Design 1 Within Subject Factor",
                      "A F(2,8) = 60.1 p<0.000015 SS=58.13 MSe=0.48",
                      " Greenhouse-Geisser{0.5544} p<0.0008978 Huynh-Feldt{0.613} p<0.0005221", "",
                      TukeyHeading,
                      "[low]vs[mid] t(4)=4.47  p< 0.0111   Q=6.4327**  CohensD = 1.8257",
                      "[low]vs[high] t(4)=24.00  p< 0.0001   Q=15.4384**  CohensD = 3.0480",
                      "[mid]vs[high] t(4)=4.80  p< 0.0086   Q=9.0057**  CohensD = 2.1602"}));
    EXPECT_EQ(StatRows(run.Results.Grid), (TTable{{"10.00", "12.00", "14.80"},
                                                  {"0.28", "0.76", "0.56"},
                                                  {"0.12", "0.34", "0.25"},
                                                  {"0.08", "0.58", "0.31"},
                                                  {"0.72", "0.72", "0.72"},
                                                  {"5", "5", "5"},
                                                  {"0.000", "0.000", "-0.590"},
                                                  {"0.000", "0.000", "-0.539"}}));
    const TSheet& grid = run.Results.Grid;
    const TLines labels = {"Mean", "nStDev", "nSE", "nVar", "nCI95%", "N", "Skew", "zSkew"};
    for (int row = 4; row < 12; ++row) EXPECT_EQ(grid.Cell(0, row), labels[row - 4]);
    EXPECT_EQ(grid.Cell(1, 3), "Aa");
    EXPECT_EQ(grid.Cell(3, 3), "Ca");

    // The first pass is kept in the record next to the normalised spread.
    const TConditionResult& low = run.Results.Conditions[0];
    EXPECT_TRUE(low.Normalised);
    EXPECT_NEAR(low.SD, 1.5811388300841898, 1e-12);
    EXPECT_NEAR(low.NormCI, low.CI, 1e-12);
    ASSERT_EQ(run.Results.Pairs.size(), 3u);
    EXPECT_NEAR(run.Results.Pairs[0].T, 4.4721359549995796, 1e-12);
    EXPECT_NEAR(run.Results.Pairs[0].P, 0.0110564933934501, 1e-7);
    EXPECT_NEAR(run.Results.Pairs[0].D, 1.8257418583505538, 1e-12);
}

// ANOVA: R, summary(aov(y ~ A * B + Error(S / B))): A F = 16.333 p = 0.0067915 (MSe 3),
// B F = 75 p = 0.00013071, A:B F = 3 p = 0.1339746 (MSe 1/3); within-cells SS 20.
TEST(ComputeResults, MixedDesignExample) {
    TRun run = Analyse(MakeSheet(MixedRows()), MixedDesign());
    ASSERT_TRUE(run.Ok);
    EXPECT_EQ(
        run.Results.Memo.Lines(),
        (TLines{"ANOVA: Design 2 Factors 1 Within, 1 Between",
                "A   F(1,6) = 16.3 p<0.006792 SS=49.00 MSe=3.00",
                "B   F(1,6) = 75.0 p<0.000131 SS=25.00 MSe=0.33",
                "A*B F(1,6) = 3.00 p<0.133975 SS=1.00 MSe=0.33",
                "18.000000: 2.000000: 2.000000: -2.000000", "Eta A = 0.710145", "Eta B = 0.555556",
                "Eta A*B = 0.047619", "", "PAIRWISE COMPARISONS",
                "[a1_b1]vs[a1_b2] PAIRED t(3)=4.90  p< 0.0163 ",
                "[a1_b1]vs[a2_b1] t(6)=3.29  p< 0.0167", "[a1_b1]vs[a2_b2] t(6)=6.57  p< 0.0006",
                "[a1_b2]vs[a2_b1] t(6)=1.10  p< 0.3153", "[a1_b2]vs[a2_b2] t(6)=4.38  p< 0.0047",
                "[a2_b1]vs[a2_b2] PAIRED t(3)=7.35  p< 0.0052 "}));
    EXPECT_EQ(StatRows(run.Results.Grid), (TTable{{"5.50", "7.50", "8.50", "11.50"},
                                                  {"1.29", "1.29", "1.29", "1.29"},
                                                  {"0.65", "0.65", "0.65", "0.65"},
                                                  {"1.67", "1.67", "1.67", "1.67"},
                                                  {"2.05", "2.05", "2.05", "2.05"},
                                                  {"4", "4", "4", "4"},
                                                  {"0.000", "0.000", "0.000", "0.000"},
                                                  {"0.000", "0.000", "0.000", "0.000"}}));
    const TSheet& grid = run.Results.Grid;
    EXPECT_EQ(grid.Cell(0, 1), "B");
    EXPECT_EQ(grid.Cell(3, 0), "a2");
    EXPECT_EQ(grid.Cell(4, 1), "b2");
    EXPECT_EQ(grid.Cell(3, 3), "Cb");
    EXPECT_EQ(run.Results.ErrorDf, 0);
    EXPECT_FALSE(run.Results.TukeyHeading);
    ASSERT_EQ(run.Results.Pairs.size(), 6u);
    EXPECT_EQ(run.Results.Pairs[0].Test, TPairTest::Paired);
    EXPECT_EQ(run.Results.Pairs[1].Test, TPairTest::Independent);
    // R: t.test(c(7, 9, 6, 8), c(8, 9, 7, 10), var.equal = TRUE): t = -1.0954, p = 0.31533.
    EXPECT_NEAR(run.Results.Pairs[3].T, 1.09544511501033, 1e-12);
    EXPECT_NEAR(run.Results.Pairs[3].P, 0.31533359620123, 1e-7);
    EXPECT_FALSE(run.Results.Pairs[3].HasQ);
}

TEST(ComputeResults, EmptyCellStopsTheRunAndKeepsThePreviousGrid) {
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    TSheet good = MakeSheet(BetweenRows());
    ASSERT_TRUE(ComputeResults(good, BetweenDesign(), false, TTransform::None, buffer, results,
                               TLocaleFormat{}));
    const TTable before = StatRows(results.Grid);

    TSheet holed = MakeSheet(BetweenRows());
    holed.SetCell(2, 5, "");
    EXPECT_FALSE(ComputeResults(holed, BetweenDesign(), false, TTransform::SquareRoot, buffer,
                                results, TLocaleFormat{}));
    EXPECT_EQ(MessageTexts(results.Messages),
              TLines{"Unable to perform ANOVA - there are empty cells. Column B, row 2 is "
                     "empty."});
    // Only the transform's lines were written before the refusal.
    EXPECT_EQ(results.Memo.Lines(), (TLines{"Transform applied: SQUARE ROOT", ""}));
    EXPECT_TRUE(results.Pairs.empty());
    EXPECT_EQ(StatRows(results.Grid), before);
}

// The logarithm of 0 is minus infinity, which no analysis can use; the run stops, and says why
// instead of calling the cells empty (R: log(0) is -Inf). A truly empty cell keeps its message.
TEST(ComputeResults, LogarithmOfZeroIsNamed) {
    TRows rows = BetweenRows();
    rows[1][1] = 0;
    TSheet sheet = MakeSheet(rows);
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    EXPECT_FALSE(ComputeResults(sheet, BetweenDesign(), false, TTransform::Log, buffer, results,
                                TLocaleFormat{}));
    EXPECT_EQ(MessageTexts(results.Messages),
              TLines{"Unable to perform ANOVA - the logarithm of 0 is not defined: some values "
                     "are 0."});

    sheet.SetCell(3, 6, "");
    EXPECT_FALSE(ComputeResults(sheet, BetweenDesign(), false, TTransform::Log, buffer, results,
                                TLocaleFormat{}));
    // The minus infinity then counts as empty too, and is the first hole named.
    EXPECT_EQ(MessageTexts(results.Messages),
              TLines{"Unable to perform ANOVA - there are empty cells. Column B, row 2 is empty."});
}

TEST(ComputeResults, UnreadableCellIsReportedKeptAndCountsAsEmpty) {
    TSheet sheet = MakeSheet(BetweenRows());
    sheet.SetCell(2, 5, "x");
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    EXPECT_FALSE(ComputeResults(sheet, BetweenDesign(), false, TTransform::None, buffer, results,
                                TLocaleFormat{}));
    EXPECT_EQ(MessageTexts(results.Messages),
              (TLines{"Cell B2: Unable to convert the string x to a number",
                      "Unable to perform ANOVA - there are empty cells. Column B, row 2 is "
                      "empty."}));
    EXPECT_EQ(sheet.Cell(2, 5), "x");
}

TEST(ComputeResults, TooFewRowsOrColumnsFailSilently) {
    const TDesign design = BetweenDesign();
    for (const TRows& rows : {TRows{{1, 2, 3}}, TRows{{1}, {2}, {3}}}) {
        TRun run = Analyse(MakeSheet(rows), design);
        EXPECT_FALSE(run.Ok);
        EXPECT_TRUE(run.Messages.empty());
        EXPECT_TRUE(run.Results.Memo.Empty());
    }
}

// A sheet whose design is still unspecified (an imported text file) and does not match the
// design: the engine refuses with its message, the run goes on without an error term.
TEST(ComputeResults, RefusedDesignStillGivesDescriptivesAndPairs) {
    const TDesign design = MakeDesign(TwoBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}});
    TRun run = Analyse(MakeSheet(BetweenRows()), design, TTransform::None, true);
    ASSERT_TRUE(run.Ok);
    EXPECT_EQ(run.Messages, TLines{"Error: model describes data with 6 columns"});
    EXPECT_EQ(run.Results.Memo.Lines(),
              (TLines{"", "PAIRWISE COMPARISONS", "[a1_b1]vs[a1_b2] t(6)=2.80  p< 0.0312",
                      "[a1_b1]vs[a1_b3] t(6)=6.57  p< 0.0006",
                      "[a1_b2]vs[a1_b3] t(6)=4.67  p< 0.0034"}));
    const TSheet& grid = run.Results.Grid;
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.Cell(1, 0), "");
    EXPECT_FALSE(run.Results.GridHeaderRows.Row1);
    // Without an error term each CI comes from the condition's own SD: 3.182 * 1.291 / 2.
    EXPECT_EQ(grid.Cell(1, 8), "2.05");
}

TEST(ComputeResults, TransformedValuesFeedEveryStatistic) {
    // Squares of the between example: the square root brings the example back.
    TRows squares = BetweenRows();
    for (auto& row : squares)
        for (double& v : row) v *= v;
    TRun run = Analyse(MakeSheet(squares), BetweenDesign(), TTransform::SquareRoot);
    ASSERT_TRUE(run.Ok);
    ASSERT_GE(run.Results.Memo.Lines().size(), 3u);
    EXPECT_EQ(run.Results.Memo.Lines()[0], "Transform applied: SQUARE ROOT");
    EXPECT_EQ(run.Results.Memo.Lines()[1], "");
    EXPECT_EQ(run.Results.Memo.Lines()[2], "ANOVA: Design 1 Between Subject Factor");
    EXPECT_EQ(StatRows(run.Results.Grid)[0], (std::vector<std::string>{"4.50", "6.75", "10.50"}));
    EXPECT_EQ(run.Results.Memo.Lines().back(), "[mid]vs[high] t(6)=4.67  p< 0.0034  Q=6.3013**");
}

// A 2 × 3 mixed design whose conditions are symmetric about their means, with decimals that
// binary doubles do not hold (9.1, 7.3, …): the third moments cancel and Skew and zSkew print
// 0.000 (never 0.001 or -0.000 from rounding noise), while the two skewed conditions keep
// their value. Python, fractions: n/((n-1)(n-2)) Σ(v - mean)³ / sd³ = 1.763633 for
// 1, 2, 3, 10 (zSkew 1.440000) and 1.952289 for 2.5, 0.1, 0.2, 0.35 (zSkew 1.594038).
TEST(ComputeResults, SymmetricConditionsHaveZeroSkewness) {
    const std::vector<std::vector<std::string>> rows = {
        {"9.1", "0.3", "1000000.7", "1", "-2.6", "2.5"},
        {"7.3", "0.1", "1000000.1", "2", "-2.2", "0.1"},
        {"10.0", "0.4", "1000000.9", "3", "-2.4", "0.2"},
        {"8.2", "0.2", "999999.9", "10", "-2.8", "0.35"}};
    TRun run = Analyse(MakeSheet(rows),
                       MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}}));
    ASSERT_TRUE(run.Ok);
    const auto stats = StatRows(run.Results.Grid);
    EXPECT_EQ(stats[6],
              (std::vector<std::string>{"0.000", "0.000", "0.000", "1.764", "0.000", "1.952"}));
    EXPECT_EQ(stats[7],
              (std::vector<std::string>{"0.000", "0.000", "0.000", "1.440", "0.000", "1.594"}));
    for (int j : {0, 1, 2, 4}) {
        EXPECT_EQ(run.Results.Conditions[j].Skew, 0.0) << "column " << j + 1;
        EXPECT_EQ(run.Results.Conditions[j].ZSkew, 0.0) << "column " << j + 1;
    }
    EXPECT_NEAR(run.Results.Conditions[3].Skew, 1.7636326, 1e-6);
    EXPECT_NEAR(run.Results.Conditions[5].Skew, 1.9522893, 1e-6);
}

// The descriptive statistics from the sums of moments that the ANOVA's passes take are those of
// the statistics' own passes over the buffer, bit for bit: every figure of every condition, the
// grid's texts and the pair lines, for complete data of every shape of design and values that
// test the sums (a common offset of a million that the buffer keeps apart, tiny values,
// integers, conditions symmetric about their mean, a constant condition). Data with an empty
// cell get no sums from the engine.
TEST(ComputeResults, DescriptivesFromTheAnovasSumsAreTheirOwn) {
    const TDesign designs[] = {
        MakeDesign(OneBetween, {{"a", "b", "c", "d"}}),
        MakeDesign(TwoBetween, {{"a1", "a2"}, {"b1", "b2"}}),
        MakeDesign(OneWithin, {{"a", "b", "c", "d"}}),
        MakeDesign(TwoWithin, {{"a1", "a2"}, {"b1", "b2"}}),
        MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2"}}),
        MakeDesign(ThreeWithin, {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}}),
        MakeDesign(TwoWithinOneBetween, {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}}),
    };
    std::mt19937 random(37);
    std::normal_distribution<double> noise(0.0, 1.0);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int kind = 0; kind < 5; ++kind) {
        for (const TDesign& design : designs) {
            const int rows = 8 + kind * 5;   // even: the symmetric values come in pairs
            const int cols = ConditionCount(design);
            std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r)
                for (int j = 0; j < cols; ++j) {
                    double v = std::round(noise(random) * 1000) / 100 + j;
                    if (kind == 1) v = 1e6 + std::round(noise(random) * 1e4) / 1e4;
                    if (kind == 2) v = std::round(noise(random) * 1e4) * 1e-8;
                    if (kind == 3) v = std::round(noise(random) * 50);
                    // Symmetric about 2.5 + j, and the last condition constant.
                    if (kind == 4)
                        v = j == cols - 1 ? 7.3 : 2.5 + j + (r % 2 ? 1 : -1) * 0.1 * (r / 2);
                    cells[static_cast<std::size_t>(r)].push_back(CellText(v));
                }
            TSheet sheet = MakeSheet(cells);
            TCellBuffer buffer;
            TMessages messages;
            ReadCells2Buffer(sheet, buffer, messages, TLocaleFormat{});
            const TAnovaOutcome anova = ComputeANOVA(&buffer, design, false);
            ASSERT_TRUE(anova.Ran);
            const std::vector<TColumnMoments>& moments = anova.Record.ColumnMoments;
            ASSERT_EQ(moments.size(), static_cast<std::size_t>(cols));
            TResults fused, own;
            const double df = anova.Record.ErrorDf, ms = anova.Record.ErrorMS;
            DescriptiveStats(&buffer, design, false, design.WithinOnly(), df, ms, fused,
                             TLocaleFormat{}, &moments);
            DescriptiveStats(&buffer, design, false, design.WithinOnly(), df, ms, own,
                             TLocaleFormat{});
            const std::string what = "kind " + std::to_string(kind) + ", design " +
                                     std::to_string(static_cast<int>(design.Kind));
            ASSERT_EQ(fused.Conditions.size(), own.Conditions.size()) << what;
            for (std::size_t j = 0; j < own.Conditions.size(); ++j) {
                const TConditionResult& a = fused.Conditions[j];
                const TConditionResult& b = own.Conditions[j];
                for (const auto& [x, y] : {std::pair{a.N, b.N},
                                           {a.Mean, b.Mean},
                                           {a.SD, b.SD},
                                           {a.SE, b.SE},
                                           {a.Variance, b.Variance},
                                           {a.CI, b.CI},
                                           {a.Skew, b.Skew},
                                           {a.ZSkew, b.ZSkew},
                                           {a.NormSD, b.NormSD},
                                           {a.NormSE, b.NormSE},
                                           {a.NormVariance, b.NormVariance},
                                           {a.NormCI, b.NormCI}})
                    EXPECT_EQ(bits(x), bits(y)) << what << ", condition " << j + 1;
            }
            EXPECT_EQ(StatRows(fused.Grid), StatRows(own.Grid)) << what;
            EXPECT_EQ(fused.Memo.Lines(), own.Memo.Lines()) << what;
            if (kind == 4) EXPECT_EQ(own.Conditions[0].Skew, 0.0) << what;
        }
    }

    // An empty cell: groups of unequal size, whose run takes no sums.
    std::vector<std::vector<std::string>> cells = {{"1", "2", "3", "4"},
                                                   {"2", "3", "4", "5"},
                                                   {"3", "4", "6", "6"},
                                                   {"4", "5", "", "8"}};
    TSheet sheet = MakeSheet(cells);
    TCellBuffer buffer;
    TMessages messages;
    ReadCells2Buffer(sheet, buffer, messages, TLocaleFormat{});
    const TAnovaOutcome unequal = ComputeANOVA(&buffer, designs[0]);
    EXPECT_TRUE(unequal.Ran);
    EXPECT_TRUE(unequal.Record.ColumnMoments.empty());
}
