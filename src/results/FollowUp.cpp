// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/FollowUp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "results/Pairwise.h"
#include "results/Results.h"
#include "results/WithinSubject.h"
#include "sheet/CellBuffer.h"
#include "stats/Distributions.h"
#include "stats/Noncentral.h"
#include "stats/StudentizedRange.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr TEffectEstimate NoEffectSize{NaN, NaN, NaN};

TEffectEstimate Estimate(const TEffectSize& e) { return {e.Estimate, e.Lower, e.Upper}; }

// How the data columns split into between-subject cells and within-subject conditions: the
// between factors lead (A, then B), so column j (from 0) is within condition j % WithinCells
// of between cell j / WithinCells, and row r of a cell's columns is one subject.
struct TShape {
    int BetweenCells = 1;
    int WithinCells = 1;
    std::array<bool, 3> Within{};
    std::array<int, 3> Levels{1, 1, 1};
};

TShape ShapeOf(const TDesign& design) {
    TShape shape;
    const TLevelCounts counts =
        NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
    shape.Levels = {counts.A, counts.B, counts.C};
    shape.Within = WithinFlagsOf(design.Kind);
    for (int f = 0; f < 3; ++f) {
        const int levels = shape.Levels[static_cast<std::size_t>(f)];
        if (shape.Within[static_cast<std::size_t>(f)])
            shape.WithinCells *= levels;
        else
            shape.BetweenCells *= levels;
    }
    return shape;
}

std::vector<double> ColumnValues(const TCellBuffer& buffer, int column) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(buffer.DataRows));
    for (int r = 1; r <= buffer.DataRows; ++r) {
        double v = 0;
        if (GetCellValue(&buffer, r, column, v) && std::isfinite(v)) values.push_back(v);
    }
    return values;
}

// "b1_c2": the within-subject levels of within condition w of a mixed design.
std::string WithinName(const TDesign& design, const TShape& shape, int w) {
    const TConditionLayout layout(shape.Levels[0], shape.Levels[1], shape.Levels[2]);
    // Columns of the first between cell hold the within conditions in order.
    const TConditionLevels levels = layout.LevelsOf(w);
    std::string name;
    for (int f = 0; f < 3; ++f) {
        if (!shape.Within[static_cast<std::size_t>(f)]) continue;
        const TFactor& factor = design.Factors[static_cast<std::size_t>(f)];
        const std::size_t level = static_cast<std::size_t>(levels[static_cast<std::size_t>(f)]);
        if (!name.empty()) name += "_";
        name +=
            level < factor.LevelNames.size() ? factor.LevelNames[level] : std::to_string(level + 1);
    }
    return name;
}

void VarianceTests(const TCellBuffer& buffer, const TDesign& design, const TShape& shape,
                   TFollowUp& out) {
    if (shape.BetweenCells < 2) return;
    for (int w = 0; w < shape.WithinCells; ++w) {
        std::vector<std::vector<double>> groups;
        for (int g = 0; g < shape.BetweenCells; ++g)
            groups.push_back(ColumnValues(buffer, g * shape.WithinCells + w + 1));
        TVarianceTests tests;
        if (shape.WithinCells > 1) tests.Within = WithinName(design, shape, w);
        tests.Levene = LeveneTest(groups, TLeveneCentre::Mean);
        tests.BrownForsythe = LeveneTest(groups, TLeveneCentre::Median);
        out.Variance.push_back(std::move(tests));
    }
}

