// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the matrix: storage layout, sizing, the reductions and the exact error messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Matrix.h"

namespace {

// Runs f and returns the message of the EMatrixSizeError it raises ("" when none).
template <typename F>
std::string SizeErrorOf(F f) {
    // Exceptions of any other type are not caught here and reach the test itself.
    try {
        f();
    } catch (const EMatrixSizeError& e) {
        return e.what();
    }
    return "";
}

// Rows are concatenated and the first row's length is taken as the column count, so rows must not
// be empty.
TMatrix FromRows(const std::vector<std::vector<double>>& rows) {
    std::vector<double> values;
    for (const auto& r : rows) values.insert(values.end(), r.begin(), r.end());
    return TMatrix::CreateFromArray(values, static_cast<std::int32_t>(rows.front().size()));
}

// Indices are one-based and storage is column-major, so (2,3) in a 4 x 5 matrix sits at (3-1)*4 +
// (2-1) = 9.
TEST(MatrixTest, ColumnMajorStorage) {
    TMatrix m(4, 5);
    m.SetElement(2, 3, 7.5);
    EXPECT_EQ(m.Data()[9], 7.5);
    EXPECT_EQ(m.GetElement(2, 3), 7.5);
    EXPECT_EQ(m.Rows(), 4);
    EXPECT_EQ(m.Cols(), 5);
    EXPECT_FALSE(m.IsSquare());
}

// A default matrix is 0 x 0, counts as square, and every reduction on it yields 0.
TEST(MatrixTest, DefaultAndIdentity) {
    const TMatrix empty;
    EXPECT_EQ(empty.Rows(), 0);
    EXPECT_EQ(empty.Cols(), 0);
    EXPECT_TRUE(empty.IsSquare());
    EXPECT_EQ(empty.Mean(), 0.0);
    EXPECT_EQ(empty.SumOfSquares(), 0.0);
    EXPECT_EQ(empty.SumOfSquaredRowMeans(), 0.0);
    EXPECT_EQ(empty.DiagonalMean(), 0.0);

    const TMatrix id = TMatrix::CreateIdentity(3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(id.GetElement(i, j), i == j ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(id.DiagonalMean(), 1.0);
}

TEST(MatrixTest, CreateFromArrayFillsRowByRow) {
    // Seven values with 3 columns give 2 full rows, and the seventh value is left out.
    const TMatrix m = TMatrix::CreateFromArray({1, 2, 3, 4, 5, 6, 7}, 3);
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 3);
    EXPECT_EQ(m.GetElement(1, 1), 1);
    EXPECT_EQ(m.GetElement(1, 3), 3);
    EXPECT_EQ(m.GetElement(2, 1), 4);
    EXPECT_EQ(m.GetElement(2, 3), 6);

    // Fewer values than one full row, or zero columns, give an empty matrix.
    const TMatrix tooFew = TMatrix::CreateFromArray({1, 2}, 3);
    EXPECT_EQ(tooFew.Rows(), 0);
    const TMatrix noColumns = TMatrix::CreateFromArray({1, 2}, 0);
    EXPECT_EQ(noColumns.Rows(), 0);
    EXPECT_EQ(noColumns.Cols(), 0);
}

// The 2 x 6 matrix is stored column by column as 1, 7, 2, 8, 3, 9 and so on. A reshape with the
// same count of 12 keeps that buffer and only reinterprets it.
TEST(MatrixTest, SetSizeKeepsStorageOnlyForTheSameElementCount) {
    TMatrix m = TMatrix::CreateFromArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6);
    const double* before = m.Data();
    m.SetSize(3, 4);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_EQ(m.Data(), before);
    // Storage order was (1,7), (2,8), ... column by column; read now as 3 x 4.
    EXPECT_EQ(m.GetElement(1, 1), 1);
    EXPECT_EQ(m.GetElement(2, 1), 7);
    EXPECT_EQ(m.GetElement(3, 1), 2);
    EXPECT_EQ(m.GetElement(1, 2), 8);

    // The element count changes from 12 to 9, so only the new 3 x 3 shape is checked, by writing
    // its last element.
    m.SetSize(3, 3);
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 3);
    m.SetElement(3, 3, 1.0);   // the new storage holds 9 elements
    EXPECT_EQ(m.GetElement(3, 3), 1.0);
}

