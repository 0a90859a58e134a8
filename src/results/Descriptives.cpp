// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/Descriptives.h"

#include <cmath>
#include <limits>
#include <vector>

#include "results/Pairwise.h"
#include "sheet/SheetRoutines.h"
#include "stats/Distributions.h"
#include "stats/Moments.h"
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

// The values of row r (from 1) of the buffer, one per condition; none for a row that the
// buffer's storage does not hold (as GetCellValue, which finds no value there).
const double* RowOf(const TCellBuffer* buffer, int r) {
    const std::size_t cols = static_cast<std::size_t>(buffer->DataColumns);
    const std::size_t start = static_cast<std::size_t>(r - 1) * cols;
    return start + cols <= buffer->Values.size() ? buffer->Values.data() + start : nullptr;
}

// Sums of the first pass: each condition's sums taken relative to its first value, and (for
// the subject-normalised statistics alone) each row's count and sum relative to the first value
// of the whole buffer, so that values sharing many leading digits do not lose their differences
// in the squares.
struct TFirstPass {
    std::vector<TConditionSums> Sums;
    std::vector<double> RowCount;
    std::vector<double> RowSum;
};

TFirstPass SumConditionsAndRows(const TCellBuffer* buffer, int rows, int cols, bool rowSums) {
    TFirstPass pass;
    std::vector<TConditionSums>& sums = pass.Sums;
    sums.resize(static_cast<std::size_t>(cols));
    if (rowSums) {
        pass.RowCount.assign(static_cast<std::size_t>(rows), 0.0);
        pass.RowSum.assign(static_cast<std::size_t>(rows), 0.0);
    }
    bool haveGlobalRef = false;
    double globalRef = 0;
    for (int r = 1; r <= rows; ++r) {
        const double* const row = RowOf(buffer, r);
        if (row == nullptr) break;
        // The row's count and sum are kept in registers, not in their vectors, while the row
        // is read: the same additions in the same order.
        double rowCount = 0, rowSum = 0;
        for (int j = 1; j <= cols; ++j) {
            const double v = row[j - 1];
            if (IsMissingValue(v)) continue;
            sums[static_cast<std::size_t>(j - 1)].Add(v);
            if (!haveGlobalRef) {
                globalRef = v;
                haveGlobalRef = true;
            }
            rowCount += 1;
            rowSum += v - globalRef;
        }
        if (rowSums) {
            pass.RowCount[static_cast<std::size_t>(r - 1)] = rowCount;
            pass.RowSum[static_cast<std::size_t>(r - 1)] = rowSum;
        }
    }
    return pass;
}

// Skewness and its ratio to sqrt(6 / n) from the sums (see Skewness).
void SkewFromSums(const TSkewSums& s, double sd, double& skew, double& zSkew) {
    skew = 0;
    zSkew = 0;
    const int n = s.N;
    if (n < 3) return;
    // The third moment is summed from the raw deviations and divided by the SD's cube only at
    // the end: for symmetric values the cubes cancel exactly (0.125 − 3.375 + 3.375 − 0.125),
    // where cubes of standardised deviations leave rounding noise such as 9e-18. As with the
    // SD, a sum within the rounding of its terms cannot be told from zero and counts as zero;
    // the bound also covers the mean it is taken around and the values themselves, each
    // known to a rounding of their size, which moves the sum by 3·Σd² times that.
    double cubes = s.Cubes;
    const double noise = n * std::numeric_limits<double>::epsilon() *
                         (s.AbsCubes + 3.0 * (s.AbsSum / n) * s.Squares);
    if (!(std::fabs(cubes) > noise)) cubes = 0;
    skew = static_cast<double>(n) / (static_cast<double>(n - 1) * (n - 2)) * (cubes / sd / sd / sd);
    zSkew = skew / std::sqrt(6.0 / n);
}

// True when a condition's skewness is worked out at all: three rows or more and a finite,
// non-zero SD.
bool SkewnessDefined(int rows, double sd) { return rows >= 3 && sd != 0 && std::isfinite(sd); }