// Omega squared as effectsize::omega_squared gives it, negative estimates set to 0. With T the
// sum of the effects' and the distinct error terms' sums of squares: between-subject designs
// (SS − df·MSE) / (T + MSE) and partial (SS − df·MSE) / (SS + (N − df)·MSE); with a
// within-subject factor (SS − df·MSE) / (T + MS_subjects) and partial
// (SS − df·MSE) / (SS + [SS_error] + SS_subjects + MS_subjects), SS_error only for effects
// with a within-subject part, the subjects' stratum being the spread of the subjects' means
// within their between cells.
void EffectSizes(const TCellBuffer& buffer, const TDesign& design, const TShape& shape,
                 const TResults& results, TFollowUp& out) {
    const int rows = buffer.DataRows;
    const int cols = buffer.DataColumns;
    double count = 0;
    for (int j = 1; j <= cols; ++j)
        for (int r = 1; r <= rows; ++r) {
            double v = 0;
            if (GetCellValue(&buffer, r, j, v) && std::isfinite(v)) count += 1;
        }
    double subjectsSS = 0, subjectsDf = 0;
    if (shape.WithinCells > 1) {
        const int groups = cols / shape.WithinCells;
        for (int g = 0; g < groups; ++g) {
            std::vector<double> means;
            for (int r = 1; r <= rows; ++r) {
                double s = 0;
                int present = 0;
                for (int w = 0; w < shape.WithinCells; ++w) {
                    double v = 0;
                    if (GetCellValue(&buffer, r, g * shape.WithinCells + w + 1, v)) {
                        s += v;
                        ++present;
                    }
                }
                // Rows below a shorter group's subjects are empty.
                if (present == shape.WithinCells) means.push_back(s / shape.WithinCells);
            }
            if (means.empty()) continue;
            double m = 0;
            for (double x : means) m += x;
            m /= static_cast<double>(means.size());
            for (double x : means) subjectsSS += shape.WithinCells * (x - m) * (x - m);
            subjectsDf += static_cast<double>(means.size()) - 1;
        }
    }
    const double subjectsMS = subjectsDf > 0 ? subjectsSS / subjectsDf : NaN;
    // Each error term once, by the within-subject part of the effects tested against it.
    unsigned withinBits = 0;
    const std::array<bool, 3> within = WithinFlagsOf(design.Kind);
    for (unsigned f = 0; f < 3; ++f)
        if (within[f]) withinBits |= 1u << f;
    std::map<unsigned, double> errors;
    double total = 0;
    for (const TEffectResult& e : results.Effects) {
        total += e.SS;
        errors[EffectFactorBits(e.Term) & withinBits] = e.ErrorSS;
    }
    if (shape.WithinCells > 1) errors[0] = subjectsSS;
    for (const auto& [part, ss] : errors) total += ss;
    for (const TEffectResult& e : results.Effects) {
        TFollowUpEffect f;
        const double mse = e.ErrorDF > 0 ? e.ErrorSS / e.ErrorDF : NaN;
        const double numerator = e.SS - e.DF * mse;
        if (shape.WithinCells == 1) {
            f.OmegaSquared = numerator / (total + mse);
            f.PartialOmegaSquared = numerator / (e.SS + (count - e.DF) * mse);
        } else {
            const bool withinEffect = (EffectFactorBits(e.Term) & withinBits) != 0;
            f.OmegaSquared = numerator / (total + subjectsMS);
            f.PartialOmegaSquared =
                numerator / (e.SS + (withinEffect ? e.ErrorSS : 0.0) + subjectsSS + subjectsMS);
        }
        f.OmegaSquared = std::max(0.0, f.OmegaSquared);
        f.PartialOmegaSquared = std::max(0.0, f.PartialOmegaSquared);
        f.PartialEtaSquared90 = Estimate(PartialEtaSquaredFromF(e.F, e.DF, e.ErrorDF, 0.90));
        out.Effects.push_back(f);
    }
}

// Conditions: the interval from the error term the descriptive grid uses (the ANOVA's when it
// hands one over, else the condition's own SD on n − 1 df), with qt in place of the table.
void ConditionFigures(const TResults& results, TFollowUp& out) {
    std::map<double, double> quantiles;
    auto t975 = [&quantiles](double df) {
        const auto found = quantiles.find(df);
        if (found != quantiles.end()) return found->second;
        const double q = StudentTQuantile(0.975, df);
        quantiles.emplace(df, q);
        return q;
    };
    for (const TConditionResult& c : results.Conditions) {
        TFollowUpCondition f;
        if (c.N >= 1) {
            if (results.ErrorDf != 0)
                f.CI95 = t975(results.ErrorDf) * std::sqrt(results.ErrorMS / c.N);
            else if (c.N >= 2)
                f.CI95 = t975(c.N - 1) * c.SD / std::sqrt(c.N);
        }
        f.SkewSE = SkewnessSE(c.N);
        out.Conditions.push_back(f);
    }
}

}   // namespace

