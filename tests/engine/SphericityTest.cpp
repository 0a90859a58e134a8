// SPDX-License-Identifier: GPL-3.0-or-later
// Sphericity corrections: Box's epsilon, the Huynh-Feldt epsilon and its clamp, level sums,
// corrected p values against R, and where the report has a correction line or the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineTestData.h"
#include "engine/AnovaReport.h"
#include "engine/Sphericity.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// The textbook form of the estimate from the plain reductions of the covariance matrix:
// k²(mean diagonal - mean)² / ((k - 1)(Q - 2kR + k² mean²)).
double ExpandedEpsilon(const TMatrix& m) {
    const int k = m.Cols();
    TMatrix s(k, k);
    s.VarianceCovariance(m);
    const double d = s.DiagonalMean();
    const double mean = s.Mean();
    const double q = s.SumOfSquares();
    const double r = s.SumOfSquaredRowMeans();
    return k * k * (d - mean) * (d - mean) / ((k - 1) * (q - 2 * k * r + k * k * mean * mean));
}

bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

int CountLines(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(prefix, 0) == 0;
    }));
}

TEST(Sphericity, OneWithinFactorExample) {
    const TMatrix data = MatrixFromRows(TaskRows());
    EXPECT_NEAR(GreenhouseGeisserEpsilon(data), 0.75, 1e-12);
    // (4×2×0.75 − 2)/(2×(3 − 1.5)) = 1.333, clamped to 1.
    EXPECT_EQ(HuynhFeldtEpsilon(0.75, 2, 4), 1.0);
}

TEST(Sphericity, LevelSumsOfTheSecondFactor) {
    TANOVAModel model;
    const TMatrix data = MatrixFromRows(DoseTimeRows());
    model.Data = &data;
    model.ALevels = 2;
    model.BLevels = 3;
    model.CLevels = 1;
    const TMatrix time = LevelSumsMatrix(model, 2);
    const Rows expected{{7, 10, 15}, {5, 9, 12}, {9, 12, 18}, {7, 9, 13}};
    ASSERT_EQ(time.Rows(), 4);
    ASSERT_EQ(time.Cols(), 3);
    for (int r = 0; r < 4; ++r)
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(time.GetElement(r + 1, l + 1), expected[r][l]) << r << "," << l;
    EXPECT_NEAR(GreenhouseGeisserEpsilon(time), 0.8, 1e-12);

    const TMatrix dose = LevelSumsMatrix(model, 1);
    ASSERT_EQ(dose.Cols(), 2);
    EXPECT_EQ(dose.GetElement(1, 1), 13);
    EXPECT_EQ(dose.GetElement(1, 2), 19);
    EXPECT_EQ(GreenhouseGeisserEpsilon(dose), 1.0);   // two levels: nothing to correct
}

TEST(Sphericity, LevelSumsFollowTheColumnOrderOfThreeFactors) {
    // 2 x 2 x 3 design; column j holds the value j so that every sum names its columns.
    TANOVAModel model;
    TMatrix data(1, 12);
    for (int j = 1; j <= 12; ++j) data.SetElement(1, j, j);
    model.Data = &data;
    model.ALevels = 2;
    model.BLevels = 2;
    model.CLevels = 3;
    const TMatrix a = LevelSumsMatrix(model, 1);
    const TMatrix b = LevelSumsMatrix(model, 2);
    const TMatrix c = LevelSumsMatrix(model, 3);
    EXPECT_EQ(a.GetElement(1, 1), 1 + 2 + 3 + 4 + 5 + 6);
    EXPECT_EQ(a.GetElement(1, 2), 7 + 8 + 9 + 10 + 11 + 12);
    EXPECT_EQ(b.GetElement(1, 1), 1 + 2 + 3 + 7 + 8 + 9);
    EXPECT_EQ(b.GetElement(1, 2), 4 + 5 + 6 + 10 + 11 + 12);
    EXPECT_EQ(c.GetElement(1, 1), 1 + 4 + 7 + 10);
    EXPECT_EQ(c.GetElement(1, 2), 2 + 5 + 8 + 11);
    EXPECT_EQ(c.GetElement(1, 3), 3 + 6 + 9 + 12);
}

