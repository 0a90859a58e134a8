// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/WithinSubject.h"

#include <cmath>
#include <limits>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "results/FollowUp.h"
#include "results/ResultRecords.h"
#include "sheet/CellBuffer.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// How the data columns split: the between factors lead, so column j (from 0) is within
// condition j % WithinCells of between cell j / WithinCells, and row r of a cell's columns is
// one subject.
struct TSplit {
    // With no within factor this stays 1, so each column is its own between cell; with no between
    // factor BetweenCells stays 1.
    int BetweenCells = 1;
    int WithinCells = 1;
};

// Multiplies the normalised level count of each factor into WithinCells or BetweenCells by its
// within flag: a between A of 2 levels and a within B of 3 give 2 between cells of 3 conditions, 6
// columns.
TSplit SplitOf(const TDesign& design) {
    const TLevelCounts counts =
        NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
    const std::array<int, 3> levels{counts.A, counts.B, counts.C};
    const std::array<bool, 3> within = WithinFlagsOf(design.Kind);
    TSplit split;
    for (std::size_t f = 0; f < 3; ++f)
        (within[f] ? split.WithinCells : split.BetweenCells) *= levels[f];
    return split;
}

// A cell counts only when it reads as a number and that number is finite, so a NaN or infinite
// entry is treated as missing.
bool Value(const TCellBuffer& buffer, int row, int column, double& v) {
    return GetCellValue(&buffer, row, column, v) && std::isfinite(v);
}

// The values of one subject (row) of between cell g over its within conditions; false when
// one is missing.
bool SubjectRow(const TCellBuffer& buffer, const TSplit& split, int g, int row,
                std::vector<double>& values) {
    values.resize(static_cast<std::size_t>(split.WithinCells));
    // Buffer columns count from 1, hence the + 1: between cell 1 of 3 conditions reads columns 4,
    // 5 and 6.
    for (int w = 0; w < split.WithinCells; ++w)
        if (!Value(buffer, row, g * split.WithinCells + w + 1, values[static_cast<std::size_t>(w)]))
            return false;
    return true;
}

}   // namespace

// Residuals in group order, then row order, then condition order; empty when the columns do not
// match the design's cell count.
std::vector<double> ModelResiduals(const TCellBuffer& buffer, const TDesign& design) {
    const TSplit split = SplitOf(design);
    const int rows = buffer.DataRows;
    const int cols = buffer.DataColumns;
    std::vector<double> residuals;
    if (cols < 1 || split.BetweenCells * split.WithinCells != cols) return residuals;
    std::vector<double> cellMean(static_cast<std::size_t>(cols), 0.0);
    for (int j = 1; j <= cols; ++j) {
        double sum = 0, count = 0, v = 0;
        for (int r = 1; r <= rows; ++r)
            if (Value(buffer, r, j, v)) {
                sum += v;
                count += 1;
            }
        // A cell mean uses every finite value of its column, including those of subjects left out
        // below for a missing value; a column with none gets NaN.
        cellMean[static_cast<std::size_t>(j - 1)] = count > 0 ? sum / count : NaN;
    }
    residuals.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    // With no within factor, each finite value gives one residual about its column mean, and
    // incomplete rows are not skipped.
    if (split.WithinCells == 1) {
        for (int j = 1; j <= cols; ++j)
            for (int r = 1; r <= rows; ++r) {
                double v = 0;
                if (Value(buffer, r, j, v))
                    residuals.push_back(v - cellMean[static_cast<std::size_t>(j - 1)]);
            }
        return residuals;
    }
    std::vector<double> values;
    for (int g = 0; g < split.BetweenCells; ++g) {
        // The mean of the group's cell means stands for the group's grand mean, so that a residual
        // comes to zero when a subject differs from the cell means only by a constant.
        double groupMean = 0;
        for (int w = 0; w < split.WithinCells; ++w)
            groupMean += cellMean[static_cast<std::size_t>(g * split.WithinCells + w)];
        groupMean /= split.WithinCells;
        for (int r = 1; r <= rows; ++r) {
            if (!SubjectRow(buffer, split, g, r, values)) continue;
            double subjectSum = 0;
            for (double v : values) subjectSum += v;
            const double subjectMean = subjectSum / split.WithinCells;
            for (int w = 0; w < split.WithinCells; ++w) {
                const std::size_t j = static_cast<std::size_t>(g * split.WithinCells + w);
                // Removes the subject's level and the condition's effect, then puts back the group
                // mean: values 4, 6, 8 with cell means 5, 6, 7 give 0, 0, 0.
                residuals.push_back(values[static_cast<std::size_t>(w)] - subjectMean -
                                    cellMean[j] + groupMean);
            }
        }
    }
    return residuals;
}

