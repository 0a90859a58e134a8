// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsJson.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

#include "results/ExtendedReport.h"
#include "results/Pairwise.h"
#include "sheet/Transforms.h"
#include "stats/Utf8.h"

namespace {

// Appends the shortest text that reads back as value, or null when it is not finite.
void AppendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // A whole number below 10^5 is its digits, which the shortest form is then (from 10^5 on
    // "1e+05" can be shorter); the integer conversion is much the quicker. -0 keeps its sign.
    if (value > -1e5 && value < 1e5 && value == static_cast<double>(static_cast<int>(value)) &&
        (value != 0 || !std::signbit(value))) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(value));
        out.append(buffer, result.ptr);
        return;
    }
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // A run of characters that stand for themselves goes in at once.
        std::size_t plain = i;
        while (plain < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') break;
            ++plain;
        }
        if (plain > i) {
            out.append(text, i, plain - i);
            i = plain;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
                continue;
            }
            out.append(text, i, length);
            i += length;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

// A small writer that keeps track of commas and indentation. With a sink the text goes out in
// pieces as it is written (a document of half a million pairs is never held whole); without
// one it is kept for Finish.
class TJsonWriter {
public:
    explicit TJsonWriter(TLineSink* sink = nullptr) : sink_(sink) {}

    void BeginObject(const char* key = nullptr) { Open(key, '{'); }
    void EndObject() { Close('}'); }
    void BeginArray(const char* key = nullptr) { Open(key, '['); }
    void EndArray() { Close(']'); }

    void Number(const char* key, double value) {
        Separate();
        Key(key);
        AppendJsonNumber(text_, value);
    }
    void Integer(const char* key, long long value) {
        Separate();
        Key(key);
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text_.append(buffer, result.ptr);
    }
    void String(const char* key, std::string_view value) {
        Separate();
        Key(key);
        AppendJsonString(text_, value);
    }
    void Bool(const char* key, bool value) { Value(key, value ? "true" : "false"); }
    void Null(const char* key) { Value(key, "null"); }

    // Ends the document with its line end: the whole text without a sink, else what is left
    // goes to the sink (and nothing is returned).
    std::string Finish() {
        text_ += '\n';
        if (!sink_) return std::move(text_);
        sink_->Write(text_);
        text_.clear();
        return {};
    }

private:
    static constexpr std::size_t Chunk = 256 * 1024;

    struct TLevel {
        bool First = true;
    };

    void Separate() {
        if (sink_ && text_.size() >= Chunk) {
            sink_->Write(text_);
            text_.clear();
        }
        if (levels_.empty()) return;
        if (!levels_.back().First) text_ += ',';
        levels_.back().First = false;
        text_ += '\n';
        text_.append(2 * levels_.size(), ' ');
    }
    // Keys are this writer's own names, which need no escapes.
    void Key(const char* key) {
        if (key) {
            text_ += '"';
            text_.append(key);
            text_.append("\": ");
        }
    }
    void Value(const char* key, const char* value) {
        Separate();
        Key(key);
        text_ += value;
    }
    void Open(const char* key, char bracket) {
        Separate();
        Key(key);
        text_ += bracket;
        levels_.push_back({});
    }
    void Close(char bracket) {
        const bool empty = levels_.back().First;
        levels_.pop_back();
        if (!empty) {
            text_ += '\n';
            text_.append(2 * levels_.size(), ' ');
        }
        text_ += bracket;
    }

    TLineSink* sink_;
    std::string text_;
    std::vector<TLevel> levels_;
};

void WriteFTest(TJsonWriter& w, const char* key, const TFTest& t) {
    w.BeginObject(key);
    w.Number("f", t.F);
    w.Number("df1", t.Df1);
    w.Number("df2", t.Df2);
    w.Number("p", t.P);
    w.EndObject();
}

void WriteEffectSize(TJsonWriter& w, const char* key, const TEffectEstimate& e) {
    if (std::isnan(e.Estimate) && std::isnan(e.Lower) && std::isnan(e.Upper)) return;
    w.BeginObject(key);
    w.Number("estimate", e.Estimate);
    w.Number("lower", e.Lower);
    w.Number("upper", e.Upper);
    w.EndObject();
}

const char* TransformName(TTransform transform) {
    for (const TTransformItem& item : TransformItems())
        if (item.Tag == transform) return item.Option;
    return "none";
}