TFollowUpPair FollowUpPairFigures(const TResults& results, const TPairResult& p) {
    const TFollowUp& out = results.FollowUp;
    TFollowUpPair f{NaN, NoEffectSize, NoEffectSize, NoEffectSize, NoEffectSize};
    if (p.HasQ && results.ErrorDf > 0)
        f.TukeyP = StudentizedRangeP(p.Q, results.MeansCompared, results.ErrorDf, false);
    const std::size_t i = static_cast<std::size_t>(p.First - 1);
    const std::size_t k = static_cast<std::size_t>(p.Second - 1);
    if (i < results.Conditions.size() && k < results.Conditions.size()) {
        const TConditionResult& a = results.Conditions[i];
        const TConditionResult& b = results.Conditions[k];
        const double averageSD = (a.SD + b.SD) / 2;
        f.Dav = {averageSD > 0 ? p.Difference / averageSD : NaN, NaN, NaN};
        if (p.Test == TPairTest::Paired) {
            const double n = a.N;
            // The listed t is unsigned; d_z takes the sign of the difference.
            const double t = std::copysign(std::fabs(p.T), p.Difference);
            if (std::isfinite(t) && n >= 2) {
                f.Dz = {t / std::sqrt(n), NaN, NaN};
                if (out.PairIntervals) {
                    const TInterval ncp = TNoncentralityInterval(t, n - 1, 0.95);
                    f.Dz.Lower = ncp.Lower / std::sqrt(n);
                    f.Dz.Upper = ncp.Upper / std::sqrt(n);
                }
            }
        } else if (a.N >= 2 && b.N >= 2) {
            if (out.PairIntervals) {
                f.D = Estimate(CohensD(a.Mean, a.Variance, a.N, b.Mean, b.Variance, b.N, false));
                f.G = Estimate(CohensD(a.Mean, a.Variance, a.N, b.Mean, b.Variance, b.N, true));
            } else {
                const double df = a.N + b.N - 2;
                const double pooled =
                    std::sqrt(((a.N - 1) * a.Variance + (b.N - 1) * b.Variance) / df);
                const double d = pooled > 0 ? (a.Mean - b.Mean) / pooled : NaN;
                const double j =
                    std::exp(LogGamma(df / 2) - LogGamma((df - 1) / 2)) / std::sqrt(df / 2);
                f.D = {d, NaN, NaN};
                f.G = {d * j, NaN, NaN};
            }
        }
    }
    return f;
}

namespace {

// Kept pairs get their figures kept; replayed ones are given theirs as they are made again.
void PairFigures(TResults& results) {
    TFollowUp& out = results.FollowUp;
    out.PairIntervals = PairSummary(results).Count <= MaxFollowUpIntervalPairs;
    if (results.PairReplay) return;
    out.Pairs.reserve(results.Pairs.size());
    for (const TPairResult& p : results.Pairs) out.Pairs.push_back(FollowUpPairFigures(results, p));
}

}   // namespace

double StudentTQuantile(double p, double df) {
    if (!(df > 0) || !(p > 0) || !(p < 1)) return NaN;
    if (p == 0.5) return 0;
    const double upper = p > 0.5 ? 1 - p : p;   // one tail
    double lo = 0, hi = 1;
    while (TwoTailedTProbability(hi, df) / 2 > upper && hi < 1e300) hi *= 2;
    for (int i = 0; i < 2000; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi) break;
        if (TwoTailedTProbability(mid, df) / 2 > upper)
            lo = mid;
        else
            hi = mid;
    }
    const double t = lo + (hi - lo) / 2;
    return p > 0.5 ? t : -t;
}

double SkewnessSE(double n) {
    if (!(n >= 3)) return NaN;
    return std::sqrt(6 * n * (n - 1) / ((n - 2) * (n + 1) * (n + 3)));
}

void ComputeFollowUp(const TCellBuffer& buffer, const TDesign& design, TResults& results) {
    TFollowUp& out = results.FollowUp;
    out = TFollowUp();
    if (buffer.DataColumns < 2 || buffer.DataRows < 1) return;
    out.Present = true;
    const TShape shape = ShapeOf(design);
    if (shape.BetweenCells * shape.WithinCells == buffer.DataColumns) {
        VarianceTests(buffer, design, shape, out);
        // The run keeps the residuals for the Q-Q plot where one can be drawn. The test takes
        // this copy (or the residuals made here) as its own, to sort.
        std::vector<double> residuals =
            results.KeepResiduals ? results.Residuals : ModelResiduals(buffer, design);
        out.ResidualCount = static_cast<double>(residuals.size());
        out.Residuals = ShapiroWilk(std::move(residuals));
        EffectSizes(buffer, design, shape, results, out);
        out.Factors = ComputeFactorFollowUp(buffer, design, results.GroupSizes, results.Effects,
                                            results.KeepSimpleEffects);
        if (design.Kind == OneBetween) {
            std::vector<std::vector<double>> groups;
            for (int j = 1; j <= buffer.DataColumns; ++j) groups.push_back(ColumnValues(buffer, j));
            out.HasWelch = true;
            out.Welch = WelchAnova(groups);
            if (buffer.DataColumns <= MaxGamesHowellGroups) out.GamesHowell = GamesHowell(groups);
        }
    } else {
        out.Residuals.W = out.Residuals.P = NaN;
        out.Effects.assign(results.Effects.size(), TFollowUpEffect{NaN, NaN, NoEffectSize});
    }
    ConditionFigures(results, out);
    PairFigures(results);
}