// One half width per data column, NaN wherever one cannot be formed.
std::vector<double> MoreyHalfWidths(const TCellBuffer& buffer, const TDesign& design) {
    const TSplit split = SplitOf(design);
    const int cols = buffer.DataColumns;
    std::vector<double> halfWidths(static_cast<std::size_t>(std::max(cols, 0)), NaN);
    // A single within condition has no within-subject spread to correct, and J - 1 would be zero
    // below.
    if (split.WithinCells < 2 || split.BetweenCells * split.WithinCells != cols) return halfWidths;
    const double J = split.WithinCells;
    // Scales the variance of the normalised values up by J/(J - 1); three conditions give 1.5.
    const double correction = J / (J - 1);
    std::vector<double> values;
    // Conditions mostly share their subject count: the quantile is worked out once per count.
    double quantileDf = NaN, quantile = NaN;
    for (int g = 0; g < split.BetweenCells; ++g) {
        // The moved values of each condition, summed about the condition's first moved value
        // so that large values keep their digits; the subject's between cell mean is a
        // constant of the whole cell and drops out of the spread.
        struct TSums {
            double N = 0, Sum = 0, SumSq = 0, Ref = 0;
        };
        std::vector<TSums> sums(static_cast<std::size_t>(split.WithinCells));
        for (int r = 1; r <= buffer.DataRows; ++r) {
            if (!SubjectRow(buffer, split, g, r, values)) continue;
            double subjectSum = 0;
            for (double v : values) subjectSum += v;
            const double subjectMean = subjectSum / J;
            for (int w = 0; w < split.WithinCells; ++w) {
                TSums& s = sums[static_cast<std::size_t>(w)];
                const double moved = values[static_cast<std::size_t>(w)] - subjectMean;
                // The first moved value becomes the reference, so d is 0 for the first subject and
                // the sums stay small.
                if (s.N == 0) s.Ref = moved;
                const double d = moved - s.Ref;
                s.N += 1;
                s.Sum += d;
                s.SumSq += d * d;
            }
        }
        for (int w = 0; w < split.WithinCells; ++w) {
            const TSums& s = sums[static_cast<std::size_t>(w)];
            if (s.N < 2) continue;
            // Shifted-data sample variance; the clamp keeps rounding from making it negative
            // before the square root.
            const double variance =
                std::max(0.0, (s.SumSq - s.Sum * s.Sum / s.N) / (s.N - 1)) * correction;
            // The cache holds only the last degrees of freedom, so alternating counts recompute
            // the quantile each time.
            if (s.N - 1 != quantileDf) {
                quantileDf = s.N - 1;
                quantile = StudentTQuantile(0.975, quantileDf);
            }
            // A two-sided 95% interval: the 0.975 t quantile times the standard error
            // sqrt(variance / N).
            halfWidths[static_cast<std::size_t>(g * split.WithinCells + w)] =
                quantile * std::sqrt(variance / s.N);
        }
    }
    return halfWidths;
}

// Condition j takes column j's half width; conditions past the columns get NaN.
void AddMoreyIntervals(const TCellBuffer& buffer, const TDesign& design,
                       std::vector<TConditionResult>& conditions) {
    const std::vector<double> halfWidths = MoreyHalfWidths(buffer, design);
    for (std::size_t j = 0; j < conditions.size(); ++j)
        conditions[j].CIMorey = j < halfWidths.size() ? halfWidths[j] : NaN;
}
