// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/FactorFollowUp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "design/Design.h"
#include "engine/EffectRecord.h"
#include "engine/Matrix.h"
#include "results/FollowUp.h"
#include "results/Pairwise.h"
#include "sheet/CellBuffer.h"
#include "stats/Distributions.h"
#include "stats/StudentizedRange.h"

namespace {

// Marks figures that cannot be worked out, such as a pair's P when its T is not finite, or the
// pooled variance before CellStats sets it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The data as subjects: each one's between cell and its values in the within conditions.
struct TSubjects {
    // Number of factors in use, taken from NormaliseLevelCounts; every loop over factors stops
    // here, so entries of Levels and Within past it are never read by those loops.
    int FactorCount = 0;
    std::array<int, 3> Levels{1, 1, 1};
    std::array<bool, 3> Within{};
    int Cells = 1;             // between-subject cells, numbered over the between factors in order
    int Conditions = 1;        // within-subject conditions, likewise over the within factors
    std::vector<int> CellOf;   // per subject
    std::vector<double> Values;     // subject-major, Conditions per subject
    std::vector<double> CellSize;   // subjects per cell
    double Reference = 0;           // added back to means
    // Subjects are counted from CellOf, which gets one entry for each subject read.
    int Count() const { return static_cast<int>(CellOf.size()); }
    // N − g is the divisor of every pooled variance here; for example, three cells of 5, 5 and 4
    // subjects give 14 − 3 = 11.
    double ErrorDf() const { return static_cast<double>(Count()) - Cells; }

