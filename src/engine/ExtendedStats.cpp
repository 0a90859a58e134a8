// SPDX-License-Identifier: GPL-3.0-or-later
// Extended statistics of an ANOVA run: effect sizes, and sphericity figures for every effect
// with a within-subject part of two or more degrees of freedom.
//
// A subject is one row of the data within one combination of the between-subject factors'
// levels; its values over the within-subject conditions are taken less the data's first value,
// so that values sharing many leading digits keep their digits (every contrast below sums to 0,
// so the shift changes nothing else). The within-subject part of an effect is tested on
// orthonormal contrasts: normalised Helmert contrasts of each of its factors, combined by
// Kronecker products with the normalised mean over the other within-subject factors. Their
// covariance matrix S, pooled within the between-subject groups (divisor N − g), gives Box's
// epsilon tr(S)² / (p tr(S²)) and Mauchly's W = det(S) / (tr(S) / p)^p; neither depends on
// which orthonormal contrasts are used.
#include "engine/ExtendedStats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "engine/Anova.h"
#include "engine/DataView.h"
#include "engine/Matrix.h"
#include "engine/Sphericity.h"
#include "stats/ChiSquare.h"

namespace {

// The factors each term involves, one bit per factor: 1 = A, 2 = B, 4 = C.
constexpr int TermFactors[8] = {0, 1, 2, 4, 3, 5, 6, 7};

int TermOfFactors(int factors) {
    for (int t = 1; t < 8; ++t)
        if (TermFactors[t] == factors) return t;
    return 0;
}

// How the conditions of a design fall into subjects' values.
struct TLayout {
    std::array<int, 3> Levels{1, 1, 1};   // A, B, C; an absent factor counts 1
    int WithinFactors = 0;                // bits of the within-subject factors in use
    int Rows = 0;                         // n, observations per condition
    int Groups = 1;                       // g, combinations of the between-subject levels
    int Cells = 1;                        // K, combinations of the within-subject levels

    std::size_t Subjects() const { return static_cast<std::size_t>(Rows) * Groups; }
    double ErrorDF() const { return static_cast<double>(Rows - 1) * Groups; }
    // Product of (levels − 1) over the factors of a within-subject part.
    int PartDF(int part) const {
        int df = 1;
        for (int f = 0; f < 3; ++f)
            if (part & (1 << f)) df *= Levels[f] - 1;
        return part == 0 ? 0 : df;
    }
};

TLayout LayoutOf(TDesignKind kind, int a, int b, int c, int rows) {
    TLayout layout;
    const TConditionLayout conditions(a, b, c);
    layout.Levels = {conditions.Levels(0), conditions.Levels(1), conditions.Levels(2)};
    layout.Rows = rows;
    const std::array<bool, 3> within = WithinFlagsOf(kind);
    for (int f = 0; f < 3; ++f) {
        if (layout.Levels[f] < 2) continue;
        if (within[f]) {
            layout.WithinFactors |= 1 << f;
            layout.Cells *= layout.Levels[f];
        } else {
            layout.Groups *= layout.Levels[f];
        }
    }
    return layout;
}

// Every subject's values over the within-subject conditions, less the data's first value: one
// block of K values per subject, subjects group by group, conditions in data column order.
// The values are read from the data where they lie; only the contrasts are stored.
class TSubjectValues {
public:
    TSubjectValues(const TDataView& data, const TLayout& layout)
        : layout_(layout), data_(data), origin_(data.At(0, 0)) {
        // The data column of every (group, cell).
        const std::array<int, 3>& L = layout.Levels;
        const std::size_t cells = static_cast<std::size_t>(layout.Cells);
        columnOf_.assign(static_cast<std::size_t>(layout.Groups) * cells, 0);
        for (int j = 0; j < data.Cols(); ++j) {
            const std::array<int, 3> level{j / (L[1] * L[2]) % L[0], j / L[2] % L[1], j % L[2]};
            std::size_t group = 0;
            std::size_t cell = 0;
            for (int f = 0; f < 3; ++f) {
                if (L[f] < 2) continue;
                if (layout.WithinFactors & (1 << f))
                    cell = cell * L[f] + level[f];
                else
                    group = group * L[f] + level[f];
            }
            columnOf_[group * cells + cell] = j;
        }
    }

