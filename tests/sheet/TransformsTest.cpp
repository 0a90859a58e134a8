#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "sheet/Transforms.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TCellBuffer Buffer(std::vector<double> values) {
    TCellBuffer buffer;
    buffer.DataColumns = static_cast<std::int32_t>(values.size());
    buffer.DataRows = 1;
    buffer.Values = std::move(values);
    return buffer;
}

// Exact comparison of values after a transform; NaN matches NaN, infinities match exactly.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const std::string& name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(actual[k])) << name << " #" << k;
        else
            EXPECT_DOUBLE_EQ(actual[k], expected[k]) << name << " #" << k;
    }
}

}  // namespace

TEST(TransformItems, MenuOrderCaptionsAndLines) {
    const auto& items = TransformItems();
    const int tags[] = {-3, -2, -1, 0, 1, 2, 3, 4};
    for (std::size_t k = 0; k < items.size(); ++k) EXPECT_EQ(items[k].Tag, tags[k]);
    EXPECT_STREQ(items[0].Name, "Reciprocal1");
    EXPECT_STREQ(items[0].Caption, "-Reciprocal");
    EXPECT_STREQ(items[0].ResultsLine, "Transform applied: INVERSE RECIPROCAL");
    EXPECT_STREQ(items[1].ResultsLine, "Transform applied: INVERSE LOGARITHM");
    EXPECT_STREQ(items[2].Name, "Sq1");
    EXPECT_STREQ(items[2].ResultsLine, "Transform applied: INVERSE SQUARE ROOT");
    EXPECT_STREQ(items[3].Name, "None1");
    EXPECT_STREQ(items[3].Caption, "None");
    EXPECT_STREQ(items[4].ResultsLine, "Transform applied: SQUARE ROOT");
    EXPECT_STREQ(items[5].Name, "Log2");
    EXPECT_STREQ(items[5].ResultsLine, "Transform applied: LOGARITHM");
    EXPECT_STREQ(items[6].Name, "Reciprocal2");
    EXPECT_STREQ(items[6].ResultsLine, "Transform applied: RECIPROCAL");
    EXPECT_STREQ(items[7].Name, "ArcSinMenu");
    EXPECT_STREQ(items[7].Caption, "Arcsin [for % data between 0..100]");
    EXPECT_STREQ(items[7].ResultsLine, "Transform applied: ARCSIN");
}

TEST(TransformFromName, CommandLineNames) {
    const std::pair<const char*, int> names[] = {
        {"none", 0}, {"sqrt", 1}, {"log", 2}, {"reciprocal", 3}, {"arcsin", 4},
        {"-sqrt", -1}, {"-log", -2}, {"-reciprocal", -3},
    };
    for (auto [name, expected] : names) {
        int code = 99;
        EXPECT_TRUE(TransformFromName(name, code)) << name;
        EXPECT_EQ(code, expected) << name;
    }
    for (const char* bad : {"", "SQRT", "ln", "arcsine", "+sqrt", "sqrt "}) {
        int code = 99;
        EXPECT_FALSE(TransformFromName(bad, code)) << bad;
        EXPECT_EQ(code, 99);
    }
}

TEST(ApplyTransform, ValuesAndResultsLines) {
    const double pi = 3.141592653589793;
    const struct {
        const char* Name;
        int Code;
        std::vector<double> In;
        std::vector<double> Out;
        const char* Line;
    } cases[] = {
        {"sqrt", 1, {1, 4, 9}, {1, 2, 3}, "Transform applied: SQUARE ROOT"},
        {"-sqrt", -1, {1, 4, 9}, {3, std::sqrt(6.0), 1}, "Transform applied: INVERSE SQUARE ROOT"},
        {"reciprocal with 0", 3, {0, 3}, {1, 0.25}, "Transform applied: RECIPROCAL"},
        {"reciprocal above 0", 3, {2, 4}, {0.5, 0.25}, "Transform applied: RECIPROCAL"},
        {"log", 2, {1, std::exp(2.0), 0, 5},
         {0, 2, -std::numeric_limits<double>::infinity(), std::log(5.0)},
         "Transform applied: LOGARITHM"},
        {"-log", -2, {0, 2, 4}, {std::log(5.0), std::log(3.0), 0}, "Transform applied: INVERSE LOGARITHM"},
        {"-reciprocal", -3, {0, 1, 3}, {0.25, 1.0 / 3, 1}, "Transform applied: INVERSE RECIPROCAL"},
        {"arcsin percent", 4, {0, 50, 100}, {0, 0.5, 1}, "Transform applied: ARCSIN"},
        {"arcsin proportion", 4, {0, 0.5, 1}, {0, 0.5, 1}, "Transform applied: ARCSIN"},
        {"arcsin 25%", 4, {25, 100}, {2 / pi * std::asin(0.5), 1}, "Transform applied: ARCSIN"},
        {"zero is not negative", 1, {-0.0, 4}, {-0.0, 2}, "Transform applied: SQUARE ROOT"},
    };
    for (const auto& c : cases) {
        TScriptedPlatformServices platform;
        TCellBuffer buffer = Buffer(c.In);
        std::vector<std::string> lines{"before"};
        ApplyTransform(buffer, c.Code, lines);
        ExpectValues(buffer.Values, c.Out, c.Name);
        EXPECT_EQ(lines, (std::vector<std::string>{"before", c.Line, ""})) << c.Name;
        EXPECT_TRUE(platform.Messages.empty()) << c.Name;
    }
}

