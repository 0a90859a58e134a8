// SPDX-License-Identifier: GPL-3.0-or-later
// Sphericity corrections of within-subject main effects: Box's (Greenhouse-Geisser) epsilon
// from the covariance matrix of the factor's level sums, the Huynh-Feldt epsilon derived from
// it, and the F probabilities on the epsilon-scaled degrees of freedom.
#include "engine/Sphericity.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "design/Design.h"
#include "stats/Distributions.h"

namespace {

// The k x k covariance matrix of m's columns, as TMatrix::VarianceCovariance defines it, for
// many subjects and values that share leading digits. Each column is centred in two steps,
// first on its first value (exact for values close to it), then on the mean of the
// differences, so a common offset of a column leaves its deviations unchanged. The upper
// triangle is accumulated one subject at a time: the k x k sums stay in cache, nothing of the
// size of the data is allocated, and the k²n/2 products (most of an analysis with 50 levels
// and 10000 subjects) run over neighbouring elements.
TMatrix ColumnCovariance(const TDataView& m) {
    const std::size_t n = static_cast<std::size_t>(m.Rows());
    const std::size_t k = static_cast<std::size_t>(m.Cols());
    std::vector<double> origins(k);
    std::vector<double> means(k);
    m.ForEachColumn([&](std::int32_t j, const double* column) {
        origins[j] = column[0];
        double sum = 0.0;
        for (std::size_t r = 0; r < n; ++r) sum += column[r] - origins[j];
        means[j] = sum / static_cast<double>(n);
    });
    std::vector<double> deviations(k);
    std::vector<double> sums(k * k, 0.0);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t j = 0; j < k; ++j)
            deviations[j] =
                (m.At(static_cast<std::int32_t>(r), static_cast<std::int32_t>(j)) - origins[j]) -
                means[j];
        for (std::size_t j = 0; j < k; ++j) {
            const double a = deviations[j];
            double* target = sums.data() + j * k;
            for (std::size_t l = j; l < k; ++l) target[l] += a * deviations[l];
        }
    }
    const std::int32_t size = static_cast<std::int32_t>(k);
    TMatrix covariance(size, size);
    const double divisor = static_cast<double>(n) - 1;
    for (std::int32_t j = 0; j < size; ++j)
        for (std::int32_t l = j; l < size; ++l) {
            const double value = sums[static_cast<std::size_t>(j) * k + l] / divisor;
            covariance.SetElement(j + 1, l + 1, value);
            covariance.SetElement(l + 1, j + 1, value);
        }
    return covariance;
}

}   // namespace

double GreenhouseGeisserEpsilon(const TDataView& m) {
    const std::int32_t k = m.Cols();
    if (k < 3 || m.Rows() < 2) return 1.0;
    const TMatrix covariance = ColumnCovariance(m);

    // Double-centre the covariance matrix (subtract row and column means, add back the grand
    // mean). Then epsilon = trace² / ((k - 1) * sum of squares), the same quantity as
    // k²(mean diagonal - mean)² / ((k - 1)(Q - 2kR + k² mean²)) written with the plain
    // reductions; the centred form does not lose digits when the subjects' own levels vary
    // much more than their responses to the factor.
    std::vector<double> rowMeans(static_cast<std::size_t>(k), 0.0);
    for (std::int32_t j = 1; j <= k; ++j) {
        double sum = 0.0;
        for (std::int32_t l = 1; l <= k; ++l) sum += covariance.GetElement(j, l);
        rowMeans[j - 1] = sum / k;
    }
    double grandMean = 0.0;
    for (double r : rowMeans) grandMean += r;
    grandMean /= k;
    TMatrix centred(k, k);
    for (std::int32_t j = 1; j <= k; ++j)
        for (std::int32_t l = 1; l <= k; ++l)
            centred.SetElement(j, l,
                               covariance.GetElement(j, l) - rowMeans[j - 1] - rowMeans[l - 1] +
                                   grandMean);

    const double diagonalMean = centred.DiagonalMean();
    const double sumOfSquares = centred.SumOfSquares();
    const double denominator = (k - 1) * sumOfSquares;
    // No variation left: the levels differ by the same amount in every subject, so there is
    // nothing to correct.
    if (!(denominator > 0)) return 1.0;
    return static_cast<double>(k) * k * diagonalMean * diagonalMean / denominator;
}