TEST(MatrixTest, SetElementErrors) {
    TMatrix m(4, 4);
    struct Case {
        int ri, ci;
        const char* message;
    };
    // Each message names the failing index and its raw value. Because indices start at 1, both 0
    // and negative values are out of range.
    const Case cases[] = {
        {5, 1, "ri index out of range: 5"}, {1, 7, "ci index out of range: 7"},
        {9, 9, "ri index out of range: 9"},   // rows are checked first
        {0, 1, "ri index out of range: 0"}, {1, -2, "ci index out of range: -2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeErrorOf([&] { m.SetElement(c.ri, c.ci, 1.0); }), c.message);
    // (4,4) is the last valid position in a 4 x 4 matrix, so no error is raised.
    EXPECT_EQ(SizeErrorOf([&] { m.SetElement(4, 4, 2.0); }), "");
    EXPECT_EQ(m.GetElement(4, 4), 2.0);
}

// DiagonalMean's error is also caught as EMatrixSizeError in Reductions, and index errors are
// catchable as std::runtime_error.
TEST(MatrixTest, ErrorsAreMatrixErrors) {
    TMatrix m(2, 3);
    EXPECT_THROW(m.DiagonalMean(), EMatrixError);
    EXPECT_THROW(m.SetElement(3, 1, 0), std::runtime_error);
}

TEST(MatrixTest, Reductions) {
    const TMatrix m = FromRows({{1, 2, 3}, {4, 5, 6}});
    // Mean is 21 / 6 = 3.5, and the sum of squares is 1 + 4 + 9 + 16 + 25 + 36 = 91. The row means
    // 2 and 5 square to 4 and 25.
    EXPECT_DOUBLE_EQ(m.Mean(), 3.5);
    EXPECT_DOUBLE_EQ(m.SumOfSquares(), 91.0);
    EXPECT_DOUBLE_EQ(m.SumOfSquaredRowMeans(), 4.0 + 25.0);
    EXPECT_EQ(SizeErrorOf([&] { m.DiagonalMean(); }),
              "Can only compute diagonal mean if matrix is square");

    const TMatrix square = FromRows({{2, 9}, {9, 4}});
    // The diagonal is (2, 4), so its mean is 3; the off-diagonal 9s are ignored.
    EXPECT_DOUBLE_EQ(square.DiagonalMean(), 3.0);

    // A 0 x 3 matrix is not square, yet DiagonalMean returns 0 here instead of throwing.
    TMatrix zeroRows(0, 3);
    EXPECT_EQ(zeroRows.DiagonalMean(), 0.0);
    EXPECT_EQ(zeroRows.Mean(), 0.0);
}

TEST(MatrixTest, VarianceCovariance) {
    const TMatrix source = FromRows({{1, 2}, {2, 4}, {3, 6}});
    // The result must be cols x cols of the source, and the call returns the result itself.
    TMatrix result(2, 2);
    TMatrix& returned = result.VarianceCovariance(source);
    EXPECT_EQ(&returned, &result);
    // The divisor is n-1. Columns (1,2,3) and (2,4,6) have variances 1 and 4 and covariance 2.
    EXPECT_DOUBLE_EQ(result.GetElement(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(result.GetElement(1, 2), 2.0);
    EXPECT_DOUBLE_EQ(result.GetElement(2, 1), 2.0);
    EXPECT_DOUBLE_EQ(result.GetElement(2, 2), 4.0);

    // R: cov(cbind(c(4, 2, 7, 1), c(3, 3, 8, 0), c(1, 5, 2, 2)))
    const TMatrix data = FromRows({{4, 3, 1}, {2, 3, 5}, {7, 8, 2}, {1, 0, 2}});
    // For example, column (4,2,7,1) has mean 3.5 and squared deviations summing to 21, and 21 / 3
    // = 7.
    TMatrix cov(3, 3);
    cov.VarianceCovariance(data);
    const double expected[3][3] = {{7.0, 25.0 / 3, -5.0 / 3},
                                   {25.0 / 3, 11.0, -1.0 / 3},
                                   {-5.0 / 3, -1.0 / 3, 3.0}};
    for (int j = 1; j <= 3; ++j)
        for (int l = 1; l <= 3; ++l)
            EXPECT_NEAR(cov.GetElement(j, l), expected[j - 1][l - 1], 1e-12);
}

TEST(MatrixTest, VarianceCovarianceOfItself) {
    TMatrix m = FromRows({{1, 3}, {5, 7}});
    // The source and the result are the same object, yet the source's values must still be used
    // for every element.
    m.VarianceCovariance(m);
    // Columns (1, 5) and (3, 7): every element is 8.
    for (int j = 1; j <= 2; ++j)
        for (int l = 1; l <= 2; ++l) EXPECT_DOUBLE_EQ(m.GetElement(j, l), 8.0);
}

TEST(MatrixTest, VarianceCovarianceErrors) {
    const char* const wrongSize = "Incorrectly sized result matrix for matrix variance-covariance";
    const char* const tooSmall = "Variance-covariance matrices must have at least two rows/columns";
    // A 3 x 2 source needs a 2 x 2 result, so a 2 x 3 result is rejected.
    const TMatrix source(3, 2);
    TMatrix wrong(2, 3);
    EXPECT_EQ(SizeErrorOf([&] { wrong.VarianceCovariance(source); }), wrongSize);
    // A single row gives no n-1 divisor, so the shape check passes and the minimum-size check
    // fails.
    const TMatrix oneRow(1, 2);
    TMatrix result(2, 2);
    EXPECT_EQ(SizeErrorOf([&] { result.VarianceCovariance(oneRow); }), tooSmall);
    // The size is checked first.
    const TMatrix noColumns(3, 0);
    TMatrix one(1, 1);
    EXPECT_EQ(SizeErrorOf([&] { one.VarianceCovariance(noColumns); }), wrongSize);
    TMatrix none;
    EXPECT_EQ(SizeErrorOf([&] { none.VarianceCovariance(noColumns); }), tooSmall);
}

}   // namespace