    // The level of factor f in between cell g or within condition w.
    int LevelOf(int f, int index) const {
        // Between cells and within conditions are each numbered mixed-radix over their own
        // factors, the last factor fastest, so the stride of f is the product of the levels of
        // later factors of the same kind. For example, with within B (3 levels) and C (2),
        // condition 4 gives B = 4 / 2 % 3 = 2 and C = 4 % 2 = 0.
        int stride = 1;
        for (int k = FactorCount - 1; k > f; --k)
            if (Within[static_cast<std::size_t>(k)] == Within[static_cast<std::size_t>(f)])
                stride *= Levels[static_cast<std::size_t>(k)];
        return index / stride % Levels[static_cast<std::size_t>(f)];
    }
};

// Fills s from the buffer and returns false whenever the data do not fit the design, leaving s
// partly filled; callers must then discard s.
bool ReadSubjects(const TCellBuffer& buffer, const TDesign& design,
                  const std::vector<int>& groupSizes, TSubjects& s) {
    const TLevelCounts counts =
        NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
    s.FactorCount = counts.FactorCount;
    s.Levels = {counts.A, counts.B, counts.C};
    s.Within = WithinFlagsOf(design.Kind);
    for (int f = 0; f < s.FactorCount; ++f) {
        const std::size_t k = static_cast<std::size_t>(f);
        // A used factor with fewer than two levels has no pairs or contrasts, so the whole read
        // fails.
        if (s.Levels[k] < 2) return false;
        (s.Within[k] ? s.Conditions : s.Cells) *= s.Levels[k];
    }
    // Unused factor slots read as between-subject.
    for (int f = s.FactorCount; f < 3; ++f) s.Within[static_cast<std::size_t>(f)] = false;
    const int cols = buffer.DataColumns;
    // The columns must be exactly cells × conditions; the product is taken in long long so a large
    // design cannot overflow int.
    if (static_cast<long long>(s.Cells) * s.Conditions != cols) return false;
    // When given, groupSizes must have one entry per between cell; empty means every cell fills
    // all DataRows rows.
    if (!groupSizes.empty() && static_cast<int>(groupSizes.size()) != s.Cells) return false;
    s.Reference = buffer.Reference;
    s.CellSize.assign(static_cast<std::size_t>(s.Cells), 0.0);
    s.Values.reserve(static_cast<std::size_t>(buffer.DataRows) * static_cast<std::size_t>(cols));
    // Room for one entry per subject, with at most DataRows subjects in each cell.
    s.CellOf.reserve(static_cast<std::size_t>(buffer.DataRows) * static_cast<std::size_t>(s.Cells));
    for (int g = 0; g < s.Cells; ++g) {
        // A recorded group size is capped at DataRows, so a size beyond the sheet reads only the
        // rows there are.
        const int rows = groupSizes.empty()
                             ? buffer.DataRows
                             : std::min(groupSizes[static_cast<std::size_t>(g)], buffer.DataRows);
        for (int r = 0; r < rows; ++r) {
            for (int w = 0; w < s.Conditions; ++w) {
                // Between cells lead within a row, so the column is g·Conditions + w. For example,
                // with 2 conditions, cell 1's condition 0 is column 2, and row 3 of it is at
                // 3·cols + 2.
                const std::size_t at =
                    static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                    static_cast<std::size_t>(g) * s.Conditions + static_cast<std::size_t>(w);
                // A single missing value anywhere aborts the read, so one gap leaves every figure
                // of ComputeFactorFollowUp empty instead of dropping that subject.
                if (at >= buffer.Values.size() || IsMissingValue(buffer.Values[at])) return false;
                s.Values.push_back(buffer.Values[at]);
            }
            s.CellOf.push_back(g);
        }
        s.CellSize[static_cast<std::size_t>(g)] = rows;
        // An empty cell fails the read, which also keeps every CellSize at 1 or more for the
        // divisions in CellStats, AverageCells and MultivariateOf.
        if (rows < 1) return false;
    }
    // At least one error df is needed for the pooled variances and the t quantile.
    return s.ErrorDf() >= 1;
}

// Per subject the averages over the within conditions grouped by the levels of the within
// factors in `part` (bits): Count() rows of `Groups` values, the groups numbered over the
// part's factors in order.
// When the groups are the conditions themselves the subjects' values serve as they are.
struct TScores {
    // Product of the levels of the factors in part; 1 when part is 0.
    int Groups = 1;
    // Filled only when conditions are averaged into fewer groups.
    std::vector<double> Values;
    // Scores are always read through this pointer, which points either at Values or straight into
    // the subjects' values; in the second case the scores depend on that TSubjects staying alive
    // and unchanged.
    const double* Data = nullptr;
    double At(int subject, int k) const {
        return Data[static_cast<std::size_t>(subject) * Groups + static_cast<std::size_t>(k)];
    }
};

// Callers pass only within-subject bits in part, so Groups divides Conditions evenly.
TScores ScoresOf(const TSubjects& s, unsigned part) {
    TScores scores;
    std::vector<int> groupOf(static_cast<std::size_t>(s.Conditions), 0);
    for (int f = 0; f < s.FactorCount; ++f)
        if (part & (1u << f)) scores.Groups *= s.Levels[static_cast<std::size_t>(f)];
    // When part holds every within factor, the group numbering equals the condition numbering.
    // This also covers part 0 in a design with no within factor, where Groups and Conditions are
    // both 1.
    if (scores.Groups == s.Conditions) {
        scores.Data = s.Values.data();
        return scores;
    }
    for (int w = 0; w < s.Conditions; ++w) {
        int k = 0;
        for (int f = 0; f < s.FactorCount; ++f)
            if (part & (1u << f)) k = k * s.Levels[static_cast<std::size_t>(f)] + s.LevelOf(f, w);
        groupOf[static_cast<std::size_t>(w)] = k;
    }
    // Each group covers the same number of conditions. For example, within B (3) × C (2) with part
    // = B gives 3 groups of 2 conditions, and each score is the mean of those two values.
    const double perGroup = static_cast<double>(s.Conditions) / scores.Groups;
    const std::size_t groups = static_cast<std::size_t>(scores.Groups);
    scores.Values.assign(static_cast<std::size_t>(s.Count()) * groups, 0.0);
    for (int i = 0; i < s.Count(); ++i) {
        const double* x = s.Values.data() + static_cast<std::size_t>(i) * s.Conditions;
        double* z = scores.Values.data() + static_cast<std::size_t>(i) * groups;
        for (int w = 0; w < s.Conditions; ++w) z[groupOf[static_cast<std::size_t>(w)]] += x[w];
        for (std::size_t k = 0; k < groups; ++k) z[k] /= perGroup;
    }
    scores.Data = scores.Values.data();
    return scores;
}

// Cell means and the pooled within-cell variance of one score per subject.
struct TCellStats {
    // One mean per between cell, indexed as in CellOf.
    std::vector<double> Means;
    double Variance = NaN;
};

// score(i) gives subject i's value and is called twice per subject, once for the means and once
// for the deviations, so it must return the same value both times.
template <typename Score>
TCellStats CellStats(const TSubjects& s, Score score) {
    TCellStats out;
    out.Means.assign(static_cast<std::size_t>(s.Cells), 0.0);
    for (int i = 0; i < s.Count(); ++i)
        out.Means[static_cast<std::size_t>(s.CellOf[static_cast<std::size_t>(i)])] += score(i);
    for (int g = 0; g < s.Cells; ++g)
        out.Means[static_cast<std::size_t>(g)] /= s.CellSize[static_cast<std::size_t>(g)];
    double ss = 0;
    for (int i = 0; i < s.Count(); ++i) {
        const double d =
            score(i) - out.Means[static_cast<std::size_t>(s.CellOf[static_cast<std::size_t>(i)])];
        ss += d * d;
    }
    // Pooled over all cells with divisor N − g; for example, squared deviations summing to 22 with
    // 14 subjects in 3 cells give 22 / 11 = 2.
    out.Variance = ss / s.ErrorDf();
    return out;
}

// The level combination of the between factors in `part` that cell g belongs to, numbered
// over those factors in order; and how many combinations there are.
int BetweenGroupOf(const TSubjects& s, unsigned part, int g) {
    // Mixed-radix over the factors in part, in ascending order, using the cell's level of each.
    // Within factors must be left out of part, since g numbers between cells. For example, with
    // between A (2) × B (3), cell 4 has A = 1 and B = 1, so part B gives 1 and part A|B gives 4.
    int k = 0;
    for (int f = 0; f < s.FactorCount; ++f)
        if (part & (1u << f)) k = k * s.Levels[static_cast<std::size_t>(f)] + s.LevelOf(f, g);
    return k;
}

int CombinationCount(const TSubjects& s, unsigned part) {
    // Returns 1 for an empty part, so an average over no factor is a single combination of all
    // cells.
    int count = 1;
    for (int f = 0; f < s.FactorCount; ++f)
        if (part & (1u << f)) count *= s.Levels[static_cast<std::size_t>(f)];
    return count;
}

unsigned WithinBits(const TSubjects& s) {
    // Sets bit f for each used within-subject factor, matching the bits of EffectFactorBits.
    unsigned bits = 0;
    for (int f = 0; f < s.FactorCount; ++f)
        if (s.Within[static_cast<std::size_t>(f)]) bits |= 1u << f;
    return bits;
}

// Equally weighted averages of cell means over the cells of each combination of the between
// factors in `part`: per combination the estimate and the sum of its squared weights divided
// by the cells' sizes (which times the pooled variance is the estimate's variance).
struct TAverages {
    // Both vectors are indexed by BetweenGroupOf.
    std::vector<double> Estimate, Weight;
};

TAverages AverageCells(const TSubjects& s, unsigned part, const std::vector<double>& cellMeans) {
    const int combinations = CombinationCount(s, part);
    TAverages a;
    a.Estimate.assign(static_cast<std::size_t>(combinations), 0.0);
    a.Weight.assign(static_cast<std::size_t>(combinations), 0.0);
    // Cells per combination, the same for every combination because the between factors are fully
    // crossed; each cell's mean gets weight 1/cells.
    const double cells = static_cast<double>(s.Cells) / combinations;
    for (int g = 0; g < s.Cells; ++g) {
        const std::size_t k = static_cast<std::size_t>(BetweenGroupOf(s, part, g));
        a.Estimate[k] += cellMeans[static_cast<std::size_t>(g)] / cells;
        // For example, a combination of 3 cells with 4, 5 and 5 subjects gets (1/4 + 1/5 + 1/5) /
        // 9 ≈ 0.072, which is then multiplied by the pooled variance.
        a.Weight[k] += 1 / (cells * cells * s.CellSize[static_cast<std::size_t>(g)]);
    }
    return a;
}

std::string LevelName(const TDesign& design, int f, int level) {
    const TFactor& factor = design.Factors[static_cast<std::size_t>(f)];
    const std::size_t k = static_cast<std::size_t>(level);
    // A level without a name shows its 1-based number.
    return k < factor.LevelNames.size() ? factor.LevelNames[k] : std::to_string(level + 1);
}

// factors must be in ascending order, as the caller gives them, so the indices w and b built below
// match the ascending numbering of ScoresOf and BetweenGroupOf.
void MarginalMeansOf(const TSubjects& s, const TDesign& design, const std::vector<int>& factors,
                     double t975, TFactorFollowUp& out) {
    unsigned bits = 0;
    for (int f : factors) bits |= 1u << f;
    const unsigned within = bits & WithinBits(s);
    const unsigned between = bits & ~WithinBits(s);
    const TScores scores = ScoresOf(s, within);
    TMarginalMeans means;
    means.Factors = factors;
    for (int f : factors)
        means.FactorNames.push_back(design.Factors[static_cast<std::size_t>(f)].Name);
    std::vector<TAverages> averages;
    std::vector<double> variances;
    // One set of cell statistics per within group, so the variance of each group's scores is
    // pooled on its own.
    for (int k = 0; k < scores.Groups; ++k) {
        const TCellStats stats = CellStats(s, [&](int i) { return scores.At(i, k); });
        averages.push_back(AverageCells(s, between, stats.Means));
        variances.push_back(stats.Variance);
    }
    // Every combination of the effect's levels, the first factor slowest: its between part
    // picks the average, its within part the score.
    std::vector<int> level(factors.size(), 0);
    const int total = CombinationCount(s, bits);
    for (int c = 0; c < total; ++c) {
        int rest = c;
        // Decodes c mixed-radix over factors with the last fastest, so the first factor's levels
        // vary slowest.
        for (std::size_t i = factors.size(); i-- > 0;) {
            const int levels = s.Levels[static_cast<std::size_t>(factors[i])];
            level[i] = rest % levels;
            rest /= levels;
        }
        int b = 0, w = 0;
        TMarginalMean m;
        for (std::size_t i = 0; i < factors.size(); ++i) {
            const int f = factors[i];
            const int levels = s.Levels[static_cast<std::size_t>(f)];
            // Each level feeds either the within index or the between index, both in factor order,
            // so a two-way mixed effect picks score group w and between average b.
            if (within & (1u << f))
                w = w * levels + level[i];
            else
                b = b * levels + level[i];
            m.Levels.push_back(LevelName(design, f, level[i]));
        }
        const TAverages& a = averages[static_cast<std::size_t>(w)];
        // The averages are of values less Reference, which is added back here.
        m.Mean = a.Estimate[static_cast<std::size_t>(b)] + s.Reference;
        // SE = √(pooled variance of group w × Σ weight²/n over the combination's cells).
        m.SE = std::sqrt(variances[static_cast<std::size_t>(w)] *
                         a.Weight[static_cast<std::size_t>(b)]);
        m.Df = s.ErrorDf();
        m.Lower = m.Mean - t975 * m.SE;
        m.Upper = m.Mean + t975 * m.SE;
        means.Means.push_back(std::move(m));
    }
    out.MarginalMeans.push_back(std::move(means));
}

// Builds the unadjusted t test of one difference from its variance; Tukey, Holm and Bonferroni are
// filled in later.
TPostHocPair PairOf(int first, int second, double difference, double variance, double df,
                    double t975) {
    TPostHocPair p;
    p.First = first;
    p.Second = second;
    p.Difference = difference;
    p.SE = std::sqrt(variance);
    // A zero SE gives an infinite or NaN T, and the P of such a T is left NaN.
    p.T = difference / p.SE;
    p.Df = df;
    p.P = std::isfinite(p.T) ? TwoTailedTProbability(p.T, df) : NaN;
    p.Lower = difference - t975 * p.SE;
    p.Upper = difference + t975 * p.SE;
    return p;
}

// Tukey's p of a pair among `levels` between-subject means.
void TukeyOf(TPostHocPair& p, int levels, double df) {
    // With two levels the studentized range is the t test itself.
    if (levels == 2)
        p.Tukey = p.P;
    else if (std::isfinite(p.T))
        p.Tukey = StudentizedRangeP(std::fabs(p.T) * std::sqrt(2.0), levels, df, false);
}

// Holm and Bonferroni over the pairs given.
void AdjustOverPairs(std::vector<TPostHocPair>& pairs) {
    // HolmAdjusted and BonferroniAdjusted results are read back at the same index as each pair.
    std::vector<double> p;
    for (const TPostHocPair& pair : pairs) p.push_back(pair.P);
    const std::vector<double> holm = HolmAdjusted(p);
    const std::vector<double> bonferroni = BonferroniAdjusted(p);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i].Holm = holm[i];
        pairs[i].Bonferroni = bonferroni[i];
    }
}