TEST(Sphericity, EpsilonAgreesWithTheExpandedFormAndIgnoresOrderAndScale) {
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int k : {3, 4, 6}) {
        TMatrix m(9, k);
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= k; ++c)
                m.SetElement(r, c, normal(random) + 0.3 * c * normal(random));
        const double eps = GreenhouseGeisserEpsilon(m);
        EXPECT_NEAR(eps, ExpandedEpsilon(m), 1e-12) << k;
        EXPECT_GE(eps, 1.0 / (k - 1) - 1e-12);
        EXPECT_LE(eps, 1.0 + 1e-12);

        TMatrix reordered(9, k);
        for (int r = 1; r <= 9; ++r)
            for (int c = 1; c <= k; ++c)
                reordered.SetElement(r, c, 7.5 * m.GetElement(r, k + 1 - c));
        EXPECT_NEAR(GreenhouseGeisserEpsilon(reordered), eps, 1e-12) << k;
    }
}

TEST(Sphericity, EpsilonIgnoresLargeCommonOffsets) {
    // Values in sixteenths, which offsets of 1e6 and 1e12 keep exactly: the estimate is the
    // same to the last digit, although a column mean of values near 1e12 carries only four
    // decimals.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> step(-8, 8);
    TMatrix plain(7, 4);
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 4; ++c)
            plain.SetElement(r, c, step(random) / 16.0 + 0.25 * c * (r % 3));
    const double eps = GreenhouseGeisserEpsilon(plain);
    EXPECT_LT(eps, 1.0);
    for (double offset : {1e6, 1e12}) {
        TMatrix shifted(7, 4);
        for (int r = 1; r <= 7; ++r)
            for (int c = 1; c <= 4; ++c)
                shifted.SetElement(r, c, plain.GetElement(r, c) + offset * c);
        EXPECT_EQ(GreenhouseGeisserEpsilon(shifted), eps) << offset;
    }
}

TEST(Sphericity, EpsilonWithoutVariationIsOne) {
    // Every subject's levels differ by the same amounts: the double-centred covariance is 0.
    const TMatrix shifted = MatrixFromRows({{1, 2, 4}, {3, 4, 6}, {0, 1, 3}});
    EXPECT_EQ(GreenhouseGeisserEpsilon(shifted), 1.0);
    const TMatrix constant = MatrixFromRows({{5, 5, 5}, {5, 5, 5}});
    EXPECT_EQ(GreenhouseGeisserEpsilon(constant), 1.0);
    const TMatrix oneRow = MatrixFromRows({{1, 2, 3}});
    EXPECT_EQ(GreenhouseGeisserEpsilon(oneRow), 1.0);
}

TEST(Sphericity, HuynhFeldtClampAndUndefined) {
    // (10×2×0.6 − 2) / (2×(9 − 1.2)) = 10 / 15.6
    EXPECT_NEAR(HuynhFeldtEpsilon(0.6, 2, 10), 10 / 15.6, 1e-14);
    // Above 1: clamped (R's car takes min(1, HF) as well).
    EXPECT_EQ(HuynhFeldtEpsilon(0.75, 2, 4), 1.0);
    // No estimate where the denominator is 0 or negative (car: "not available"): three subjects
    // and four levels, 3×(2 − 3×0.9) < 0; n − 1 = k1 × ε; and two subjects, four levels, where
    // ε = 1/3 makes it 0/0.
    EXPECT_TRUE(std::isnan(HuynhFeldtEpsilon(0.9, 3, 3)));
    EXPECT_TRUE(std::isnan(HuynhFeldtEpsilon(1.0, 2, 3)));
    EXPECT_TRUE(std::isnan(HuynhFeldtEpsilon(1.0 / 3, 3, 2)));
    EXPECT_TRUE(std::isnan(CorrectedFProbability(9.0, 3, 3, HuynhFeldtEpsilon(1.0 / 3, 3, 2))));
    // An epsilon of 0 scales both dfs to 0: the p value is 1.
    EXPECT_EQ(CorrectedFProbability(5.0, 3, 9, 0.0), 1.0);
    EXPECT_NEAR(CorrectedFProbability(4.10, 2, 10, 1.0), 0.0501, 5e-5);
}

