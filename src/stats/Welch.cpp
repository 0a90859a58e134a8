// SPDX-License-Identifier: GPL-3.0-or-later
// Welch's ANOVA and Games–Howell pairs from the groups' means and variances.
#include "stats/Welch.h"

#include <cmath>
#include <limits>

#include "stats/Distributions.h"
#include "stats/StudentizedRange.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Figures for one group with its NaN values left out. N is a double so that it enters the weights
// and divisors without casts. Mean stays NaN when the group has no value, and Variance stays NaN
// when it has fewer than two.
struct TGroupSummary {
    double N = 0, Mean = NaN, Variance = NaN;
};

// Each group takes two passes: first the sum and count, then the squared deviations about that
// mean. NaN values are skipped in both passes, so N is the same in each. Example: {1, NaN, 3}
// gives N 2, Mean 2 and Variance (1 + 1) / 1 = 2.
std::vector<TGroupSummary> Summaries(const std::vector<std::vector<double>>& groups) {
    std::vector<TGroupSummary> summaries;
    for (const auto& group : groups) {
        TGroupSummary s;
        double sum = 0;
        for (double v : group)
            if (!std::isnan(v)) {
                sum += v;
                s.N += 1;
            }
        if (s.N > 0) s.Mean = sum / s.N;
        if (s.N > 1) {
            double ss = 0;
            for (double v : group)
                if (!std::isnan(v)) ss += (v - s.Mean) * (v - s.Mean);
            s.Variance = ss / (s.N - 1);
        }
        summaries.push_back(s);
    }
    return summaries;
}

}   // namespace

TFTest WelchAnova(const std::vector<std::vector<double>>& groups) {
    const std::vector<TGroupSummary> s = Summaries(groups);
    const double k = static_cast<double>(s.size());
    // Df1 is filled in even on the early returns, while F, Df2 and P stay NaN.
    TFTest result{NaN, k - 1, NaN, NaN};
    if (k < 2) return result;
    double sumW = 0, sumWMean = 0;
    for (const auto& g : s) {
        // The comparisons are negated so that a NaN variance also fails them. One unusable group
        // makes the whole test NaN, and the weights below may then divide by the variance without
        // a further check.
        if (!(g.N >= 2) || !(g.Variance > 0) || !std::isfinite(g.Variance)) return result;
        const double w = g.N / g.Variance;
        sumW += w;
        sumWMean += w * g.Mean;
    }
    const double weightedMean = sumWMean / sumW;
    double between = 0, tmp = 0;
    for (const auto& g : s) {
        const double w = g.N / g.Variance;
        between += w * (g.Mean - weightedMean) * (g.Mean - weightedMean);
        tmp += (1 - w / sumW) * (1 - w / sumW) / (g.N - 1);
    }
    // tmp becomes Σ(1 − w/W)²/(n − 1) / (k² − 1), which both the F denominator and Df2 use.
    // Example: two groups of 5 with variance 2 give w = 2.5 each and W = 5. Each term is 0.25 / 4,
    // the sum is 0.125 and tmp is 0.125 / 3. The denominator is then 1 and Df2 = 8.
    tmp /= k * k - 1;
    result.F = between / (k - 1) / (1 + 2 * (k - 2) * tmp);
    result.Df2 = 1 / (3 * tmp);
    result.P = UpperFProbability(result.F, result.Df1, result.Df2);
    return result;
}

std::vector<TGamesHowellPair> GamesHowell(const std::vector<std::vector<double>>& groups,
                                          double level) {
    const std::vector<TGroupSummary> s = Summaries(groups);
    // k counts every group, unusable ones included, and is the number of means passed to the
    // studentized range.
    const int k = static_cast<int>(s.size());
    std::vector<TGamesHowellPair> pairs;
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j) {
            TGamesHowellPair pair{i, j, NaN, NaN, NaN, NaN, NaN, NaN, NaN};
            const double vi = s[i].Variance / s[i].N, vj = s[j].Variance / s[j].N;
            // vi or vj is NaN for a group with fewer than two values, and the finiteness test then
            // fails, so the pair keeps its NaN figures.
            if (s[i].N >= 2 && s[j].N >= 2 && vi + vj > 0 && std::isfinite(vi + vj)) {
                pair.Difference = s[j].Mean - s[i].Mean;
                pair.SE = std::sqrt(vi + vj);
                pair.T = pair.Difference / pair.SE;
                pair.Df = (vi + vj) * (vi + vj) / (vi * vi / (s[i].N - 1) + vj * vj / (s[j].N - 1));
                // Multiplying |T| by √2 puts it on the studentized range scale, and lowerTail
                // false gives the upper tail.
                pair.P = StudentizedRangeP(std::fabs(pair.T) * M_SQRT2, k, pair.Df, false);
                // level is passed as the quantile's probability. Dividing by √2 brings the
                // quantile back to the scale of T before it is scaled by SE.
                const double half = StudentizedRangeQuantile(level, k, pair.Df) / M_SQRT2 * pair.SE;
                pair.Lower = pair.Difference - half;
                pair.Upper = pair.Difference + half;
            }
            pairs.push_back(pair);
        }
    return pairs;
}
