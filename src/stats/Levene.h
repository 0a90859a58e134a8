// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of equal variances across groups.
#pragma once

#include <vector>

struct TFTest {
    double F = 0;
    double Df1 = 0;
    double Df2 = 0;
    double P = 0;   // NaN with F when undefined
};

enum class TLeveneCentre { Mean, Median };

// Levene's test (centre Mean) or the Brown–Forsythe test (centre Median): the one-way ANOVA F
// of the absolute deviations |y − centre of its group|, on k − 1 and N − k df
// (R: car::leveneTest(y ~ g, center = mean) or center = median). Groups are the lists of
// values; NaN values are dropped. F and P are NaN for fewer than two groups with values,
// N ≤ k, or deviations that do not vary within the groups (R gives NaN there too).
TFTest LeveneTest(const std::vector<std::vector<double>>& groups,
                  TLeveneCentre centre = TLeveneCentre::Mean);