void WriteDesign(TJsonWriter& w, const TDesign& design, const std::vector<int>& groupSizes) {
    w.BeginObject("design");
    w.Integer("kind", DesignKindCode(design.Kind));
    w.String("kindText", DesignKindText(design.Kind));
    // The factors in use, as the analysis normalises them: B only with two levels or more,
    // C only when B is used as well.
    int factorCount = 1;
    if (design.B().Levels >= 2) factorCount = design.C().Levels >= 2 ? 3 : 2;
    w.BeginArray("factors");
    for (int f = 0; f < factorCount; ++f) {
        const TFactor& factor = design.Factors[static_cast<std::size_t>(f)];
        w.BeginObject();
        w.String("name", factor.Name);
        w.Integer("levels", factor.Levels);
        w.BeginArray("levelNames");
        for (int level = 0; level < factor.Levels; ++level) {
            w.String(nullptr, level < static_cast<int>(factor.LevelNames.size())
                                  ? factor.LevelNames[static_cast<std::size_t>(level)]
                                  : std::string());
        }
        w.EndArray();
        w.Bool("within", factor.Within);
        w.EndObject();
    }
    w.EndArray();
    // Groups of different sizes: their subjects, in the order of the groups' columns.
    if (!groupSizes.empty()) {
        w.BeginArray("groupSizes");
        for (int size : groupSizes) w.Integer(nullptr, size);
        w.EndArray();
    }
    w.EndObject();
}

void WriteMultivariateTest(TJsonWriter& w, const char* key, const TMultivariateTest& t) {
    w.BeginObject(key);
    w.Number("statistic", t.Statistic);
    w.Number("f", t.F);
    w.Number("df1", t.Df1);
    w.Number("df2", t.Df2);
    w.Number("p", t.P);
    w.EndObject();
}

void WriteMultivariate(TJsonWriter& w, const TResults& results, int term) {
    for (const TWithinMultivariate& m : results.FollowUp.Factors.Multivariate) {
        if (m.Term != term) continue;
        w.BeginObject("multivariate");
        w.Integer("contrasts", m.Contrasts);
        w.Number("hypothesisDf", m.HypothesisDf);
        w.Number("errorDf", m.ErrorDf);
        WriteMultivariateTest(w, "pillai", m.Tests.Pillai);
        WriteMultivariateTest(w, "wilks", m.Tests.Wilks);
        WriteMultivariateTest(w, "hotellingLawley", m.Tests.HotellingLawley);
        WriteMultivariateTest(w, "roy", m.Tests.Roy);
        w.EndObject();
    }
}

void WriteEffects(TJsonWriter& w, const TResults& results) {
    w.BeginArray("effects");
    const std::vector<TFollowUpEffect>& follow = results.FollowUp.Effects;
    for (std::size_t i = 0; i < results.Effects.size(); ++i) {
        const TEffectResult& e = results.Effects[i];
        w.BeginObject();
        w.Integer("term", e.Term);
        w.String("label", e.Label);
        w.Number("df", e.DF);
        w.Number("errorDf", e.ErrorDF);
        w.Number("ss", e.SS);
        w.Number("errorSs", e.ErrorSS);
        w.Number("f", e.F);
        w.Number("p", e.P);
        w.Number("errorMs", e.ErrorMS);
        const TExtendedEffect& x = e.Extended;
        w.Number("partialEtaSquared", x.PartialEtaSquared);
        w.Number("generalizedEtaSquared", x.GeneralizedEtaSquared);
        // Every effect with a within-subject part of 2 or more df; where the report's line
        // corrects the effect these are that line's numbers.
        if (x.HasSphericity()) {
            w.BeginObject("greenhouseGeisser");
            w.Number("epsilon", x.GreenhouseGeisserEpsilon);
            w.Number("p", x.GreenhouseGeisserP);
            w.EndObject();
            w.BeginObject("huynhFeldt");
            w.Number("epsilon", x.HuynhFeldtEpsilon);
            w.Number("p", x.HuynhFeldtP);
            w.EndObject();
            if (x.HasMauchly) {
                w.BeginObject("mauchly");
                w.Number("w", x.Mauchly.W);
                w.Number("chiSquare", x.Mauchly.ChiSquare);
                w.Number("df", x.Mauchly.DF);
                w.Number("p", x.Mauchly.P);
                w.EndObject();
            } else {
                w.Null("mauchly");
            }
        }
        if (i < follow.size()) {
            w.Number("omegaSquared", follow[i].OmegaSquared);
            w.Number("partialOmegaSquared", follow[i].PartialOmegaSquared);
            w.BeginObject("partialEtaSquaredCi90");
            w.Number("lower", follow[i].PartialEtaSquared90.Lower);
            w.Number("upper", follow[i].PartialEtaSquared90.Upper);
            w.EndObject();
        }
        WriteMultivariate(w, results, e.Term);
        w.EndObject();
    }
    w.EndArray();
}

