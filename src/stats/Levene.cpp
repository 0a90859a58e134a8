// SPDX-License-Identifier: GPL-3.0-or-later
// Levene's and Brown–Forsythe's tests as an ANOVA on absolute deviations.
#include "stats/Levene.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/Distributions.h"

namespace {

// Marks F and P as undefined in the result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Takes values by copy because sorting reorders it, and the caller's values later become the
// deviations. For the median, sorted {1, 2, 5, 9} gives 0.5·(2 + 5) = 3.5, and an odd count gives
// the middle value. The caller never passes an empty list.
double Centre(std::vector<double> values, TLeveneCentre centre) {
    const std::size_t n = values.size();
    if (centre == TLeveneCentre::Mean) {
        double sum = 0;
        for (double v : values) sum += v;
        return sum / n;
    }
    std::sort(values.begin(), values.end());
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}   // namespace

TFTest LeveneTest(const std::vector<std::vector<double>>& groups, TLeveneCentre centre) {
    std::vector<std::vector<double>> deviations;
    for (const auto& group : groups) {
        std::vector<double> values;
        for (double v : group)
            if (!std::isnan(v)) values.push_back(v);
        // Groups left empty after NaN removal are not counted in k.
        if (values.empty()) continue;
        const double c = Centre(values, centre);
        for (double& v : values) v = std::fabs(v - c);
        deviations.push_back(std::move(values));
    }
    const double k = static_cast<double>(deviations.size());
    double total = 0, count = 0;
    for (const auto& d : deviations)
        for (double v : d) {
            total += v;
            count += 1;
        }
    // The degrees of freedom are filled even when F and P stay NaN.
    TFTest result{NaN, k - 1, count - k, NaN};
    // Example: two groups with one value each give count 2 = k, so Df2 would be 0.
    if (k < 2 || count <= k) return result;
    const double grand = total / count;
    double between = 0, within = 0;
    for (const auto& d : deviations) {
        double sum = 0;
        for (double v : d) sum += v;
        const double mean = sum / d.size();
        // Each group's squared distance from the grand mean is weighted by its size.
        between += d.size() * (mean - grand) * (mean - grand);
        for (double v : d) within += (v - mean) * (v - mean);
    }
    // Zero within-group variation would make F infinite or NaN.
    if (!(within > 0) || !std::isfinite(within)) return result;
    result.F = (between / result.Df1) / (within / result.Df2);
    result.P = UpperFProbability(result.F, result.Df1, result.Df2);
    return result;
}
