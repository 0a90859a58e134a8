// SPDX-License-Identifier: GPL-3.0-or-later
// The sums that the descriptive statistics take over one condition's values, value by value in
// the order of its rows. Whoever goes over a condition's values (the descriptives' own passes,
// or the ANOVA engine's while it has the column at hand) takes them with these same additions,
// so that the sums come out the same to the last bit.
#pragma once

#include <cmath>

// Count, sum and sum of squares of the values taken relative to the first of them, so that
// values sharing many leading digits do not lose their differences in the squares.
struct TValueSums {
    double N = 0;
    double Ref = 0;     // the first value
    double Sum = 0;     // of (value - Ref)
    double SumSq = 0;   // of (value - Ref)^2

    double Mean() const { return N > 0 ? Ref + Sum / N : 0.0; }

    void Add(double v) {
        if (N == 0) Ref = v;
        const double x = v - Ref;
        N += 1;
        Sum += x;
        SumSq += x * x;
    }
};

// The sums of the sample skewness, taken around the mean given as shift + meanOffset.
struct TSkewSums {
    int N = 0;
    double Cubes = 0, AbsCubes = 0, Squares = 0, AbsSum = 0;

    void Add(double v, double shift, double meanOffset) {
        ++N;
        const double x = v - shift;
        const double d = x - meanOffset;
        Cubes += d * d * d;
        AbsCubes += std::fabs(d * d * d);
        Squares += d * d;
        AbsSum += std::fabs(v);
    }
};

// Both kinds of sums of one condition.
struct TColumnMoments {
    TValueSums First;
    // Around the condition's mean First.Ref + First.Sum / First.N.
    TSkewSums Third;
};
