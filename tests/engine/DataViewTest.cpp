// SPDX-License-Identifier: GPL-3.0-or-later
// The engine reads its data where they lie: a column-major matrix and the cell buffer's
// observation-major values give the same report and the same figures, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "EngineTestData.h"
#include "engine/DataView.h"

namespace {

// Values of a rows x cols design, observation-major, as the cell buffer keeps them.
std::vector<double> ObservationMajorValues(int rows, int cols, double offset, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> tenths(0, 999);
    std::vector<double> values(static_cast<std::size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < cols; ++j)
            values[static_cast<std::size_t>(r) * cols + j] =
                offset + r % 7 + 0.5 * j + tenths(random) / 10.0;
    return values;
}

TMatrix MatrixOf(const std::vector<double>& values, int rows, int cols) {
    TMatrix m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < cols; ++j)
            m.SetElement(r + 1, j + 1, values[static_cast<std::size_t>(r) * cols + j]);
    return m;
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Runs the engine on data and returns the report, the error term and every figure of every
// effect as bit patterns (NaN compares equal to itself this way).
struct TRunFigures {
    std::vector<std::string> Lines;
    std::vector<std::uint64_t> Figures;
    std::vector<std::string> Messages;
};

TRunFigures RunOn(const TDataView& data, int kind, const std::vector<int>& levels) {
    TANOVAModel model;
    const std::vector<std::string> names{"A", "B", "C"};
    model.AName = names[0];
    model.BName = names[1];
    model.CName = names[2];
    model.DesignKind = static_cast<TDesignKind>(kind);
    model.ALevels = levels[0];
    model.BLevels = levels.size() > 1 ? levels[1] : 0;
    model.CLevels = levels.size() > 2 ? levels[2] : 0;
    model.Data = data;
    TRunFigures run;
    double errorDf = 0, errorMS = 0;
    const TAnovaRecord record = RunANOVA(model);
    run.Lines = AnovaReportLines(record, TLocaleFormat{});
    errorDf = record.ErrorDf;
    errorMS = record.ErrorMS;
    run.Figures = {Bits(errorDf), Bits(errorMS)};
    for (const TEffectResult& e : record.Effects) {
        for (double x :
             {e.DF, e.ErrorDF, e.SS, e.ErrorSS, e.F, e.P, e.ErrorMS, e.GreenhouseGeisserEpsilon,
              e.GreenhouseGeisserP, e.HuynhFeldtEpsilon, e.HuynhFeldtP,
              e.Extended.PartialEtaSquared, e.Extended.GeneralizedEtaSquared,
              e.Extended.GreenhouseGeisserEpsilon, e.Extended.HuynhFeldtEpsilon,
              e.Extended.Mauchly.W, e.Extended.Mauchly.ChiSquare, e.Extended.Mauchly.P})
            run.Figures.push_back(Bits(x));
    }
    for (int t = 0; t < 8; ++t)
        for (double x :
             {model.EffectSS[t], model.BetweenTerm[t], model.SubjectTerm[t], model.ErrorSS[t]})
            run.Figures.push_back(Bits(x));
    for (const TMessage& message : record.Messages) run.Messages.push_back(message.Text);
    return run;
}

TEST(DataView, ColumnsComeInOrderWhereverTheDataLie) {
    // Tall data make the observation-major view copy its columns a few at a time (about 256 KB
    // each): 10000 rows take 3 columns per copy, so 7 conditions end in a short copy of one;
    // 40000 rows take one column per copy.
    const struct {
        const char* name;
        int rows, cols;
    } cases[] = {{"small", 3, 4}, {"one row", 1, 5}, {"tall", 10000, 7}, {"taller", 40000, 3}};
    for (const auto& c : cases) {
        const std::vector<double> values = ObservationMajorValues(c.rows, c.cols, 0.0, 3);
        const TMatrix matrix = MatrixOf(values, c.rows, c.cols);
        const TDataView views[] = {TDataView(matrix),
                                   TDataView::ObservationMajor(values.data(), c.rows, c.cols)};
        for (const TDataView& view : views) {
            ASSERT_EQ(view.Rows(), c.rows) << c.name;
            ASSERT_EQ(view.Cols(), c.cols) << c.name;
            EXPECT_EQ(view.GetElement(c.rows, c.cols), matrix.GetElement(c.rows, c.cols));
            int next = 0;
            view.ForEachColumn([&](std::int32_t j, const double* column) {
                ASSERT_EQ(j, next++) << c.name;
                for (int r = 0; r < c.rows; ++r)
                    ASSERT_EQ(column[r], matrix.GetElement(r + 1, j + 1)) << c.name << " " << r;
            });
            EXPECT_EQ(next, c.cols) << c.name;
        }
    }
    // No data: nothing to visit.
    int visits = 0;
    TDataView().ForEachColumn([&](std::int32_t, const double*) { ++visits; });
    TDataView(static_cast<const TMatrix*>(nullptr)).ForEachColumn([&](std::int32_t, const double*) {
        ++visits;
    });
    EXPECT_EQ(visits, 0);
    EXPECT_TRUE(TDataView().Empty());
}

TEST(DataView, EngineGivesTheSameFiguresOnTheBufferAsOnAMatrix) {
    const struct {
        const char* name;
        int kind;
        std::vector<int> levels;
        int rows;
        double offset;
    } cases[] = {
        {"one between", 0, {4}, 6, 0.0},
        {"two between", 1, {2, 3}, 5, 0.0},
        {"three between", 2, {2, 3, 2}, 4, 1e6},
        {"one within", 3, {4}, 6, 0.0},
        {"two within", 4, {3, 3}, 7, 1e6},
        {"three within", 5, {2, 3, 3}, 8, 0.0},
        {"one within, one between", 6, {2, 3}, 6, 0.0},
        {"one within, two between", 7, {2, 2, 3}, 5, 1e6},
        {"two within, one between", 8, {2, 3, 3}, 9, 0.0},
        // Tall enough for the view to copy its columns in several parts.
        {"tall one within", 3, {5}, 10000, 0.0},
        {"tall two within, one between", 8, {2, 2, 3}, 9000, 1e6},
    };
    for (const auto& c : cases) {
        int cols = 1;
        for (int l : c.levels) cols *= l;
        const std::vector<double> values =
            ObservationMajorValues(c.rows, cols, c.offset, static_cast<unsigned>(c.kind + 1));
        const TMatrix matrix = MatrixOf(values, c.rows, cols);
        const TRunFigures fromMatrix = RunOn(matrix, c.kind, c.levels);
        const TRunFigures fromBuffer =
            RunOn(TDataView::ObservationMajor(values.data(), c.rows, cols), c.kind, c.levels);
        ASSERT_FALSE(fromMatrix.Lines.empty()) << c.name;
        EXPECT_TRUE(fromMatrix.Messages.empty()) << c.name;
        EXPECT_EQ(fromBuffer.Lines, fromMatrix.Lines) << c.name;
        EXPECT_EQ(fromBuffer.Figures, fromMatrix.Figures) << c.name;
        EXPECT_EQ(fromBuffer.Messages, fromMatrix.Messages) << c.name;
    }
}

}   // namespace
