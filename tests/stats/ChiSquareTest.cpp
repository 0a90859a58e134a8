// SPDX-License-Identifier: GPL-3.0-or-later
// The chi-square upper tail behind Mauchly's test, against R's pchisq.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/ChiSquare.h"

namespace {

TEST(ChiSquare, UpperTailAgreesWithR) {
    // pchisq(x, df, lower.tail = FALSE) in R 4.x, printed with 17 digits: small and large df,
    // both expansions (x below and above df / 2 + 1), tails down to 1e-128 and df of the size a
    // 50 x 50 x 50 design's Mauchly test would have.
    const struct {
        double x, df, expected;
    } cases[] = {
        {0.5, 1, 0.47950012218695348},        {1, 2, 0.60653065971263342},
        {2, 5, 0.84914503608460967},          {3.5, 7, 0.83522548261034213},
        {10, 2, 0.006737946999085467},        {50, 9, 1.0772382022574716e-07},
        {100, 4, 9.8366242246159821e-21},     {700, 30, 4.910784176302912e-128},
        {1500, 1000, 1.0454640385979652e-22}, {5000, 5000, 0.49734037889234511},
        {65000, 65340, 0.82647457035021299},  {66000, 65340, 0.034267479538170838},
    };
    for (const auto& c : cases) {
        const double p = ChiSquareUpperTail(c.x, c.df);
        // The prefactor's logarithm a log x - x - lgamma(a) sums terms of order 3e5 for the
        // largest df, to a result of order 1: rounding leaves about 5e-11 of relative error.
        EXPECT_NEAR(p / c.expected, 1.0, 1e-10) << "x " << c.x << " df " << c.df;
    }
}

TEST(ChiSquare, EdgesOfTheArguments) {
    EXPECT_EQ(ChiSquareUpperTail(0, 3), 1.0);
    EXPECT_EQ(ChiSquareUpperTail(-2, 3), 1.0);
    EXPECT_EQ(ChiSquareUpperTail(std::numeric_limits<double>::infinity(), 3), 0.0);
    EXPECT_TRUE(std::isnan(ChiSquareUpperTail(1, 0)));
    EXPECT_TRUE(std::isnan(ChiSquareUpperTail(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_TRUE(std::isnan(UpperIncompleteGamma(-1, 1)));
    // Q(1, x) = e^-x exactly.
    for (double x : {0.1, 1.0, 2.0, 30.0})
        EXPECT_NEAR(UpperIncompleteGamma(1, x) / std::exp(-x), 1.0, 1e-14);
}

}   // namespace
