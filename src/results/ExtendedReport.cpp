#include "results/ExtendedReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/AnovaReport.h"
#include "results/Pairwise.h"
#include "stats/NumberFormat.h"

namespace {

// A number right-aligned in a column of `width` characters, after two blanks.
void Column(std::string& line, const std::string& text, int width) {
    line.append(2, ' ');
    if (static_cast<int>(text.size()) < width)
        line.append(static_cast<std::size_t>(width) - text.size(), ' ');
    line.append(text);
}

std::string Fixed(double value, int decimals) {
    return std::isfinite(value) ? FormatFixed(value, decimals) : std::string("-");
}

std::string Df(double df) {
    return std::isfinite(df) ? FormatDegreesOfFreedom(df) : std::string("-");
}

// The label column: label padded to width (characters, as the report counts them).
std::string Label(const std::string& label, int width) {
    const int length = LabelLength(label);
    return length >= width ? label : PadText(label, width);
}

std::string ConditionNameOf(const TResults& results, int j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    return j >= 1 && k < results.Conditions.size() ? results.Conditions[k].Name : std::string();
}

constexpr int NumberWidth = 10;

void AppendEffects(const TResults& results, TResultsMemo& memo, int width) {
    std::string line = Label("Effect", width);
    Column(line, "df1", 5);
    Column(line, "df2", 5);
    Column(line, "F", NumberWidth);
    Column(line, "p", NumberWidth);
    Column(line, "partial eta^2", 13);
    Column(line, "generalized eta^2", 17);
    memo.Add(line);
    for (const TEffectResult& e : results.Effects) {
        line = Label(e.Label, width);
        Column(line, Df(e.DF), 5);
        Column(line, Df(e.ErrorDF), 5);
        Column(line, Fixed(e.F, 4), NumberWidth);
        Column(line, FormatExactP(e.P), NumberWidth);
        Column(line, Fixed(e.Extended.PartialEtaSquared, 6), 13);
        Column(line, Fixed(e.Extended.GeneralizedEtaSquared, 6), 17);
        memo.Add(line);
    }
}

void AppendSphericity(const TResults& results, TResultsMemo& memo, int width) {
    const bool any = std::any_of(results.Effects.begin(), results.Effects.end(),
                                 [](const TEffectResult& e) { return e.Extended.HasSphericity(); });
    if (!any) return;
    memo.Add("");
    memo.Add(
        "Sphericity (effects with a within-subject part of 2 or more df; "
        "GG = Greenhouse-Geisser, HF = Huynh-Feldt)");
    std::string line = Label("Effect", width);
    Column(line, "Mauchly W", NumberWidth);
    Column(line, "chi-square", NumberWidth);
    Column(line, "df", 4);
    Column(line, "p", NumberWidth);
    Column(line, "GG epsilon", NumberWidth);
    Column(line, "p (GG)", NumberWidth);
    Column(line, "HF epsilon", NumberWidth);
    Column(line, "p (HF)", NumberWidth);
    memo.Add(line);
    bool singular = false;
    for (const TEffectResult& e : results.Effects) {
        const TExtendedEffect& x = e.Extended;
        if (!x.HasSphericity()) continue;
        line = Label(e.Label, width);
        if (x.HasMauchly) {
            Column(line, Fixed(x.Mauchly.W, 6), NumberWidth);
            Column(line, Fixed(x.Mauchly.ChiSquare, 4), NumberWidth);
            Column(line, Df(x.Mauchly.DF), 4);
            Column(line, FormatExactP(x.Mauchly.P), NumberWidth);
        } else {
            singular = true;
            Column(line, "-", NumberWidth);
            Column(line, "-", NumberWidth);
            Column(line, "-", 4);
            Column(line, "-", NumberWidth);
        }
        Column(line, Fixed(x.GreenhouseGeisserEpsilon, 4), NumberWidth);
        Column(line, FormatExactP(x.GreenhouseGeisserP), NumberWidth);
        Column(line, Fixed(x.HuynhFeldtEpsilon, 4), NumberWidth);
        Column(line, FormatExactP(x.HuynhFeldtP), NumberWidth);
        memo.Add(line);
    }
    if (singular)
        memo.Add(
            "- Mauchly's test needs at least as many subjects (less groups) as "
            "within-subject df.");
}

void AppendPairs(const TResults& results, TResultsMemo& memo) {
    if (results.Pairs.empty()) return;
    std::vector<double> holm, bonferroni;
    AdjustedPairPValues(results, holm, bonferroni);
    int width = LabelLength("Pair");
    std::size_t longest = 0;
    for (const TConditionResult& c : results.Conditions)
        longest = std::max(longest, static_cast<std::size_t>(LabelLength(c.Name)));
    width = std::max(width, static_cast<int>(2 * longest + 2));
    memo.Add("");
    const auto undefined = static_cast<std::size_t>(
        std::count_if(results.Pairs.begin(), results.Pairs.end(),
                      [](const TPairResult& pair) { return pair.Undefined; }));
    if (undefined == 0)
        memo.Add(
            "Pairwise comparisons (difference = first - second; Holm and Bonferroni over all " +
            std::to_string(results.Pairs.size()) +
            (results.Pairs.size() == 1 ? " pair)" : " pairs)"));
    else
        memo.Add(
            "Pairwise comparisons (difference = first - second; Holm and Bonferroni over the " +
            std::to_string(results.Pairs.size() - undefined) + " of " +
            std::to_string(results.Pairs.size()) + " pairs whose t is defined)");
    std::string line = Label("Pair", width);
    Column(line, "difference", 12);
    Column(line, "t", NumberWidth);
    Column(line, "df", 5);
    Column(line, "p", NumberWidth);
    Column(line, "Holm", NumberWidth);
    Column(line, "Bonferroni", NumberWidth);
    memo.Add(line);
    memo.Reserve(results.Pairs.size(), static_cast<std::size_t>(width) + 70);
    for (std::size_t i = 0; i < results.Pairs.size(); ++i) {
        const TPairResult& p = results.Pairs[i];
        line = Label(ConditionNameOf(results, p.First) + "vs" + ConditionNameOf(results, p.Second),
                     width);
        Column(line, Fixed(p.Difference, 6), 12);
        Column(line, Fixed(p.T, 4), NumberWidth);
        Column(line, Df(p.DF), 5);
        Column(line, p.Undefined ? std::string("-") : FormatExactP(p.P), NumberWidth);
        Column(line, FormatExactP(holm[i]), NumberWidth);
        Column(line, FormatExactP(bonferroni[i]), NumberWidth);
        memo.Add(line);
    }
}

}   // namespace