void PostHocOf(const TSubjects& s, const TDesign& design, int f, double t975,
               TFactorFollowUp& out) {
    TPostHocFactor factor;
    factor.Factor = f;
    factor.Name = design.Factors[static_cast<std::size_t>(f)].Name;
    factor.Within = s.Within[static_cast<std::size_t>(f)];
    const int levels = s.Levels[static_cast<std::size_t>(f)];
    for (int l = 0; l < levels; ++l) factor.LevelNames.push_back(LevelName(design, f, l));
    const double df = s.ErrorDf();
    // A within factor compares each subject's paired difference; a between factor compares
    // averages over disjoint cells.
    if (factor.Within) {
        // Paired: the pooled variance of each subject's difference between the two levels'
        // averages, over the cells averaged with equal weights.
        const TScores scores = ScoresOf(s, 1u << f);
        // Only Weight is read here. It depends on the cell sizes alone, Σ 1/(g²·n_g) over all g
        // cells, so zeros are passed as means.
        const std::vector<double> unused(static_cast<std::size_t>(s.Cells), 0.0);
        const double weight = AverageCells(s, 0, unused).Weight.front();
        for (int i = 0; i < levels; ++i)
            for (int j = i + 1; j < levels; ++j) {
                // Each subject's difference between levels i and j, using scores averaged over the
                // other within factors.
                const TCellStats stats =
                    CellStats(s, [&](int k) { return scores.At(k, i) - scores.At(k, j); });
                double estimate = 0;
                // Equal-weight mean, over the cells, of the cell mean differences.
                for (double m : stats.Means) estimate += m / s.Cells;
                factor.Pairs.push_back(PairOf(i, j, estimate, stats.Variance * weight, df, t975));
            }
    } else {
        // Part 0 averages each subject over all conditions, giving one score per subject.
        const TScores scores = ScoresOf(s, 0);
        const TCellStats stats = CellStats(s, [&](int k) { return scores.At(k, 0); });
        // The combinations here are f's levels, each averaged over the cells of the other between
        // factors.
        const TAverages a = AverageCells(s, 1u << f, stats.Means);
        for (int i = 0; i < levels; ++i)
            for (int j = i + 1; j < levels; ++j) {
                const std::size_t ui = static_cast<std::size_t>(i),
                                  uj = static_cast<std::size_t>(j);
                TPostHocPair p = PairOf(i, j, a.Estimate[ui] - a.Estimate[uj],
                                        stats.Variance * (a.Weight[ui] + a.Weight[uj]), df, t975);
                TukeyOf(p, levels, df);
                factor.Pairs.push_back(p);
            }
    }
    // Holm and Bonferroni run over all pairs of this factor.
    AdjustOverPairs(factor.Pairs);
    out.PostHoc.push_back(std::move(factor));
}