    // Value `cell` of subject s (both from 0), less the data's first value.
    double Value(std::size_t s, std::size_t cell) const {
        const std::size_t n = static_cast<std::size_t>(layout_.Rows);
        const std::size_t group = s / n;
        const int column = columnOf_[group * static_cast<std::size_t>(layout_.Cells) + cell];
        return data_.At(static_cast<std::int32_t>(s - group * n), column) - origin_;
    }

    // The contrast scores of a within-subject part: p values per subject (one for the empty
    // part, the normalised subject mean). They lie in a buffer of this object, which the next
    // call overwrites: the parts of a design reuse the same memory (a first touch of fresh
    // pages costs a page fault per 4 KB).
    std::vector<double>& Contrasts(int part, int& p) const {
        std::vector<double>& current = current_;
        std::vector<double>& next = next_;
        // The dimensions of each subject's block, within factors in the order A, B, C.
        std::vector<int> dims;
        std::vector<int> factors;
        for (int f = 0; f < 3; ++f)
            if (layout_.WithinFactors & (1 << f)) {
                dims.push_back(layout_.Levels[f]);
                factors.push_back(f);
            }
        const auto fromData = [this](std::size_t s, std::size_t k) { return Value(s, k); };
        for (std::size_t axis = 0; axis < dims.size(); ++axis) {
            const bool helmert = (part & (1 << factors[axis])) != 0;
            // The first factor reads the subjects' values in the data.
            const std::size_t block = BlockSize(dims);
            if (axis == 0)
                TransformAxis(fromData, next, dims, axis, helmert);
            else
                TransformAxis([&current, block](std::size_t s,
                                                std::size_t k) { return current[s * block + k]; },
                              next, dims, axis, helmert);
            dims[axis] = helmert ? dims[axis] - 1 : 1;
            current.swap(next);
        }
        p = 1;
        for (int d : dims) p *= d;
        if (dims.empty()) {   // no within factor: one value per subject
            current.resize(layout_.Subjects());
            for (std::size_t s = 0; s < current.size(); ++s) current[s] = Value(s, 0);
        }
        return current;
    }

    // Σ over subjects of the squared deviations of the scores from their group's means.
    double StratumSS(int part) const {
        int p = 0;
        std::vector<double>& z = Contrasts(part, p);
        double sum = 0.0;
        for (int g = 0; g < layout_.Groups; ++g) CentreGroup(z, p, g);
        for (double d : z) sum += d * d;
        return sum;
    }

    // Group g's scores (p per subject) less the group's means, in place.
    void CentreGroup(std::vector<double>& z, int p, int g) const {
        const std::size_t n = static_cast<std::size_t>(layout_.Rows);
        const std::size_t width = static_cast<std::size_t>(p);
        double* block = z.data() + static_cast<std::size_t>(g) * n * width;
        std::vector<double> means(width, 0.0);
        for (std::size_t s = 0; s < n; ++s)
            for (std::size_t k = 0; k < width; ++k) means[k] += block[s * width + k];
        for (double& m : means) m /= static_cast<double>(n);
        for (std::size_t s = 0; s < n; ++s)
            for (std::size_t k = 0; k < width; ++k) block[s * width + k] -= means[k];
    }

private:
    // One within factor's contrasts applied to every subject's block: the normalised Helmert
    // contrasts (L values become L − 1: level k + 1 against the mean of the levels before it) or
    // the normalised sum (L values become 1).
    static std::size_t BlockSize(const std::vector<int>& dims) {
        std::size_t size = 1;
        for (int d : dims) size *= static_cast<std::size_t>(d);
        return size;
    }