std::string FormatExactP(double p) {
    if (std::isnan(p)) return "-";
    if (p <= 0) return "0";
    if (p >= 0.001) return FormatFixed(p, 6);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3e", p);
    std::string text(buffer);
    const char separator = LocaleFormat().DecimalSeparator;
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

void AdjustedPairPValues(const TResults& results, std::vector<double>& holm,
                         std::vector<double>& bonferroni) {
    std::vector<double> p;
    p.reserve(results.Pairs.size());
    for (const TPairResult& pair : results.Pairs)
        p.push_back(pair.Undefined ? std::numeric_limits<double>::quiet_NaN() : pair.P);
    holm = HolmAdjusted(p);
    bonferroni = BonferroniAdjusted(p);
}

void AppendExtendedStatistics(const TResults& results, TResultsMemo& memo) {
    if (results.Effects.empty() && results.Pairs.empty()) return;
    int width = LabelLength("Effect");
    for (const TEffectResult& e : results.Effects) width = std::max(width, LabelLength(e.Label));
    memo.Add("");
    memo.Add("EXTENDED STATISTICS");
    if (!results.Effects.empty()) {
        AppendEffects(results, memo, width);
        AppendSphericity(results, memo, width);
    }
    AppendPairs(results, memo);
}

std::string ExtendedStatisticsText(const TResults& results, const std::string& eol) {
    TResultsMemo memo;
    AppendExtendedStatistics(results, memo);
    if (eol == "\n") return memo.Text();
    std::string text;
    text.reserve(memo.Text().size() + memo.LineCount() * eol.size());
    for (std::size_t i = 0; i < memo.LineCount(); ++i) {
        text += memo.Line(i);
        text += eol;
    }
    return text;
}
