// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Descriptives.h"

#include <cmath>
#include <limits>
#include <vector>

#include "results/Pairwise.h"
#include "sheet/SheetRoutines.h"
#include "stats/Distributions.h"
#include "stats/NumberFormat.h"

namespace {

const char* const PlainLabels[] = {"Mean", "StDev", "SE", "Var", "CI95%", "N", "Skew", "zSkew"};
const char* const NormalisedLabels[] = {"Mean",   "nStDev", "nSE",  "nVar",
                                        "nCI95%", "N",      "Skew", "zSkew"};

enum TStatRow { MeanRow = 4, SDRow, SERow, VarRow, CIRow, NRow, SkewRow, ZSkewRow };

// Half-width of the 95% interval: from the ANOVA's error term when there is one, otherwise from
// the condition's own SD. The bounds are taken around 0, so the half-width keeps its digits
// whatever the mean.
double ConfidenceHalfWidth(double n, double sd, double errorDf, double errorMS) {
    const int count = static_cast<int>(std::lround(n));
    if (errorDf != 0) return PooledCI95(count, static_cast<int>(std::lround(errorDf)), errorMS);
    double lower = 0, upper = 0;
    CI95Bounds(count, sd, 0.0, lower, upper);
    return (upper - lower) / 2;
}

// The grid's size, its condition headers and the row labels of the statistics.
void PrepareGrid(TSheet& grid, THeaderRows& headerRows, const TDesign& design,
                 bool designUnspecified, bool withinOnly, int cols) {
    grid.SetRowCount(TResults::GridRows);
    grid.SetColCount(cols + 1);
    LabelSheetHeaders(grid, design, designUnspecified, headerRows);
    const char* const* labels = withinOnly ? NormalisedLabels : PlainLabels;
    for (int k = 0; k < 8; ++k) grid.SetCell(0, MeanRow + k, labels[k]);
}

// Sums of the first pass: each condition's sums taken relative to its first value, and each
// row's count and sum relative to the first value of the whole buffer, so that values sharing
// many leading digits do not lose their differences in the squares.
struct TFirstPass {
    std::vector<TConditionSums> Sums;
    std::vector<double> RowCount;
    std::vector<double> RowSum;
};

TFirstPass SumConditionsAndRows(const TCellBuffer* buffer, int rows, int cols) {
    TFirstPass pass;
    pass.Sums.resize(static_cast<std::size_t>(cols));
    pass.RowCount.assign(static_cast<std::size_t>(rows), 0.0);
    pass.RowSum.assign(static_cast<std::size_t>(rows), 0.0);
    bool haveGlobalRef = false;
    double globalRef = 0;
    for (int r = 1; r <= rows; ++r) {
        for (int j = 1; j <= cols; ++j) {
            double v = 0;
            if (!GetCellValue(buffer, r, j, v)) continue;
            TConditionSums& s = pass.Sums[static_cast<std::size_t>(j - 1)];
            if (s.N == 0) s.Ref = v;
            if (!haveGlobalRef) {
                globalRef = v;
                haveGlobalRef = true;
            }
            const double x = v - s.Ref;
            s.N += 1;
            s.Sum += x;
            s.SumSq += x * x;
            pass.RowCount[static_cast<std::size_t>(r - 1)] += 1;
            pass.RowSum[static_cast<std::size_t>(r - 1)] += v - globalRef;
        }
    }
    return pass;
}

// The statistics of condition j (from 1) from its first-pass sums.
TConditionResult ConditionStats(const TCellBuffer* buffer, const TDesign& design, int j,
                                const TConditionSums& s, double errorDf, double errorMS) {
    TConditionResult c;
    c.Column = j;
    c.Name = ConditionName(design, j);
    c.N = s.N;
    double meanOffset = 0;
    SummaryStats(s.N, s.SumSq, s.Sum, meanOffset, c.Variance, c.SD, c.SE);
    c.Mean = s.N > 0 ? (buffer->Reference != 0 ? buffer->Reference + (s.Ref + meanOffset)
                                               : s.Ref + meanOffset)
                     : 0.0;
    c.CI = ConfidenceHalfWidth(s.N, c.SD, errorDf, errorMS);
    Skewness(buffer, j, s.Ref, meanOffset, c.SD, c.Skew, c.ZSkew);
    return c;
}

void WriteConditionColumn(TSheet& grid, int j, const TConditionResult& c,
                          const TLocaleFormat& format) {
    grid.SetCell(j, MeanRow, FormatFixed(c.Mean, 2, format));
    grid.SetCell(j, SDRow, FormatFixed(c.SD, 2, format));
    grid.SetCell(j, SERow, FormatFixed(c.SE, 2, format));
    grid.SetCell(j, VarRow, FormatFixed(c.Variance, 2, format));
    grid.SetCell(j, CIRow, FormatFixed(c.CI, 2, format));
    grid.SetCell(j, NRow, FormatFixed(c.N, 0, format));
    grid.SetCell(j, SkewRow, FormatFixed(c.Skew, 3, format));
    grid.SetCell(j, ZSkewRow, FormatFixed(c.ZSkew, 3, format));
}

// Grand mean, relative to the buffer's first value.
double GrandMeanOffset(const TFirstPass& pass) {
    double total = 0, count = 0;
    for (std::size_t r = 0; r < pass.RowSum.size(); ++r) {
        total += pass.RowSum[r];
        count += pass.RowCount[r];
    }
    return count > 0 ? total / count : 0.0;
}

// Second pass: every subject's values are moved by the difference between the grand mean
// and that subject's own mean, which removes the spread between subjects.
std::vector<TConditionSums> NormalisedSums(const TCellBuffer* buffer, int rows, int cols,
                                           const TFirstPass& pass, double grandOffset) {
    std::vector<TConditionSums> normalised(pass.Sums.size());
    for (std::size_t j = 0; j < pass.Sums.size(); ++j) normalised[j].Ref = pass.Sums[j].Ref;
    for (int r = 1; r <= rows; ++r) {
        const double n = pass.RowCount[static_cast<std::size_t>(r - 1)];
        if (!(n > 0)) continue;
        const double offset = grandOffset - pass.RowSum[static_cast<std::size_t>(r - 1)] / n;
        for (int j = 1; j <= cols; ++j) {
            double v = 0;
            if (!GetCellValue(buffer, r, j, v)) continue;
            TConditionSums& s = normalised[static_cast<std::size_t>(j - 1)];
            const double x = (v - s.Ref) + offset;
            s.N += 1;
            s.SumSq += x * x;
            s.Sum += x;
        }
    }
    return normalised;
}

// The subject-normalised spread of condition j into its result and its grid column.
void AddNormalisedStats(TSheet& grid, int j, const TConditionSums& s, double errorDf,
                        double errorMS, TConditionResult& c, const TLocaleFormat& format) {
    double meanOffset = 0;
    SummaryStats(s.N, s.SumSq, s.Sum, meanOffset, c.NormVariance, c.NormSD, c.NormSE);
    c.NormCI = ConfidenceHalfWidth(s.N, c.NormSD, errorDf, errorMS);
    c.Normalised = true;
    grid.SetCell(j, SDRow, FormatFixed(c.NormSD, 2, format));
    grid.SetCell(j, SERow, FormatFixed(c.NormSE, 2, format));
    grid.SetCell(j, VarRow, FormatFixed(c.NormVariance, 2, format));
    grid.SetCell(j, CIRow, FormatFixed(c.NormCI, 2, format));
}

}   // namespace