    // read(s, k) is value k of subject s's block before the transform.
    template <typename Read>
    void TransformAxis(Read read, std::vector<double>& out, const std::vector<int>& dims,
                       std::size_t axis, bool helmert) const {
        std::size_t outer = 1, inner = 1;
        for (std::size_t i = 0; i < axis; ++i) outer *= static_cast<std::size_t>(dims[i]);
        for (std::size_t i = axis + 1; i < dims.size(); ++i)
            inner *= static_cast<std::size_t>(dims[i]);
        const std::size_t L = static_cast<std::size_t>(dims[axis]);
        const std::size_t outL = helmert ? L - 1 : 1;
        const std::size_t outBlock = outer * outL * inner;
        const std::size_t subjects = layout_.Subjects();
        // Every score is written below: the buffer is not cleared first (the parts of a design
        // reuse it).
        out.resize(subjects * outBlock);
        const double root = std::sqrt(static_cast<double>(L));
        for (std::size_t s = 0; s < subjects; ++s)
            for (std::size_t o = 0; o < outer; ++o)
                for (std::size_t i = 0; i < inner; ++i) {
                    const std::size_t v = o * L * inner + i;
                    double* w = out.data() + s * outBlock + o * outL * inner + i;
                    double prefix = read(s, v);
                    if (!helmert) {
                        for (std::size_t l = 1; l < L; ++l) prefix += read(s, v + l * inner);
                        w[0] = prefix / root;
                        continue;
                    }
                    for (std::size_t k = 1; k < L; ++k) {
                        const double kk = static_cast<double>(k);
                        const double x = read(s, v + k * inner);
                        w[(k - 1) * inner] = (prefix - kk * x) / std::sqrt(kk * (kk + 1));
                        prefix += x;
                    }
                }
    }

    TLayout layout_;
    TDataView data_;
    double origin_;
    std::vector<int> columnOf_;
    mutable std::vector<double> current_, next_;   // Contrasts' scores and its scratch
};

// tr(S) and tr(S²) of the pooled covariance of the scores, and S itself when asked for. When
// there are more contrasts than subjects, tr(S²) comes from the subjects' Gram matrix D D'
// (whose squared entries sum to those of D'D) at a cost of N² p instead of N p².
struct TPooled {
    double Trace = 0;
    double TraceOfSquare = 0;
    TMatrix Covariance;
};

TPooled PooledCovariance(const TSubjectValues& subjects, const TLayout& layout,
                         std::vector<double>& d, int p, bool keepMatrix) {
    const std::size_t width = static_cast<std::size_t>(p);
    const double divisor = layout.ErrorDF();
    for (int g = 0; g < layout.Groups; ++g) subjects.CentreGroup(d, p, g);
    const std::size_t N = layout.Subjects();
    TPooled pooled;
    if (width <= N || keepMatrix) {
        // Upper triangle of D'D, tile by tile: each tile of sums stays in the fastest cache
        // while every subject adds its products to it.
        constexpr std::size_t Tile = 64;
        std::vector<double> sums(width * width, 0.0);
        for (std::size_t j0 = 0; j0 < width; j0 += Tile) {
            const std::size_t j1 = std::min(width, j0 + Tile);
            for (std::size_t l0 = j0; l0 < width; l0 += Tile) {
                const std::size_t l1 = std::min(width, l0 + Tile);
                for (std::size_t s = 0; s < N; ++s) {
                    const double* row = d.data() + s * width;
                    for (std::size_t j = j0; j < j1; ++j) {
                        const double a = row[j];
                        double* target = sums.data() + j * width;
                        for (std::size_t l = std::max(j, l0); l < l1; ++l) target[l] += a * row[l];
                    }
                }
            }
        }
        if (keepMatrix) pooled.Covariance = TMatrix(p, p);
        for (std::size_t j = 0; j < width; ++j)
            for (std::size_t l = j; l < width; ++l) {
                const double v = sums[j * width + l] / divisor;
                if (j == l) pooled.Trace += v;
                pooled.TraceOfSquare += (j == l ? 1.0 : 2.0) * v * v;
                if (keepMatrix) {
                    pooled.Covariance.SetElement(static_cast<int>(j) + 1, static_cast<int>(l) + 1,
                                                 v);
                    pooled.Covariance.SetElement(static_cast<int>(l) + 1, static_cast<int>(j) + 1,
                                                 v);
                }
            }
        return pooled;
    }
    for (std::size_t s = 0; s < N; ++s) {
        const double* a = d.data() + s * width;
        for (std::size_t t = s; t < N; ++t) {
            const double* b = d.data() + t * width;
            double dot = 0.0;
            for (std::size_t k = 0; k < width; ++k) dot += a[k] * b[k];
            dot /= divisor;
            if (s == t) pooled.Trace += dot;
            pooled.TraceOfSquare += (s == t ? 1.0 : 2.0) * dot * dot;
        }
    }
    return pooled;
}

TContrastSphericity SphericityOf(const TSubjectValues& subjects, const TLayout& layout, int part) {
    TContrastSphericity result;
    int p = 0;
    std::vector<double>& z = subjects.Contrasts(part, p);
    result.Contrasts = p;
    result.ErrorDF = layout.ErrorDF();
    result.HasMauchly = p >= 2 && p <= result.ErrorDF;
    const TPooled pooled = PooledCovariance(subjects, layout, z, p, result.HasMauchly);
    // No variation left: the contrasts are the same in every subject, nothing to correct.
    result.Epsilon =
        pooled.TraceOfSquare > 0 ? pooled.Trace * pooled.Trace / (p * pooled.TraceOfSquare) : 1.0;
    if (result.HasMauchly) {
        if (pooled.Trace > 0)
            result.Mauchly = MauchlyTest(pooled.Covariance, result.ErrorDF, layout.Cells);
        else
            result.HasMauchly = false;
    }
    return result;
}

}   // namespace

