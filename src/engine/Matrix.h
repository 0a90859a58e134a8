// SPDX-License-Identifier: GPL-3.0-or-later
// Small dense matrix of doubles with 1-based indices, stored column by column.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class EMatrixError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EMatrixSizeError : public EMatrixError {
public:
    using EMatrixError::EMatrixError;
};

class TMatrix {
public:
    TMatrix() = default;
    TMatrix(std::int32_t rows, std::int32_t cols);   // Create

    static TMatrix CreateIdentity(std::int32_t n);
    // rows = values.size() / cols, filled row by row; extra values are ignored.
    static TMatrix CreateFromArray(const std::vector<double>& values, std::int32_t cols);

    void SetSize(std::int32_t rows, std::int32_t cols);
    std::int32_t Rows() const { return rows_; }
    std::int32_t Cols() const { return cols_; }

    // No index check: 1 <= ri <= Rows(), 1 <= ci <= Cols().
    double GetElement(std::int32_t ri, std::int32_t ci) const {
        return data_[static_cast<std::size_t>(ci - 1) * rows_ + (ri - 1)];
    }
    // Raises EMatrixSizeError when ri > Rows() or ci > Cols().
    void SetElement(std::int32_t ri, std::int32_t ci, double value);

    bool IsSquare() const { return rows_ == cols_; }
    double DiagonalMean() const;
    double Mean() const;
    double SumOfSquares() const;
    double SumOfSquaredRowMeans() const;
    // Makes this (source.Cols() x source.Cols()) the variance-covariance matrix of source's
    // columns.
    TMatrix& VarianceCovariance(const TMatrix& source);

    // Storage in column-major order, for fast passes over whole columns.
    const double* Data() const { return data_.data(); }
    double* Data() { return data_.data(); }

private:
    std::int32_t rows_ = 0;
    std::int32_t cols_ = 0;
    std::vector<double> data_;
};
