// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON document of the results: well-formed, escaped, and numbers that read back exactly.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "results/ComputeResults.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "support/JsonReader.h"

using namespace results_test;

TEST(ResultsJson, StringsAreEscapedAndKeptValidUtf8) {
    struct TCase {
        std::string In, Out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"tab\there\nline\r", "\"tab\\there\\nline\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},             // valid UTF-8 passes through
        {"caf\xE9", "\"caf\xEF\xBF\xBD\""},             // a Latin-1 byte becomes U+FFFD
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},   // a cut sequence
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},   // an overlong form
    };
    // JsonString returns the whole JSON token, surrounding quotes included. In the expected
    // outputs each malformed byte gets its own replacement, so the two-byte cut sequence and the
    // two-byte overlong form each give two replacements.
    for (const TCase& c : cases) EXPECT_EQ(JsonString(c.In), c.Out);
}

TEST(ResultsJson, NumbersReadBackExactly) {
    // Thirds and twelfths need every significant digit to read back, 1e-300 sits near underflow,
    // and 1e21 takes the exponent form. ParseJson must also accept each text as a JSON number.
    for (double v : {0.0, 1.0, -2.5, 0.1, 1.0 / 3, 17.0 / 12, 1e-300, 123456789012345.67, 1e21}) {
        const std::string text = JsonNumber(v);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        TJson parsed;
        EXPECT_TRUE(ParseJson(text, parsed)) << text;
    }
    // NaN and the infinities have no JSON number form, so they are written as null.
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(JsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

// Whole numbers take a quicker way to their text: it is the shortest form all the same, up to
// and past the point where the exponent form becomes shorter.
TEST(ResultsJson, WholeNumbersInTheShortestForm) {
    // std::to_chars without a format gives the shortest text that reads back exactly, which makes
    // it the reference here.
    const auto shortest = [](double v) {
        char buffer[64];
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    };
    // -0.0 must keep its sign. 99999.5, 0.5 and the double just below 1e5 are not whole, so the
    // quicker path for whole numbers must not take them.
    for (double v : {0.0, -0.0, 1.0, -1.0, 99.0, 9999.0, 10000.0, -10000.0, 99999.0, -99999.0,
                     100000.0, 120000.0, 1e6, 99999.5, 0.5, std::nextafter(1e5, 0.0)})
        EXPECT_EQ(JsonNumber(v), shortest(v)) << v;
    // A step of 7 samples about 28,700 integers across the whole range. ASSERT stops at the first
    // mismatch rather than reporting thousands.
    for (int v = -100500; v <= 100500; v += 7) ASSERT_EQ(JsonNumber(v), shortest(v)) << v;
}

TEST(ResultsJson, DocumentHoldsDesignEffectsConditionsAndPairs) {
    TDesign design = WithinDesign();
    // Quotes in the factor name check escaping in both the design section and the effect labels.
    design.A().Name = "Level \"x\"";
    TSheet sheet = MakeSheet(WithinRows());
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    TJson doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, results), doc));

    EXPECT_EQ(doc["design"]["kind"].Value, 3);
    EXPECT_EQ(doc["design"]["kindText"].Text, "1 Within Subject Factor");
    ASSERT_EQ(doc["design"]["factors"].Items.size(), 1u);
    EXPECT_EQ(doc["design"]["factors"][0]["name"].Text, "Level \"x\"");
    EXPECT_EQ(doc["design"]["factors"][0]["levelNames"][2].Text, "high");
    EXPECT_TRUE(doc["design"]["factors"][0]["within"].Boolean);
    EXPECT_EQ(doc["transform"].Text, "none");

    const TJson& effect = doc["anova"]["effects"][0];
    EXPECT_EQ(effect["label"].Text, "Level \"x\"");
    EXPECT_EQ(effect["df"].Value, 2);
    EXPECT_EQ(effect["errorDf"].Value, 8);
    // R, as in the text report: GG epsilon 0.554384 (double-centred covariance estimate),
    // HF 0.612859; the corrected p from pf(F, 2 eps, 8 eps, lower.tail = FALSE).
    EXPECT_NEAR(effect["greenhouseGeisser"]["epsilon"].Value, 0.554383651944628, 1e-12);
    EXPECT_NEAR(effect["greenhouseGeisser"]["p"].Value, 0.000897760618562328, 1e-9);
    EXPECT_NEAR(effect["huynhFeldt"]["epsilon"].Value, 0.612859097127225, 1e-12);
    EXPECT_EQ(doc["anova"]["errorDf"].Value, 8);
    // An exact comparison works only because JsonNumber reads back bit for bit, as checked above.
    EXPECT_EQ(doc["anova"]["errorMs"].Value, results.ErrorMS);
    EXPECT_TRUE(doc["withinOnly"].Boolean);

    ASSERT_EQ(doc["conditions"].Items.size(), 3u);
    const TJson& high = doc["conditions"][2];
    // A condition's name is its level name in square brackets.
    EXPECT_EQ(high["name"].Text, "[high]");
    EXPECT_NEAR(high["mean"].Value, 14.8, 1e-12);
    EXPECT_EQ(high["n"].Value, 5);
    EXPECT_EQ(high["skew"].Value, results.Conditions[2].Skew);
    EXPECT_EQ(high["normalised"]["sd"].Value, results.Conditions[2].NormSD);

    EXPECT_TRUE(doc["pairwise"]["tukey"].Boolean);
    EXPECT_EQ(doc["pairwise"]["dfQ"].Value, 12);
    ASSERT_EQ(doc["pairwise"]["pairs"].Items.size(), 3u);
    const TJson& pair = doc["pairwise"]["pairs"][1];
    // Pairs run (1,2), (1,3), (2,3), so index 1 is low against high.
    EXPECT_EQ(pair["label"].Text, "[low]vs[high]");
    EXPECT_EQ(pair["test"].Text, "paired");
    // The low-to-high differences are 5, 4, 5, 5, 5, with mean 4.8 and sd sqrt(0.2). Their
    // standard error is 0.2, so t = 4.8 / 0.2 = 24.
    EXPECT_NEAR(pair["t"].Value, 24, 1e-9);
    EXPECT_EQ(pair["df"].Value, 4);
    EXPECT_EQ(pair["stars"].Text, "**");
    EXPECT_EQ(pair["q"].Value, results.Pairs[1].Q);
    EXPECT_EQ(pair["cohensD"].Value, results.Pairs[1].D);
}

