// SPDX-License-Identifier: GPL-3.0-or-later
// Jacobi eigenvalues and the multivariate test statistics of summary.mlm.
#include "engine/SymmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "stats/Distributions.h"

namespace {

// Marks an approximate F, and its P, that cannot be formed.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Row-major copy of a square matrix's symmetric part (lower triangle mirrored).
std::vector<double> SymmetricCopy(const TMatrix& a) {
    // Only the lower triangle is read (j ≤ i), so for a(1,2) = 5 and a(2,1) = 3 both mirrored
    // entries become 3.
    const int n = a.Rows();
    std::vector<double> m(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) m[i * n + j] = m[j * n + i] = a.GetElement(i + 1, j + 1);
    return m;
}

// Cyclic Jacobi on the row-major n × n symmetric m, which it destroys.
TEigenvalues JacobiEigenvalues(std::vector<double> m, int n) {
    TEigenvalues result;
    // Any infinite or NaN entry returns empty Values with Converged false.
    for (double v : m)
        if (!std::isfinite(v)) return result;
    // After 100 sweeps without meeting the test, the diagonal is still returned, but Converged
    // stays false.
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0, diagonal = 0;
        for (int i = 0; i < n; ++i) {
            diagonal += m[i * n + i] * m[i * n + i];
            for (int j = i + 1; j < n; ++j) off += m[i * n + j] * m[i * n + j];
        }
        // The upper off-diagonal squares must fall to 1e-36 of the diagonal squares, so the
        // off-diagonal norm is at most 1e-18 of the diagonal norm. The test off == 0 also stops an
        // all-zero matrix, whose diagonal sum is 0 as well.
        if (off == 0 || off <= 1e-36 * diagonal) {
            result.Converged = true;
            break;
        }
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = m[p * n + q];
                if (apq == 0) continue;
                // The rotation that zeroes m[p][q] (Rutishauser's formulation).
                const double theta = (m[q * n + q] - m[p * n + p]) / (2 * apq);
                // t is the root of t² + 2θt − 1 = 0 of smaller size, so the rotation angle stays
                // within π/4; taking the sign of θ avoids cancellation. For [[2,1],[1,2]]: θ = 0,
                // t = 1, c = s = 1/√2, and the column then row updates leave diagonal 1 and 3.
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < n; ++k) {
                    const double mkp = m[k * n + p], mkq = m[k * n + q];
                    m[k * n + p] = c * mkp - s * mkq;
                    m[k * n + q] = s * mkp + c * mkq;
                }
                for (int k = 0; k < n; ++k) {
                    const double mpk = m[p * n + k], mqk = m[q * n + k];
                    m[p * n + k] = c * mpk - s * mqk;
                    m[q * n + k] = s * mpk + c * mqk;
                }
                // Set exactly to zero so that rounding residue of the rotated pair does not carry
                // into the next test.
                m[p * n + q] = m[q * n + p] = 0;
            }
    }
    for (int i = 0; i < n; ++i) result.Values.push_back(m[i * n + i]);
    // Descending order makes front() the largest eigenvalue, which Roy's statistic reads.
    std::sort(result.Values.begin(), result.Values.end(), std::greater<>());
    return result;
}

TMultivariateTest WithP(double statistic, double f, double df1, double df2) {
    // F and P become NaN when F is infinite, negative or NaN, or a df is not positive. The
    // statistic and dfs are kept.
    const bool valid = std::isfinite(f) && f >= 0 && df1 > 0 && df2 > 0;
    return {statistic, valid ? f : NaN, df1, df2, valid ? UpperFProbability(f, df1, df2) : NaN};
}

}   // namespace

TEigenvalues SymmetricEigenvalues(const TMatrix& a) {
    if (!a.IsSquare()) return {};
    return JacobiEigenvalues(SymmetricCopy(a), a.Rows());
}

