// SPDX-License-Identifier: GPL-3.0-or-later
// Type III sums of squares for designs whose between-subject groups differ in size: every
// effect is tested on the unweighted means of the between-subject cells (sum-to-zero
// contrasts), the within-subject part through the subjects' orthonormal contrast scores, as
// the univariate tests of a multivariate linear model give them.
#pragma once

#include <cstdint>
#include <vector>

struct TTypeThreeFactor {
    int Levels = 0;   // 2 or more
    bool Within = false;
};

// The data of a design with groups of any size. Between-subject cells are numbered over the
// between factors in factor order, the first one varying slowest; likewise the within-subject
// conditions of one subject over the within factors.
struct TTypeThreeData {
    std::vector<TTypeThreeFactor> Factors;   // A, B, C in order; at most three
    // Cells[g][s][w]: subject s of between cell g, its value in within condition w.
    std::vector<std::vector<std::vector<double>>> Cells;
};

// One effect: the factors it involves as bits (1 = A, 2 = B, 4 = C) and its test.
struct TTypeThreeEffect {
    unsigned Factors = 0;
    double SS = 0, DF = 0;
    double ErrorSS = 0, ErrorDF = 0;
    // The effect's within-subject part: its number of orthonormal contrasts p (1 when it has
    // none) and their sums of squares and products within the between cells (p x p, row by
    // row); ErrorSS is its trace, and divided by subjects less cells it is the pooled
    // covariance that the sphericity tests use.
    int Contrasts = 1;
    std::vector<double> ErrorSSP;
};

struct TTypeThreeResult {
    // Every effect, ordered by the number of factors, then by their bits (A, B, A*B, C, ...
    // becomes A, B, C, A*B, A*C, B*C, A*B*C). Empty when the data cannot be analysed.
    std::vector<TTypeThreeEffect> Effects;
};

// Largest number of rows of an effect's hypothesis on the between-subject cells.
constexpr std::int64_t TypeThreeMaxHypothesisRows = 2000;

// The tests of every effect. Each between cell needs at least one subject, the error at least
// one degree of freedom (more subjects than cells) and each subject a value in every within
// condition; otherwise, or when a hypothesis would have more than TypeThreeMaxHypothesisRows
// rows, the result is empty.
TTypeThreeResult TypeThreeTests(const TTypeThreeData& data);
