// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/TypeThree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A dense matrix stored row by row.
struct TDense {
    std::size_t Rows = 0, Cols = 0;
    std::vector<double> V;
    TDense() = default;
    TDense(std::size_t rows, std::size_t cols) : Rows(rows), Cols(cols), V(rows * cols, 0.0) {}
    double& operator()(std::size_t r, std::size_t c) { return V[r * Cols + c]; }
    double operator()(std::size_t r, std::size_t c) const { return V[r * Cols + c]; }
};

TDense Kronecker(const TDense& a, const TDense& b) {
    TDense k(a.Rows * b.Rows, a.Cols * b.Cols);
    for (std::size_t i = 0; i < a.Rows; ++i)
        for (std::size_t j = 0; j < a.Cols; ++j)
            for (std::size_t p = 0; p < b.Rows; ++p)
                for (std::size_t q = 0; q < b.Cols; ++q)
                    k(i * b.Rows + p, j * b.Cols + q) = a(i, j) * b(p, q);
    return k;
}

// Hypothesis rows on one between factor: level j against the last (L - 1 rows) when the factor
// is part of the effect, otherwise the sum over its levels.
TDense BetweenRows(int levels, bool inEffect) {
    const auto L = static_cast<std::size_t>(levels);
    if (!inEffect) {
        TDense sum(1, L);
        std::fill(sum.V.begin(), sum.V.end(), 1.0);
        return sum;
    }
    TDense c(L - 1, L);
    for (std::size_t j = 0; j + 1 < L; ++j) {
        c(j, j) = 1.0;
        c(j, L - 1) = -1.0;
    }
    return c;
}

// Columns on one within factor: the orthonormal Helmert contrasts (L - 1 columns) when the
// factor is part of the effect, otherwise the normalised mean (one column of 1 / sqrt(L)).
TDense WithinColumns(int levels, bool inEffect) {
    const auto L = static_cast<std::size_t>(levels);
    if (!inEffect) {
        TDense mean(L, 1);
        std::fill(mean.V.begin(), mean.V.end(), 1.0 / std::sqrt(static_cast<double>(L)));
        return mean;
    }
    TDense m(L, L - 1);
    for (std::size_t j = 1; j < L; ++j) {
        const double scale = 1.0 / std::sqrt(static_cast<double>(j * (j + 1)));
        for (std::size_t i = 0; i < j; ++i) m(i, j - 1) = scale;
        m(j, j - 1) = -static_cast<double>(j) * scale;
    }
    return m;
}

// Solves A X = B for a symmetric positive definite A by Cholesky's factorisation, in place in
// B; false when A is not positive definite.
bool CholeskySolve(TDense a, TDense& b) {
    const std::size_t n = a.Rows;
    for (std::size_t j = 0; j < n; ++j) {
        double d = a(j, j);
        for (std::size_t k = 0; k < j; ++k) d -= a(j, k) * a(j, k);
        if (!(d > 0)) return false;
        a(j, j) = std::sqrt(d);
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a(i, j);
            for (std::size_t k = 0; k < j; ++k) s -= a(i, k) * a(j, k);
            a(i, j) = s / a(j, j);
        }
    }
    for (std::size_t c = 0; c < b.Cols; ++c) {
        for (std::size_t i = 0; i < n; ++i) {
            double s = b(i, c);
            for (std::size_t k = 0; k < i; ++k) s -= a(i, k) * b(k, c);
            b(i, c) = s / a(i, i);
        }
        for (std::size_t i = n; i-- > 0;) {
            double s = b(i, c);
            for (std::size_t k = i + 1; k < n; ++k) s -= a(k, i) * b(k, c);
            b(i, c) = s / a(i, i);
        }
    }
    return true;
}

// The effects in report order: by the number of factors, then by their bits.
std::vector<unsigned> EffectOrder(std::size_t factors) {
    std::vector<unsigned> order;
    for (unsigned bits = 1; bits < (1u << factors); ++bits) order.push_back(bits);
    std::stable_sort(order.begin(), order.end(), [](unsigned x, unsigned y) {
        return __builtin_popcount(x) < __builtin_popcount(y);
    });
    return order;
}

}   // namespace