TEST(ApplyTransform, EmptyCellsStayEmptyAndPlayNoPart) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& item : TransformItems()) {
        if (item.Tag == 0) continue;
        TScriptedPlatformServices platform;
        // The same values with the empty cell first and last give the same results.
        TCellBuffer first = Buffer({NaN, 0.2, 0.8});
        TCellBuffer last = Buffer({0.2, 0.8, NaN});
        std::vector<std::string> lines;
        ApplyTransform(first, item.Tag, lines);
        ApplyTransform(last, item.Tag, lines);
        EXPECT_TRUE(std::isnan(first.Values[0])) << item.Option;
        EXPECT_TRUE(std::isnan(last.Values[2])) << item.Option;
        EXPECT_EQ(first.Values[1], last.Values[0]) << item.Option;
        EXPECT_EQ(first.Values[2], last.Values[1]) << item.Option;

        // Infinities count as empty too: they neither set the maximum nor become numbers.
        TCellBuffer withInf = Buffer({inf, 0.2, -inf, 0.8});
        ApplyTransform(withInf, item.Tag, lines);
        EXPECT_TRUE(IsMissingValue(withInf.Values[0])) << item.Option;
        EXPECT_TRUE(IsMissingValue(withInf.Values[2])) << item.Option;
        EXPECT_EQ(withInf.Values[1], last.Values[0]) << item.Option;
        EXPECT_TRUE(platform.Messages.empty()) << item.Option;
    }
}

TEST(ApplyTransform, NegativeValueRefusesEveryTransform) {
    for (const auto& item : TransformItems()) {
        if (item.Tag == 0) continue;
        TScriptedPlatformServices platform;
        TCellBuffer buffer = Buffer({NaN, 3, -0.5, 2});
        std::vector<std::string> lines;
        ApplyTransform(buffer, item.Tag, lines);
        EXPECT_EQ(lines, std::vector<std::string>{""}) << item.Option;
        EXPECT_EQ(platform.MessageTexts(),
                  std::vector<std::string>{"No transform applied: some negative values."})
            << item.Option;
        EXPECT_EQ(buffer.Values[1], 3);
        EXPECT_EQ(buffer.Values[2], -0.5);
    }
}

TEST(ApplyTransform, ArcsinAbove100IsRefused) {
    TScriptedPlatformServices platform;
    TCellBuffer buffer = Buffer({10, 150});
    std::vector<std::string> lines;
    ApplyTransform(buffer, 4, lines);
    EXPECT_EQ(lines, std::vector<std::string>{""});
    EXPECT_EQ(platform.MessageTexts(),
              std::vector<std::string>{
                  "Unable to compute ArcSin transform: data must be in the range 0..100."});
    EXPECT_EQ(buffer.Values, (std::vector<double>{10, 150}));
}

TEST(ApplyTransform, NoneUnknownOrEmptyBufferDoNothing) {
    TScriptedPlatformServices platform;
    for (int code : {0, -4, 5}) {
        TCellBuffer buffer = Buffer({1, 4});
        std::vector<std::string> lines;
        ApplyTransform(buffer, code, lines);
        EXPECT_TRUE(lines.empty()) << code;
        EXPECT_EQ(buffer.Values, (std::vector<double>{1, 4}));
    }
    TCellBuffer empty;
    std::vector<std::string> lines;
    ApplyTransform(empty, 1, lines);
    EXPECT_TRUE(lines.empty());

    // Cells that are all empty still make a run: the line and the empty line are written.
    TCellBuffer allEmpty = Buffer({NaN, NaN});
    ApplyTransform(allEmpty, 2, lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Transform applied: LOGARITHM", ""}));
    EXPECT_TRUE(platform.Messages.empty());
}