// The skewness of every condition in one pass over the rows, each condition's sums taken in
// the order of its own rows, as Skewness takes them; from the sums of moments instead when
// they are given.
void SkewnessOfConditions(const TCellBuffer* buffer, int rows, const TFirstPass& pass,
                          std::vector<TConditionResult>& conditions,
                          const std::vector<double>& meanOffsets,
                          const std::vector<TColumnMoments>* moments) {
    const std::size_t cols = conditions.size();
    if (moments) {
        for (std::size_t j = 0; j < cols; ++j)
            if (SkewnessDefined(rows, conditions[j].SD))
                SkewFromSums((*moments)[j].Third, conditions[j].SD, conditions[j].Skew,
                             conditions[j].ZSkew);
        return;
    }
    std::vector<TSkewSums> sums(cols);
    std::vector<std::size_t> used;
    for (std::size_t j = 0; j < cols; ++j)
        if (SkewnessDefined(rows, conditions[j].SD)) used.push_back(j);
    if (used.empty()) return;
    for (int r = 1; r <= rows; ++r) {
        const double* const row = RowOf(buffer, r);
        if (row == nullptr) break;
        for (const std::size_t j : used) {
            const double v = row[j];
            if (!IsMissingValue(v)) sums[j].Add(v, pass.Sums[j].Ref, meanOffsets[j]);
        }
    }
    for (const std::size_t j : used)
        SkewFromSums(sums[j], conditions[j].SD, conditions[j].Skew, conditions[j].ZSkew);
}

// The statistics of condition j (from 1) from its first-pass sums, but for the skewness
// (SkewnessOfConditions); meanOffset receives the mean relative to s.Ref.
TConditionResult ConditionStats(const TCellBuffer* buffer, const TDesign& design, int j,
                                const TConditionSums& s, double errorDf, double errorMS,
                                double& meanOffset) {
    TConditionResult c;
    c.Column = j;
    c.Name = ConditionName(design, j);
    c.N = s.N;
    meanOffset = 0;
    SummaryStats(s.N, s.SumSq, s.Sum, meanOffset, c.Variance, c.SD, c.SE);
    c.Mean = s.N > 0 ? (buffer->Reference != 0 ? buffer->Reference + (s.Ref + meanOffset)
                                               : s.Ref + meanOffset)
                     : 0.0;
    c.CI = ConfidenceHalfWidth(s.N, c.SD, errorDf, errorMS);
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
    if (!SkewnessDefined(rows, sd)) return;
    TSkewSums sums;
    for (int r = 1; r <= rows; ++r) {
        double v = 0;
        if (GetCellValue(buffer, r, j, v)) sums.Add(v, shift, meanOffset);
    }
    SkewFromSums(sums, sd, skew, zSkew);
}

void DescriptiveStats(const TCellBuffer* buffer, const TDesign& design, bool designUnspecified,
                      bool withinOnly, double errorDf, double errorMS, TResults& results,
                      const TLocaleFormat& format, const std::vector<TColumnMoments>* moments) {
    const int cols = buffer ? buffer->DataColumns : 0;
    const int rows = buffer ? buffer->DataRows : 0;
    if (moments && moments->size() != static_cast<std::size_t>(cols)) moments = nullptr;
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

    // The subject-normalised statistics need the rows' sums of the pass; otherwise the sums
    // of moments, when given, are the pass's.
    TFirstPass pass;
    if (moments && !withinOnly) {
        pass.Sums.resize(static_cast<std::size_t>(cols));
        for (std::size_t j = 0; j < pass.Sums.size(); ++j) pass.Sums[j] = (*moments)[j].First;
    } else {
        pass = SumConditionsAndRows(buffer, rows, cols, withinOnly);
    }
    std::vector<double> meanOffsets(static_cast<std::size_t>(cols));
    results.Conditions.reserve(static_cast<std::size_t>(cols));
    for (int j = 1; j <= cols; ++j)
        results.Conditions.push_back(
            ConditionStats(buffer, design, j, pass.Sums[static_cast<std::size_t>(j - 1)], errorDf,
                           errorMS, meanOffsets[static_cast<std::size_t>(j - 1)]));
    SkewnessOfConditions(buffer, rows, pass, results.Conditions, meanOffsets, moments);
    for (int j = 1; j <= cols; ++j)
        WriteConditionColumn(grid, j, results.Conditions[static_cast<std::size_t>(j - 1)], format);

    PairwiseComparisons(buffer, design, withinOnly, errorMS, pass.Sums, results, format);

    if (!withinOnly) return;

    const std::vector<TConditionSums> normalised =
        NormalisedSums(buffer, rows, cols, pass, GrandMeanOffset(pass));
    for (int j = 1; j <= cols; ++j)
        AddNormalisedStats(grid, j, normalised[static_cast<std::size_t>(j - 1)], errorDf, errorMS,
                           results.Conditions[static_cast<std::size_t>(j - 1)], format);
}