TEST(Sphericity, OneFactorAgreesWithR) {
    // Reference values from R 4.2:
    //   fit <- lm(Y ~ 1); anova(fit, X = ~1, test = "Spherical")   F 0.95906814718 (3, 15),
    //   G-G Pr 0.41632290602, H-F Pr 0.437473834846 (H-F epsilon above 1 gives the plain p);
    //   epsilon from orthonormal contrasts: S <- cov(Y %*% C); sum(diag(S))^2/((k-1)*sum(S*S))
    //   = 0.672014638542, Huynh-Feldt (n k1 e - 2)/(k1 (n - 1 - k1 e)) = 1.127838704533.
    const Rows rows{{19, 11, 5, 17}, {20, 2, 15, 18}, {13, 13, 13, 13},
                    {4, 16, 13, 2},  {7, 3, 7, 15},   {6, 4, 11, 20}};
    const TEngineRun run = RunEngine(3, {"T"}, {4}, MatrixFromRows(rows));
    ASSERT_EQ(run.Record.Effects.size(), 1u);
    const TEffectResult& r = run.Record.Effects[0];
    EXPECT_NEAR(r.F, 0.95906814718, 1e-10);
    EXPECT_NEAR(r.P, 0.437473834846, 1e-6);
    EXPECT_NEAR(r.GreenhouseGeisserEpsilon, 0.672014638542, 1e-11);
    EXPECT_NEAR(r.GreenhouseGeisserP, 0.41632290602, 1e-6);
    EXPECT_EQ(r.HuynhFeldtEpsilon, 1.0);
    EXPECT_NEAR(r.HuynhFeldtP, 0.437473834846, 1e-6);
    EXPECT_EQ(run.Lines[2],
              " Greenhouse-Geisser{0.6720} p<0.4163229 Huynh-Feldt{1.000} p<0.4374738");
}

TEST(Sphericity, TwoFactorsAgreeWithR) {
    // 3 x 4 within design, five subjects. R 4.2:
    //   idata <- data.frame(A = factor(rep(1:3, each = 4)), B = factor(rep(1:4, 3)))
    //   anova(lm(Y ~ 1), M = ~A, X = ~1, idata = idata, test = "Spherical")
    //     F 0.956437560514 (2, 8), G-G Pr 0.401594594736, H-F Pr 0.417534764254
    //   anova(lm(Y ~ 1), M = ~B, X = ~1, idata = idata, test = "Spherical")
    //     F 0.200576738225 (3, 12), G-G Pr 0.743828487193, H-F Pr 0.804125371268
    //   epsilons of the level sums: A 0.670481523083 / 0.884684062786,
    //                               B 0.454080813048 / 0.607992721685
    const Rows rows{{2, 4, 1, 19, 5, 18, 4, 12, 20, 1, 3, 7},
                    {20, 13, 5, 9, 12, 20, 12, 16, 4, 4, 16, 15},
                    {16, 16, 10, 3, 5, 4, 11, 9, 16, 6, 17, 1},
                    {7, 17, 12, 5, 18, 1, 17, 10, 3, 9, 17, 12},
                    {6, 12, 8, 18, 18, 17, 11, 8, 20, 7, 8, 13}};
    const TEngineRun run = RunEngine(4, {"A", "B"}, {3, 4}, MatrixFromRows(rows));
    ASSERT_EQ(run.Record.Effects.size(), 3u);
    const TEffectResult& a = run.Record.Effects[0];
    EXPECT_NEAR(a.F, 0.956437560514, 1e-10);
    EXPECT_NEAR(a.GreenhouseGeisserEpsilon, 0.670481523083, 1e-11);
    EXPECT_NEAR(a.GreenhouseGeisserP, 0.401594594736, 1e-6);
    EXPECT_NEAR(a.HuynhFeldtEpsilon, 0.884684062786, 1e-11);
    EXPECT_NEAR(a.HuynhFeldtP, 0.417534764254, 1e-6);
    const TEffectResult& b = run.Record.Effects[1];
    EXPECT_NEAR(b.F, 0.200576738225, 1e-10);
    EXPECT_NEAR(b.GreenhouseGeisserEpsilon, 0.454080813048, 1e-11);
    EXPECT_NEAR(b.GreenhouseGeisserP, 0.743828487193, 1e-6);
    EXPECT_NEAR(b.HuynhFeldtEpsilon, 0.607992721685, 1e-11);
    EXPECT_NEAR(b.HuynhFeldtP, 0.804125371268, 1e-6);
    // The interaction gets the note and no numbers.
    EXPECT_TRUE(std::isnan(run.Record.Effects[2].GreenhouseGeisserEpsilon));
    EXPECT_EQ(CountLines(run.Lines, " Greenhouse-Geisser{"), 2);
    EXPECT_EQ(CountLines(run.Lines, InteractionSphericityNote()), 1);
}

