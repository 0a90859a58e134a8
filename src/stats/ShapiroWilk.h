// SPDX-License-Identifier: GPL-3.0-or-later
// The Shapiro–Wilk test of normality.
#pragma once

#include <vector>

struct TShapiroWilk {
    double W = 0;
    double P = 0;
    // False for fewer than 3 or more than 5000 values, or when all values are equal (R stops
    // there with "all 'x' values are identical"); W and P are NaN then.
    bool Defined = false;
};

// W and its p value by Royston's (1995) algorithm AS R94, as R's shapiro.test computes them:
// the coefficients from normal order-statistic scores corrected by Royston's polynomials, W as
// the squared correlation of the sorted values with them, and p from the normalising
// transformations of 1 − W (exact for n = 3). NaN values are dropped first, as
// complete.cases does (R: shapiro.test(x)).
TShapiroWilk ShapiroWilk(std::vector<double> values);

// The standard normal quantile for 0 < p < 1 (R: qnorm(p)), by Wichura's AS 241.
double NormalQuantile(double p);
