// SPDX-License-Identifier: GPL-3.0-or-later
// Shapiro–Wilk W and p against R's shapiro.test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stats/ShapiroWilk.h"

namespace {

// Deterministic samples that R builds the same way: the fractional parts of multiples of
// irrational numbers, summed (close to normal), or a skewed periodic sequence.
double Fraction(double v) { return v - std::floor(v); }

std::vector<double> IrwinHallLike(int n, int terms) {
    std::vector<double> x;
    for (int i = 1; i <= n; ++i) {
        double v = Fraction(i * 0.6180339887) + Fraction(i * 0.41421356) + Fraction(i * 0.7320508);
        if (terms == 4) v += Fraction(i * 0.2360679);
        x.push_back(v);
    }
    return x;
}

TEST(ShapiroWilk, AgreesWithROnSamplesOfEverySizeBand) {
    // set.seed(42); for (n in c(3, 4, 5, 11, 12, 20, 50)) { x <- round(rnorm(n) * 10 + 50, 3);
    //   if (n == 20) x <- round(rexp(n) * 10, 3); s <- shapiro.test(x) } (R 4.2), printed
    // with 17 digits: the exact p of n = 3, the small-sample transformation up to 11, the
    // large-sample one from 12 on, and a skewed sample with a small p.
    const struct {
        std::vector<double> x;
        double w, p;
    } cases[] = {
        {{63.710, 44.353, 53.631}, 0.99942954700835951, 0.95438028076267378},
        {{56.329, 54.043, 48.939, 65.115}, 0.96607032687570127, 0.81701855554064762},
        {{49.053, 70.184, 49.373, 63.049, 72.866}, 0.85707039274404739, 0.21791969333672637},
        {{36.111, 47.212, 48.667, 56.360, 47.157, 23.435, 25.595, 63.201, 46.934, 32.187, 48.281},
         0.93142593417276887,
         0.42545813498456259},
        {{62.147, 68.952, 45.695, 47.427, 32.368, 54.601, 43.600, 54.555, 57.048, 60.351, 43.911,
          55.050},
         0.97268951441964924,
         0.93683516019290869},
        {{2.179, 6.736, 5.030, 10.645, 66.523, 11.158, 2.243, 6.579, 11.200, 13.357,
          1.470, 1.794, 4.393, 12.730, 1.619,  4.490,  4.183, 4.019, 6.428,  25.117},
         0.55441496164380788,
         1.0280804881987505e-06},
        {{39.569, 49.098, 56.235, 40.465, 44.572, 55.810, 57.682, 54.638, 41.142, 39.002,
          65.127, 52.579, 50.884, 48.791, 38.057, 56.120, 47.829, 48.172, 59.333, 58.218,
          63.921, 45.238, 56.503, 63.911, 38.892, 41.392, 38.683, 35.408, 50.800, 56.532,
          62.010, 60.448, 39.968, 68.485, 43.332, 51.055, 45.777, 48.776, 51.882, 51.192,
          49.749, 51.081, 45.146, 44.958, 33.389, 46.177, 44.873, 77.019, 36.379, 51.373},
         0.97568046819748244,
         0.38728355485661109},
        // Ties: shapiro.test(c(1, 2, 2, 3, 3, 3, 4, 5, 5, 9)).
        {{1, 2, 2, 3, 3, 3, 4, 5, 5, 9}, 0.87260017923964717, 0.10717861083807498},
        // A range below 1, which shapiro.test rescales first: c(0.001, 0.002, 0.0025, 0.004).
        {{0.001, 0.002, 0.0025, 0.004}, 0.98151636496141481, 0.9108563771076994},
        // One outlier: c(rep(1, 9), 100).
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 100}, 0.36572062741426348, 1.0036928138890686e-07},
        // fr <- function(v) v - floor(v); i <- 1:200;
        // x <- fr(i * 0.6180339887) + fr(i * 0.41421356) + fr(i * 0.7320508)
        {IrwinHallLike(200, 3), 0.98289281387424599, 0.01555163565281655},
        // i <- 1:5000, four such terms (+ fr(i * 0.2360679)), and x <- exp(sin(i)) + i %% 7.
        {IrwinHallLike(5000, 4), 0.99672039452038408, 4.967732824817537e-09},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.x.size() << " first " << c.x.front());
        const TShapiroWilk r = ShapiroWilk(c.x);
        ASSERT_TRUE(r.Defined);
        EXPECT_NEAR(r.W, c.w, 1e-9 * c.w);
        EXPECT_NEAR(r.P, c.p, 1e-6 * c.p);
    }
    std::vector<double> skewed;
    for (int i = 1; i <= 5000; ++i) skewed.push_back(std::exp(std::sin(i)) + i % 7);
    const TShapiroWilk r = ShapiroWilk(skewed);
    EXPECT_NEAR(r.W, 0.97547745571520406, 1e-9);
    EXPECT_NEAR(r.P, 1.6967047494107441e-28, 1e-6 * 1.6967047494107441e-28);
}

TEST(ShapiroWilk, UndefinedSamplesAreFlaggedNotThrown) {
    // R stops with "all 'x' values are identical" and "sample size must be between 3 and 5000".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> samples = {
        {4, 4, 4, 4}, {1, 2}, {}, {1, nan, 2}, std::vector<double>(5001, 1.0)};
    for (const auto& x : samples) {
        const TShapiroWilk r = ShapiroWilk(x);
        EXPECT_FALSE(r.Defined) << x.size();
        EXPECT_TRUE(std::isnan(r.W) && std::isnan(r.P));
    }
    // Missing values are dropped as complete.cases drops them: the sample of n = 3 above.
    const TShapiroWilk r = ShapiroWilk({63.710, nan, 44.353, 53.631});
    ASSERT_TRUE(r.Defined);
    EXPECT_NEAR(r.W, 0.99942954700835951, 1e-12);
}

}   // namespace