// The pairs of factor f's levels at each level of factor g. The scores average the subjects'
// values over the within-subject conditions of each combination of f's and g's within-subject
// levels; the cell averages run over each combination of their between-subject levels.
void SimpleEffectsOf(const TSubjects& s, const TDesign& design, int f, int g, double t975,
                     TFactorFollowUp& out) {
    // Bits of the two factors; the remaining factor of a three-factor design is averaged with
    // equal weights through ScoresOf or AverageCells.
    const unsigned bits = (1u << f) | (1u << g);
    const unsigned within = bits & WithinBits(s);
    const unsigned between = bits & ~WithinBits(s);
    const TScores scores = ScoresOf(s, within);
    TSimpleEffects effects;
    effects.Factor = f;
    effects.By = g;
    effects.Name = design.Factors[static_cast<std::size_t>(f)].Name;
    effects.ByName = design.Factors[static_cast<std::size_t>(g)].Name;
    effects.Within = s.Within[static_cast<std::size_t>(f)];
    const int levels = s.Levels[static_cast<std::size_t>(f)];
    const int byLevels = s.Levels[static_cast<std::size_t>(g)];
    for (int l = 0; l < levels; ++l) effects.LevelNames.push_back(LevelName(design, f, l));
    for (int l = 0; l < byLevels; ++l) effects.ByLevelNames.push_back(LevelName(design, g, l));
    // Level a of f with level b of g, numbered over the factors of `part` in order.
    const auto indexOf = [&](unsigned part, int a, int b) {
        int k = 0;
        for (int x = 0; x < s.FactorCount; ++x)
            if (part & (1u << x)) k = k * s.Levels[static_cast<std::size_t>(x)] + (x == f ? a : b);
        return k;
    };
    const double df = s.ErrorDf();
    for (int b = 0; b < byLevels; ++b) {
        std::vector<TPostHocPair> pairs;
        if (effects.Within) {
            // Paired: each subject's difference between the two levels at level b.
            for (int i = 0; i < levels; ++i)
                for (int j = i + 1; j < levels; ++j) {
                    // If g is within, wi and wj pick f's levels at g's level b. Otherwise every b
                    // uses the same score columns, and b enters only through the between averages.
                    const int wi = indexOf(within, i, b), wj = indexOf(within, j, b);
                    const TCellStats stats =
                        CellStats(s, [&](int k) { return scores.At(k, wi) - scores.At(k, wj); });
                    // When g is between it is in between, so at selects the average over the cells
                    // with g at level b; with no between part, at is 0.
                    const TAverages a = AverageCells(s, between, stats.Means);
                    const std::size_t at = static_cast<std::size_t>(indexOf(between, i, b));
                    pairs.push_back(
                        PairOf(i, j, a.Estimate[at], stats.Variance * a.Weight[at], df, t975));
                }
        } else {
            // With f between, the score column is g's level b when g is within, and 0 when it is
            // not.
            const int w = indexOf(within, 0, b);
            const TCellStats stats = CellStats(s, [&](int k) { return scores.At(k, w); });
            const TAverages a = AverageCells(s, between, stats.Means);
            for (int i = 0; i < levels; ++i)
                for (int j = i + 1; j < levels; ++j) {
                    const std::size_t ui = static_cast<std::size_t>(indexOf(between, i, b)),
                                      uj = static_cast<std::size_t>(indexOf(between, j, b));
                    pairs.push_back(PairOf(i, j, a.Estimate[ui] - a.Estimate[uj],
                                           stats.Variance * (a.Weight[ui] + a.Weight[uj]), df,
                                           t975));
                    // Tukey counts f's levels, the number of means compared at level b.
                    TukeyOf(pairs.back(), levels, df);
                }
        }
        // Adjusted over the pairs at this level of g only.
        AdjustOverPairs(pairs);
        effects.At.push_back(std::move(pairs));
    }
    out.SimpleEffects.push_back(std::move(effects));
}

