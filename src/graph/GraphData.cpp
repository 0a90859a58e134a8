// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/ConditionLayout.h"
#include "design/Design.h"
#include "stats/NumberFormat.h"

namespace {

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

std::string CutName(const std::string& name) {
    return name.size() > TGraphData::MaxNameLength ? name.substr(0, TGraphData::MaxNameLength)
                                                   : name;
}

// Name of level i (from 1) of factor f; empty when the design holds no such name.
std::string LevelName(const TDesign& design, int f, int i) {
    const auto& names = design.Factors[static_cast<std::size_t>(f)].LevelNames;
    if (i < 1 || static_cast<std::size_t>(i) > names.size()) return {};
    return names[static_cast<std::size_t>(i) - 1];
}

// Roles of the factors (0 A, 1 B, 2 C) in each arrangement.
struct TArrangement {
    int Horizontal, Line, Held;
};
constexpr std::array<TArrangement, 6> Arrangements{{
    {0, 1, 2},   // AxB
    {1, 0, 2},   // BxA
    {0, 2, 1},   // AxC
    {2, 0, 1},   // CxA
    {1, 2, 0},   // BxC
    {2, 1, 0},   // CxB
}};

void ReportInvalid(const std::string& text, TMessages& messages) {
    messages.push_back({"\"" + text + "\" is an invalid float", TMessageKind::Error});
}

// The spread the grid shows in row errorIndex (1 SD, 2 SE, 3 variance, 4 confidence interval)
// for a condition; the mean for 0. Fully within-subject designs show the normalised spreads.
// 5 is the Cousineau-Morey interval, which the grid does not show.
double ShownStatistic(const TConditionResult& c, int errorIndex) {
    switch (errorIndex) {
        case 1: return c.Normalised ? c.NormSD : c.SD;
        case 2: return c.Normalised ? c.NormSE : c.SE;
        case 3: return c.Normalised ? c.NormVariance : c.Variance;
        case 4: return c.Normalised ? c.NormCI : c.CI;
        case MoreyErrorIndex: return c.CIMorey;
        default: return c.Mean;
    }
}

// Reads statistic errorIndex of condition column (from 1) as the records hold it, unrounded;
// reports a condition without a record, or a value that is no finite number a float can hold.
bool ReadStatistic(const std::vector<TConditionResult>& conditions, int column, int errorIndex,
                   float& value, TMessages& messages, const TLocaleFormat& format) {
    if (column < 1 || static_cast<std::size_t>(column) > conditions.size()) {
        ReportInvalid("", messages);
        return false;
    }
    const TConditionResult& c = conditions[static_cast<std::size_t>(column) - 1];
    const double statistic = ShownStatistic(c, errorIndex);
    const float narrowed = static_cast<float>(statistic);
    if (!std::isfinite(statistic) || !std::isfinite(narrowed)) {
        ReportInvalid(FormatFixed(statistic, 2, format), messages);
        return false;
    }
    value = narrowed;
    return true;
}

}   // namespace

void TGraphData::Reset(int positionCount, int columnCount) {
    positionCount = std::clamp(positionCount, 0, MaxPositions);
    columnCount = std::clamp(columnCount, 0, MaxColumns);
    PositionCount = positionCount;
    ColumnCount = columnCount;
    storedPositions_ = positionCount;
    storedColumns_ = columnCount;
    values_.assign(static_cast<std::size_t>(positionCount) * columnCount,
                   std::numeric_limits<float>::quiet_NaN());
    PositionNames.assign(static_cast<std::size_t>(positionCount) + 1, std::string());
    LineNames.assign(static_cast<std::size_t>(columnCount) + 1, std::string());
    LineFactorName.clear();
}

float TGraphData::Value(int p, int k) const {
    if (p < 1 || k < 1 || p > storedPositions_ || k > storedColumns_)
        return std::numeric_limits<float>::quiet_NaN();
    return values_[static_cast<std::size_t>(p - 1) * storedColumns_ + (k - 1)];
}

void TGraphData::SetValue(int p, int k, float value) {
    if (p < 1 || k < 1 || p > storedPositions_ || k > storedColumns_) return;
    values_[static_cast<std::size_t>(p - 1) * storedColumns_ + (k - 1)] = value;
}

void TGraphData::SetPositionName(int p, const std::string& name) {
    if (p < 1 || static_cast<std::size_t>(p) >= PositionNames.size()) return;
    PositionNames[static_cast<std::size_t>(p)] = CutName(name);
}

void TGraphData::SetLineName(int k, const std::string& name) {
    if (k < 1 || static_cast<std::size_t>(k) >= LineNames.size()) return;
    LineNames[static_cast<std::size_t>(k)] = CutName(name);
}

const std::string& TGraphData::PositionName(int p) const {
    if (p < 1 || static_cast<std::size_t>(p) >= PositionNames.size()) return EmptyText();
    return PositionNames[static_cast<std::size_t>(p)];
}

const std::string& TGraphData::LineName(int k) const {
    if (k < 1 || static_cast<std::size_t>(k) >= LineNames.size()) return EmptyText();
    return LineNames[static_cast<std::size_t>(k)];
}

const std::array<std::string, 6>& ArrangementTexts() {
    static const std::array<std::string, 6> texts{"AxB", "BxA", "AxC", "CxA", "BxC", "CxB"};
    return texts;
}

const std::array<std::string, 6>& ErrorTexts() {
    static const std::array<std::string, 6> texts{"No Error Bars",        "Standard Deviation",
                                                  "Standard Error",       "Variance",
                                                  "Confidence Intervals", "CI (within, Morey)"};
    return texts;
}

