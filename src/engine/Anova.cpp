// SPDX-License-Identifier: GPL-3.0-or-later
// The ANOVA engine for balanced designs: raw terms, sums of squares, error terms and F tests
// for the nine design kinds, handed back as effect records in the order the report shows.
//
// Every sum of squares is a signed sum of raw terms, each a sum of squared marginal totals
// divided by the number of values in one total. The raw terms are formed from the data centred
// on the grand mean: a common shift of all values changes no sum of squares, and on centred
// data the raw terms have the size of the variation instead of the size of the values, so their
// differences keep their digits when the values share many leading digits (1e6 + 0.4). The
// sphericity estimate centres its level sums in the same way.
#include "engine/Anova.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "engine/AnovaReport.h"
#include "engine/ExtendedStats.h"
#include "engine/Sphericity.h"
#include "stats/Distributions.h"
#include "stats/Moments.h"

namespace {

// Neumaier's compensated summation: long sums of squares keep nearly all their digits, so a
// sum of squares that is 0 in exact arithmetic comes out within a few units in the last place
// of its largest raw term, below the noise limit of CombineTerms.
class TAccurateSum {
public:
    void Add(double x) {
        const double t = sum_ + x;
        if (std::fabs(sum_) >= std::fabs(x))
            compensation_ += (sum_ - t) + x;
        else
            compensation_ += (x - t) + sum_;
        sum_ = t;
    }
    double Value() const { return sum_ + compensation_; }

private:
    double sum_ = 0.0;
    double compensation_ = 0.0;
};

// The factors each term involves, one bit per factor: 1 = A, 2 = B, 4 = C.
constexpr int TermFactors[8] = {0, 1, 2, 4, 3, 5, 6, 7};

// Level counts (an absent factor counts 1) and the data's size.
struct TShape {
    int A = 1, B = 1, C = 1;
    std::int32_t Rows = 0, Cols = 0;

    int CellCount(int term) const {
        const int f = TermFactors[term];
        return ((f & 1) ? A : 1) * ((f & 2) ? B : 1) * ((f & 4) ? C : 1);
    }
    // The marginal cell of term that condition j (0-based) belongs to.
    int CellOf(int term, std::int32_t j) const {
        const auto [a, b, c] = TConditionLayout(A, B, C).LevelsOf(j);
        const int f = TermFactors[term];
        int cell = 0;
        if (f & 1) cell = a;
        if (f & 2) cell = cell * B + b;
        if (f & 4) cell = cell * C + c;
        return cell;
    }
    double ConditionsPerCell(int term) const { return static_cast<double>(Cols) / CellCount(term); }
};

// The raw terms of one data matrix, computed from its values centred on the grand mean. The
// centred values are formed as they are read, which costs two subtractions per value and
// saves a copy of the data.
class TRawTerms {
public:
    // With moments, the passes also take every condition's sums of moments (ColumnMoments).
    TRawTerms(const TDataView& data, const TShape& shape, bool moments)
        : data_(data), shape_(shape) {
        if (moments)
            Centre<true>();
        else
            Centre<false>();
    }

    // The centred between-cells term [t]: Σ over cells of (cell total)² / (m × n).
    double Between(int term) const {
        const int cells = shape_.CellCount(term);
        cellTotals_.assign(static_cast<std::size_t>(cells), 0.0);
        for (std::int32_t j = 0; j < shape_.Cols; ++j)
            cellTotals_[shape_.CellOf(term, j)] += columnTotals_[j];
        TAccurateSum sum;
        for (double total : cellTotals_) sum.Add(total * total);
        return sum.Value() / (shape_.ConditionsPerCell(term) * shape_.Rows);
    }

    // The centred subject-by-cell term {t}: Σ over rows and cells of (row's cell sum)² / m.
    double Subject(int term) const {
        const double perCell = shape_.ConditionsPerCell(term);
        if (perCell == 1.0)
            return totalSS_;   // every cell is one condition: the sum of all squares
        const std::size_t n = static_cast<std::size_t>(shape_.Rows);
        rowCellSums_.assign(static_cast<std::size_t>(shape_.CellCount(term)) * n, 0.0);
        data_.ForEachColumn(scratch_, [&](std::int32_t j, const double* column) {
            double* target = rowCellSums_.data() + shape_.CellOf(term, j) * n;
            for (std::size_t r = 0; r < n; ++r) target[r] += Centred(column[r]);
        });
        TAccurateSum sum;
        for (double s : rowCellSums_) sum.Add(s * s);
        return sum.Value() / perCell;
    }