double HuynhFeldtEpsilon(double ggEpsilon, int k1, int n) {
    const double numerator = static_cast<double>(n) * k1 * ggEpsilon - 2.0;
    const double denominator = k1 * (n - 1 - k1 * ggEpsilon);
    // ε ≥ 1/k1, so a positive denominator makes the numerator positive too; anything else is
    // no estimate at all (0/0 with two subjects and four levels), not an epsilon of 0 or 1.
    if (!(denominator > 0) || std::isnan(numerator))
        return std::numeric_limits<double>::quiet_NaN();
    return std::clamp(numerator / denominator, 0.0, 1.0);
}

double CorrectedFProbability(double F, double df1, double df2, double epsilon) {
    if (std::isnan(epsilon)) return epsilon;
    const double d1 = df1 * epsilon;
    const double d2 = df2 * epsilon;
    const double denominator = d1 * F + d2;
    if (!(denominator > 0)) return 1.0;
    return UpperFProbability(F, d1, d2);
}

TMatrix LevelSumsMatrix(const TANOVAModel& model, int factor, double shift) {
    const TDataView& source = model.Data;
    if (source.Empty()) return TMatrix();
    const TConditionLayout layout(model.ALevels, model.BLevels, model.CLevels);
    const int levels = layout.Levels(factor - 1);
    const std::int32_t n = source.Rows();
    TMatrix sums(n, levels);
    double* out = sums.Data();
    std::fill(out, out + static_cast<std::size_t>(n) * levels, 0.0);
    source.ForEachColumn([&](std::int32_t j, const double* column) {
        const int level = layout.LevelOf(factor - 1, j);
        double* target = out + static_cast<std::size_t>(level) * n;
        for (std::int32_t r = 0; r < n; ++r) target[r] += column[r] - shift;
    });
    return sums;
}

TSphericityStep SphericityStep(const TANOVAModel& model, int effect) {
    TSphericityStep step;
    if (!IsWithinOnly(model.DesignKind) || effect < 1 || effect > 7) return step;
    const double df = model.EffectDF[effect];
    const double errorDf = model.ErrorDF[effect];
    const double ss = model.EffectSS[effect];
    const double errorSS = model.ErrorSS[effect];
    // Sums of squares are never negative; a negative one is rounding of a zero one.
    if (!(df >= 2) || !(errorDf >= 1) || !(errorSS > 0) || !(ss > 0)) return step;
    if (effect > 3) {
        step.Kind = TSphericityKind::InteractionNote;
        return step;
    }
    const TDataView& data = model.Data;
    if (data.Empty()) return step;

    const double F = (ss / df) / (errorSS / errorDf);
    // Level sums of the differences from the first value keep every digit of values that
    // share many leading digits; the covariance does not change with the shift.
    const double gg =
        (effect == 1 && model.FactorCount == 1)
            ? GreenhouseGeisserEpsilon(data)
            : GreenhouseGeisserEpsilon(LevelSumsMatrix(model, effect, data.GetElement(1, 1)));
    TSphericityResult& r = step.Correction;
    r.GreenhouseGeisserEpsilon = gg;
    r.GreenhouseGeisserP = CorrectedFProbability(F, df, errorDf, gg);
    const int k1 = static_cast<int>(std::lround(df + 1)) - 1;
    r.HuynhFeldtEpsilon = HuynhFeldtEpsilon(gg, k1, data.Rows());
    r.HuynhFeldtP = CorrectedFProbability(F, df, errorDf, r.HuynhFeldtEpsilon);
    step.Kind = TSphericityKind::Correction;
    return step;
}