TEST(Sphericity, WhereTheReportHasCorrectionsAndTheNote) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> value(0, 30);
    auto randomRows = [&](int n, int k) {
        Rows rows(n, std::vector<double>(k));
        for (auto& row : rows)
            for (double& v : row) v = value(random);
        return rows;
    };
    const std::string gg = " Greenhouse-Geisser{";
    const std::string& note = InteractionSphericityNote();
    const struct {
        int kind;
        std::vector<int> levels;
        int corrections;
        int notes;
    } cases[] = {
        {3, {2}, 0, 0},   // one df: nothing to correct
        {3, {4}, 1, 0},
        {4, {2, 2}, 0, 0},   // neither factor above two levels: no note
                             // either
        {4, {3, 2}, 1, 1},
        {4, {2, 3}, 1, 1},
        {5, {3, 3, 3}, 3, 1},   // A, B, C corrected; only
                                // A*B gets the note
        {5, {2, 2, 3}, 1, 0},   // only C above two levels
        {5, {2, 3, 2}, 1, 1},
        {0, {4}, 0, 0},   // between and mixed designs never
        {1, {3, 3}, 0, 0},
        {6, {3, 4}, 0, 0},
        {7, {2, 3, 3}, 0, 0},
        {8, {3, 3, 3}, 0, 0},
    };
    for (const auto& c : cases) {
        int k = 1;
        for (int l : c.levels) k *= l;
        const TEngineRun run =
            RunEngine(c.kind, {"A", "B", "C"}, c.levels, MatrixFromRows(randomRows(6, k)));
        EXPECT_EQ(CountLines(run.Lines, gg), c.corrections) << "kind " << c.kind;
        EXPECT_EQ(CountLines(run.Lines, note), c.notes) << "kind " << c.kind;
        if (c.kind == 5 && c.levels[0] == 3) {
            // Order: A, its line, B, its line, C, its line, A*B, the note, then A*C, B*C, A*B*C.
            ASSERT_EQ(run.Lines.size(), 12u);
            EXPECT_TRUE(run.Lines[2].rfind(gg, 0) == 0);
            EXPECT_TRUE(run.Lines[4].rfind(gg, 0) == 0);
            EXPECT_TRUE(run.Lines[6].rfind(gg, 0) == 0);
            EXPECT_TRUE(run.Lines[7].rfind("A*B   F(", 0) == 0);
            EXPECT_EQ(run.Lines[8], note);
            EXPECT_TRUE(run.Lines[11].rfind("A*B*C F(", 0) == 0);
        }
    }
}

TEST(Sphericity, NoLineWhenTheErrorOrEffectIsZero) {
    // Perfectly additive data: every subject differs from the others by a constant, so the
    // effect's error sum of squares is 0 and neither the correction nor the note is written.
    const Rows additive{{1, 2, 4, 1, 2, 4}, {3, 4, 6, 3, 4, 6}, {2, 3, 5, 2, 3, 5}};
    const TEngineRun run = RunEngine(4, {"A", "B"}, {2, 3}, MatrixFromRows(additive));
    EXPECT_FALSE(HasLine(run.Lines, " Greenhouse-Geisser{"));
    EXPECT_FALSE(HasLine(run.Lines, InteractionSphericityNote()));

    TANOVAModel model;
    model.DesignKind = OneWithin;
    model.FactorCount = 1;
    model.ALevels = 3;
    const TMatrix data = MatrixFromRows(TaskRows());
    model.Data = &data;
    model.EffectDF[1] = 2;
    model.ErrorDF[1] = 6;
    model.EffectSS[1] = 60;
    model.ErrorSS[1] = 0;
    EXPECT_EQ(SphericityStep(model, 1).Kind, TSphericityKind::None);
    model.ErrorSS[1] = 6;
    model.EffectSS[1] = 0;
    EXPECT_EQ(SphericityStep(model, 1).Kind, TSphericityKind::None);
    model.EffectSS[1] = 60;
    model.DesignKind = OneWithinOneBetween;
    EXPECT_EQ(SphericityStep(model, 1).Kind, TSphericityKind::None);
    model.DesignKind = OneWithin;
    const TSphericityStep step = SphericityStep(model, 1);
    EXPECT_EQ(step.Kind, TSphericityKind::Correction);
    EXPECT_NEAR(step.Correction.GreenhouseGeisserEpsilon, 0.75, 1e-12);
}

}   // namespace