    // The passes over the data are done: their scratch goes before the later steps take theirs.
    void ReleaseScratch() const { scratch_.Release(); }

    // Σ of the squared centred values: the total sum of squares.
    double TotalSS() const { return totalSS_; }

    // The conditions' sums of moments, when the passes took them.
    std::vector<TColumnMoments> TakeColumnMoments() const { return std::move(moments_); }

    // A raw term as the uncentred data give it: with x = z + c and N values, each of its
    // squared totals grows by 2c × (its part of the centred grand total) plus its share of c²N.
    double Uncentred(double centredTerm) const {
        const double count = static_cast<double>(shape_.Rows) * shape_.Cols;
        return centredTerm + shift_ * (2.0 * grandTotal_ + shift_ * count);
    }

private:
    // Subtracting the first value is exact for values that share their leading digits; the
    // mean of those differences is then removed at the scale of the variation. Data x and
    // x + offset thus give the same centred values whenever the offset keeps x exactly.
    double Centred(double x) const { return (x - origin_) - mean_; }

    // Two passes over the data, condition by condition: the mean, then the centred totals.
    // With Moments, the first also takes each condition's sums around its first value and the
    // second the sums of its skewness around its mean: more additions in the same loops, which
    // wait on the compensated sums' chain of additions anyway.
    template <bool Moments>
    void Centre() {
        const std::size_t n = static_cast<std::size_t>(data_.Rows());
        const std::size_t count = n * static_cast<std::size_t>(data_.Cols());
        origin_ = data_.At(0, 0);
        if (Moments) moments_.assign(static_cast<std::size_t>(data_.Cols()), TColumnMoments());
        TAccurateSum differences;
        data_.ForEachColumn(scratch_, [&](std::int32_t j, const double* column) {
            if constexpr (Moments) {
                TValueSums sums;
                for (std::size_t r = 0; r < n; ++r) {
                    differences.Add(column[r] - origin_);
                    sums.Add(column[r]);
                }
                moments_[static_cast<std::size_t>(j)].First = sums;
            } else {
                for (std::size_t r = 0; r < n; ++r) differences.Add(column[r] - origin_);
            }
        });
        mean_ = differences.Value() / static_cast<double>(count);
        shift_ = origin_ + mean_;

        columnTotals_.assign(static_cast<std::size_t>(data_.Cols()), 0.0);
        TAccurateSum squares;
        TAccurateSum grand;
        data_.ForEachColumn(scratch_, [&](std::int32_t j, const double* column) {
            TAccurateSum total;
            if constexpr (Moments) {
                // Around the condition's mean as the descriptive statistics take it (sum / n).
                TColumnMoments& moments = moments_[static_cast<std::size_t>(j)];
                const TValueSums& first = moments.First;
                const double meanOffset = first.N > 0 ? first.Sum / first.N : 0.0;
                TSkewSums third;
                for (std::size_t r = 0; r < n; ++r) {
                    const double z = Centred(column[r]);
                    total.Add(z);
                    squares.Add(z * z);
                    third.Add(column[r], first.Ref, meanOffset);
                }
                moments.Third = third;
            } else {
                for (std::size_t r = 0; r < n; ++r) {
                    const double z = Centred(column[r]);
                    total.Add(z);
                    squares.Add(z * z);
                }
            }
            columnTotals_[j] = total.Value();
            grand.Add(columnTotals_[j]);
        });
        totalSS_ = squares.Value();
        grandTotal_ = grand.Value();
    }