void WriteConditions(TJsonWriter& w, const TResults& results) {
    w.BeginArray("conditions");
    const std::vector<TFollowUpCondition>& follow = results.FollowUp.Conditions;
    for (std::size_t i = 0; i < results.Conditions.size(); ++i) {
        const TConditionResult& c = results.Conditions[i];
        w.BeginObject();
        w.Integer("column", c.Column);
        w.String("name", c.Name);
        w.Number("n", c.N);
        w.Number("mean", c.Mean);
        w.Number("sd", c.SD);
        w.Number("se", c.SE);
        w.Number("variance", c.Variance);
        w.Number("ci95", c.CI);
        w.Number("skew", c.Skew);
        w.Number("zSkew", c.ZSkew);
        if (c.Normalised) {
            w.BeginObject("normalised");
            w.Number("sd", c.NormSD);
            w.Number("se", c.NormSE);
            w.Number("variance", c.NormVariance);
            w.Number("ci95", c.NormCI);
            w.EndObject();
        }
        w.Number("ciMorey", c.CIMorey);
        if (i < follow.size()) {
            w.Number("ci95Exact", follow[i].CI95);
            w.Number("skewSe", follow[i].SkewSE);
        }
        w.EndObject();
    }
    w.EndArray();
}

// The name of data column j as the descriptive statistics recorded it.
std::string_view ConditionNameOf(const TResults& results, int j) {
    const std::size_t k = static_cast<std::size_t>(j - 1);
    return j >= 1 && k < results.Conditions.size() ? std::string_view(results.Conditions[k].Name)
                                                   : std::string_view();
}

void WritePairs(TJsonWriter& w, const TResults& results) {
    w.BeginObject("pairwise");
    w.Bool("tukey", results.TukeyHeading);
    w.Integer("dfQ", results.DfQ);
    w.Integer("means", results.MeansCompared);
    w.Number("qDenominator", results.QDenominator);
    // Holm's values need the small p values sorted (see THolmAdjustment); Holm's and
    // Bonferroni's values are made pair by pair.
    THolmAdjustment holm = PairHolmAdjustment(results);
    const double counted = static_cast<double>(PairSummary(results).Counted);
    const bool figures = PairFiguresGiven(results);
    std::string label;
    w.BeginArray("pairs");
    ForEachPair(results, [&](std::size_t i, const TPairResult& p) {
        w.BeginObject();
        w.Integer("first", p.First);
        w.Integer("second", p.Second);
        label.assign(ConditionNameOf(results, p.First))
            .append("vs")
            .append(ConditionNameOf(results, p.Second));
        w.String("label", label);
        w.String("test", p.Test == TPairTest::Paired ? "paired" : "independent");
        w.Number("t", p.T);
        w.Number("df", p.DF);
        if (p.Undefined)
            w.Null("p");
        else
            w.Number("p", p.P);
        if (p.HasQ) {
            w.Number("q", p.Q);
            w.String("stars", p.Stars);
        }
        if (p.HasD) w.Number("cohensD", p.D);
        w.Number("difference", p.Difference);
        const double pValue = p.Undefined ? std::numeric_limits<double>::quiet_NaN() : p.P;
        w.Number("pHolm", holm.Next(pValue));
        w.Number("pBonferroni", BonferroniAdjusted(pValue, counted));
        if (figures) {
            const TFollowUpPair f = PairFigures(results, i, p);
            if (p.HasQ) w.Number("pTukey", f.TukeyP);
            WriteEffectSize(w, "dz", f.Dz);
            WriteEffectSize(w, "d", f.D);
            WriteEffectSize(w, "hedgesG", f.G);
            WriteEffectSize(w, "dAv", f.Dav);
        }
        w.EndObject();
    });
    w.EndArray();
    w.EndObject();
}