// The pairs' labels are escaped as whole strings are: quotes, backslashes, control characters,
// valid UTF-8 kept, broken sequences replaced.
TEST(ResultsJson, PairLabelsAreEscapedAsStrings) {
    TDesign design = WithinDesign();
    // The names hold a quote and a backslash, valid UTF-8 with a control character, and a Latin-1
    // byte followed by a cut sequence.
    design.A().LevelNames = {"say \"hi\"\\", "caf\xC3\xA9\x01", "bad\xE9\xE2\x82"};
    TSheet sheet = MakeSheet(WithinRows());
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    const std::string json = ResultsJson(design, TTransform::None, results);
    ASSERT_EQ(results.Pairs.size(), 3u);
    for (const TPairResult& pair : results.Pairs) {
        // First and Second are 1-based condition numbers, hence the - 1.
        const std::string label = results.Conditions[pair.First - 1].Name + "vs" +
                                  results.Conditions[pair.Second - 1].Name;
        // The raw text is searched, so this also fixes the layout: one space after the colon, and
        // a comma and newline after the label.
        EXPECT_NE(json.find("\"label\": " + JsonString(label) + ",\n"), std::string::npos) << label;
    }
    TJson doc;
    ASSERT_TRUE(ParseJson(json, doc));
    // Reading back gives the original bytes, because valid UTF-8 and escaped control characters
    // survive unchanged.
    EXPECT_EQ(doc["pairwise"]["pairs"][0]["label"].Text, "[say \"hi\"\\]vs[caf\xC3\xA9\x01]");
}