bool ReadGraf(TGraphData& data, TGraphOptions& options, const TGraphSelection& selection,
              const TDesign& design, const std::vector<TConditionResult>& conditions,
              TMessages& messages, const TLocaleFormat& format) {
    const int errorIndex = std::clamp(selection.ErrorIndex, 0, MoreyErrorIndex);
    data.Ready = false;

    // A factor the design does not use counts as one level.
    const TLevelCounts counts =
        NormaliseLevelCounts(design.A().Levels, design.B().Levels, design.C().Levels);
    const TConditionLayout layout(counts.A, counts.B, counts.C);
    const std::array<int, 3> levels{layout.Levels(0), layout.Levels(1), layout.Levels(2)};
    const std::string& aName = design.A().Name;
    const std::array<const std::string*, 3> factorNames{&aName, &design.B().Name, &design.C().Name};
    const bool oneFactor = counts.FactorCount <= 1;
    const bool threeFactors = counts.FactorCount == 3;

    int arrangement = std::clamp(selection.Arrangement, 0, 5);
    if (oneFactor) arrangement = 0;
    const TArrangement roles = Arrangements[static_cast<std::size_t>(arrangement)];
    // The window keeps the held level inside the held factor's levels; a value from elsewhere
    // is brought inside so that it never reads another condition's column.
    const int held = threeFactors ? std::clamp(selection.HeldLevel, 1, levels[roles.Held]) : 1;

    const int lineCount = oneFactor ? 1 : std::min(levels[roles.Line], TGraphData::MaxLines);
    data.Reset(levels[roles.Horizontal], 2 * lineCount);
    const int n = data.ColumnCount / 2;
    if (oneFactor)
        data.SetLineName(1, aName);
    else
        for (int i = 1; i <= n; ++i) data.SetLineName(i, LevelName(design, roles.Line, i));
    if (!oneFactor) data.LineFactorName = CutName(*factorNames[roles.Line]);
    for (int p = 1; p <= data.PositionCount; ++p)
        data.SetPositionName(p, LevelName(design, roles.Horizontal, p));

    std::string caption = aName;
    if (!oneFactor) {
        caption = *factorNames[std::min(roles.Horizontal, roles.Line)] + "*" +
                  *factorNames[std::max(roles.Horizontal, roles.Line)];
        if (threeFactors) caption += " at " + LevelName(design, roles.Held, held);
    }
    options.Caption = caption;

    for (int l = 1; l <= n; ++l) {
        for (int p = 1; p <= data.PositionCount; ++p) {
            std::array<int, 3> lv{};
            lv[static_cast<std::size_t>(roles.Horizontal)] = p;
            lv[static_cast<std::size_t>(roles.Line)] = l;
            lv[static_cast<std::size_t>(roles.Held)] = held;
            const int column =
                oneFactor ? p
                          : static_cast<int>(layout.IndexOf(lv[0] - 1, lv[1] - 1, lv[2] - 1)) + 1;
            float mean = 0, error = 0;
            if (!ReadStatistic(conditions, column, 0, mean, messages, format)) return false;
            if (!ReadStatistic(conditions, column, errorIndex, error, messages, format))
                return false;
            data.SetValue(p, l, mean);
            data.SetValue(p, n + l, error);
        }
    }

    const bool ranged = AutoRange(data, options);
    data.Ready = true;
    return ranged;
}

double AutoTickSpacing(double range) {
    if (!(range > 0) || !std::isfinite(range)) return 0;   // zero, negative or not a number
    if (range <= 1) {
        // A tenth of the smallest power of ten that holds the range: 0.003 gets 0.001.
        int power = 0;
        while (std::pow(10.0, power - 1) >= range && power > -300) --power;
        return std::pow(10.0, power - 1);
    }
    if (range <= 10) return 1;
    if (range <= 100) return 10;
    // From 100 up: a tenth, a quarter or a half of the next power of ten, whichever of
    // 1, 2.5 and 5 times a power of ten first holds the range in ten steps.
    double decade = 100;   // the range lies above decade
    while (range > decade * 10 && decade < 1e300) decade *= 10;
    if (range <= 2.5 * decade) return decade / 4;
    if (range <= 5 * decade) return decade / 2;
    return decade;
}

bool AutoRange(const TGraphData& data, TGraphOptions& options) {
    if (data.ColumnCount < 1 || data.PositionCount < 1) return false;
    // Values that are not numbers are skipped; a table without any number keeps the old range.
    bool any = false;
    double lo = 0, hi = 0;
    for (int p = 1; p <= data.PositionCount; ++p) {
        for (int k = 1; k <= data.ColumnCount; ++k) {
            const double v = data.Value(p, k);
            if (std::isnan(v)) continue;
            if (!any) {
                lo = hi = v;
                any = true;
            } else if (v < lo) {
                lo = v;
            } else if (v > hi) {
                hi = v;
            }
        }
    }
    if (!any) return false;
    RoundedRange(lo, hi, options.RangeMin, options.RangeMax, options.TickSpacing);
    return true;
}

void RoundedRange(double lo, double hi, double& minimum, double& maximum, double& spacing) {
    const double s = AutoTickSpacing(hi - lo);
    minimum = lo;
    maximum = hi;
    if (s != 0) {
        if (lo != 0) {
            minimum = std::trunc(lo / s) * s;
            if (lo < 0) minimum -= s;
        }
        if (hi != 0) maximum = std::trunc((hi + s) / s) * s;
    }
    spacing = s;
}
