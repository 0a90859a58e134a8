// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ExtendedReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AnovaReport.h"
#include "results/Pairwise.h"
#include "stats/NumberFormat.h"

namespace {

// A number right-aligned in a column of `width` characters, after two blanks.
void Column(std::string& line, std::string_view text, int width) {
    // Two blanks always come first. Text longer than width is not cut, so the line simply grows.
    // For example, "0.5" in width 10 becomes 2 + 7 blanks and then the text, 12 characters in all.
    line.append(2, ' ');
    if (static_cast<int>(text.size()) < width)
        line.append(static_cast<std::size_t>(width) - text.size(), ' ');
    line.append(text);
}

// The same for the text [text, end), written at `at` in a buffer with room for it and its
// padding (the lines of the pairs are formed in one buffer); returns the end.
char* ColumnAt(char* at, const char* text, const char* end, int width) {
    const int length = static_cast<int>(end - text);
    // Same rule as Column, counted in bytes. The caller must leave room for 2 + max(length, width)
    // bytes, and no terminator is written. For example, length 3 in width 5 gives a pad of 4.
    const int pad = 2 + (length < width ? width - length : 0);
    std::memset(at, ' ', static_cast<std::size_t>(pad));
    at += pad;
    std::memcpy(at, text, static_cast<std::size_t>(length));
    return at + length;
}

std::string Fixed(double value, int decimals, const TLocaleFormat& format) {
    // NaN and infinities both print as "-".
    return std::isfinite(value) ? FormatFixed(value, decimals, format) : std::string("-");
}

std::string Df(double df, const TLocaleFormat& format) {
    return std::isfinite(df) ? FormatDegreesOfFreedom(df, format) : std::string("-");
}

// The label column: label padded to width (characters, as the report counts them).
std::string Label(const std::string& label, int width) {
    const int length = LabelLength(label);
    // A label at or beyond width is returned unchanged, so an overlong name widens only its own
    // line.
    return length >= width ? label : PadText(label, width);
}

const std::string& ConditionNameOf(const TResults& results, int j) {
    // The static empty string lets an index out of range still return a reference that stays
    // valid.
    static const std::string none;
    const std::size_t k = static_cast<std::size_t>(j - 1);
    return j >= 1 && k < results.Conditions.size() ? results.Conditions[k].Name : none;
}

// FormatExactP(p, format) written at out (room for FixedTextCapacity characters); returns the
// end.
char* WriteExactP(char* out, double p, const TLocaleFormat& format) {
    // NaN is tested first: every comparison below is false for NaN, so it would otherwise fall
    // through to WriteSmallP. p ≤ 0 prints "0", p ≥ 0.001 gets six decimals, and smaller values go
    // to WriteSmallP.
    if (std::isnan(p)) {
        *out = '-';
        return out + 1;
    }
    if (p <= 0) {
        *out = '0';
        return out + 1;
    }
    if (p >= 0.001) return WriteFixed(out, p, 6, format);
    return WriteSmallP(out, p, format);
}

// Df(df, format) written at out (room for FixedTextCapacity characters); returns the end.
char* WriteDf(char* out, double df, const TLocaleFormat& format) {
    if (!std::isfinite(df)) {
        *out = '-';
        return out + 1;
    }
    // As FormatDegreesOfFreedom: to the nearest whole number, ties to even.
    const double whole = std::nearbyint(df);
    // Below 9e15 in magnitude the rounded value fits a long long, and to_chars writes its digits
    // directly. Anything larger goes through FormatDegreesOfFreedom and is copied in. Example of
    // the rounding: 2.5 → 2, 3.5 → 4.
    if (!(std::fabs(whole) < 9.0e15)) {
        const std::string text = FormatDegreesOfFreedom(df, format);
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    return std::to_chars(out, out + FixedTextCapacity, static_cast<long long>(whole)).ptr;
}

// These widths are shared by every table here, so their number and interval columns line up.
constexpr int NumberWidth = 10;
constexpr int IntervalWidth = 18;

// "[lower, upper]" with 4 decimals, "-" when the interval is not given.
std::string Interval(const TEffectEstimate& e, const TLocaleFormat& format) {
    // If either bound is missing the whole interval shows as "-". The estimate itself is never
    // printed here.
    if (!std::isfinite(e.Lower) || !std::isfinite(e.Upper)) return "-";
    std::string text = "[";
    text.append(FormatFixed(e.Lower, 4, format)).append(", ");
    text.append(FormatFixed(e.Upper, 4, format)).append("]");
    return text;
}

std::string FTestText(const TFTest& t, const TLocaleFormat& format) {
    // Example: Df1 2, Df2 27, F 3.1234 gives "F(2, 27) = 3.1234, p = " followed by the exact p.
    return "F(" + Df(t.Df1, format) + ", " + Df(t.Df2, format) + ") = " + Fixed(t.F, 4, format) +
           ", p = " + FormatExactP(t.P, format);
}

void AppendEffectSizes(const TResults& results, TResultsMemo& memo, int width,
                       const TLocaleFormat& format) {
    const TFollowUp& follow = results.FollowUp;
    // Rows pair effects and follow-up entries by index, so the section is left out unless there is
    // exactly one follow-up entry per effect.
    if (follow.Effects.size() != results.Effects.size() || results.Effects.empty()) return;
    memo.Add("");
    memo.Add("Effect sizes (omega^2 and partial omega^2; partial eta^2 with its 90% CI)");
    std::string line = Label("Effect", width);
    Column(line, "omega^2", NumberWidth);
    Column(line, "partial omega^2", 15);
    Column(line, "partial eta^2", 13);
    Column(line, "90% CI", IntervalWidth);
    memo.Add(line);
    for (std::size_t i = 0; i < results.Effects.size(); ++i) {
        const TFollowUpEffect& f = follow.Effects[i];
        line = Label(results.Effects[i].Label, width);
        Column(line, Fixed(f.OmegaSquared, 6, format), NumberWidth);
        Column(line, Fixed(f.PartialOmegaSquared, 6, format), 15);
        Column(line, Fixed(f.PartialEtaSquared90.Estimate, 6, format), 13);
        Column(line, Interval(f.PartialEtaSquared90, format), IntervalWidth);
        memo.Add(line);
    }
}

void AppendAssumptions(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const TFollowUp& follow = results.FollowUp;
    // Without follow-up figures the whole section is left out. With no variance tests, only the
    // Shapiro-Wilk line follows the heading.
    if (!follow.Present) return;
    memo.Add("");
    memo.Add("Assumption checks");
    if (!follow.Variance.empty()) {
        memo.Add(
            "Equal variances across the between-subject cells (Levene: mean-centred; "
            "Brown-Forsythe: median-centred)");
        for (const TVarianceTests& v : follow.Variance) {
            // A test over all cells gets only the two-blank indent. A test at one within-subject
            // condition is prefixed by that condition's name.
            const std::string prefix = v.Within.empty() ? "  " : "  " + v.Within + ": ";
            memo.Add(prefix + "Levene " + FTestText(v.Levene, format) + "; Brown-Forsythe " +
                     FTestText(v.BrownForsythe, format));
        }
    }
    const TShapiroWilk& sw = follow.Residuals;
    // n is always printed. W and p show "-" when the test is not defined.
    memo.Add(
        "Shapiro-Wilk test of the residuals (n = " + FormatFixed(follow.ResidualCount, 0, format) +
        "): W = " + (sw.Defined ? Fixed(sw.W, 6, format) : std::string("-")) +
        ", p = " + (sw.Defined ? FormatExactP(sw.P, format) : std::string("-")));
}

void AppendWelch(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const TFollowUp& follow = results.FollowUp;
    if (!follow.HasWelch) return;
    memo.Add("");
    memo.Add("Welch's ANOVA (unequal variances): F(" + Df(follow.Welch.Df1, format) + ", " +
             Fixed(follow.Welch.Df2, 4, format) + ") = " + Fixed(follow.Welch.F, 4, format) +
             ", p = " + FormatExactP(follow.Welch.P, format));
    if (follow.GamesHowell.empty()) return;
    // A pair label is two names plus "vs". 2 × the longest name + 2 covers every pair: names "ctl"
    // and "drug" give 2 × 4 + 2 = 10 ≥ 9.
    int width = LabelLength("Pair");
    for (const TConditionResult& c : results.Conditions)
        width = std::max(width, 2 * LabelLength(c.Name) + 2);
    memo.Add("Games-Howell comparisons (difference = second - first)");
    std::string line = Label("Pair", width);
    Column(line, "difference", 12);
    Column(line, "SE", NumberWidth);
    Column(line, "t", NumberWidth);
    Column(line, "df", NumberWidth);
    Column(line, "p", NumberWidth);
    Column(line, "95% CI", 24);
    memo.Add(line);
    for (const TGamesHowellPair& p : follow.GamesHowell) {
        // The Games-Howell pairs index conditions from 0, so they are shifted to ConditionNameOf's
        // count from 1.
        line = Label(ConditionNameOf(results, p.First + 1) + "vs" +
                         ConditionNameOf(results, p.Second + 1),
                     width);
        Column(line, Fixed(p.Difference, 6, format), 12);
        Column(line, Fixed(p.SE, 6, format), NumberWidth);
        Column(line, Fixed(p.T, 4, format), NumberWidth);
        Column(line, Fixed(p.Df, 4, format), NumberWidth);
        Column(line, FormatExactP(p.P, format), NumberWidth);
        Column(line, Interval({p.Difference, p.Lower, p.Upper}, format), 24);
        memo.Add(line);
    }
}

void AppendConditionFigures(const TResults& results, TResultsMemo& memo,
                            const TLocaleFormat& format) {
    const TFollowUp& follow = results.FollowUp;
    // Figures are matched to conditions by index, so the table needs exactly one per condition.
    if (follow.Conditions.size() != results.Conditions.size() || results.Conditions.empty()) return;
    int width = LabelLength("Condition");
    for (const TConditionResult& c : results.Conditions)
        width = std::max(width, LabelLength(c.Name));
    memo.Add("");
    memo.Add("Conditions (95% CI half-width with the exact t quantile; exact SE of skewness)");
    std::string line = Label("Condition", width);
    Column(line, "CI95", 12);
    Column(line, "skew", NumberWidth);
    Column(line, "SE skew", NumberWidth);
    Column(line, "z skew", NumberWidth);
    memo.Add(line);
    // Each line is about width + 50 bytes: 2 + 12 for the CI column, plus 3 × (2 + 10) for the
    // other three.
    memo.Reserve(results.Conditions.size(), static_cast<std::size_t>(width) + 50);
    for (std::size_t i = 0; i < results.Conditions.size(); ++i) {
        const TConditionResult& c = results.Conditions[i];
        const TFollowUpCondition& f = follow.Conditions[i];
        line = Label(c.Name, width);
        Column(line, Fixed(f.CI95, 6, format), 12);
        Column(line, Fixed(c.Skew, 4, format), NumberWidth);
        Column(line, Fixed(f.SkewSE, 4, format), NumberWidth);
        // z skew is skew / SkewSE. When the SE is not finite, that value is passed on instead, so
        // the cell prints "-".
        Column(line, Fixed(std::isfinite(f.SkewSE) ? c.Skew / f.SkewSE : f.SkewSE, 4, format),
               NumberWidth);
        memo.Add(line);
    }
}

void AppendEffects(const TResults& results, TResultsMemo& memo, int width,
                   const TLocaleFormat& format) {
    std::string line = Label("Effect", width);
    // The df columns are 5 wide; a longer df pushes the rest of its line to the right.
    Column(line, "df1", 5);
    Column(line, "df2", 5);
    Column(line, "F", NumberWidth);
    Column(line, "p", NumberWidth);
    Column(line, "partial eta^2", 13);
    Column(line, "generalized eta^2", 17);
    memo.Add(line);
    for (const TEffectResult& e : results.Effects) {
        line = Label(e.Label, width);
        Column(line, Df(e.DF, format), 5);
        Column(line, Df(e.ErrorDF, format), 5);
        Column(line, Fixed(e.F, 4, format), NumberWidth);
        Column(line, FormatExactP(e.P, format), NumberWidth);
        Column(line, Fixed(e.Extended.PartialEtaSquared, 6, format), 13);
        Column(line, Fixed(e.Extended.GeneralizedEtaSquared, 6, format), 17);
        memo.Add(line);
    }
}

void AppendSphericity(const TResults& results, TResultsMemo& memo, int width,
                      const TLocaleFormat& format) {
    // The section appears only when at least one effect has sphericity figures; other effects are
    // skipped in its rows.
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
        // Without Mauchly's test the four test cells are "-", but both epsilons and their p values
        // are still printed. The note after the table says why.
        if (x.HasMauchly) {
            Column(line, Fixed(x.Mauchly.W, 6, format), NumberWidth);
            Column(line, Fixed(x.Mauchly.ChiSquare, 4, format), NumberWidth);
            Column(line, Df(x.Mauchly.DF, format), 4);
            Column(line, FormatExactP(x.Mauchly.P, format), NumberWidth);
        } else {
            singular = true;
            Column(line, "-", NumberWidth);
            Column(line, "-", NumberWidth);
            Column(line, "-", 4);
            Column(line, "-", NumberWidth);
        }
        Column(line, Fixed(x.GreenhouseGeisserEpsilon, 4, format), NumberWidth);
        Column(line, FormatExactP(x.GreenhouseGeisserP, format), NumberWidth);
        Column(line, Fixed(x.HuynhFeldtEpsilon, 4, format), NumberWidth);
        Column(line, FormatExactP(x.HuynhFeldtP, format), NumberWidth);
        memo.Add(line);
    }
    // The note is written once, after the table, however many effects lacked the test.
    if (singular)
        memo.Add(
            "- Mauchly's test needs at least as many subjects (less groups) as "
            "within-subject df.");
}

// Degrees of freedom: whole numbers as such, others with 4 decimals.
std::string DfOrFraction(double df, const TLocaleFormat& format) {
    // Example: 3 prints as a whole number; 2.5 prints as 2.5000.
    return std::isfinite(df) && df == std::round(df) ? Df(df, format) : Fixed(df, 4, format);
}

void AppendMultivariate(const TResults& results, TResultsMemo& memo, int width,
                        const TLocaleFormat& format) {
    const std::vector<TWithinMultivariate>& tests = results.FollowUp.Factors.Multivariate;
    if (tests.empty()) return;
    memo.Add("");
    memo.Add(
        "Multivariate tests (effects with a within-subject part of 2 or more df; "
        "approximate F)");
    std::string line = Label("Effect", width);
    line.append(2, ' ');
    line.append(PadText("test", 16));
    Column(line, "statistic", NumberWidth);
    Column(line, "F", NumberWidth);
    Column(line, "df1", 7);
    Column(line, "df2", 9);
    Column(line, "p", NumberWidth);
    memo.Add(line);
    for (const TWithinMultivariate& m : tests) {
        // Each multivariate effect gives four rows, always in this order, and each row repeats the
        // effect's label.
        const std::pair<const char*, const TMultivariateTest*> rows[] = {{"Pillai",
                                                                          &m.Tests.Pillai},
                                                                         {"Wilks", &m.Tests.Wilks},
                                                                         {"Hotelling-Lawley",
                                                                          &m.Tests.HotellingLawley},
                                                                         {"Roy", &m.Tests.Roy}};
        for (const auto& [name, t] : rows) {
            line = Label(m.Label, width);
            line.append(2, ' ');
            line.append(PadText(name, 16));
            Column(line, Fixed(t->Statistic, 6, format), NumberWidth);
            Column(line, Fixed(t->F, 4, format), NumberWidth);
            Column(line, DfOrFraction(t->Df1, format), 7);
            Column(line, DfOrFraction(t->Df2, format), 9);
            Column(line, FormatExactP(t->P, format), NumberWidth);
            memo.Add(line);
        }
    }
}

std::string JoinLevels(const std::vector<std::string>& levels) {
    std::string text;
    for (const std::string& level : levels) {
        // Levels are joined by '_': {"a1", "b2"} gives "a1_b2".
        if (!text.empty()) text += '_';
        text += level;
    }
    return text;
}

void AppendMarginalMeans(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const std::vector<TMarginalMeans>& all = results.FollowUp.Factors.MarginalMeans;
    if (all.empty()) return;
    memo.Add("");
    memo.Add("Estimated marginal means (cells weighted equally; 95% CI with the exact t quantile)");
    for (const TMarginalMeans& m : all) {
        std::string effect;
        for (const std::string& name : m.FactorNames) {
            // The effect's factors are joined by '*', e.g. "A*B".
            if (!effect.empty()) effect += '*';
            effect += name;
        }
        // Each factor combination's table is sized on its own, so tables of different effects do
        // not share a first-column width.
        int width = LabelLength(effect);
        for (const TMarginalMean& mean : m.Means)
            width = std::max(width, LabelLength(JoinLevels(mean.Levels)));
        std::string line = Label(effect, width);
        Column(line, "mean", 12);
        Column(line, "SE", NumberWidth);
        Column(line, "df", 5);
        Column(line, "95% CI", 24);
        memo.Add(line);
        for (const TMarginalMean& mean : m.Means) {
            line = Label(JoinLevels(mean.Levels), width);
            Column(line, Fixed(mean.Mean, 6, format), 12);
            Column(line, Fixed(mean.SE, 6, format), NumberWidth);
            Column(line, Df(mean.Df, format), 5);
            Column(line, Interval({mean.Mean, mean.Lower, mean.Upper}, format), 24);
            memo.Add(line);
        }
    }
}

// The width of a table's first column: its heading and the pairs of its levels.
int PostHocLabelWidth(const std::string& heading, const std::vector<std::string>& levelNames) {
    int width = LabelLength(heading);
    // As with the Games-Howell labels, 2 × the longest level name + 2 fits any "XvsY" of this
    // factor's levels.
    for (const std::string& level : levelNames) width = std::max(width, 2 * LabelLength(level) + 2);
    return width;
}

// One table of pairs of a factor's levels under its heading, the first column at least
// minWidth wide.
void AppendPostHocTable(const std::string& heading, const std::vector<std::string>& levelNames,
                        bool within, const std::vector<TPostHocPair>& pairs, TResultsMemo& memo,
                        const TLocaleFormat& format, int minWidth = 0) {
    // minWidth lets AppendSimpleEffects give a run of tables one first-column width.
    const int width = std::max(minWidth, PostHocLabelWidth(heading, levelNames));
    std::string line = Label(heading, width);
    Column(line, "difference", 12);
    Column(line, "SE", NumberWidth);
    Column(line, "t", NumberWidth);
    Column(line, "df", 5);
    Column(line, "p", NumberWidth);
    Column(line, "95% CI", 24);
    // The heading and every row test within the same way, so the Holm and Bonferroni columns stay
    // under their headings.
    if (!within) Column(line, "Tukey p", NumberWidth);
    Column(line, "Holm", NumberWidth);
    Column(line, "Bonferroni", NumberWidth);
    memo.Add(line);
    for (const TPostHocPair& p : pairs) {
        // Pairs index levelNames from 0.
        line = Label(levelNames[static_cast<std::size_t>(p.First)] + "vs" +
                         levelNames[static_cast<std::size_t>(p.Second)],
                     width);
        Column(line, Fixed(p.Difference, 6, format), 12);
        Column(line, Fixed(p.SE, 6, format), NumberWidth);
        Column(line, Fixed(p.T, 4, format), NumberWidth);
        Column(line, Df(p.Df, format), 5);
        Column(line, FormatExactP(p.P, format), NumberWidth);
        Column(line, Interval({p.Difference, p.Lower, p.Upper}, format), 24);
        if (!within) Column(line, FormatExactP(p.Tukey, format), NumberWidth);
        Column(line, FormatExactP(p.Holm, format), NumberWidth);
        Column(line, FormatExactP(p.Bonferroni, format), NumberWidth);
        memo.Add(line);
    }
}

void AppendPostHoc(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const std::vector<TPostHocFactor>& all = results.FollowUp.Factors.PostHoc;
    if (all.empty()) return;
    memo.Add("");
    memo.Add(
        "Post hoc comparisons per factor on the marginal means (difference = first - second; "
        "95% CI unadjusted; Tukey for between-subject factors, Holm and Bonferroni over the "
        "factor's pairs)");
    // Within-subject factors compare paired means.
    for (const TPostHocFactor& f : all)
        AppendPostHocTable(f.Within ? f.Name + " (paired)" : f.Name, f.LevelNames, f.Within,
                           f.Pairs, memo, format);
}

void AppendSimpleEffects(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const std::vector<TSimpleEffects>& all = results.FollowUp.Factors.SimpleEffects;
    if (all.empty()) return;
    memo.Add("");
    memo.Add(
        "Simple effects: pairs of a factor's levels at each level of another factor, any third "
        "factor averaged (difference = first - second; 95% CI unadjusted; Tukey for "
        "between-subject factors, Holm and Bonferroni over the pairs at that level)");
    // One first-column width for the whole block, so that its tables line up.
    const auto headingOf = [](const TSimpleEffects& e, std::size_t b) {
        // Example: Name "A", ByName "B", level "b1", within gives "A at B = b1 (paired)".
        std::string heading = e.Name;
        heading.append(" at ").append(e.ByName).append(" = ").append(e.ByLevelNames[b]);
        if (e.Within) heading.append(" (paired)");
        return heading;
    };
    // Two passes over the same headings: the first finds the widest, the second writes every table
    // at that width.
    int width = 0;
    for (const TSimpleEffects& e : all)
        for (std::size_t b = 0; b < e.At.size(); ++b)
            width = std::max(width, PostHocLabelWidth(headingOf(e, b), e.LevelNames));
    for (const TSimpleEffects& e : all)
        for (std::size_t b = 0; b < e.At.size(); ++b)
            AppendPostHocTable(headingOf(e, b), e.LevelNames, e.Within, e.At[b], memo, format,
                               width);
}

void AppendPairs(const TResults& results, TResultsMemo& memo, const TLocaleFormat& format) {
    const TPairSummary summary = PairSummary(results);
    // Without pairs nothing is written, not even the heading.
    if (summary.Count == 0) return;
    // Holm's step-down needs the p values in order of size: the run keeps the p values alone
    // (8 bytes a pair) and the few small enough to matter are sorted here (see
    // THolmAdjustment); Holm's and Bonferroni's values are made one by one as the pairs are
    // made again.
    THolmAdjustment holm = PairHolmAdjustment(results);
    // Bonferroni multiplies each p by summary.Counted, not by the number of listed pairs.
    const double counted = static_cast<double>(summary.Counted);
    int width = LabelLength("Pair");
    std::size_t longest = 0;
    for (const TConditionResult& c : results.Conditions)
        longest = std::max(longest, static_cast<std::size_t>(LabelLength(c.Name)));
    // One width from the longest name serves every pair line.
    width = std::max(width, static_cast<int>(2 * longest + 2));
    memo.Add("");
    if (summary.Undefined == 0)
        memo.Add(
            "Pairwise comparisons (difference = first - second; Holm and Bonferroni over all " +
            std::to_string(summary.Count) + (summary.Count == 1 ? " pair)" : " pairs)"));
    else
        memo.Add(
            "Pairwise comparisons (difference = first - second; Holm and Bonferroni over the " +
            std::to_string(summary.Count - summary.Undefined) + " of " +
            std::to_string(summary.Count) + " pairs whose t is defined)");
    // The extra columns need pair figures. Each group appears only if at least one pair has it,
    // and the header and the rows test the same flags.
    const bool extra = PairFiguresGiven(results);
    const bool tukey = extra && summary.AnyQ;
    const bool paired = extra && summary.AnyPaired;
    const bool independent = extra && summary.AnyIndependent;
    std::string line = Label("Pair", width);
    Column(line, "difference", 12);
    Column(line, "t", NumberWidth);
    Column(line, "df", 5);
    Column(line, "p", NumberWidth);
    Column(line, "Holm", NumberWidth);
    Column(line, "Bonferroni", NumberWidth);
    if (tukey) Column(line, "Tukey p", NumberWidth);
    if (paired) {
        Column(line, "d_z", 8);
        Column(line, "d_z 95% CI", IntervalWidth);
    }
    if (independent) {
        Column(line, "d", 8);
        Column(line, "d 95% CI", IntervalWidth);
        Column(line, "g", 8);
        Column(line, "g 95% CI", IntervalWidth);
    }
    if (extra) Column(line, "d_av", 8);
    memo.Add(line);
    // About width + 150 bytes a line.
    memo.Reserve(summary.Count, static_cast<std::size_t>(width) + 150);
    // The list can be half a million lines long: the lines are formed one after another in a
    // block, which goes to the memo whole (a streamed memo writes a large block out without
    // copying it), with no string made per number. Names of plain ASCII are padded by their
    // byte count, which is then their length in characters.
    std::vector<char> ascii(results.Conditions.size());
    for (std::size_t c = 0; c < ascii.size(); ++c) {
        const std::string& name = results.Conditions[c].Name;
        // ascii[c] is nonzero when every byte of condition c's name is below 0x80.
        ascii[c] = std::all_of(name.begin(), name.end(),
                               [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    }
    // j counts from 1, as in ConditionNameOf.
    const auto plainName = [&](int j) {
        const std::size_t k = static_cast<std::size_t>(j - 1);
        return j >= 1 && k < ascii.size() && ascii[k];
    };
    // Each line's numbers go straight into the block after the lines before it: the label,
    // then at most 15 columns of at most 64 characters each (an interval holds two numbers).
    constexpr std::size_t BlockBytes = 128 * 1024;
    std::string buffer;
    std::size_t used = 0;   // the bytes of the block's lines, each ended by '\n'
    std::vector<std::size_t> ends;
    // The memo gets the block's bytes and each line's end offset, measured from the block's start
    // with the '\n' left out. Then used resets to 0, while the buffer keeps its size.
    const auto addBlock = [&] {
        if (ends.empty()) return;
        memo.AddFormed(std::string_view(buffer.data(), used), ends);
        used = 0;
        ends.clear();
    };
    // Holds one number, or an interval's two numbers with "[", ", " and "]".
    char number[2 * FixedTextCapacity + 8];
    char* at = nullptr;
    // A number in fixed notation goes straight into its place after its padding.
    const auto fixed4 = [&](double value, int columnWidth) {
        if (std::isfinite(value)) {
            at = WriteFixedColumn<4>(at, value, columnWidth, format);
        } else {
            number[0] = '-';
            at = ColumnAt(at, number, number + 1, columnWidth);
        }
    };
    // Most adjusted p values of a long list are 1: their column is written once.
    char one[32 + FixedTextCapacity];
    // p = 1 is formed once, already padded to NumberWidth, and copied for each line.
    const std::size_t oneLength =
        static_cast<std::size_t>(WriteFixedColumn<6>(one, 1.0, NumberWidth, format) - one);
    const auto exactP = [&](double value) {
        if (value == 1.0) {
            std::memcpy(at, one, oneLength);
            at += oneLength;
        } else if (std::isfinite(value) && value >= 0.001) {
            at = WriteFixedColumn<6>(at, value, NumberWidth, format);
        } else {
            at = ColumnAt(at, number, WriteExactP(number, value, format), NumberWidth);
        }
    };
    // The pairs of a design share their df or a few: the last one's column is kept.
    char df[FixedTextCapacity + 40];
    std::size_t dfLength = 0;
    // lastDf starts as NaN, and NaN equals nothing, so the first pair always forms its df column.
    double lastDf = std::numeric_limits<double>::quiet_NaN();
    const auto interval = [&](const TEffectEstimate& e) {
        char* end = number;
        if (!std::isfinite(e.Lower) || !std::isfinite(e.Upper)) {
            *end++ = '-';
        } else {
            *end++ = '[';
            end = WriteFixed(end, e.Lower, 4, format);
            *end++ = ',';
            *end++ = ' ';
            end = WriteFixed(end, e.Upper, 4, format);
            *end++ = ']';
        }
        at = ColumnAt(at, number, end, IntervalWidth);
    };
    // The room one line's columns can take: 15 columns, each 2 blanks plus up to 2 ×
    // FixedTextCapacity + 8 bytes.
    constexpr std::size_t Columns = 15 * (2 + 2 * FixedTextCapacity + 8);
    ForEachPair(results, [&](std::size_t i, const TPairResult& p) {
        const std::string& first = ConditionNameOf(results, p.First);
        const std::string& second = ConditionNameOf(results, p.Second);
        const std::size_t label = first.size() + 2 + second.size();
        // ASCII names are padded by byte count right in the block. Other labels go through Label,
        // which counts characters.
        if (plainName(p.First) && plainName(p.Second)) {
            // The label and its padding straight into the buffer.
            const std::size_t padded = std::max(label, static_cast<std::size_t>(width));
            // The first resize reserves at least BlockBytes + 4096 bytes. Since a block is flushed
            // once it reaches BlockBytes, later lines usually fit without growing it again.
            if (buffer.size() < used + padded + Columns + 1)
                buffer.resize(std::max(used + padded + Columns + 1, BlockBytes + 4096));
            char* out = buffer.data() + used;
            std::memcpy(out, first.data(), first.size());
            std::memcpy(out + first.size(), "vs", 2);
            std::memcpy(out + first.size() + 2, second.data(), second.size());
            std::memset(out + label, ' ', padded - label);
            at = out + padded;
        } else {
            line.clear();
            line.append(first).append("vs").append(second);
            line = Label(line, width);
            if (buffer.size() < used + line.size() + Columns + 1)
                buffer.resize(std::max(used + line.size() + Columns + 1, BlockBytes + 4096));
            std::memcpy(buffer.data() + used, line.data(), line.size());
            at = buffer.data() + used + line.size();
        }
        if (std::isfinite(p.Difference)) {
            at = WriteFixedColumn<6>(at, p.Difference, 12, format);
        } else {
            number[0] = '-';
            at = ColumnAt(at, number, number + 1, 12);
        }
        fixed4(p.T, NumberWidth);
        // The df column is formed again only when a pair's df differs from the one before.
        if (!(p.DF == lastDf)) {
            lastDf = p.DF;
            dfLength = static_cast<std::size_t>(
                ColumnAt(df, number, WriteDf(number, p.DF, format), 5) - df);
        }
        std::memcpy(at, df, dfLength);
        at += dfLength;
        // A pair whose t is undefined gets NaN as its p. Its p, Holm and Bonferroni cells then
        // print "-".
        const double pValue = p.Undefined ? std::numeric_limits<double>::quiet_NaN() : p.P;
        exactP(pValue);
        // holm.Next is called exactly once per pair, in ForEachPair's order, as PairHolmAdjustment
        // prepared it.
        exactP(holm.Next(pValue));
        exactP(BonferroniAdjusted(pValue, counted));
        if (extra) {
            const TFollowUpPair f = PairFigures(results, i, p);
            if (tukey) exactP(f.TukeyP);
            if (paired) {
                fixed4(f.Dz.Estimate, 8);
                interval(f.Dz);
            }
            if (independent) {
                fixed4(f.D.Estimate, 8);
                interval(f.D);
                fixed4(f.G.Estimate, 8);
                interval(f.G);
            }
            fixed4(f.Dav.Estimate, 8);
        }
        // The line's end offset is taken before its '\n'.
        ends.push_back(static_cast<std::size_t>(at - buffer.data()));
        *at++ = '\n';
        used = static_cast<std::size_t>(at - buffer.data());
        // The block is flushed as soon as it reaches BlockBytes. The last, partial block is
        // flushed after the loop.
        if (used >= BlockBytes) addBlock();
    });
    addBlock();
}

}   // namespace

std::string FormatExactP(double p, const TLocaleFormat& format) {
    char buffer[FixedTextCapacity];
    // FixedTextCapacity bytes hold any text WriteExactP writes.
    return std::string(buffer, WriteExactP(buffer, p, format));
}

void AdjustedPairPValues(const TResults& results, std::vector<double>& holm,
                         std::vector<double>& bonferroni) {
    // All Holm and Bonferroni values are made at once from the full list of p values, unlike
    // AppendPairs, which makes them one pair at a time.
    const std::vector<double> p = PairPValues(results);
    holm = HolmAdjusted(p);
    bonferroni = BonferroniAdjusted(p);
}

bool PairFiguresGiven(const TResults& results) {
    // A replay works out each pair's figures again, so they are available whenever follow-up
    // figures exist. Otherwise the stored figures must match the pairs one-to-one.
    if (results.PairReplay) return results.FollowUp.Present;
    return results.FollowUp.Pairs.size() == results.Pairs.size();
}

TFollowUpPair PairFigures(const TResults& results, std::size_t index, const TPairResult& pair) {
    // Stored figures are taken by index; a replay, or an index beyond them, computes them from the
    // pair.
    if (!results.PairReplay && index < results.FollowUp.Pairs.size())
        return results.FollowUp.Pairs[index];
    return FollowUpPairFigures(results, pair);
}

void AppendExtendedStatistics(const TResults& results, TResultsMemo& memo,
                              const TLocaleFormat& format, bool simpleEffects) {
    // Nothing is written, not even the heading, when there are neither effects nor pairs.
    if (results.Effects.empty() && PairSummary(results).Count == 0) return;
    // This first-column width is shared by the effects, sphericity, multivariate and effect-size
    // tables, so they line up.
    int width = LabelLength("Effect");
    for (const TEffectResult& e : results.Effects) width = std::max(width, LabelLength(e.Label));
    memo.Add("");
    memo.Add("EXTENDED STATISTICS");
    if (!results.Effects.empty()) {
        AppendEffects(results, memo, width, format);
        AppendSphericity(results, memo, width, format);
        AppendMultivariate(results, memo, width, format);
        AppendEffectSizes(results, memo, width, format);
    }
    AppendAssumptions(results, memo, format);
    AppendWelch(results, memo, format);
    AppendMarginalMeans(results, memo, format);
    AppendPostHoc(results, memo, format);
    if (simpleEffects) AppendSimpleEffects(results, memo, format);
    AppendConditionFigures(results, memo, format);
    AppendPairs(results, memo, format);
}

std::string ExtendedStatisticsText(const TResults& results, const std::string& eol,
                                   const TLocaleFormat& format, bool simpleEffects) {
    TResultsMemo memo;
    AppendExtendedStatistics(results, memo, format, simpleEffects);
    // For "\n" the memo's text is returned as it stands. Any other ending, such as "\r\n",
    // rebuilds the text line by line.
    if (eol == "\n") return memo.Text();
    std::string text;
    text.reserve(memo.Text().size() + memo.LineCount() * eol.size());
    for (std::size_t i = 0; i < memo.LineCount(); ++i) {
        text += memo.Line(i);
        text += eol;
    }
    return text;
}