// The product over the factors in `part` of contrasts "level j less the last level": 2^r
// signed terms of the scores z for each of the ∏(levels − 1) contrasts.
std::vector<double> ContrastScores(const TSubjects& s, unsigned part, const TScores& z) {
    // Levels of the part's factors in ascending order; position i in the masks below refers to
    // this order, not to factor numbers.
    std::vector<int> levels;
    for (int f = 0; f < s.FactorCount; ++f)
        if (part & (1u << f)) levels.push_back(s.Levels[static_cast<std::size_t>(f)]);
    const std::size_t r = levels.size();
    // Number of contrasts, which is the within df of the effect.
    int p = 1;
    for (int l : levels) p *= l - 1;
    std::vector<double> y(static_cast<std::size_t>(s.Count()) * static_cast<std::size_t>(p), 0.0);
    std::vector<int> index(r);
    // Decodes c into one level j per factor, the last fastest.
    for (int c = 0; c < p; ++c) {
        int rest = c;
        for (std::size_t i = r; i-- > 0;) {
            index[i] = rest % (levels[i] - 1);
            rest /= levels[i] - 1;
        }
        // Each set bit of mask swaps factor i's level j for its last level, and terms with an odd
        // number of swaps are subtracted. For example, 2 × 2 levels give the single contrast z0 −
        // z1 − z2 + z3, and one factor of 3 levels gives contrast 0 as z0 − z2.
        for (unsigned mask = 0; mask < (1u << r); ++mask) {
            int k = 0;
            for (std::size_t i = 0; i < r; ++i)
                k = k * levels[i] + ((mask & (1u << i)) ? levels[i] - 1 : index[i]);
            const double sign = (std::popcount(mask) % 2) ? -1.0 : 1.0;
            for (int n = 0; n < s.Count(); ++n)
                y[static_cast<std::size_t>(n) * p + static_cast<std::size_t>(c)] +=
                    sign * z.At(n, k);
        }
    }
    return y;
}

