// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/ResultsJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "results/ExtendedReport.h"
#include "results/Pairwise.h"
#include "sheet/Transforms.h"
#include "stats/Utf8.h"

namespace {

// The room WriteJsonNumber needs.
constexpr std::size_t JsonNumberCapacity = 32;

// Writes the shortest text that reads back as value, or null when it is not finite, at out
// (room for JsonNumberCapacity characters); returns the end.
char* WriteJsonNumber(char* out, double value) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    // A whole number below 10^5 is its digits, which the shortest form is then (from 10^5 on
    // "1e+05" can be shorter); the integer conversion is much the quicker. -0 keeps its sign.
    if (value > -1e5 && value < 1e5 && value == static_cast<double>(static_cast<int>(value)) &&
        (value != 0 || !std::signbit(value)))
        return std::to_chars(out, out + JsonNumberCapacity, static_cast<int>(value)).ptr;
    return std::to_chars(out, out + JsonNumberCapacity, value).ptr;
}

// Appends the shortest text that reads back as value, or null when it is not finite.
void AppendJsonNumber(std::string& out, double value) {
    char buffer[JsonNumberCapacity];
    out.append(buffer, WriteJsonNumber(buffer, value));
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

    // The number of open objects and arrays.
    std::size_t Depth() const { return levels_.size(); }
    // Elements of the open array formed elsewhere as this writer forms them, each with its
    // separator and indentation (JsonRecords below): appended as they are, and the array then
    // has elements.
    void Elements(std::string_view text) {
        text_.append(text);
        if (!levels_.empty()) levels_.back().First = false;
        if (sink_ && text_.size() >= Chunk) {
            sink_->Write(text_);
            text_.clear();
        }
    }
    // Whether the open array has no element yet.
    bool AtFirst() const { return !levels_.empty() && levels_.back().First; }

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

// Objects written straight into a buffer, laid out as TJsonWriter lays them out: each member
// on its own line, indented by two blanks a level, "key": value, members separated by commas.
// The list of pairs is half a million such objects; writing them through one pointer with
// copies of a fixed size spares the writer's many small appends.
class TJsonRecords {
public:
    // Objects that are elements of an array at writer depth `depth`; first tells whether the
    // array has no element yet. Each record may take up to `recordSize` characters.
    TJsonRecords(std::size_t depth, bool first, std::size_t recordSize)
        : buffer_(Chunk + recordSize), first_(first), indent_(2 * static_cast<int>(depth)) {
        at_ = buffer_.data();
    }

    // Hands the records written so far to w when they fill a chunk (always with flush).
    void Pass(TJsonWriter& w, bool flush) {
        const std::size_t size = static_cast<std::size_t>(at_ - buffer_.data());
        if (size == 0 || (!flush && size < Chunk)) return;
        w.Elements(std::string_view(buffer_.data(), size));
        at_ = buffer_.data();
    }

    void BeginObject() {
        if (!first_) *at_++ = ',';
        first_ = false;
        NewLine(indent_);
        *at_++ = '{';
        indent_ += 2;
        firstMember_ = true;
    }
    void EndObject() {
        indent_ -= 2;
        NewLine(indent_);
        *at_++ = '}';
        firstMember_ = false;
    }
    template <std::size_t N>
    void BeginObject(const char (&key)[N]) {
        Member(key);
        *at_++ = '{';
        indent_ += 2;
        firstMember_ = true;
    }
    template <std::size_t N>
    void Number(const char (&key)[N], double value) {
        Member(key);
        at_ = WriteJsonNumber(at_, value);
    }
    template <std::size_t N>
    void Integer(const char (&key)[N], int value) {
        Member(key);
        at_ = std::to_chars(at_, at_ + 16, value).ptr;
    }
    template <std::size_t N>
    void Null(const char (&key)[N]) {
        Member(key);
        std::memcpy(at_, "null", 4);
        at_ += 4;
    }
    // A string value given as its JSON text, quotes included.
    template <std::size_t N>
    void Text(const char (&key)[N], std::string_view json) {
        Member(key);
        std::memcpy(at_, json.data(), json.size());
        at_ += json.size();
    }

private:
    static constexpr std::size_t Chunk = 256 * 1024;
    static constexpr int MaxIndent = 30;

    void NewLine(int indent) {
        *at_++ = '\n';
        // A copy of a fixed size; what lies past the indentation is overwritten next.
        static constexpr char Blanks[MaxIndent + 1] = "                              ";
        if (indent <= 16)
            std::memcpy(at_, Blanks, 16);
        else
            std::memset(at_, ' ', static_cast<std::size_t>(indent));
        at_ += indent;
    }
    template <std::size_t N>
    void Member(const char (&key)[N]) {
        if (!firstMember_) *at_++ = ',';
        firstMember_ = false;
        NewLine(indent_);
        *at_++ = '"';
        std::memcpy(at_, key, N - 1);
        at_ += N - 1;
        std::memcpy(at_, "\": ", 3);
        at_ += 3;
    }

    std::vector<char> buffer_;
    char* at_ = nullptr;
    bool first_;
    bool firstMember_ = false;
    int indent_;
};

template <std::size_t N>
void WriteEffectSize(TJsonRecords& r, const char (&key)[N], const TEffectEstimate& e) {
    if (std::isnan(e.Estimate) && std::isnan(e.Lower) && std::isnan(e.Upper)) return;
    r.BeginObject(key);
    r.Number("estimate", e.Estimate);
    r.Number("lower", e.Lower);
    r.Number("upper", e.Upper);
    r.EndObject();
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
    // Every condition's name as a JSON string without its quotes, escaped once: a label is the
    // two names with "vs" between them, escaped as the label would be (every character
    // escapes on its own; a broken UTF-8 sequence stays broken before the "vs").
    std::vector<std::string> names(results.Conditions.size() + 1);
    std::size_t longest = 0;
    for (std::size_t k = 0; k < results.Conditions.size(); ++k) {
        std::string& name = names[k + 1];
        AppendJsonString(name, results.Conditions[k].Name);
        name = name.substr(1, name.size() - 2);
        longest = std::max(longest, name.size());
    }
    const auto nameOf = [&](int j) -> std::string_view {
        return j >= 1 && static_cast<std::size_t>(j) < names.size()
                   ? std::string_view(names[static_cast<std::size_t>(j)])
                   : std::string_view();
    };
    w.BeginArray("pairs");
    // The other members take at most about 2000 characters (30 lines of at most 24 digits),
    // the label the rest.
    TJsonRecords r(w.Depth(), w.AtFirst(), 2 * longest + 4096);
    std::string label, stars;
    ForEachPair(results, [&](std::size_t i, const TPairResult& p) {
        r.BeginObject();
        r.Integer("first", p.First);
        r.Integer("second", p.Second);
        label.assign(1, '"').append(nameOf(p.First)).append("vs").append(nameOf(p.Second));
        label.push_back('"');
        r.Text("label", label);
        r.Text("test", p.Test == TPairTest::Paired ? std::string_view("\"paired\"")
                                                   : std::string_view("\"independent\""));
        r.Number("t", p.T);
        r.Number("df", p.DF);
        if (p.Undefined)
            r.Null("p");
        else
            r.Number("p", p.P);
        if (p.HasQ) {
            r.Number("q", p.Q);
            stars.clear();
            AppendJsonString(stars, p.Stars);
            r.Text("stars", stars);
        }
        if (p.HasD) r.Number("cohensD", p.D);
        r.Number("difference", p.Difference);
        const double pValue = p.Undefined ? std::numeric_limits<double>::quiet_NaN() : p.P;
        r.Number("pHolm", holm.Next(pValue));
        r.Number("pBonferroni", BonferroniAdjusted(pValue, counted));
        if (figures) {
            const TFollowUpPair f = PairFigures(results, i, p);
            if (p.HasQ) r.Number("pTukey", f.TukeyP);
            WriteEffectSize(r, "dz", f.Dz);
            WriteEffectSize(r, "d", f.D);
            WriteEffectSize(r, "hedgesG", f.G);
            WriteEffectSize(r, "dAv", f.Dav);
        }
        r.EndObject();
        r.Pass(w, false);
    });
    r.Pass(w, true);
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
