// SPDX-License-Identifier: GPL-3.0-or-later
// Eigenvalues of symmetric matrices, and the multivariate tests of a within-subject effect
// that are formed from them.
#pragma once

#include <vector>

#include "engine/Matrix.h"

struct TEigenvalues {
    std::vector<double> Values;   // in decreasing order
    bool Converged = false;       // false also for a matrix that is not square or has NaN
};

// Eigenvalues of the symmetric matrix a (only its lower triangle is read) by cyclic Jacobi
// rotations until the off-diagonal part vanishes to rounding (R: eigen(a, symmetric = TRUE)).
TEigenvalues SymmetricEigenvalues(const TMatrix& a);

// One multivariate test statistic with its approximate F.
struct TMultivariateTest {
    double Statistic = 0;
    double F = 0;
    double Df1 = 0;
    double Df2 = 0;
    double P = 0;   // NaN, like F, where R gives NaN or NA
};

struct TMultivariateTests {
    TMultivariateTest Pillai, Wilks, HotellingLawley, Roy;
    bool Defined = false;   // false: sizes do not match, E is not positive definite, or NaN
};

// The four tests of an effect from its hypothesis SSP matrix h on hypothesisDf df and its
// error SSP matrix e on errorDf df (both p × p): with λ the eigenvalues of E⁻¹H (found as those
// of L⁻¹HL⁻ᵀ, E = LLᵀ), Pillai Σ λ/(1 + λ), Wilks Π 1/(1 + λ), Hotelling–Lawley Σ λ and Roy
// max λ, each with the approximate F and df of R's summary.mlm as car::Anova(mlm) prints them
// (Rao's F for Wilks; Roy's F an upper bound).
TMultivariateTests MultivariateTests(const TMatrix& h, const TMatrix& e, double hypothesisDf,
                                     double errorDf);
