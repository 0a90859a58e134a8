// SPDX-License-Identifier: GPL-3.0-or-later
// Dense column-major matrix with 1-based indices, and the reductions that the sphericity
// estimate needs. Reductions run rows outer, columns inner, with plain summation, so that the
// rounding of every sum is the same from run to run.
#include "engine/Matrix.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t ElementCount(std::int32_t rows, std::int32_t cols) {
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

// Negative sizes make no sense for a matrix; they give an empty dimension.
std::int32_t ValidDimension(std::int32_t n) { return std::max<std::int32_t>(n, 0); }

}   // namespace

TMatrix::TMatrix(std::int32_t rows, std::int32_t cols) { SetSize(rows, cols); }

TMatrix TMatrix::CreateIdentity(std::int32_t n) {
    TMatrix m(n, n);
    for (std::int32_t i = 1; i <= m.rows_; ++i)
        m.data_[ElementCount(i - 1, m.rows_) + (i - 1)] = 1.0;
    return m;
}

TMatrix TMatrix::CreateFromArray(const std::vector<double>& values, std::int32_t cols) {
    if (cols < 1) return TMatrix();
    const std::size_t rowCount = values.size() / static_cast<std::size_t>(cols);
    TMatrix m(static_cast<std::int32_t>(std::min<std::size_t>(rowCount, INT32_MAX)), cols);
    std::size_t k = 0;
    for (std::int32_t ri = 1; ri <= m.rows_; ++ri)
        for (std::int32_t ci = 1; ci <= m.cols_; ++ci)
            m.data_[ElementCount(ci - 1, m.rows_) + (ri - 1)] = values[k++];
    return m;
}

void TMatrix::SetSize(std::int32_t rows, std::int32_t cols) {
    rows = ValidDimension(rows);
    cols = ValidDimension(cols);
    const std::size_t count = ElementCount(rows, cols);
    if (!data_.empty() && count == data_.size()) {
        // Same number of elements: keep the storage and read it in the new shape.
        rows_ = rows;
        cols_ = cols;
        return;
    }
    std::vector<double> fresh(count, 0.0);
    data_.swap(fresh);
    rows_ = rows;
    cols_ = cols;
}

void TMatrix::SetElement(std::int32_t ri, std::int32_t ci, double value) {
    // Indices below 1 are checked as well, so that a wrong call can never write outside
    // the storage.
    if (ri > rows_ || ri < 1)
        throw EMatrixSizeError("ri index out of range: " + std::to_string(ri));
    if (ci > cols_ || ci < 1)
        throw EMatrixSizeError("ci index out of range: " + std::to_string(ci));
    data_[ElementCount(ci - 1, rows_) + (ri - 1)] = value;
}

double TMatrix::DiagonalMean() const {
    if (rows_ < 1) return 0.0;
    if (!IsSquare()) throw EMatrixSizeError("Can only compute diagonal mean if matrix is square");
    double sum = 0.0;
    for (std::int32_t i = 1; i <= rows_; ++i) sum += GetElement(i, i);
    return sum / rows_;
}

double TMatrix::Mean() const {
    if (rows_ < 1 || cols_ < 1) return 0.0;
    double sum = 0.0;
    for (std::int32_t ri = 1; ri <= rows_; ++ri)
        for (std::int32_t ci = 1; ci <= cols_; ++ci) sum += GetElement(ri, ci);
    return sum / (static_cast<double>(rows_) * static_cast<double>(cols_));
}

double TMatrix::SumOfSquares() const {
    double sum = 0.0;
    for (std::int32_t ri = 1; ri <= rows_; ++ri)
        for (std::int32_t ci = 1; ci <= cols_; ++ci) {
            const double x = GetElement(ri, ci);
            sum += x * x;
        }
    return sum;
}

double TMatrix::SumOfSquaredRowMeans() const {
    if (rows_ < 1 || cols_ < 1) return 0.0;
    double sum = 0.0;
    for (std::int32_t ri = 1; ri <= rows_; ++ri) {
        double rowSum = 0.0;
        for (std::int32_t ci = 1; ci <= cols_; ++ci) rowSum += GetElement(ri, ci);
        const double rowMean = rowSum / cols_;
        sum += rowMean * rowMean;
    }
    return sum;
}

TMatrix& TMatrix::VarianceCovariance(const TMatrix& source) {
    if (rows_ != source.cols_ || cols_ != source.cols_)
        throw EMatrixSizeError("Incorrectly sized result matrix for matrix variance-covariance");
    if (source.cols_ < 1 || source.rows_ < 2)
        throw EMatrixSizeError("Variance-covariance matrices must have at least two rows/columns");

    // Work on a copy when asked for the covariance of this matrix itself.
    const TMatrix copy = (&source == this) ? source : TMatrix();
    const TMatrix& src = (&source == this) ? copy : source;

    const std::int32_t n = src.rows_;
    const std::int32_t k = src.cols_;
    std::vector<double> means(static_cast<std::size_t>(k), 0.0);
    for (std::int32_t j = 1; j <= k; ++j) {
        double sum = 0.0;
        for (std::int32_t r = 1; r <= n; ++r) sum += src.GetElement(r, j);
        means[j - 1] = sum / n;
    }
    for (std::int32_t j = 1; j <= k; ++j)
        for (std::int32_t l = 1; l <= k; ++l) {
            double sum = 0.0;
            for (std::int32_t r = 1; r <= n; ++r)
                sum +=
                    (src.GetElement(r, j) - means[j - 1]) * (src.GetElement(r, l) - means[l - 1]);
            data_[ElementCount(l - 1, rows_) + (j - 1)] = sum / (n - 1);
        }
    return *this;
}