// Cholesky factor (lower, row-major) of the n × n symmetric a; false unless positive definite.
bool Cholesky(std::vector<double>& a, int n) {
    // Reads and writes only the diagonal and below, so callers need fill only the lower triangle;
    // the upper triangle is left as it was.
    for (int j = 0; j < n; ++j) {
        double d = a[static_cast<std::size_t>(j) * n + j];
        for (int k = 0; k < j; ++k)
            d -= a[static_cast<std::size_t>(j) * n + k] * a[static_cast<std::size_t>(j) * n + k];
        // Written as !(d > 0) so that a NaN pivot also fails.
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        a[static_cast<std::size_t>(j) * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = a[static_cast<std::size_t>(i) * n + j];
            for (int k = 0; k < j; ++k)
                v -=
                    a[static_cast<std::size_t>(i) * n + k] * a[static_cast<std::size_t>(j) * n + k];
            a[static_cast<std::size_t>(i) * n + j] = v / d;
        }
    }
    return true;
}

// Works on the contrast scores of the effect's within part. E is their within-cell SSCP and H the
// hypothesis SSCP of the between part; both go with their df to MultivariateTests.
void MultivariateOf(const TSubjects& s, const TEffectResult& effect, TFactorFollowUp& out) {
    // Terms outside 1..7 give 0 bits and so return at the next check.
    const unsigned bits = EffectFactorBits(effect.Term);
    const unsigned within = bits & WithinBits(s);
    const unsigned between = bits & ~WithinBits(s);
    if (!within) return;
    // p is the df of the within part and q the df of the between part, which is 1 when there is
    // none.
    int p = 1, q = 1;
    for (int f = 0; f < s.FactorCount; ++f) {
        const int l = s.Levels[static_cast<std::size_t>(f)];
        if (within & (1u << f)) p *= l - 1;
        if (between & (1u << f)) q *= l - 1;
    }
    const double errorDf = s.ErrorDf();
    // Effects whose within part has under 2 df get no tests; N − g must exceed p, and q may not
    // exceed MaxMultivariateHypothesisDf.
    if (p < 2 || !(errorDf > p) || q > MaxMultivariateHypothesisDf) return;
    const std::vector<double> y = ContrastScores(s, within, ScoresOf(s, within));
    const std::size_t pp = static_cast<std::size_t>(p);
    // Cell means of the contrast scores and their sums of squares and products within cells.
    std::vector<double> means(static_cast<std::size_t>(s.Cells) * pp, 0.0);
    for (int n = 0; n < s.Count(); ++n) {
        const std::size_t g = static_cast<std::size_t>(s.CellOf[static_cast<std::size_t>(n)]);
        for (std::size_t c = 0; c < pp; ++c)
            means[g * pp + c] += y[static_cast<std::size_t>(n) * pp + c];
    }
    for (int g = 0; g < s.Cells; ++g)
        for (std::size_t c = 0; c < pp; ++c)
            means[static_cast<std::size_t>(g) * pp + c] /= s.CellSize[static_cast<std::size_t>(g)];
    // Only the lower triangle of e is summed; it is mirrored when copied into errors.
    std::vector<double> e(pp * pp, 0.0), d(pp);
    for (int n = 0; n < s.Count(); ++n) {
        const std::size_t g = static_cast<std::size_t>(s.CellOf[static_cast<std::size_t>(n)]);
        for (std::size_t c = 0; c < pp; ++c)
            d[c] = y[static_cast<std::size_t>(n) * pp + c] - means[g * pp + c];
        for (std::size_t a = 0; a < pp; ++a)
            for (std::size_t b = 0; b <= a; ++b) e[a * pp + b] += d[a] * d[b];
    }
    // The hypothesis: rows L over the cells, contrasts of the between part's levels ("level j
    // less the last") summed over the other between factors; H = (LM)ᵀ (L D Lᵀ)⁻¹ (LM) with
    // D the inverse cell sizes (for no between part L sums all cells).
    std::vector<int> levels;
    for (int f = 0; f < s.FactorCount; ++f)
        if (between & (1u << f)) levels.push_back(s.Levels[static_cast<std::size_t>(f)]);
    const std::size_t qq = static_cast<std::size_t>(q);
    std::vector<double> l(qq * static_cast<std::size_t>(s.Cells), 0.0);
    for (int g = 0; g < s.Cells; ++g) {
        std::vector<int> at;
        for (int f = 0; f < s.FactorCount; ++f)
            if (between & (1u << f)) at.push_back(s.LevelOf(f, g));
        // Each row is decoded into one level j per between factor, the last fastest. A cell's
        // entry is the product over those factors of +1 at level j, −1 at the last level and 0
        // otherwise, so other between factors are summed. For example, with A of 3 levels, row 1
        // gives +1 to A = 1, −1 to A = 2 and 0 to A = 0. With no between part, at is empty and
        // every entry is 1.
        for (std::size_t row = 0; row < qq; ++row) {
            std::size_t rest = row;
            double value = 1;
            for (std::size_t i = at.size(); i-- > 0;) {
                const int j = static_cast<int>(rest % static_cast<std::size_t>(levels[i] - 1));
                rest /= static_cast<std::size_t>(levels[i] - 1);
                value *= at[i] == j ? 1.0 : at[i] == levels[i] - 1 ? -1.0 : 0.0;
            }
            l[row * s.Cells + static_cast<std::size_t>(g)] = value;
        }
    }
    // lm is L M (q × p); ldl gets the lower triangle of L D Lᵀ, with D the inverse cell sizes.
    std::vector<double> lm(qq * pp, 0.0), ldl(qq * qq, 0.0);
    for (std::size_t row = 0; row < qq; ++row)
        for (int g = 0; g < s.Cells; ++g) {
            const double v = l[row * s.Cells + static_cast<std::size_t>(g)];
            if (v == 0) continue;
            for (std::size_t c = 0; c < pp; ++c)
                lm[row * pp + c] += v * means[static_cast<std::size_t>(g) * pp + c];
            for (std::size_t k = 0; k <= row; ++k)
                ldl[row * qq + k] += v * l[k * s.Cells + static_cast<std::size_t>(g)] /
                                     s.CellSize[static_cast<std::size_t>(g)];
        }
    // If L D Lᵀ is not positive definite, the effect gets no tests.
    if (!Cholesky(ldl, q)) return;
    // X = C⁻¹ LM (C the Cholesky factor), H = XᵀX.
    for (std::size_t c = 0; c < pp; ++c)
        for (std::size_t i = 0; i < qq; ++i) {
            double v = lm[i * pp + c];
            for (std::size_t k = 0; k < i; ++k) v -= ldl[i * qq + k] * lm[k * pp + c];
            lm[i * pp + c] = v / ldl[i * qq + i];
        }
    // SetElement takes indices counted from 1, hence ia and ib.
    TMatrix h(p, p), errors(p, p);
    for (std::size_t a = 0; a < pp; ++a)
        for (std::size_t b = 0; b <= a; ++b) {
            double v = 0;
            for (std::size_t i = 0; i < qq; ++i) v += lm[i * pp + a] * lm[i * pp + b];
            const int ia = static_cast<int>(a) + 1, ib = static_cast<int>(b) + 1;
            h.SetElement(ia, ib, v);
            h.SetElement(ib, ia, v);
            errors.SetElement(ia, ib, e[a * pp + b]);
            errors.SetElement(ib, ia, e[a * pp + b]);
        }
    TWithinMultivariate m;
    m.Term = effect.Term;
    m.Label = effect.Label;
    m.Contrasts = p;
    m.HypothesisDf = q;
    m.ErrorDf = errorDf;
    m.Tests = MultivariateTests(h, errors, q, errorDf);
    // The result is kept only when the tests could be worked out.
    if (m.Tests.Defined) out.Multivariate.push_back(std::move(m));
}

}   // namespace