void Skewness(const TCellBuffer* buffer, int j, double shift, double meanOffset, double sd,
              double& skew, double& zSkew) {
    skew = 0;
    zSkew = 0;
    const int rows = buffer ? buffer->DataRows : 0;
    if (rows < 3 || sd == 0 || !std::isfinite(sd)) return;
    // The third moment is summed from the raw deviations and divided by the SD's cube only at
    // the end: for symmetric values the cubes cancel exactly (0.125 − 3.375 + 3.375 − 0.125),
    // where cubes of standardised deviations leave rounding noise such as 9e-18. As with the
    // SD, a sum within the rounding of its terms cannot be told from zero and counts as zero;
    // the bound also covers the mean it is taken around and the values themselves, each
    // known to a rounding of their size, which moves the sum by 3·Σd² times that.
    // One pass counts the values and takes the sums.
    int n = 0;
    double cubes = 0, absCubes = 0, squares = 0, absSum = 0;
    for (int r = 1; r <= rows; ++r) {
        double v = 0;
        if (!GetCellValue(buffer, r, j, v)) continue;
        ++n;
        const double x = v - shift;
        const double d = x - meanOffset;
        cubes += d * d * d;
        absCubes += std::fabs(d * d * d);
        squares += d * d;
        absSum += std::fabs(v);
    }
    if (n < 3) return;
    const double noise =
        n * std::numeric_limits<double>::epsilon() * (absCubes + 3.0 * (absSum / n) * squares);
    if (!(std::fabs(cubes) > noise)) cubes = 0;
    skew = static_cast<double>(n) / (static_cast<double>(n - 1) * (n - 2)) * (cubes / sd / sd / sd);
    zSkew = skew / std::sqrt(6.0 / n);
}

void DescriptiveStats(const TCellBuffer* buffer, const TDesign& design, bool designUnspecified,
                      bool withinOnly, double errorDf, double errorMS, TResults& results,
                      const TLocaleFormat& format) {
    const int cols = buffer ? buffer->DataColumns : 0;
    const int rows = buffer ? buffer->DataRows : 0;
    TSheet& grid = results.Grid;
    results.WithinOnly = withinOnly;
    results.ErrorDf = errorDf;
    results.ErrorMS = errorMS;
    results.Conditions.clear();
    results.Pairs.clear();

    PrepareGrid(grid, results.GridHeaderRows, design, designUnspecified, withinOnly, cols);

    if (cols < 2) {
        results.Messages.push_back(
            {"You need more than 1 column to analyze.", TMessageKind::Information});
        return;
    }

    const TFirstPass pass = SumConditionsAndRows(buffer, rows, cols);
    for (int j = 1; j <= cols; ++j) {
        TConditionResult c =
            ConditionStats(buffer, design, j, pass.Sums[static_cast<std::size_t>(j - 1)], errorDf,
                           errorMS);
        WriteConditionColumn(grid, j, c, format);
        results.Conditions.push_back(std::move(c));
    }
    const double grandOffset = GrandMeanOffset(pass);

    PairwiseComparisons(buffer, design, withinOnly, errorMS, pass.Sums, results, format);

    if (!withinOnly) return;

    const std::vector<TConditionSums> normalised =
        NormalisedSums(buffer, rows, cols, pass, grandOffset);
    for (int j = 1; j <= cols; ++j)
        AddNormalisedStats(grid, j, normalised[static_cast<std::size_t>(j - 1)], errorDf, errorMS,
                           results.Conditions[static_cast<std::size_t>(j - 1)], format);
}