TMauchlyTest MauchlyTest(const TMatrix& covariance, double errorDF, int withinCells) {
    TMauchlyTest test;
    const int p = covariance.Rows();
    if (p < 2 || covariance.Cols() != p || !(errorDF > 0)) return test;
    double trace = 0.0;
    for (int i = 1; i <= p; ++i) trace += covariance.GetElement(i, i);
    // log W = log det(S) − p log(tr(S) / p) = log det(S p / tr(S)): the scaled matrix has
    // mean eigenvalue 1, so its Cholesky factor neither overflows nor underflows.
    const double scale = p / trace;
    std::vector<double> l(static_cast<std::size_t>(p) * p, 0.0);
    auto at = [&l, p](int i, int j) -> double& { return l[static_cast<std::size_t>(i) * p + j]; };
    double logW = 0.0;
    bool singular = !(trace > 0);
    for (int j = 0; j < p && !singular; ++j) {
        double diagonal = covariance.GetElement(j + 1, j + 1) * scale;
        for (int k = 0; k < j; ++k) diagonal -= at(j, k) * at(j, k);
        if (!(diagonal > 0)) {
            singular = true;
            break;
        }
        const double root = std::sqrt(diagonal);
        at(j, j) = root;
        logW += 2.0 * std::log(root);
        for (int i = j + 1; i < p; ++i) {
            double v = covariance.GetElement(i + 1, j + 1) * scale;
            for (int k = 0; k < j; ++k) v -= at(i, k) * at(j, k);
            at(i, j) = v / root;
        }
    }
    const double pp = p;
    const double n = errorDF;
    test.DF = pp * (pp + 1) / 2 - 1;
    if (singular) {
        test.W = 0.0;
        test.ChiSquare = std::numeric_limits<double>::infinity();
        test.P = 0.0;
        return test;
    }
    // The chi-square approximation with Anderson's second-order correction of its p value, in
    // the form of R's mauchly.test, whose term 3p counts all within-subject conditions of the
    // design rather than the contrasts tested (kept here so that the figures agree with R).
    const double rho = 1 - (2 * pp * pp + pp + 2) / (6 * pp * n);
    const double w2 = (pp + 2) * (pp - 1) * (pp - 2) *
                      (2 * pp * pp * pp + 6 * pp * pp + 3.0 * withinCells + 2) /
                      (288 * (n * pp * rho) * (n * pp * rho));
    test.W = std::exp(logW);
    test.ChiSquare = -n * rho * logW;
    const double p1 = ChiSquareUpperTail(test.ChiSquare, test.DF);
    const double p2 = ChiSquareUpperTail(test.ChiSquare, test.DF + 4);
    // The correction can carry the approximation past 1 for very few subjects.
    test.P = std::clamp(p1 + w2 * (p2 - p1), 0.0, 1.0);
    return test;
}