    TDataView data_;
    TShape shape_;
    double origin_ = 0.0;
    double mean_ = 0.0;
    double shift_ = 0.0;
    std::vector<double> columnTotals_;
    double totalSS_ = 0.0;
    double grandTotal_ = 0.0;
    // Scratch space, reused from term to term.
    mutable std::vector<double> cellTotals_;
    mutable std::vector<double> rowCellSums_;
    mutable TDataView::TColumnScratch scratch_;   // one block for every pass over the data
    mutable std::vector<TColumnMoments> moments_;
};

// A sum of squares as a signed sum of raw terms. Where it is 0 in exact arithmetic, rounding
// leaves a residue of a few units in the last place of the terms (or, for terms that are
// themselves near 0, of the total sum of squares); that residue would print as a positive
// number or an enormous F, so it is taken as 0.
double CombineTerms(double totalSS, std::initializer_list<double> terms) {
    constexpr double NoiseUlps = 64.0;
    TAccurateSum sum;
    double size = totalSS;
    double absolute = 0.0;
    for (double t : terms) {
        sum.Add(t);
        absolute += std::fabs(t);
    }
    size = std::max(size, absolute);
    const double value = sum.Value();
    return std::fabs(value) <= NoiseUlps * DBL_EPSILON * size ? 0.0 : value;
}

std::string EffectLabel(const TANOVAModel& model, int term) {
    const int f = TermFactors[term];
    std::string label;
    auto append = [&label](const std::string& name) {
        if (!label.empty()) label += "*";
        label += name;
    };
    if (f & 1) append(model.AName);
    if (f & 2) append(model.BName);
    if (f & 4) append(model.CName);
    return label;
}

// The effects of a design with the given number of factors, in report order.
std::vector<int> EffectsOf(int factorCount) {
    if (factorCount <= 1) return {1};
    if (factorCount == 2) return {1, 2, 4};
    return {1, 2, 3, 4, 5, 6, 7};
}

// The raw terms a design with the given number of factors computes.
std::vector<int> TermsOf(int factorCount) {
    std::vector<int> terms{0};
    for (int e : EffectsOf(factorCount)) terms.push_back(e);
    return terms;
}

__extension__ typedef unsigned __int128 TWideCount;

std::string WideToString(TWideCount value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

// What the steps of one run share: the model, the data's shape and raw terms, the effects of
// the design and the terms they are formed from.
struct TRun {
    TRun(TANOVAModel& model, TAnovaRecord& record, const TShape& shape)
        : Model(model),
          Record(record),
          Shape(shape),
          Raw(model.Data, shape, model.ColumnMoments),
          Effects(EffectsOf(model.FactorCount)),
          Terms(TermsOf(model.FactorCount)),
          S(Raw.TotalSS()) {}

    TANOVAModel& Model;
    TAnovaRecord& Record;
    const TShape Shape;
    const TRawTerms Raw;
    const std::vector<int> Effects;
    const std::vector<int> Terms;
    const double S;                    // total sum of squares (centred)
    std::array<double, 8> Between{};   // centred between-cells terms
    double W = 0.0;                    // within-cells sum of squares
    double D = 0.0;                    // within-cells df

    double Combine(std::initializer_list<double> list) const { return CombineTerms(S, list); }
    bool Exists(int e) const {
        return std::find(Effects.begin(), Effects.end(), e) != Effects.end();
    }
};

// Step 1: the centred between-cells terms. All eight are cheap (one entry per condition), and
// with an absent factor counted as one level they stay meaningful in every formula below; the
// model keeps the conventional values of the ones this design needs.
void BetweenTerms(TRun& run) {
    for (int t = 0; t < 8; ++t) run.Between[t] = run.Raw.Between(t);
    run.Model.BetweenTerm.fill(0.0);
    for (int t : run.Terms) run.Model.BetweenTerm[t] = run.Raw.Uncentred(run.Between[t]);
}

// Step 2: the effects' sums of squares.
void EffectSumsOfSquares(TRun& run) {
    const auto& b = run.Between;
    const int factorCount = run.Model.FactorCount;
    std::array<double, 8>& ss = run.Model.EffectSS;
    ss.fill(0.0);
    ss[1] = run.Combine({b[1], -b[0]});
    if (factorCount >= 2) {
        ss[2] = run.Combine({b[2], -b[0]});
        ss[4] = run.Combine({b[4], -b[1], -b[2], b[0]});
    }
    if (factorCount >= 3) {
        ss[3] = run.Combine({b[3], -b[0]});
        ss[5] = run.Combine({b[5], -b[1], -b[3], b[0]});
        ss[6] = run.Combine({b[6], -b[2], -b[3], b[0]});
        ss[7] = run.Combine({b[7], -b[4], -b[5], -b[6], b[1], b[2], b[3], -b[0]});
    }
}

// Step 3: the effects' degrees of freedom, and the within-cells sum of squares and df.
void DegreesOfFreedom(TRun& run) {
    const int factorCount = run.Model.FactorCount;
    const double A = run.Shape.A;
    const double B = run.Shape.B;
    const double C = run.Shape.C;
    std::array<double, 8>& df = run.Model.EffectDF;
    df.fill(0.0);
    df[1] = A - 1;
    if (factorCount >= 2) {
        df[2] = B - 1;
        df[4] = (A - 1) * (B - 1);
    }
    if (factorCount >= 3) {
        df[3] = C - 1;
        df[5] = (A - 1) * (C - 1);
        df[6] = (B - 1) * (C - 1);
        df[7] = (A - 1) * (B - 1) * (C - 1);
    }
    run.W = run.Combine({run.S, -run.Between[run.Effects.back()]});
    run.D = A * B * C * (run.Shape.Rows - 1.0);
}

// Step 4: the error term of every effect: the within-cells term for between-subject designs,
// otherwise the subject-by-effect interactions that the design kind prescribes.
void ErrorTerms(TRun& run) {
    TANOVAModel& model = run.Model;
    const TDesignKind kind = model.DesignKind;
    const int factorCount = model.FactorCount;
    std::array<double, 8>& errorSS = model.ErrorSS;
    std::array<double, 8>& errorDF = model.ErrorDF;
    errorSS.fill(0.0);
    errorDF.fill(0.0);
    model.SubjectTerm.fill(0.0);
    auto setError = [&](std::initializer_list<int> targets, double value, double dfValue) {
        for (int e : targets)
            if (run.Exists(e)) {
                errorSS[e] = value;
                errorDF[e] = dfValue;
            }
    };
    if (IsBetweenOnly(kind)) {
        for (int e : run.Effects) setError({e}, run.W, run.D);
        return;
    }

    std::array<double, 8> subject{};
    std::array<bool, 8> known{};
    auto s = [&](int t) {
        if (!known[t]) {
            subject[t] = run.Raw.Subject(t);
            known[t] = true;
        }
        return subject[t];
    };
    for (int t : run.Terms) model.SubjectTerm[t] = run.Raw.Uncentred(s(t));

    const auto& b = run.Between;
    auto combine = [&run](std::initializer_list<double> list) { return run.Combine(list); };
    const double n = run.Shape.Rows;
    const double A = run.Shape.A;
    const double B = run.Shape.B;
    const double C = run.Shape.C;
    switch (kind) {
        case OneWithin:
        case TwoWithin:
        case ThreeWithin:
            setError({1}, combine({s(1), -b[1], -s(0), b[0]}), (n - 1) * (A - 1));
            if (factorCount >= 2) {
                setError({2}, combine({s(2), -b[2], -s(0), b[0]}), (n - 1) * (B - 1));
                setError({4}, combine({s(4), -b[4], -s(1), -s(2), b[1], b[2], s(0), -b[0]}),
                         (A - 1) * (B - 1) * (n - 1));
            }
            if (factorCount >= 3) {
                setError({3}, combine({s(3), -b[3], -s(0), b[0]}), (n - 1) * (C - 1));
                setError({5}, combine({s(5), -b[5], -s(1), -s(3), b[1], b[3], s(0), -b[0]}),
                         (A - 1) * (C - 1) * (n - 1));
                setError({6}, combine({s(6), -b[6], -s(2), -s(3), b[2], b[3], s(0), -b[0]}),
                         (B - 1) * (C - 1) * (n - 1));
                setError({7},
                         combine({s(7), -b[7], -s(4), -s(5), -s(6), b[4], b[5], b[6], s(1), s(2),
                                  s(3), -b[1], -b[2], -b[3], -s(0), b[0]}),
                         (A - 1) * (B - 1) * (C - 1) * (n - 1));
            }
            break;
        case OneWithinOneBetween:
            setError({1}, combine({s(1), -b[1]}), A * (n - 1));
            if (factorCount >= 2)
                setError({2, 4}, combine({s(4), -b[4], -s(1), b[1]}), A * (B - 1) * (n - 1));
            break;
        case OneWithinTwoBetween:
            setError({1, 2, 4}, combine({s(4), -b[4]}), A * B * (n - 1));
            if (factorCount >= 3)
                setError({3, 5, 6, 7}, combine({s(7), -b[7], -s(4), b[4]}),
                         A * B * (C - 1) * (n - 1));
            break;
        case TwoWithinOneBetween:
            setError({1}, combine({s(1), -b[1]}), A * (n - 1));
            if (factorCount >= 2)
                setError({2, 4}, combine({s(4), -b[4], -s(1), b[1]}), A * (B - 1) * (n - 1));
            if (factorCount >= 3) {
                setError({3, 5}, combine({s(5), -b[5], -s(1), b[1]}), A * (C - 1) * (n - 1));
                setError({6, 7}, combine({s(7), -b[7], -s(4), -s(5), b[4], b[5], s(1), -b[1]}),
                         A * (B - 1) * (C - 1) * (n - 1));
            }
            break;
        default: break;
    }
}

// Step 5: the effect records, with the sphericity step of each main effect of a within design
// and of the A*B interaction, in report order.
void EffectRecords(TRun& run) {
    TANOVAModel& model = run.Model;
    const bool within = IsWithinOnly(model.DesignKind);
    const std::array<int, 4> levelsOf{0, run.Shape.A, run.Shape.B, run.Shape.C};
    for (int e : run.Effects) {
        TEffectResult result;
        result.Term = e;
        result.Label = EffectLabel(model, e);
        result.DF = model.EffectDF[e];
        result.ErrorDF = model.ErrorDF[e];
        result.SS = model.EffectSS[e];
        result.ErrorSS = model.ErrorSS[e];
        const TEffectTest test =
            EffectTest(result.SS, result.DF, result.ErrorSS, result.ErrorDF, &run.Record.Messages);
        result.F = test.F;
        result.P = test.P;
        result.ErrorMS = test.ErrorMS;
        bool step = false;
        if (within && e <= 3)
            step = levelsOf[e] > 2;
        else if (within && e == 4)
            step = run.Shape.A > 2 || run.Shape.B > 2;
        if (step) {
            const TSphericityStep sphericity = SphericityStep(model, e);
            if (sphericity.Kind == TSphericityKind::Correction) {
                const TSphericityResult& c = sphericity.Correction;
                result.GreenhouseGeisserEpsilon = c.GreenhouseGeisserEpsilon;
                result.GreenhouseGeisserP = c.GreenhouseGeisserP;
                result.HuynhFeldtEpsilon = c.HuynhFeldtEpsilon;
                result.HuynhFeldtP = c.HuynhFeldtP;
                result.Corrected = true;
            }
            result.InteractionNote = sphericity.Kind == TSphericityKind::InteractionNote;
        }
        run.Record.Effects.push_back(result);
    }
}

// Step 6: the extended figures; where the report's sphericity line has epsilons, those very
// numbers stand for the effect, so that the line and the extended figures never differ.
void AttachExtendedStatistics(TRun& run) {
    std::vector<TEffectResult>& effects = run.Record.Effects;
    const std::vector<TExtendedEffect> extended = ExtendedStatistics(run.Model, effects);
    for (std::size_t i = 0; i < extended.size(); ++i) {
        TEffectResult& result = effects[i];
        result.Extended = extended[i];
        if (std::isfinite(result.GreenhouseGeisserEpsilon)) {
            result.Extended.GreenhouseGeisserEpsilon = result.GreenhouseGeisserEpsilon;
            result.Extended.GreenhouseGeisserP = result.GreenhouseGeisserP;
            result.Extended.HuynhFeldtEpsilon = result.HuynhFeldtEpsilon;
            result.Extended.HuynhFeldtP = result.HuynhFeldtP;
        }
    }
}

// Step 7, two-factor designs only: the error sums of squares of the effect-size block and each
// effect's eta.
void TwoFactorSummary(TRun& run) {
    const TANOVAModel& model = run.Model;
    const auto& errorSS = model.ErrorSS;
    TEffectSizeSummary& summary = run.Record.EffectSizes;
    summary.Present = true;
    summary.ErrorA = errorSS[1];
    summary.ErrorB = errorSS[2];
    summary.ErrorAB = errorSS[4];
    summary.Remainder = run.Combine({run.W, -errorSS[1], -errorSS[2], -errorSS[4]});
    for (TEffectResult& result : run.Record.Effects) {
        const double total = model.EffectSS[result.Term] + run.W;
        result.Eta = total > 0 ? model.EffectSS[result.Term] / total : 0.0;
    }
}

// Step 8: the pooled error term handed to the pairwise comparisons (0 and 0 for mixed designs).
void PooledErrorTerm(TRun& run) {
    const TDesignKind kind = run.Model.DesignKind;
    double& errorDf = run.Record.ErrorDf;
    double& errorMS = run.Record.ErrorMS;
    if (IsBetweenOnly(kind)) {
        errorMS = run.W / run.D;
        errorDf = std::nearbyint(run.D);
    } else if (IsWithinOnly(kind)) {
        double sumSS = 0.0;
        double sumDF = 0.0;
        for (int e : run.Effects) {
            sumSS += run.Model.ErrorSS[e];
            sumDF += run.Model.ErrorDF[e];
        }
        errorDf = sumDF;
        errorMS = sumDF != 0 ? sumSS / sumDF : 0.0;
    }
}

}   // namespace

TModelCheck ValidateModel(TANOVAModel& model) {
    TModelCheck check;
    const TDataView& data = model.Data;
    if (data.Cols() < 2 || data.Rows() < 2) {
        check.Messages.push_back({"ANOVA error: must have at least 2 observations and 2 levels.",
                                  TMessageKind::Information});
        return check;
    }
    check.LabelWidth = LabelLength(model.AName);
    if (model.ALevels < 2) {
        check.Messages.push_back({"ANOVA error: First factor must have at least two levels.",
                                  TMessageKind::Information});
        return check;
    }
    const TLevelCounts counts = NormaliseLevelCounts(model.ALevels, model.BLevels, model.CLevels);
    model.BLevels = counts.B;
    model.CLevels = counts.C;
    model.FactorCount = counts.FactorCount;
    if (counts.FactorCount >= 2) check.LabelWidth += 1 + LabelLength(model.BName);
    if (counts.FactorCount == 3) check.LabelWidth += 1 + LabelLength(model.CName);
    // Level counts may come from anywhere; their product is formed wide enough never to wrap.
    const TWideCount conditions = static_cast<TWideCount>(model.ALevels) *
                                  static_cast<TWideCount>(model.BLevels) *
                                  static_cast<TWideCount>(model.CLevels);
    if (conditions != static_cast<TWideCount>(data.Cols())) {
        check.Messages.push_back(
            {"Error: model describes data with " + WideToString(conditions) + " columns",
             TMessageKind::Information});
        return check;
    }
    check.Accepted = true;
    return check;
}

TEffectTest EffectTest(double ss, double df, double errorSS, double errorDF, TMessages* faults) {
    TEffectTest test;
    if (!(df > 0) || !(errorDF > 0) || !(errorSS > 0) || std::isnan(ss)) return test;
    test.ErrorMS = errorSS / errorDF;
    test.F = (ss / df) / test.ErrorMS;
    // A negative effect sum of squares can only be rounding of a zero one: no effect.
    if (!(test.F > 0)) {
        test.F = 0.0;
        return test;
    }
    test.P = UpperFProbability(test.F, df, errorDF, faults);
    return test;
}

bool StartRecord(TANOVAModel& model, TAnovaRecord& record) {
    record.DesignKind = model.DesignKind;
    TModelCheck check = ValidateModel(model);
    record.LabelWidth = check.LabelWidth;
    record.Messages = std::move(check.Messages);
    if (!check.Accepted) return false;
    const TDesignKind kind = model.DesignKind;
    return DesignKindCode(kind) >= 0 && DesignKindCode(kind) < DesignKindCount;
}

TAnovaRecord RunANOVA(TANOVAModel& model) {
    TAnovaRecord record;
    if (!StartRecord(model, record)) return record;
    record.Accepted = true;

    TRun run(model, record,
             TShape{model.ALevels, model.BLevels, model.CLevels, model.Data.Rows(),
                    model.Data.Cols()});
    record.ColumnMoments = run.Raw.TakeColumnMoments();
    BetweenTerms(run);
    EffectSumsOfSquares(run);
    DegreesOfFreedom(run);
    ErrorTerms(run);
    run.Raw.ReleaseScratch();
    EffectRecords(run);
    if (model.ExtendedFigures) AttachExtendedStatistics(run);
    if (model.FactorCount == 2) TwoFactorSummary(run);
    PooledErrorTerm(run);
    return record;
}
