// SPDX-License-Identifier: GPL-3.0-or-later
// The ANOVA computation: refusals, the F test, degenerate data, every design kind against a
// direct computation from cell, marginal and subject means, cross-checks against R, and data
// that share many leading digits.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "EngineTestData.h"

namespace {

using Rows = std::vector<std::vector<double>>;
using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Refusals

TEST(AnovaValidation, RefusalsShowTheirMessageAndWriteNothing) {
    // Tests the ANOVA engine through RunEngine and RunANOVA in several groups. They cover refusals
    // of ill-shaped models, the single F test EffectTest and hand-checked sums of squares. They
    // also cover degenerate data, agreement of all nine design kinds with the mean-based
    // TDirectAnova, reference values from R, and stability under a large common offset. Terms are
    // numbered 1 to 7 as A, B, C, A*B, A*C, B*C, A*B*C; TermMask maps each number to a factor
    // bitmask. The model's EffectSS, ErrorSS, EffectDF and ErrorDF arrays and each result's Term
    // use that numbering. Kinds 0 to 2 are wholly between subjects, and WithinMask gives the
    // within factors of kinds 3 to 8.
    const struct {
        const char* name;
        int rows, cols;
        std::vector<int> levels;
        std::string message;
    } cases[] = {
        {"one row", 1, 4, {4}, "ANOVA error: must have at least 2 observations and 2 levels."},
        {"one column", 4, 1, {2}, "ANOVA error: must have at least 2 observations and 2 levels."},
        {"rows checked before levels",
         1,
         4,
         {1},
         "ANOVA error: must have at least 2 observations and 2 levels."},
        {"A at one level", 4, 4, {1}, "ANOVA error: First factor must have at least two levels."},
        {"A absent", 4, 4, {0, 2, 2}, "ANOVA error: First factor must have at least two levels."},
        {"2x3 over 5 columns", 4, 5, {2, 3}, "Error: model describes data with 6 columns"},
        {"2x2x2 over 6 columns", 3, 6, {2, 2, 2}, "Error: model describes data with 8 columns"},
        {"C ignored without B", 3, 6, {2, 0, 3}, "Error: model describes data with 2 columns"},
        {"product past 64 bits",
         3,
         6,
         {2000000000, 2000000000, 2000000000},
         "Error: model describes data with 8000000000000000000000000000 columns"},
    };
    // Each case runs under kinds 0, 4 and 8 (a between, a within and a mixed kind) and must give
    // the same single message, so the refusal does not depend on the kind.
    for (const auto& c : cases) {
        for (int kind : {0, 4, 8}) {
            TMatrix data(c.rows, c.cols);
            // The values r × j only fill the matrix; the refusals shown turn on its shape and the
            // level counts.
            for (int r = 1; r <= c.rows; ++r)
                for (int j = 1; j <= c.cols; ++j) data.SetElement(r, j, r * j);
            const TEngineRun run = RunEngine(kind, {"A", "B", "C"}, c.levels, std::move(data));
            // The 64-bit case expects 2e9³ = 8e27 written in full, a count that no 64-bit integer
            // can hold.
            EXPECT_EQ(run.Messages, std::vector<std::string>{c.message}) << c.name;
            EXPECT_TRUE(run.Lines.empty()) << c.name;
            EXPECT_EQ(run.ErrorDf, 0) << c.name;
            EXPECT_EQ(run.ErrorMS, 0) << c.name;
            // A refused run leaves no effects and zero pooled error figures, whatever the kind.
            EXPECT_TRUE(run.Record.Effects.empty()) << c.name;
        }
    }
}

TEST(AnovaValidation, MissingDataMatrixIsRefused) {
    // Data stays unset here, and the refusal is the shape message with kind Information.
    TANOVAModel model;
    model.ALevels = 2;
    const TAnovaRecord record = RunANOVA(model);
    EXPECT_EQ(record.Messages,
              (TMessages{{"ANOVA error: must have at least 2 observations and 2 levels.",
                          TMessageKind::Information}}));
    EXPECT_FALSE(record.Accepted);
    EXPECT_TRUE(record.Effects.empty());
    // A default TLocaleFormat is enough, since a refused record writes no lines in any format.
    EXPECT_TRUE(AnovaReportLines(record, TLocaleFormat{}).empty());
    EXPECT_EQ(record.ErrorDf, 0);
    EXPECT_EQ(record.ErrorMS, 0);
}

TEST(AnovaValidation, KindOutsideTheNineWritesNothingSilently) {
    // Kinds below 0 or above 8 give neither lines nor a message, unlike a refused model.
    for (int kind : {-1, 9, 100}) {
        const TEngineRun run = RunEngine(kind, {"Task"}, {3}, MatrixFromRows(TaskRows()));
        EXPECT_TRUE(run.Lines.empty()) << kind;
        EXPECT_TRUE(run.Messages.empty()) << kind;
        EXPECT_EQ(run.ErrorDf, 0);
        EXPECT_EQ(run.ErrorMS, 0);
    }
}

TEST(AnovaValidation, NormalisesLevelCountsAndMeasuresLabels) {
    const TMatrix data = MatrixFromRows(TaskRows());
    TANOVAModel model;
    model.Data = &data;
    model.AName = "Task";
    model.BName = "Second";
    model.CName = "Third";
    model.ALevels = 3;
    model.BLevels = 0;
    model.CLevels = 5;   // C without B is ignored
    // ValidateModel rewrites the model in place: an absent B becomes one level, C is forced to one
    // level because B is absent, and FactorCount counts the factors left.
    TModelCheck check = ValidateModel(model);
    EXPECT_TRUE(check.Accepted);
    EXPECT_EQ(model.FactorCount, 1);
    EXPECT_EQ(model.BLevels, 1);
    EXPECT_EQ(model.CLevels, 1);
    // LabelWidth is the length of the longest label, here just Task with 4 characters.
    EXPECT_EQ(check.LabelWidth, 4);

    const TMatrix six = MatrixFromRows(DoseTimeRows());
    model.Data = &six;
    model.ALevels = 2;
    model.BLevels = 3;
    model.CLevels = 1;
    check = ValidateModel(model);
    EXPECT_TRUE(check.Accepted);
    EXPECT_EQ(model.FactorCount, 2);
    EXPECT_EQ(check.LabelWidth, 11);   // Task*Second

    // Only the column count has to agree with the 2 × 3 × 2 levels.
    TMatrix twelve(4, 12);
    model.Data = &twelve;
    model.CLevels = 2;
    check = ValidateModel(model);
    EXPECT_TRUE(check.Accepted);
    EXPECT_EQ(model.FactorCount, 3);
    EXPECT_EQ(check.LabelWidth, 17);   // Task*Second*Third
    EXPECT_TRUE(check.Messages.empty());
}

TEST(AnovaValidation, KindAndLevelCountsOutOfStepStillGiveATable) {
    // The dialog keeps the kind and the level counts in step; a model that does not is analysed
    // with the effects its level counts give, and never fails.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> value(0, 50);
    const std::vector<std::vector<int>> levelSets{{3}, {2, 3}, {2, 3, 2}};
    // Every kind meets every level set, including kinds whose factor count differs from the levels
    // given.
    for (int kind = 0; kind < 9; ++kind)
        for (const auto& levels : levelSets) {
            int k = 1;
            for (int l : levels) k *= l;
            // Four rows of values in tenths from 0 to 5, one column per cell.
            TMatrix data(4, k);
            for (int r = 1; r <= 4; ++r)
                for (int j = 1; j <= k; ++j) data.SetElement(r, j, value(random) / 10.0);
            const TEngineRun run = RunEngine(kind, {"A", "B", "C"}, levels, std::move(data));
            // The effect count follows the level counts alone: 2^f − 1 for f factors, so 1, 3 or
            // 7.
            const std::size_t effects = levels.size() == 1 ? 1 : levels.size() == 2 ? 3 : 7;
            EXPECT_TRUE(run.Messages.empty());
            ASSERT_EQ(run.Record.Effects.size(), effects) << kind;
            for (const TEffectResult& r : run.Record.Effects) {
                // Whatever the mismatch, F stays finite and non-negative, and p stays a
                // probability.
                EXPECT_TRUE(std::isfinite(r.F) && r.F >= 0) << kind;
                EXPECT_TRUE(r.P >= 0 && r.P <= 1) << kind;
            }
            EXPECT_TRUE(std::isfinite(run.ErrorMS));
        }
}

// ---------------------------------------------------------------------------------------------
// The F test of one effect

TEST(AnovaEffectTest, DegenerateInputsGiveNoTest) {
    const double nan = std::nan("");
    // Each case gives no test, that is F 0 and p 1. MSe is 0 when the error part is unusable, but
    // with a usable error and an absent effect it is still errorSS / errorDF = 6 / 3 = 2.
    const struct {
        const char* name;
        double ss, df, errorSS, errorDF;
        double F, p, ms;
    } cases[] = {
        {"zero error SS", 20, 1, 0, 3, 0, 1, 0},
        {"negative error SS", 20, 1, -1e-15, 3, 0, 1, 0},
        {"zero effect df", 20, 0, 6, 3, 0, 1, 0},
        {"zero error df", 20, 1, 6, 0, 0, 1, 0},
        {"error SS not a number", 20, 1, nan, 3, 0, 1, 0},
        {"effect SS not a number", nan, 1, 6, 3, 0, 1, 0},
        {"zero effect SS", 0, 2, 6, 3, 0, 1, 2},
        {"negative effect SS from rounding", -1e-14, 2, 6, 3, 0, 1, 2},
    };
    for (const auto& c : cases) {
        // EffectTest takes effect SS, effect df, error SS and error df, in that order.
        const TEffectTest test = EffectTest(c.ss, c.df, c.errorSS, c.errorDF);
        EXPECT_EQ(test.F, c.F) << c.name;
        EXPECT_EQ(test.P, c.p) << c.name;
        EXPECT_EQ(test.ErrorMS, c.ms) << c.name;
    }
}

TEST(AnovaEffectTest, UpperTailOfF) {
    // F = 4.10 on 2 and 10 df: pf(4.1, 2, 10, lower.tail = FALSE) = 0.0500775484811
    const TEffectTest first = EffectTest(8.2, 2, 10, 10);
    EXPECT_NEAR(first.F, 4.1, 1e-12);
    EXPECT_NEAR(first.ErrorMS, 1.0, 1e-15);
    EXPECT_NEAR(first.P, 0.0500775484811, 1e-7);
    // pf(22.75, 2, 9, lower.tail = FALSE) = 0.000302208748402
    const TEffectTest second = EffectTest(60.666666666666667, 2, 12, 9);
    EXPECT_NEAR(second.F, 22.75, 1e-12);
    EXPECT_NEAR(second.P, 0.000302208748402, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Worked numbers

TEST(AnovaComputation, OneFactorNumbersAsBetweenAndWithin) {
    // Columns (3, 2, 4, 3), (5, 4, 6, 7), (7, 9, 8, 10).
    const Rows rows{{3, 5, 7}, {2, 4, 9}, {4, 6, 8}, {3, 7, 10}};
    const TEngineRun between = RunEngine(0, {"A"}, {3}, MatrixFromRows(rows));
    // Column totals 12, 22 and 34 make a grand total of 68, so the correction term is 68² / 12 =
    // 385.33. The column term is (144 + 484 + 1156) / 4 = 446, and their difference 60.67 is the A
    // effect.
    EXPECT_NEAR(between.Model.EffectSS[1], 60.666666666666667, 1e-12);
    EXPECT_NEAR(between.Model.ErrorSS[1], 12, 1e-12);
    EXPECT_EQ(between.Model.ErrorDF[1], 9);
    EXPECT_EQ(between.Model.EffectDF[1], 2);
    EXPECT_EQ(between.ErrorDf, 9);
    EXPECT_NEAR(between.ErrorMS, 1.3333333333333333, 1e-12);
    EXPECT_NEAR(between.Model.BetweenTerm[0], 68.0 * 68.0 / 12, 1e-9);
    EXPECT_NEAR(between.Model.BetweenTerm[1], (144.0 + 484 + 1156) / 4, 1e-9);
    // With one factor, the third between term stays 0.
    EXPECT_EQ(between.Model.BetweenTerm[2], 0);

    const TEngineRun within = RunEngine(3, {"A"}, {3}, MatrixFromRows(rows));
    // Row totals 15, 15, 18 and 20 give (225 + 225 + 324 + 400) / 3 = 391.33. Minus the correction
    // term 385.33 this leaves 6 of subject SS, which comes out of the between error 12 and leaves
    // a within error of 6.
    EXPECT_NEAR(within.Model.SubjectTerm[0], 391.33333333333333, 1e-9);
    EXPECT_NEAR(within.Model.BetweenTerm[0], 385.33333333333333, 1e-9);
    EXPECT_NEAR(within.Model.ErrorSS[1], 6, 1e-12);
    EXPECT_EQ(within.Model.ErrorDF[1], 6);
    EXPECT_EQ(within.ErrorDf, 6);
    EXPECT_NEAR(within.ErrorMS, 1.0, 1e-12);
}

TEST(AnovaComputation, MixedDesignUsesSubjectsWithinGroups) {
    const TEngineRun run = RunEngine(6, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    // Dose is between subjects, so it is tested on subjects within groups, 2 × 3 = 6 df. Time and
    // Dose*Time share the subject-by-Time stratum, 2 × 2 × 3 = 12 df.
    const TANOVAModel& m = run.Model;
    EXPECT_EQ(m.ErrorDF[1], 6);    // A(n-1)
    EXPECT_EQ(m.ErrorDF[2], 12);   // A(B-1)(n-1)
    EXPECT_EQ(m.ErrorDF[4], 12);
    // Term 3 belongs to C, which is absent here, so its df stays 0.
    EXPECT_EQ(m.ErrorDF[3], 0);
    EXPECT_NEAR(m.ErrorSS[1], 16.333333333333333, 1e-12);
    EXPECT_NEAR(m.ErrorSS[2], 2.6666666666666667, 1e-12);
    EXPECT_EQ(m.ErrorSS[4], m.ErrorSS[2]);
    // Mixed kinds give no pooled error.
    EXPECT_EQ(run.ErrorDf, 0);
    EXPECT_EQ(run.ErrorMS, 0);
}

TEST(AnovaComputation, ResultsFollowTheReport) {
    const TEngineRun run = RunEngine(4, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    const std::vector<TEffectResult>& r = run.Record.Effects;
    ASSERT_EQ(r.size(), 3u);
    // Results are listed in term order, so the interaction is term 4 in third place.
    EXPECT_EQ(r[0].Term, 1);
    EXPECT_EQ(r[0].Label, "Dose");
    EXPECT_EQ(r[1].Label, "Time");
    EXPECT_EQ(r[2].Term, 4);
    EXPECT_EQ(r[2].Label, "Dose*Time");
    EXPECT_NEAR(r[0].SS, 20.166666666666667, 1e-12);
    EXPECT_NEAR(r[0].ErrorSS, 0.83333333333333333, 1e-12);
    EXPECT_EQ(r[0].DF, 1);
    EXPECT_EQ(r[0].ErrorDF, 3);
    EXPECT_NEAR(r[0].F, 72.6, 1e-10);
    EXPECT_NEAR(r[0].ErrorMS, 0.27777777777777778, 1e-12);
    // Dose has two levels: no correction.
    EXPECT_TRUE(std::isnan(r[0].GreenhouseGeisserEpsilon));
    EXPECT_TRUE(std::isnan(r[0].HuynhFeldtP));
    // Time's three levels give a Greenhouse-Geisser epsilon of 0.8 and a Huynh-Feldt epsilon of 1,
    // which leaves the Huynh-Feldt p equal to the uncorrected p.
    EXPECT_NEAR(r[1].GreenhouseGeisserEpsilon, 0.8, 1e-12);
    EXPECT_EQ(r[1].HuynhFeldtEpsilon, 1.0);
    EXPECT_NEAR(r[1].HuynhFeldtP, r[1].P, 1e-15);
    // The interaction gets no correction figures; the report prints a note instead.
    EXPECT_TRUE(std::isnan(r[2].GreenhouseGeisserP));

    // A second run on the same model starts afresh.
    TEngineRun again = RunEngine(4, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    // again.Model has already run once inside RunEngine. Running it again must give the same three
    // effects and the same lines, so nothing from the first run carries over.
    const TAnovaRecord record = RunANOVA(again.Model);
    EXPECT_EQ(record.Effects.size(), 3u);
    EXPECT_EQ(AnovaReportLines(record, TLocaleFormat{}), again.Lines);
}

// ---------------------------------------------------------------------------------------------
// Degenerate data

TEST(AnovaComputation, ZeroErrorGivesNoTest) {
    // Every cell constant: the within-cells SS is 0 although the means differ.
    const TEngineRun cells =
        RunEngine(0, {"A"}, {3}, MatrixFromRows({{1, 2, 2}, {1, 2, 2}, {1, 2, 2}}));
    // Each row is 1, 2, 2, so the column means 1, 2 and 2 sit around 5/3. That gives SS 3 × (4/9 +
    // 1/9 + 1/9) = 2, while the within-column SS and MSe are 0 on 3 × 2 = 6 df.
    EXPECT_EQ(cells.Lines, (Lines{"ANOVA: Design 1 Between Subject Factor",
                                  "A F(2,6) = 0.000 p<1.000000 SS=2.00 MSe=0.00"}));
    EXPECT_EQ(cells.Model.ErrorSS[1], 0);
    EXPECT_EQ(cells.ErrorMS, 0);
    EXPECT_EQ(cells.ErrorDf, 6);

    // Subjects differ by a constant in every condition: no subject-by-condition variation.
    const TEngineRun additive =
        RunEngine(3, {"A"}, {3},
                  MatrixFromRows({{1, 2, 4}, {3, 4, 6}, {2, 3, 5}, {1.1, 2.1, 4.1}}));
    // Column means 1.775, 2.775 and 4.775 around 3.108 give 4 × (1.778 + 0.111 + 2.778) = 18.67,
    // yet the variation left after subjects and A is zero.
    EXPECT_EQ(additive.Lines, (Lines{"ANOVA: Design 1 Within Subject Factor",
                                     "A F(2,6) = 0.000 p<1.000000 SS=18.67 MSe=0.00"}));
    EXPECT_EQ(additive.ErrorMS, 0);

    // All values equal: nothing at all varies.
    const TEngineRun flat = RunEngine(5, {"A", "B", "C"}, {2, 2, 3},
                                      MatrixFromRows(Rows(4, std::vector<double>(12, 0.7))));
    // The headline plus seven effect lines for three within factors.
    ASSERT_EQ(flat.Lines.size(), 8u);
    for (std::size_t i = 1; i < flat.Lines.size(); ++i) {
        EXPECT_NE(flat.Lines[i].find("= 0.000 p<1.000000 SS=0.00 MSe=0.00"), std::string::npos)
            << flat.Lines[i];
    }
    EXPECT_EQ(flat.ErrorMS, 0);
    // The pooled df is (4 − 1) times the summed effect df in term order: A 1, B 1, C 2, A*B 1, A*C
    // 2, B*C 2, A*B*C 2, so 3 × 11 = 33.
    EXPECT_EQ(flat.ErrorDf, 3 * (1 + 1 + 2 + 1 + 2 + 2 + 2));
}

TEST(AnovaComputation, AbsentEffectPrintsZeroNotOneUnit) {
    // Both columns have the mean 2/3, which is not exact in binary: the A effect is 0 and must
    // not show as the smallest positive value.
    const TEngineRun run = RunEngine(0, {"A"}, {2}, MatrixFromRows({{0, 1}, {1, 1}, {1, 0}}));
    ASSERT_EQ(run.Lines.size(), 2u);
    // The within-column SS is 2/3 per column, 4/3 in all, on 2 × 2 = 4 df, so MSe is 0.33.
    EXPECT_EQ(run.Lines[1], "A F(1,4) = 0.000 p<1.000000 SS=0.00 MSe=0.33");
    // The effect SS must be an exact 0, not a rounding remainder.
    EXPECT_EQ(run.Model.EffectSS[1], 0);
}

// ---------------------------------------------------------------------------------------------
// Every design kind against a direct computation from means

// Which factors a kind has within subjects, one bit per factor (1 = A, 2 = B, 4 = C).
int WithinMask(int kind) {
    // Kinds 0 to 2 and any other value have no within factor. For example, kind 6 makes only B
    // within, so A is between.
    switch (kind) {
        case 3: return 1;
        case 4: return 3;
        case 5: return 7;
        case 6: return 2;
        case 7: return 4;
        case 8: return 6;
        default: return 0;
    }
}

// Maps a term number to its factor bitmask: term 3 is C (4), 4 is A*B (3), 5 is A*C (5), 6 is B*C
// (6) and 7 is all three; entry 0 is the empty mask.
constexpr int TermMask[8] = {0, 1, 2, 4, 3, 5, 6, 7};
// A fourth bit beyond A, B and C marks the subject in mean masks.
constexpr int SubjectBit = 8;

// Sums of squares from deviations of means, without any raw terms: every value is labelled
// with its levels of A, B, C and its subject, and each sum of squares adds, over all values,
// the square of an inclusion-exclusion contrast of means.
class TDirectAnova {
public:
    TDirectAnova(int kind, std::array<int, 3> levels, const TMatrix& data)
        : kind_(kind), levels_(levels), data_(data) {
        const int n = data.Rows();
        const int k = data.Cols();
        const int within = WithinMask(kind);
        // A is always used; B and C are used only with more than one level, matching the absent
        // factors passed to the engine as 0.
        used_ = 1 | (levels[1] > 1 ? 2 : 0) | (levels[2] > 1 ? 4 : 0);
        // The between factors are the used ones that are not within.
        betweenMask_ = used_ & ~within;
        for (int r = 0; r < n; ++r)
            for (int j = 0; j < k; ++j) {
                TValue v;
                v.x = data.GetElement(r + 1, j + 1);
                // The column index decomposes with A slowest and C fastest. For 2 × 3 × 2 levels,
                // column 7 (counting from 0) is A 1, B 0, C 1.
                v.level[0] = j / (levels[1] * levels[2]) % levels[0];
                v.level[1] = j / levels[2] % levels[1];
                v.level[2] = j % levels[2];
                // group numbers the combination of between levels in mixed radix.
                int group = 0;
                for (int f = 0; f < 3; ++f)
                    if (betweenMask_ & (1 << f)) group = group * levels[f] + v.level[f];
                // In a between kind each value is its own subject, so subject means equal the
                // values. Otherwise row r of group g is subject r + n·g, which keeps the same row
                // in different groups apart.
                v.level[3] = kind <= 2 ? r * k + j : r + n * group;
                values_.push_back(v);
            }
        // Sums and counts every marginal cell for all 16 masks of A, B, C and subject, so Mean is
        // one map lookup.
        for (int mask = 0; mask < 16; ++mask)
            for (const TValue& v : values_) {
                auto& cell = sums_[mask][Key(mask, v)];
                cell.first += v.x;
                cell.second += 1;
            }
    }

    double EffectSS(int term) const {
        const int f = TermMask[term];
        double ss = 0;
        for (const TValue& v : values_) {
            double contrast = 0;
            // Visits every subset g of f from f down to 0 and adds (−1)^(|f|−|g|) times the mean
            // over g. For A*B this gives mean_AB − mean_A − mean_B + grand mean.
            for (int g = f;; g = (g - 1) & f) {
                contrast += Sign(f, g) * Mean(g, v);
                // The loop breaks after adding g = 0, since (0 − 1) & f would return to f.
                if (g == 0) break;
            }
            ss += contrast * contrast;
        }
        return ss;
    }
    double EffectDF(int term) const {
        double df = 1;
        for (int f = 0; f < 3; ++f)
            if (TermMask[term] & (1 << f)) df *= levels_[f] - 1;
        return df;
    }
    double WithinCells() const {
        double ss = 0;
        // Mask 7 is the full cell; single-level factors all sit at level 0, so they change
        // nothing.
        for (const TValue& v : values_) ss += (v.x - Mean(7, v)) * (v.x - Mean(7, v));
        return ss;
    }
    // Error of an effect: the within-cells SS in a between design; otherwise the subjects (within
    // their groups) by the effect's within factors.
    double ErrorSS(int term) const {
        if (kind_ <= 2) return WithinCells();
        // e keeps only the term's within factors. For a purely between term in a mixed design, e
        // is 0 and the contrast is subject mean minus group mean, that is, subjects within groups.
        const int e = TermMask[term] & ~betweenMask_;
        double ss = 0;
        for (const TValue& v : values_) {
            double contrast = 0;
            for (int h = e;; h = (h - 1) & e) {
                // Each part subtracts the group's mean over the same h from the subject's mean, so
                // between-group differences stay out of the error.
                contrast += Sign(e, h) * (Mean(h | SubjectBit, v) - Mean(h | betweenMask_, v));
                if (h == 0) break;
            }
            ss += contrast * contrast;
        }
        return ss;
    }
    double ErrorDF(int term) const {
        const int n = data_.Rows();
        // The between error df is k cells, each with n − 1.
        if (kind_ <= 2) return static_cast<double>(data_.Cols()) * (n - 1);
        const int e = TermMask[term] & ~betweenMask_;
        // The df is (n − 1) times the between levels, times (levels − 1) of each within factor in
        // the term. The Dose/Time mixed example gives 3 × 2 = 6 for Dose and 3 × 2 × 2 = 12 for
        // Time.
        double df = n - 1;
        for (int f = 0; f < 3; ++f) {
            if (betweenMask_ & (1 << f)) df *= levels_[f];
            if (e & (1 << f)) df *= levels_[f] - 1;
        }
        return df;
    }
    double TotalSS() const {
        double ss = 0;
        // Mask 0 keys every value to one cell, so Mean(0, v) is the grand mean.
        for (const TValue& v : values_) ss += (v.x - Mean(0, v)) * (v.x - Mean(0, v));
        return ss;
    }
    double SubjectSS() const {
        double ss = 0;
        for (const TValue& v : values_)
            ss += (Mean(SubjectBit, v) - Mean(0, v)) * (Mean(SubjectBit, v) - Mean(0, v));
        return ss;
    }
    int UsedMask() const { return used_; }

private:
    struct TValue {
        double x = 0;
        std::array<int, 4> level{};
    };
    // Factors outside the mask key as −1, so all values sharing the masked levels land in one
    // cell.
    static std::array<int, 4> Key(int mask, const TValue& v) {
        std::array<int, 4> key{-1, -1, -1, -1};
        for (int f = 0; f < 4; ++f)
            if (mask & (1 << f)) key[f] = v.level[f];
        return key;
    }
    static int Sign(int whole, int part) {
        // The sign is the parity of the difference in set size between the two masks.
        return (__builtin_popcount(whole) - __builtin_popcount(part)) % 2 ? -1 : 1;
    }
    double Mean(int mask, const TValue& v) const {
        // at() throws for a missing key; the constructor fills every key Mean can ask for.
        const auto& cell = sums_[mask].at(Key(mask, v));
        return cell.first / cell.second;
    }

    int kind_;
    std::array<int, 3> levels_;
    // Holds a reference, so the matrix must outlive the object.
    const TMatrix& data_;
    int used_ = 1;
    int betweenMask_ = 0;
    std::vector<TValue> values_;
    // For each of the 16 masks, maps a level key to its sum and count.
    std::array<std::map<std::array<int, 4>, std::pair<double, int>>, 16> sums_;
};

// rows x k values in hundredths with a trend over rows in two of every three conditions.
TMatrix RandomDesignData(int rows, int k, std::mt19937& random) {
    std::uniform_int_distribution<int> hundredths(0, 2000);
    TMatrix data(rows, k);
    for (int r = 1; r <= rows; ++r)
        for (int j = 1; j <= k; ++j)
            data.SetElement(r, j, hundredths(random) / 100.0 + 0.5 * (j % 3) * r);
    return data;
}

std::vector<int> EffectsOfMask(int used) {
    std::vector<int> effects;
    for (int t = 1; t < 8; ++t)
        if ((TermMask[t] & used) == TermMask[t]) effects.push_back(t);
    return effects;
}

TEST(AnovaComputation, EveryKindAgreesWithDirectComputationFromMeans) {
    const struct {
        int kind;
        std::array<int, 3> levels;
        int rows;
    } cases[] = {
        {0, {4, 1, 1}, 5}, {0, {2, 1, 1}, 3}, {1, {3, 2, 1}, 4}, {1, {2, 4, 1}, 3},
        {2, {2, 3, 2}, 3}, {2, {3, 2, 4}, 2}, {3, {4, 1, 1}, 6}, {3, {3, 1, 1}, 2},
        {4, {3, 3, 1}, 5}, {4, {2, 4, 1}, 4}, {5, {2, 3, 3}, 4}, {5, {3, 2, 2}, 3},
        {6, {3, 4, 1}, 4}, {6, {2, 2, 1}, 5}, {7, {2, 2, 3}, 3}, {7, {3, 2, 2}, 4},
        {8, {2, 3, 3}, 3}, {8, {3, 2, 4}, 2},
    };
    // A fixed seed makes the data, and any failure, repeat.
    std::mt19937 random(2024);
    for (const auto& c : cases) {
        const int k = c.levels[0] * c.levels[1] * c.levels[2];
        const TMatrix data = RandomDesignData(c.rows, k, random);
        const TDirectAnova direct(c.kind, c.levels, data);
        // Single-level factors are passed as 0, the form in which an absent factor reaches the
        // engine.
        std::vector<int> levels{c.levels[0], c.levels[1] > 1 ? c.levels[1] : 0,
                                c.levels[2] > 1 ? c.levels[2] : 0};
        const TEngineRun run = RunEngine(c.kind, {"A", "B", "C"}, levels, TMatrix(data));
        const TANOVAModel& m = run.Model;
        const std::vector<TEffectResult>& results = run.Record.Effects;
        const double total = direct.TotalSS();
        // The tolerance scales with the total SS of the data.
        const double tolerance = 1e-10 * total;
        const std::string where = "kind " + std::to_string(c.kind) + " levels " +
                                  std::to_string(c.levels[0]) + "x" + std::to_string(c.levels[1]) +
                                  "x" + std::to_string(c.levels[2]);
        const std::vector<int> effects = EffectsOfMask(direct.UsedMask());
        ASSERT_EQ(results.size(), effects.size()) << where;

        // Effect and error SS are summed over the effects for the partition checks below.
        double effectSum = 0;
        double errorSum = 0;
        for (std::size_t i = 0; i < effects.size(); ++i) {
            const int t = effects[i];
            EXPECT_NEAR(m.EffectSS[t], direct.EffectSS(t), tolerance) << where << " term " << t;
            EXPECT_EQ(m.EffectDF[t], direct.EffectDF(t)) << where << " term " << t;
            EXPECT_NEAR(m.ErrorSS[t], direct.ErrorSS(t), tolerance) << where << " term " << t;
            EXPECT_EQ(m.ErrorDF[t], direct.ErrorDF(t)) << where << " term " << t;
            EXPECT_EQ(results[i].Term, t);
            // Results carry the model's SS exactly, not a recomputation.
            EXPECT_EQ(results[i].SS, m.EffectSS[t]);
            EXPECT_EQ(results[i].ErrorSS, m.ErrorSS[t]);
            effectSum += m.EffectSS[t];
            errorSum += m.ErrorSS[t];
        }
        // Effects and errors partition the total where the design says they must.
        if (c.kind <= 2) {
            // In between kinds, the effects and the within-cells SS partition the total, and the
            // pooled error is that SS on k(n − 1) df.
            EXPECT_NEAR(effectSum + direct.WithinCells(), total, tolerance) << where;
            EXPECT_EQ(run.ErrorDf, direct.ErrorDF(1)) << where;
            EXPECT_NEAR(run.ErrorMS, direct.WithinCells() / direct.ErrorDF(1), 1e-12 * total)
                << where;
        } else if (c.kind <= 5) {
            // In within kinds, the effects, their errors and the subject SS partition the total,
            // and the pooled error sums every effect's error SS and df.
            EXPECT_NEAR(effectSum + errorSum + direct.SubjectSS(), total, tolerance) << where;
            double dfSum = 0;
            for (int t : effects) dfSum += direct.ErrorDF(t);
            EXPECT_EQ(run.ErrorDf, dfSum) << where;
            EXPECT_NEAR(run.ErrorMS, errorSum / dfSum, 1e-12 * total) << where;
        } else {
            // Mixed: each distinct error stratum counted once.
            double strata = 0;
            std::map<int, bool> seen;
            for (int t : effects) {
                // For used factors, e equals the within part that ErrorSS uses, so it names the
                // term's error stratum.
                const int e = TermMask[t] & WithinMask(c.kind);
                // map::operator[] starts new keys at false, so the first term of each stratum adds
                // it, and later ones, such as A*B after B, add nothing.
                if (!seen[e]) strata += direct.ErrorSS(t);
                seen[e] = true;
            }
            // No separate subject SS is added, because the e = 0 stratum already holds subjects
            // within groups.
            EXPECT_NEAR(effectSum + strata, total, tolerance) << where;
            EXPECT_EQ(run.ErrorDf, 0) << where;
            EXPECT_EQ(run.ErrorMS, 0) << where;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Cross-checks against R's aov with error strata

struct TReference {
    int term;
    double ss, errorSS, errorDF, F, p;
};

// Finds the effect with the given term; when none is found, ASSERT_NE returns from this helper,
// not from the calling test.
void ExpectMatchesR(const TEngineRun& run, const std::vector<TReference>& reference) {
    for (const TReference& ref : reference) {
        const TEffectResult* found = nullptr;
        for (const TEffectResult& r : run.Record.Effects)
            if (r.Term == ref.term) found = &r;
        ASSERT_NE(found, nullptr) << ref.term;
        EXPECT_NEAR(found->SS, ref.ss, 1e-9) << "term " << ref.term;
        EXPECT_NEAR(found->ErrorSS, ref.errorSS, 1e-8) << "term " << ref.term;
        EXPECT_EQ(found->ErrorDF, ref.errorDF) << "term " << ref.term;
        // The F tolerance is relative for F above 1 and absolute below it.
        EXPECT_NEAR(found->F, ref.F, 1e-9 * std::max(1.0, ref.F)) << "term " << ref.term;
        EXPECT_NEAR(found->P, ref.p, 2e-7) << "term " << ref.term;
    }
}

// Data in long form for R: value, A, B, C = levels of the column (A slowest), S = row, or for
// mixed designs row + n × (between-level combination). Models, R 4.2, values from
//   s <- summary(fit); format(as.data.frame(s[[stratum]][[1]]), digits = 12)

TEST(AnovaAgainstR, ThreeWithinFactors) {
    // aov(y ~ A*B*C + Error(S/(A*B*C))), A 2, B 3, C 2 levels, 4 subjects.
    const Rows rows{{11, 5, 13, 2, 3, 18, 4, 12, 19, 2, 17, 7},
                    {2, 3, 14, 14, 3, 8, 3, 18, 14, 2, 19, 4},
                    {8, 19, 2, 19, 19, 13, 2, 8, 2, 18, 5, 10},
                    {14, 5, 18, 4, 19, 10, 18, 6, 4, 19, 19, 7}};
    // Kind 5 has all three factors within, so each effect has its own subject stratum and its own
    // error df.
    const TEngineRun run = RunEngine(5, {"A", "B", "C"}, {2, 3, 2}, MatrixFromRows(rows));
    ExpectMatchesR(run, {
                            {1, 1.02083333333, 129.8958333333, 3, 0.0235765838011, 0.887714252939},
                            {2, 59.5416666667, 36.6250000000, 6, 4.8771331058, 0.0552407049007},
                            {3, 7.52083333333, 372.395833333, 3, 0.0605874125874, 0.821450196484},
                            {4, 3.79166666667, 166.0416666667, 6, 0.0685069008783, 0.934506768357},
                            {5, 1.02083333333, 96.2291666667, 3, 0.0318250703616, 0.869778987329},
                            {6, 52.5416666667, 461.291666667, 6, 0.341703549815, 0.723535766},
                            {7, 115.791666667, 437.708333333, 6, 0.793622084722, 0.494540165053},
                        });
}

TEST(AnovaAgainstR, TwoWithinOneBetween) {
    // aov(y ~ A*B*C + Error(S/(B*C))), A between (2), B (3) and C (2) within, 3 rows.
    const Rows rows{{12, 4, 18, 3, 19, 2, 20, 7, 16, 18, 14, 11},
                    {15, 19, 15, 12, 10, 8, 6, 8, 3, 19, 10, 17},
                    {16, 11, 15, 10, 20, 3, 4, 17, 14, 6, 11, 5}};
    // Kind 8 puts A between. B and A*B share one stratum, C and A*C another, and B*C and A*B*C a
    // third, while A uses subjects within groups on 2 × 2 = 4 df.
    const TEngineRun run = RunEngine(8, {"A", "B", "C"}, {2, 3, 2}, MatrixFromRows(rows));
    ExpectMatchesR(run, {
                            {1, 1.0, 119.555555556, 4, 0.0334572490706, 0.86376297002},
                            {2, 15.0555555556, 112.4444444444, 8, 0.535573122530, 0.604938566944},
                            {4, 21.5, 112.4444444444, 8, 0.764822134387, 0.496653146400},
                            {3, 93.4444444444, 262.8888888889, 4, 1.42180896027, 0.299006359118},
                            {5, 169.0, 262.8888888889, 4, 2.57142857143, 0.184074031951},
                            {6, 45.0555555556, 254.4444444444, 8, 0.708296943231, 0.520936256348},
                            {7, 28.1666666667, 254.4444444444, 8, 0.442794759825, 0.657075026877},
                        });
}

TEST(AnovaAgainstR, OneWithinTwoBetween) {
    // aov(y ~ A*B*C + Error(S/C)), A (2) and B (2) between, C (3) within, 3 rows.
    const Rows rows{{16, 14, 2, 3, 18, 19, 11, 11, 12, 20, 16, 19},
                    {15, 3, 3, 9, 16, 3, 2, 10, 19, 15, 10, 13},
                    {12, 1, 15, 12, 6, 20, 4, 16, 2, 7, 10, 5}};
    // Kind 7 tests A, B and A*B on subjects within the four groups, 4 × 2 = 8 df, and every term
    // with C on 4 × 2 × 2 = 16 df.
    const TEngineRun run = RunEngine(7, {"A", "B", "C"}, {2, 2, 3}, MatrixFromRows(rows));
    ExpectMatchesR(run,
                   {
                       {1, 6.25, 255.7777777778, 8, 0.19548218940052, 0.670101101370},
                       {2, 78.0277777778, 255.7777777778, 8, 2.44048653344918, 0.156864945772},
                       {4, 0.25, 255.7777777778, 8, 0.00781928757602, 0.931711040674},
                       {3, 1.72222222222, 682.222222222, 16, 0.0201954397394, 0.9800320619552},
                       {5, 23.16666666667, 682.222222222, 16, 0.2716612377850, 0.7655577858988},
                       {6, 18.05555555556, 682.222222222, 16, 0.2117263843648, 0.8114170597367},
                       {7, 232.16666666667, 682.222222222, 16, 2.7224755700326, 0.0960194850592},
                   });
}

TEST(AnovaAgainstR, ThreeBetweenFactors) {
    // aov(y ~ A*B*C), 2 x 2 x 3, 3 values per cell.
    const Rows rows{{8, 13, 13, 16, 3, 6, 15, 13, 18, 9, 5, 14},
                    {18, 9, 14, 12, 13, 8, 5, 3, 6, 5, 8, 8},
                    {1, 16, 19, 6, 9, 10, 1, 5, 14, 18, 12, 20}};
    const TEngineRun run = RunEngine(2, {"A", "B", "C"}, {2, 2, 3}, MatrixFromRows(rows));
    // The within-cells SS is the shared error of every term, on 12 × 2 = 24 df.
    const double w = 720.6666666667;
    ExpectMatchesR(run, {
                            {1, 6.25, w, 24, 0.2081406105458, 0.652330420787},
                            {2, 2.25, w, 24, 0.0749306197965, 0.786630659396},
                            {3, 83.3888888889, w, 24, 1.3885291396855, 0.268769841205},
                            {4, 61.3611111111, w, 24, 2.0434782608696, 0.165748600405},
                            {5, 31.5, w, 24, 0.5245143385754, 0.598472530180},
                            {6, 58.5, w, 24, 0.9740980573543, 0.391966400622},
                            {7, 20.3888888889, w, 24, 0.3395004625347, 0.715490726765},
                        });
    // 720.667 / 24 = 30.028.
    EXPECT_NEAR(run.ErrorMS, 30.0277777778, 1e-9);
    EXPECT_EQ(run.ErrorDf, 24);
}

// ---------------------------------------------------------------------------------------------
// Values that share many leading digits

TEST(AnovaComputation, CommonOffsetLeavesTheReportUnchanged) {
    const struct {
        int kind;
        std::vector<int> levels;
        int rows;
    } cases[] = {
        {0, {5}, 6},       {1, {3, 2}, 4}, {2, {2, 3, 2}, 3}, {3, {4}, 6},       {4, {3, 3}, 5},
        {5, {3, 3, 3}, 4}, {6, {2, 3}, 5}, {7, {2, 2, 3}, 4}, {8, {2, 3, 3}, 4},
    };
    std::mt19937 random(77);
    for (const auto& c : cases) {
        // k is the product of the given level counts, the column count each kind needs here.
        int k = 1;
        for (int l : c.levels) k *= l;
        // Deviations of a few tenths: in sixteenths, which every offset below keeps exactly,
        // and in tenths, compared with the offset data minus the offset.
        Rows sixteenths(c.rows, std::vector<double>(k));
        Rows tenths(c.rows, std::vector<double>(k));
        std::uniform_int_distribution<int> step(-8, 8);
        for (int r = 0; r < c.rows; ++r)
            for (int j = 0; j < k; ++j) {
                sixteenths[r][j] = step(random) / 16.0 + 0.05 * (j % 3);
                tenths[r][j] = step(random) / 10.0;
            }
        // Both offsets are applied to both kinds of deviation.
        for (double offset : {1e6, 1e12}) {
            for (const Rows* deviations : {&sixteenths, &tenths}) {
                Rows shifted = *deviations;
                Rows plain = *deviations;
                for (int r = 0; r < c.rows; ++r)
                    for (int j = 0; j < k; ++j) {
                        shifted[r][j] = offset + (*deviations)[r][j];
                        plain[r][j] = shifted[r][j] - offset;   // the deviation the offset kept
                    }
                const TEngineRun withOffset =
                    RunEngine(c.kind, {"A", "B", "C"}, c.levels, MatrixFromRows(shifted));
                const TEngineRun without =
                    RunEngine(c.kind, {"A", "B", "C"}, c.levels, MatrixFromRows(plain));
                // Lines must match exactly, and ErrorMS must match to the last bit, so the offset
                // may not change any figure.
                EXPECT_EQ(withOffset.Lines, without.Lines)
                    << "kind " << c.kind << " offset " << offset;
                EXPECT_EQ(withOffset.ErrorMS, without.ErrorMS);
                ASSERT_GT(without.Lines.size(), 1u);
                // The data do vary: the first effect has a real error term.
                EXPECT_GT(without.Model.ErrorSS[1], 0) << "kind " << c.kind;
            }
        }
    }
}

TEST(AnovaComputation, OffsetDataKeepTheWorkedExample) {
    Rows rows = DoseTimeRows();
    // 1e12 is added to every value of the worked data.
    for (auto& row : rows)
        for (double& v : row) v += 1e12;
    const TEngineRun run = RunEngine(4, {"Dose", "Time"}, {2, 3}, MatrixFromRows(rows));
    const TEngineRun plain = RunEngine(4, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    EXPECT_EQ(run.Lines, plain.Lines);
    ASSERT_EQ(run.Lines.size(), 10u);
    // Even the correction line, with its seven-decimal p values, stays unchanged.
    EXPECT_EQ(run.Lines[3],
              " Greenhouse-Geisser{0.8000} p<0.0002083 Huynh-Feldt{1.000} p<0.0000390");
    EXPECT_NEAR(run.ErrorMS, 3.5 / 15, 1e-12);
}

// A run without the extended figures is the same run in every other figure: the report's
// lines, tests and sphericity corrections of all nine kinds do not lean on them, and the
// figures themselves are left as they start (NaN, no sphericity).
TEST(AnovaComputation, LeavingOutTheExtendedFiguresChangesNothingElse) {
    const struct {
        int kind;
        std::array<int, 3> levels;
        int rows;
    } cases[] = {{0, {4, 1, 1}, 5}, {1, {3, 2, 1}, 4}, {2, {3, 2, 4}, 3},
                 {3, {4, 1, 1}, 6}, {4, {3, 3, 1}, 5}, {5, {2, 3, 3}, 4},
                 {6, {3, 4, 1}, 4}, {7, {3, 3, 3}, 4}, {8, {3, 3, 3}, 5}};
    std::mt19937 random(36);
    for (const auto& c : cases) {
        const int k = c.levels[0] * c.levels[1] * c.levels[2];
        const TMatrix data = RandomDesignData(c.rows, k, random);
        const std::vector<int> levels{c.levels[0], c.levels[1] > 1 ? c.levels[1] : 0,
                                      c.levels[2] > 1 ? c.levels[2] : 0};
        // full is the default RunEngine run; lean builds the same model by hand with
        // ExtendedFigures off.
        const TEngineRun full = RunEngine(c.kind, {"A", "B", "C"}, levels, TMatrix(data));

        TANOVAModel model;
        model.AName = "A";
        model.BName = "B";
        model.CName = "C";
        model.DesignKind = static_cast<TDesignKind>(c.kind);
        model.ALevels = levels[0];
        model.BLevels = levels[1];
        model.CLevels = levels[2];
        model.Data = &data;
        model.ExtendedFigures = false;
        const TAnovaRecord lean = RunANOVA(model);

        const std::string where = "kind " + std::to_string(c.kind);
        // The report lines must agree exactly.
        EXPECT_EQ(AnovaReportLines(lean, TLocaleFormat{}), full.Lines) << where;
        EXPECT_EQ(lean.ErrorDf, full.Record.ErrorDf) << where;
        EXPECT_EQ(lean.ErrorMS, full.Record.ErrorMS) << where;
        ASSERT_EQ(lean.Effects.size(), full.Record.Effects.size()) << where;
        bool anySphericity = false;
        for (std::size_t i = 0; i < lean.Effects.size(); ++i) {
            const TEffectResult& a = lean.Effects[i];
            const TEffectResult& b = full.Record.Effects[i];
            EXPECT_EQ(a.F, b.F) << where;
            EXPECT_EQ(a.P, b.P) << where;
            // NaN where the design has no such figure: compared as bits.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Eta), std::bit_cast<std::uint64_t>(b.Eta))
                << where;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.GreenhouseGeisserEpsilon),
                      std::bit_cast<std::uint64_t>(b.GreenhouseGeisserEpsilon))
                << where;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(a.HuynhFeldtP),
                      std::bit_cast<std::uint64_t>(b.HuynhFeldtP))
                << where;
            // Without the extended figures, partial eta squared stays NaN and no sphericity is
            // attached; with them it is a number.
            EXPECT_TRUE(std::isnan(a.Extended.PartialEtaSquared)) << where;
            EXPECT_FALSE(a.Extended.HasSphericity()) << where;
            EXPECT_FALSE(std::isnan(b.Extended.PartialEtaSquared)) << where;
            anySphericity = anySphericity || b.Extended.HasSphericity();
        }
        // Each within kind here has a within factor of at least three levels, so its full run must
        // show sphericity at least once.
        if (c.kind >= 3) EXPECT_TRUE(anySphericity) << where;   // every kind with a within factor
    }
}

}   // namespace
