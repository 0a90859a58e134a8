// SPDX-License-Identifier: GPL-3.0-or-later
// Unequal group sizes: every effect's Type III test fills the record the balanced engine would
// fill, so the report, the JSON, the extended section and the graph read it unchanged.
//
// The error of the between-subject effects is the within-groups sum of squares of the subjects'
// means; the error of each within-subject part is the trace of its contrasts' sums of squares
// and products within the groups, whose quotient by subjects less groups is the pooled
// covariance of the sphericity figures.
#include "engine/UnequalAnova.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <map>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "engine/ExtendedStats.h"
#include "engine/Matrix.h"
#include "engine/Sphericity.h"
#include "engine/TypeThree.h"

namespace {

// The factors each term involves, one bit per factor: 1 = A, 2 = B, 4 = C.
constexpr int TermFactors[8] = {0, 1, 2, 4, 3, 5, 6, 7};

std::string LabelOf(const TANOVAModel& model, unsigned factors) {
    std::string label;
    const std::array<const std::string*, 3> names{&model.AName, &model.BName, &model.CName};
    for (int f = 0; f < 3; ++f)
        if (factors & (1u << f)) {
            if (!label.empty()) label += "*";
            label += *names[static_cast<std::size_t>(f)];
        }
    return label;
}

// The within-cells sum of squares: every condition's values about its own mean, each group
// over its own subjects.
double WithinCellsSS(const TTypeThreeData& data) {
    double ss = 0.0;
    for (const auto& group : data.Cells) {
        if (group.empty()) continue;
        const std::size_t conditions = group.front().size();
        for (std::size_t w = 0; w < conditions; ++w) {
            double mean = 0.0;
            for (const auto& subject : group) mean += subject[w];
            mean /= static_cast<double>(group.size());
            for (const auto& subject : group) ss += (subject[w] - mean) * (subject[w] - mean);
        }
    }
    return ss;
}

}   // namespace