void WriteMarginalMeans(TJsonWriter& w, const TFactorFollowUp& factors) {
    w.BeginArray("marginalMeans");
    for (const TMarginalMeans& m : factors.MarginalMeans) {
        w.BeginObject();
        w.BeginArray("factors");
        for (const std::string& name : m.FactorNames) w.String(nullptr, name);
        w.EndArray();
        w.BeginArray("means");
        for (const TMarginalMean& mean : m.Means) {
            w.BeginObject();
            w.BeginArray("levels");
            for (const std::string& level : mean.Levels) w.String(nullptr, level);
            w.EndArray();
            w.Number("mean", mean.Mean);
            w.Number("se", mean.SE);
            w.Number("df", mean.Df);
            w.Number("lower", mean.Lower);
            w.Number("upper", mean.Upper);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

void WritePostHocPairs(TJsonWriter& w, const std::vector<std::string>& levelNames, bool within,
                       const std::vector<TPostHocPair>& pairs) {
    w.BeginArray("pairs");
    for (const TPostHocPair& p : pairs) {
        w.BeginObject();
        w.String("first", levelNames[static_cast<std::size_t>(p.First)]);
        w.String("second", levelNames[static_cast<std::size_t>(p.Second)]);
        w.Number("difference", p.Difference);
        w.Number("se", p.SE);
        w.Number("t", p.T);
        w.Number("df", p.Df);
        w.Number("p", p.P);
        w.Number("lower", p.Lower);
        w.Number("upper", p.Upper);
        if (!within) w.Number("pTukey", p.Tukey);
        w.Number("pHolm", p.Holm);
        w.Number("pBonferroni", p.Bonferroni);
        w.EndObject();
    }
    w.EndArray();
}

void WritePostHoc(TJsonWriter& w, const TFactorFollowUp& factors) {
    w.BeginArray("postHoc");
    for (const TPostHocFactor& f : factors.PostHoc) {
        w.BeginObject();
        w.String("factor", f.Name);
        w.Bool("within", f.Within);
        WritePostHocPairs(w, f.LevelNames, f.Within, f.Pairs);
        w.EndObject();
    }
    w.EndArray();
}

void WriteSimpleEffects(TJsonWriter& w, const TFactorFollowUp& factors) {
    w.BeginArray("simpleEffects");
    for (const TSimpleEffects& e : factors.SimpleEffects) {
        w.BeginObject();
        w.String("factor", e.Name);
        w.String("by", e.ByName);
        w.Bool("within", e.Within);
        w.BeginArray("levels");
        for (std::size_t b = 0; b < e.At.size(); ++b) {
            w.BeginObject();
            w.String("level", e.ByLevelNames[b]);
            WritePostHocPairs(w, e.LevelNames, e.Within, e.At[b]);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

void WriteFollowUp(TJsonWriter& w, const TResults& results) {
    const TFollowUp& follow = results.FollowUp;
    if (!follow.Present) return;
    w.BeginObject("assumptions");
    w.BeginArray("equalVariances");
    for (const TVarianceTests& v : follow.Variance) {
        w.BeginObject();
        if (!v.Within.empty()) w.String("within", v.Within);
        WriteFTest(w, "levene", v.Levene);
        WriteFTest(w, "brownForsythe", v.BrownForsythe);
        w.EndObject();
    }
    w.EndArray();
    w.BeginObject("shapiroWilk");
    w.Number("n", follow.ResidualCount);
    w.Number("w", follow.Residuals.Defined ? follow.Residuals.W : std::nan(""));
    w.Number("p", follow.Residuals.Defined ? follow.Residuals.P : std::nan(""));
    w.EndObject();
    w.EndObject();
    WriteMarginalMeans(w, follow.Factors);
    WritePostHoc(w, follow.Factors);
    if (results.KeepSimpleEffects) WriteSimpleEffects(w, follow.Factors);
    if (!follow.HasWelch) return;
    w.BeginObject("welch");
    w.Number("f", follow.Welch.F);
    w.Number("df1", follow.Welch.Df1);
    w.Number("df2", follow.Welch.Df2);
    w.Number("p", follow.Welch.P);
    w.BeginArray("gamesHowell");
    for (const TGamesHowellPair& p : follow.GamesHowell) {
        w.BeginObject();
        w.Integer("first", p.First + 1);
        w.Integer("second", p.Second + 1);
        w.Number("difference", p.Difference);
        w.Number("se", p.SE);
        w.Number("t", p.T);
        w.Number("df", p.Df);
        w.Number("p", p.P);
        w.Number("lower", p.Lower);
        w.Number("upper", p.Upper);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}   // namespace

std::string JsonNumber(double value) {
    std::string text;
    AppendJsonNumber(text, value);
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

namespace {

void WriteDocument(TJsonWriter& w, const TDesign& design, TTransform transform,
                   const TResults& results, const std::vector<std::string>& messages) {
    w.BeginObject();
    WriteDesign(w, design, results.GroupSizes);
    w.String("transform", TransformName(transform));
    w.BeginObject("anova");
    if (!results.GroupSizes.empty()) w.Integer("ssType", 3);
    WriteEffects(w, results);
    w.Number("errorDf", results.ErrorDf);
    w.Number("errorMs", results.ErrorMS);
    w.EndObject();
    w.Bool("withinOnly", results.WithinOnly);
    WriteConditions(w, results);
    WritePairs(w, results);
    WriteFollowUp(w, results);
    w.BeginArray("messages");
    for (const std::string& message : messages) w.String(nullptr, message);
    w.EndArray();
    w.EndObject();
}

}   // namespace

std::string ResultsJson(const TDesign& design, TTransform transform, const TResults& results,
                        const std::vector<std::string>& messages) {
    TJsonWriter w;
    WriteDocument(w, design, transform, results, messages);
    return w.Finish();
}

void WriteResultsJson(const TDesign& design, TTransform transform, const TResults& results,
                      const std::vector<std::string>& messages, TLineSink& sink) {
    TJsonWriter w(&sink);
    WriteDocument(w, design, transform, results, messages);
    w.Finish();
}