TMultivariateTests MultivariateTests(const TMatrix& h, const TMatrix& e, double hypothesisDf,
                                     double errorDf) {
    TMultivariateTests tests;
    const int n = h.Rows();
    if (n < 1 || !h.IsSquare() || !e.IsSquare() || e.Rows() != n || !(hypothesisDf > 0) ||
        !(errorDf > 0))
        return tests;

    // Cholesky factor L of E (row-major, lower); E must be positive definite.
    std::vector<double> l = SymmetricCopy(e);
    for (int j = 0; j < n; ++j) {
        double d = l[j * n + j];
        for (int k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
        // A pivot that is zero, negative or NaN means E is not positive definite, and tests are
        // returned with Defined false.
        if (!(d > 0)) return tests;
        d = std::sqrt(d);
        l[j * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = l[i * n + j];
            for (int k = 0; k < j; ++k) v -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = v / d;
        }
    }
    // M = L⁻¹ H L⁻ᵀ: solve L·X = H, then L·Mᵀ = Xᵀ (M is symmetric).
    const std::vector<double> hs = SymmetricCopy(h);
    // Forward substitution on each column gives x = L⁻¹b.
    auto forward = [&](const std::vector<double>& b) {   // L⁻¹ b, column by column
        std::vector<double> x(b);
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < n; ++i) {
                double v = x[i * n + c];
                for (int k = 0; k < i; ++k) v -= l[i * n + k] * x[k * n + c];
                x[i * n + c] = v / l[i * n + i];
            }
        return x;
    };
    std::vector<double> x = forward(hs);
    std::vector<double> xt(x.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) xt[i * n + j] = x[j * n + i];
    // X = L⁻¹H, so Xᵀ = HL⁻ᵀ because H is symmetric, and a second solve gives L⁻¹HL⁻ᵀ.
    std::vector<double> m = forward(xt);
    // Averaging the two triangles removes the asymmetry rounding leaves, since the rotations
    // assume a symmetric matrix.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            m[i * n + j] = m[j * n + i] = 0.5 * (m[i * n + j] + m[j * n + i]);
    const TEigenvalues eig = JacobiEigenvalues(std::move(m), n);
    if (!eig.Converged) return tests;

    // p is the number of response contrasts, q the hypothesis df and s their minimum.
    const double p = n, q = hypothesisDf, dfRes = errorDf;
    const double s = std::min(p, q);
    const double mm = 0.5 * (std::fabs(p - q) - 1);
    const double nn = 0.5 * (dfRes - p - 1);
    double pillai = 0, wilks = 1, hl = 0;
    for (double lambda : eig.Values) {
        pillai += lambda / (1 + lambda);
        wilks *= 1 / (1 + lambda);
        hl += lambda;
    }
    {
        const double tmp1 = 2 * mm + s + 1, tmp2 = 2 * nn + s + 1;
        // When pillai equals s the division yields an infinite F, which WithP turns into NaN.
        tests.Pillai = WithP(pillai, tmp2 / tmp1 * pillai / (s - pillai), s * tmp1, s * tmp2);
    }
    {
        const double tmp1 = dfRes - 0.5 * (p - q + 1);
        const double tmp2 = (p * q - 2) / 4;
        double tmp3 = p * p + q * q - 5;
        // For p = q = 2: (16 − 4)/3 = 4, and tmp3 = 2. When p² + q² − 5 ≤ 0, as for p = q = 1,
        // tmp3 is 1.
        tmp3 = tmp3 > 0 ? std::sqrt((p * q * p * q - 4) / tmp3) : 1;
        tests.Wilks =
            WithP(wilks, (std::pow(wilks, -1 / tmp3) - 1) * (tmp1 * tmp3 - 2 * tmp2) / p / q, p * q,
                  tmp1 * tmp3 - 2 * tmp2);
    }
    {
        const double tmp1 = 2 * mm + s + 1, tmp2 = 2 * (s * nn + 1);
        tests.HotellingLawley = WithP(hl, tmp2 * hl / s / s / tmp1, s * tmp1, tmp2);
    }
    {
        // Values is not empty here, because n ≥ 1 and the Jacobi run converged.
        const double roy = eig.Values.front();
        const double tmp1 = std::max(p, q), tmp2 = dfRes - tmp1 + q;
        tests.Roy = WithP(roy, tmp2 * roy / tmp1, tmp1, tmp2);
    }
    // Defined is set only once all four tests have been formed.
    tests.Defined = true;
    return tests;
}