double HuynhFeldtLecoutre(double ggEpsilon, int p, double errorDF) {
    // The within-only form with n subjects is this one with N − g = n − 1.
    return HuynhFeldtEpsilon(ggEpsilon, p, static_cast<int>(std::lround(errorDF)) + 1);
}

TContrastSphericity ContrastSphericity(const TDataView& data, TDesignKind kind, int aLevels,
                                       int bLevels, int cLevels, int withinPart) {
    const TLayout layout = LayoutOf(kind, aLevels, bLevels, cLevels, data.Rows());
    if (data.Rows() < 2 || data.Cols() != layout.Groups * layout.Cells) return {};
    const TSubjectValues subjects(data, layout);
    return SphericityOf(subjects, layout, withinPart & layout.WithinFactors);
}

std::vector<TExtendedEffect> ExtendedStatistics(const TANOVAModel& model,
                                                const std::vector<TEffectResult>& results) {
    std::vector<TExtendedEffect> effects(results.size());
    const TDataView& data = model.Data;
    if (data.Rows() < 2 || results.empty()) return effects;
    const TLayout layout =
        LayoutOf(model.DesignKind, model.ALevels, model.BLevels, model.CLevels, data.Rows());
    if (data.Cols() != layout.Groups * layout.Cells) return effects;
    const TSubjectValues subjects(data, layout);

    // Every error stratum once: the subjects' own (the error of the between-subject effects, or
    // in within-only designs the variation of the subjects' means), then the error of each
    // within-subject part, shared by the effects that have that part.
    double strata = 0.0;
    const bool betweenEffects = (layout.WithinFactors & 1) == 0;
    strata += betweenEffects ? model.ErrorSS[1] : subjects.StratumSS(0);
    for (int part = 1; part < 8; ++part)
        if ((part & layout.WithinFactors) == part) strata += model.ErrorSS[TermOfFactors(part)];

    std::map<int, TContrastSphericity> sphericity;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const TEffectResult& r = results[i];
        TExtendedEffect& e = effects[i];
        const double partial = r.SS + r.ErrorSS;
        e.PartialEtaSquared = partial > 0 ? r.SS / partial : 0.0;
        const double generalized = r.SS + strata;
        e.GeneralizedEtaSquared = generalized > 0 ? r.SS / generalized : 0.0;
        if (r.Term < 1 || r.Term > 7) continue;
        const int part = TermFactors[r.Term] & layout.WithinFactors;
        e.WithinDF = layout.PartDF(part);
        if (!e.HasSphericity()) continue;
        auto found = sphericity.find(part);
        if (found == sphericity.end())
            found = sphericity.emplace(part, SphericityOf(subjects, layout, part)).first;
        const TContrastSphericity& s = found->second;
        e.GreenhouseGeisserEpsilon = s.Epsilon;
        e.GreenhouseGeisserP = CorrectedFProbability(r.F, r.DF, r.ErrorDF, s.Epsilon);
        e.HuynhFeldtEpsilon = HuynhFeldtLecoutre(s.Epsilon, e.WithinDF, s.ErrorDF);
        e.HuynhFeldtP = CorrectedFProbability(r.F, r.DF, r.ErrorDF, e.HuynhFeldtEpsilon);
        e.HasMauchly = s.HasMauchly;
        if (s.HasMauchly) e.Mauchly = s.Mauchly;
    }
    return effects;
}