unsigned EffectFactorBits(int term) {
    // Terms 1..7 are A, B, C, A*B, A*C, B*C, A*B*C.
    constexpr unsigned bits[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    // The table is indexed by the term; for example, term 4 (A*B) gives 3 = A|B.
    return term >= 1 && term <= 7 ? bits[term] : 0;
}

TFactorFollowUp ComputeFactorFollowUp(const TCellBuffer& buffer, const TDesign& design,
                                      const std::vector<int>& groupSizes,
                                      const std::vector<TEffectResult>& effects,
                                      bool simpleEffects) {
    TFactorFollowUp out;
    TSubjects s;
    // On any mismatch every list is returned empty.
    if (!ReadSubjects(buffer, design, groupSizes, s)) return out;
    // One entry for each effect that passes MultivariateOf's checks, in the order of effects.
    for (const TEffectResult& e : effects) MultivariateOf(s, e, out);
    // One quantile on N − g serves every interval below.
    const double t975 = StudentTQuantile(0.975, s.ErrorDf());
    for (int f = 0; f < s.FactorCount; ++f) MarginalMeansOf(s, design, {f}, t975, out);
    for (int f = 0; f < s.FactorCount; ++f)
        for (int g = f + 1; g < s.FactorCount; ++g) MarginalMeansOf(s, design, {f, g}, t975, out);
    for (int f = 0; f < s.FactorCount; ++f) PostHocOf(s, design, f, t975, out);
    // Every ordered pair of distinct factors, with the compared factor f varying slowest.
    if (simpleEffects)
        for (int f = 0; f < s.FactorCount; ++f)
            for (int g = 0; g < s.FactorCount; ++g)
                if (g != f) SimpleEffectsOf(s, design, f, g, t975, out);
    return out;
}