TAnovaRecord RunUnequalANOVA(TANOVAModel& model, const std::vector<int>& groupSizes) {
    TAnovaRecord record;
    if (!StartRecord(model, record)) return record;
    const TDesignKind kind = model.DesignKind;

    // The data by groups and subjects.
    const std::array<int, 3> levels{model.ALevels, model.BLevels, model.CLevels};
    const std::array<bool, 3> withinFlags = WithinFlagsOf(kind);
    TTypeThreeData data;
    int withinConditions = 1;
    int withinFactors = 0;
    for (int f = 0; f < model.FactorCount; ++f) {
        const bool within = withinFlags[static_cast<std::size_t>(f)];
        data.Factors.push_back({levels[static_cast<std::size_t>(f)], within});
        if (within) {
            withinConditions *= levels[static_cast<std::size_t>(f)];
            withinFactors |= 1 << f;
        }
    }
    const TDataView& view = model.Data;
    const int groups = view.Cols() / withinConditions;
    if (static_cast<int>(groupSizes.size()) != groups) return record;
    data.Cells.resize(static_cast<std::size_t>(groups));
    int subjects = 0;
    for (int g = 0; g < groups; ++g) {
        const int size = groupSizes[static_cast<std::size_t>(g)];
        if (size < 1 || size > view.Rows()) return record;
        subjects += size;
        auto& cell = data.Cells[static_cast<std::size_t>(g)];
        cell.assign(static_cast<std::size_t>(size),
                    std::vector<double>(static_cast<std::size_t>(withinConditions)));
        for (int s = 0; s < size; ++s)
            for (int w = 0; w < withinConditions; ++w)
                cell[static_cast<std::size_t>(s)][static_cast<std::size_t>(w)] =
                    view.At(s, g * withinConditions + w);
    }
    const TTypeThreeResult tests = TypeThreeTests(data);
    if (tests.Effects.empty()) {
        record.Messages.push_back(
            {"ANOVA error: every group has a single subject; the error "
             "needs a group of two or more.",
             TMessageKind::Information});
        return record;
    }
    record.Accepted = true;
    record.GroupSizes = groupSizes;

    // The effect records in report order, which is the order of the term numbers.
    std::map<unsigned, const TTypeThreeEffect*> byFactors;
    for (const TTypeThreeEffect& e : tests.Effects) byFactors[e.Factors] = &e;
    const std::vector<int> terms = model.FactorCount <= 1   ? std::vector<int>{1}
                                   : model.FactorCount == 2 ? std::vector<int>{1, 2, 4}
                                                            : std::vector<int>{1, 2, 3, 4, 5, 6, 7};
    model.EffectSS.fill(0.0);
    model.EffectDF.fill(0.0);
    model.ErrorSS.fill(0.0);
    model.ErrorDF.fill(0.0);
    model.BetweenTerm.fill(0.0);
    model.SubjectTerm.fill(0.0);
    for (int t : terms) {
        const auto found = byFactors.find(static_cast<unsigned>(TermFactors[t]));
        if (found == byFactors.end()) return TAnovaRecord{};
        const TTypeThreeEffect& e = *found->second;
        TEffectResult result;
        result.Term = t;
        result.Label = LabelOf(model, e.Factors);
        result.DF = e.DF;
        result.ErrorDF = e.ErrorDF;
        result.SS = e.SS;
        result.ErrorSS = e.ErrorSS;
        const TEffectTest test =
            EffectTest(result.SS, result.DF, result.ErrorSS, result.ErrorDF, &record.Messages);
        result.F = test.F;
        result.P = test.P;
        result.ErrorMS = test.ErrorMS;
        model.EffectSS[t] = e.SS;
        model.EffectDF[t] = e.DF;
        model.ErrorSS[t] = e.ErrorSS;
        model.ErrorDF[t] = e.ErrorDF;
        record.Effects.push_back(result);
    }

    // Effect sizes: partial eta squared against the effect's own error, generalized eta squared
    // against every error stratum once (the subjects' and each within-subject part's).
    std::map<int, double> strata;
    for (const TTypeThreeEffect& e : tests.Effects)
        strata[static_cast<int>(e.Factors) & withinFactors] = e.ErrorSS;
    double strataSS = 0.0;
    for (const auto& [part, ss] : strata) strataSS += ss;
    const double errorDF = subjects - groups;
    for (TEffectResult& r : record.Effects) {
        TExtendedEffect& x = r.Extended;
        const double partial = r.SS + r.ErrorSS;
        x.PartialEtaSquared = partial > 0 ? r.SS / partial : 0.0;
        const double generalized = r.SS + strataSS;
        x.GeneralizedEtaSquared = generalized > 0 ? r.SS / generalized : 0.0;
        const TTypeThreeEffect& e = *byFactors[static_cast<unsigned>(TermFactors[r.Term])];
        const int part = TermFactors[r.Term] & withinFactors;
        x.WithinDF = part == 0 ? 0 : e.Contrasts;
        if (!x.HasSphericity()) continue;
        // The pooled covariance of the part's contrasts.
        const int p = e.Contrasts;
        TMatrix covariance(p, p);
        double trace = 0.0;
        double traceSquare = 0.0;
        for (int i = 0; i < p; ++i) {
            for (int j = 0; j < p; ++j) {
                const double v =
                    e.ErrorSSP[static_cast<std::size_t>(i) * static_cast<std::size_t>(p) +
                               static_cast<std::size_t>(j)] /
                    errorDF;
                covariance.SetElement(i + 1, j + 1, v);
                traceSquare += v * v;
            }
            trace += covariance.GetElement(i + 1, i + 1);
        }
        const double epsilon = traceSquare > 0 ? trace * trace / (p * traceSquare) : 1.0;
        x.GreenhouseGeisserEpsilon = epsilon;
        x.GreenhouseGeisserP = CorrectedFProbability(r.F, r.DF, r.ErrorDF, epsilon);
        x.HuynhFeldtEpsilon = HuynhFeldtLecoutre(epsilon, p, errorDF);
        x.HuynhFeldtP = CorrectedFProbability(r.F, r.DF, r.ErrorDF, x.HuynhFeldtEpsilon);
        x.HasMauchly = p <= errorDF;
        if (x.HasMauchly) x.Mauchly = MauchlyTest(covariance, errorDF, withinConditions);
    }

    // Two-factor designs: the effect-size block, as the balanced engine forms it.
    const double within = WithinCellsSS(data);
    if (model.FactorCount == 2) {
        TEffectSizeSummary& summary = record.EffectSizes;
        summary.Present = true;
        summary.ErrorA = model.ErrorSS[1];
        summary.ErrorB = model.ErrorSS[2];
        summary.ErrorAB = model.ErrorSS[4];
        summary.Remainder = within - model.ErrorSS[1] - model.ErrorSS[2] - model.ErrorSS[4];
        for (TEffectResult& r : record.Effects) {
            const double total = r.SS + within;
            r.Eta = total > 0 ? r.SS / total : 0.0;
        }
    }
    // The pooled error term of the pairwise comparisons: between-subject designs only.
    if (IsBetweenOnly(kind)) {
        const double df = subjects - groups;
        record.ErrorMS = within / df;
        record.ErrorDf = df;
    }
    return record;
}