TTypeThreeResult TypeThreeTests(const TTypeThreeData& data) {
    TTypeThreeResult result;
    const std::size_t factorCount = data.Factors.size();
    if (factorCount == 0 || factorCount > 3) return result;
    std::size_t cells = 1, conditions = 1;
    for (const TTypeThreeFactor& f : data.Factors) {
        if (f.Levels < 2) return result;
        (f.Within ? conditions : cells) *= static_cast<std::size_t>(f.Levels);
    }
    if (data.Cells.size() != cells) return result;
    std::size_t subjects = 0;
    for (const auto& cell : data.Cells) {
        if (cell.empty()) return result;
        for (const auto& subject : cell)
            if (subject.size() != conditions) return result;
        subjects += cell.size();
    }
    if (subjects <= cells) return result;

    for (unsigned bits : EffectOrder(factorCount)) {
        // The effect's hypothesis on the cells (C) and its contrasts of the conditions (M).
        TDense C(1, 1), M(1, 1);
        C.V[0] = M.V[0] = 1.0;
        for (std::size_t f = 0; f < factorCount; ++f) {
            const bool in = (bits >> f) & 1u;
            if (data.Factors[f].Within)
                M = Kronecker(M, WithinColumns(data.Factors[f].Levels, in));
            else
                C = Kronecker(C, BetweenRows(data.Factors[f].Levels, in));
        }
        if (static_cast<std::int64_t>(C.Rows) > TypeThreeMaxHypothesisRows) return {};
        const std::size_t d = M.Cols;

        // Each cell's mean score and the scores' spread around it.
        TDense means(cells, d), ssp(d, d);
        std::vector<std::vector<double>> scores;
        for (std::size_t g = 0; g < cells; ++g) {
            const auto& cell = data.Cells[g];
            scores.assign(cell.size(), std::vector<double>(d, 0.0));
            for (std::size_t s = 0; s < cell.size(); ++s)
                for (std::size_t k = 0; k < d; ++k) {
                    double sum = 0;
                    for (std::size_t w = 0; w < conditions; ++w) sum += cell[s][w] * M(w, k);
                    scores[s][k] = sum;
                    means(g, k) += sum;
                }
            for (std::size_t k = 0; k < d; ++k) means(g, k) /= static_cast<double>(cell.size());
            for (std::size_t s = 0; s < cell.size(); ++s)
                for (std::size_t k = 0; k < d; ++k)
                    for (std::size_t l = 0; l <= k; ++l)
                        ssp(k, l) += (scores[s][k] - means(g, k)) * (scores[s][l] - means(g, l));
        }
        double errorSS = 0;
        for (std::size_t k = 0; k < d; ++k) {
            errorSS += ssp(k, k);
            for (std::size_t l = 0; l < k; ++l) ssp(l, k) = ssp(k, l);
        }

        // SS = trace((C Ybar)' (C D C')^-1 (C Ybar)), D = diag(1 / n_g).
        TDense CY(C.Rows, d), CDC(C.Rows, C.Rows);
        for (std::size_t i = 0; i < C.Rows; ++i) {
            for (std::size_t g = 0; g < cells; ++g) {
                const double c = C(i, g);
                if (c == 0) continue;
                for (std::size_t k = 0; k < d; ++k) CY(i, k) += c * means(g, k);
            }
            for (std::size_t j = 0; j <= i; ++j) {
                double sum = 0;
                for (std::size_t g = 0; g < cells; ++g)
                    sum += C(i, g) * C(j, g) / static_cast<double>(data.Cells[g].size());
                CDC(i, j) = CDC(j, i) = sum;
            }
        }
        TDense X = CY;
        if (!CholeskySolve(CDC, X)) return {};
        double ss = 0;
        for (std::size_t i = 0; i < CY.V.size(); ++i) ss += CY.V[i] * X.V[i];

        TTypeThreeEffect effect;
        effect.Factors = bits;
        effect.SS = ss;
        effect.DF = static_cast<double>(C.Rows * d);
        effect.ErrorSS = errorSS;
        effect.ErrorDF = static_cast<double>(d * (subjects - cells));
        effect.Contrasts = static_cast<int>(d);
        effect.ErrorSSP = std::move(ssp.V);
        result.Effects.push_back(effect);
    }
    return result;
}
