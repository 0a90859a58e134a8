// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "sheet/Transforms.h"
#include "support/MessageTexts.h"

namespace {

// NaN stands for an empty cell in the buffers built below; IsMissingValue also counts infinities
// as empty, as the infinity test further down shows.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Builds a one-row buffer with one column per value, so Values holds exactly the given values in
// their order and the index of each expected result matches its input.
TCellBuffer Buffer(std::vector<double> values) {
    TCellBuffer buffer;
    buffer.DataColumns = static_cast<std::int32_t>(values.size());
    buffer.DataRows = 1;
    buffer.Values.assign(values.begin(), values.end());
    return buffer;
}

// Exact comparison of values after a transform; NaN matches NaN, infinities match exactly.
void ExpectValues(const decltype(TCellBuffer::Values)& actual, const std::vector<double>& expected,
                  const std::string& name) {
    // ASSERT_EQ returns from the helper when the sizes differ, so the loop below never indexes
    // past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (std::size_t k = 0; k < actual.size(); ++k) {
        // The expected value picks the check, because NaN never compares equal. EXPECT_DOUBLE_EQ
        // accepts a difference of up to four units in the last place, which lets computed entries
        // such as std::sqrt(6.0) match.
        if (std::isnan(expected[k]))
            EXPECT_TRUE(std::isnan(actual[k])) << name << " #" << k;
        else
            EXPECT_DOUBLE_EQ(actual[k], expected[k]) << name << " #" << k;
    }
}

// A value no transform has, to see whether a call wrote one.
constexpr TTransform NoTransformYet = static_cast<TTransform>(99);

}   // namespace

// The menu runs from code -3 to 4, so items[k] has code k - 3; for example, items[3] is code 0
// (None). The loop reads tags[k] for each item, so it relies on exactly eight items.
TEST(TransformItems, MenuOrderCaptionsAndLines) {
    const auto& items = TransformItems();
    const int tags[] = {-3, -2, -1, 0, 1, 2, 3, 4};
    for (std::size_t k = 0; k < items.size(); ++k) EXPECT_EQ(TransformCode(items[k].Tag), tags[k]);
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

// Names must match exactly: the wrong case, a leading plus, a trailing space, another spelling or
// the empty string all fail. A failed lookup must leave the output unchanged, which the
// out-of-range NoTransformYet value detects.
TEST(TransformFromName, CommandLineNames) {
    const std::pair<const char*, int> names[] = {
        {"none", 0},   {"sqrt", 1},   {"log", 2},   {"reciprocal", 3},
        {"arcsin", 4}, {"-sqrt", -1}, {"-log", -2}, {"-reciprocal", -3},
    };
    for (auto [name, expected] : names) {
        TTransform transform = NoTransformYet;
        EXPECT_TRUE(TransformFromName(name, transform)) << name;
        EXPECT_EQ(TransformCode(transform), expected) << name;
    }
    for (const char* bad : {"", "SQRT", "ln", "arcsine", "+sqrt", "sqrt "}) {
        TTransform transform = NoTransformYet;
        EXPECT_FALSE(TransformFromName(bad, transform)) << bad;
        EXPECT_EQ(transform, NoTransformYet);
    }
}

// The menu and the settings keep the codes: each code -3..4 is its transform, and no other
// number is one.
TEST(TransformFromCode, CodesOfTheMenuTags) {
    // Round trip for each menu item, tag to code and back to the same tag; item.Option only labels
    // failures.
    for (const auto& item : TransformItems()) {
        TTransform transform = NoTransformYet;
        EXPECT_TRUE(TransformFromCode(TransformCode(item.Tag), transform)) << item.Option;
        EXPECT_EQ(transform, item.Tag) << item.Option;
    }
    EXPECT_EQ(TransformCode(TTransform::InverseReciprocal), -3);
    EXPECT_EQ(TransformCode(TTransform::None), 0);
    EXPECT_EQ(TransformCode(TTransform::Arcsine), 4);
    // -4 and 5 lie just outside the accepted range -3..4, and 99 lies far outside it.
    for (const int bad : {-4, 5, 99}) {
        TTransform transform = NoTransformYet;
        EXPECT_FALSE(TransformFromCode(bad, transform)) << bad;
        EXPECT_EQ(transform, NoTransformYet) << bad;
    }
}

// The inverse forms subtract each value from the maximum plus one. For -sqrt on {1, 4, 9} that
// gives sqrt(10-1)=3, sqrt(6) and sqrt(1)=1. For -log on {0, 2, 4} it gives log 5, log 3 and log
// 1=0. For -reciprocal on {0, 1, 3} it gives 1/4, 1/3 and 1.
TEST(ApplyTransform, ValuesAndResultsLines) {
    const double pi = 3.141592653589793;
    // Reciprocal adds one only when a zero is present: {0, 3} gives {1, 0.25}, but {2, 4} gives
    // {0.5, 0.25}. Log does not shift, so 0 becomes -infinity. Arcsin divides by 100 when the
    // maximum exceeds 1, then takes 2/pi*asin(sqrt(p)): 50 gives asin(sqrt 0.5)=pi/4, scaled to
    // 0.5. A value of -0.0 is not counted as negative.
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
        {"log",
         2,
         {1, std::exp(2.0), 0, 5},
         {0, 2, -std::numeric_limits<double>::infinity(), std::log(5.0)},
         "Transform applied: LOGARITHM"},
        {"-log",
         -2,
         {0, 2, 4},
         {std::log(5.0), std::log(3.0), 0},
         "Transform applied: INVERSE LOGARITHM"},
        {"-reciprocal", -3, {0, 1, 3}, {0.25, 1.0 / 3, 1}, "Transform applied: INVERSE RECIPROCAL"},
        {"arcsin percent", 4, {0, 50, 100}, {0, 0.5, 1}, "Transform applied: ARCSIN"},
        {"arcsin proportion", 4, {0, 0.5, 1}, {0, 0.5, 1}, "Transform applied: ARCSIN"},
        {"arcsin 25%", 4, {25, 100}, {2 / pi * std::asin(0.5), 1}, "Transform applied: ARCSIN"},
        {"zero is not negative", 1, {-0.0, 4}, {-0.0, 2}, "Transform applied: SQUARE ROOT"},
    };
    // The lines vector starts with "before" to show that ApplyTransform appends its results line
    // plus an empty line, rather than replacing what is already there.
    for (const auto& c : cases) {
        TMessages messages;
        TCellBuffer buffer = Buffer(c.In);
        std::vector<std::string> lines{"before"};
        TTransform transform = TTransform::None;
        ASSERT_TRUE(TransformFromCode(c.Code, transform)) << c.Name;
        ApplyTransform(buffer, transform, lines, messages);
        ExpectValues(buffer.Values, c.Out, c.Name);
        EXPECT_EQ(lines, (std::vector<std::string>{"before", c.Line, ""})) << c.Name;
        EXPECT_TRUE(messages.empty()) << c.Name;
    }
}

// The inverse and arcsin results depend on the maximum, so an empty cell placed first or last must
// leave that maximum at 0.8 and give identical results for 0.2 and 0.8.
TEST(ApplyTransform, EmptyCellsStayEmptyAndPlayNoPart) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& item : TransformItems()) {
        if (item.Tag == TTransform::None) continue;
        TMessages messages;
        // The same values with the empty cell first and last give the same results.
        TCellBuffer first = Buffer({NaN, 0.2, 0.8});
        TCellBuffer last = Buffer({0.2, 0.8, NaN});
        std::vector<std::string> lines;
        ApplyTransform(first, item.Tag, lines, messages);
        ApplyTransform(last, item.Tag, lines, messages);
        EXPECT_TRUE(std::isnan(first.Values[0])) << item.Option;
        EXPECT_TRUE(std::isnan(last.Values[2])) << item.Option;
        // Exact equality, because both buffers run the same arithmetic on the same two numbers.
        EXPECT_EQ(first.Values[1], last.Values[0]) << item.Option;
        EXPECT_EQ(first.Values[2], last.Values[1]) << item.Option;

        // Infinities count as empty too: they neither set the maximum nor become numbers.
        TCellBuffer withInf = Buffer({inf, 0.2, -inf, 0.8});
        // Values[1] equals last.Values[0] only if neither infinity raised the maximum. The shared
        // lines vector keeps growing across calls and is not checked here.
        ApplyTransform(withInf, item.Tag, lines, messages);
        EXPECT_TRUE(IsMissingValue(withInf.Values[0])) << item.Option;
        EXPECT_TRUE(IsMissingValue(withInf.Values[2])) << item.Option;
        EXPECT_EQ(withInf.Values[1], last.Values[0]) << item.Option;
        EXPECT_TRUE(messages.empty()) << item.Option;
    }
}

// A single negative value refuses the whole buffer: only an empty line is written, one message is
// added, and every value, including the negative one, stays as it was. The NaN cell does not count
// as negative.
TEST(ApplyTransform, NegativeValueRefusesEveryTransform) {
    for (const auto& item : TransformItems()) {
        if (item.Tag == TTransform::None) continue;
        TMessages messages;
        TCellBuffer buffer = Buffer({NaN, 3, -0.5, 2});
        std::vector<std::string> lines;
        ApplyTransform(buffer, item.Tag, lines, messages);
        EXPECT_EQ(lines, std::vector<std::string>{""}) << item.Option;
        EXPECT_EQ(MessageTexts(messages),
                  std::vector<std::string>{"No transform applied: some negative values."})
            << item.Option;
        EXPECT_EQ(buffer.Values[1], 3);
        EXPECT_EQ(buffer.Values[2], -0.5);
    }
}

// 150 lies above arcsin's 0..100 range; the refusal has the same shape as the negative case, with
// its own message.
TEST(ApplyTransform, ArcsinAbove100IsRefused) {
    TMessages messages;
    TCellBuffer buffer = Buffer({10, 150});
    std::vector<std::string> lines;
    ApplyTransform(buffer, TTransform::Arcsine, lines, messages);
    EXPECT_EQ(lines, std::vector<std::string>{""});
    EXPECT_EQ(MessageTexts(messages),
              std::vector<std::string>{
                  "Unable to compute ArcSin transform: data must be in the range 0..100."});
    EXPECT_EQ(buffer.Values, (std::vector<double>{10, 150}));
}

// Codes -4 and 5 are cast into TTransform without naming a transform. Like None, they write no
// line at all, unlike a refusal, which writes an empty one. Messages is shared by every call here
// and checked empty at the end.
TEST(ApplyTransform, NoneUnknownOrEmptyBufferDoNothing) {
    TMessages messages;
    for (const int code : {0, -4, 5}) {
        TCellBuffer buffer = Buffer({1, 4});
        std::vector<std::string> lines;
        ApplyTransform(buffer, static_cast<TTransform>(code), lines, messages);
        EXPECT_TRUE(lines.empty()) << code;
        EXPECT_EQ(buffer.Values, (std::vector<double>{1, 4}));
    }
    TCellBuffer empty;
    std::vector<std::string> lines;
    // A buffer with no cells writes nothing, so lines is still empty for the all-empty check
    // below.
    ApplyTransform(empty, TTransform::SquareRoot, lines, messages);
    EXPECT_TRUE(lines.empty());

    // Cells that are all empty still make a run: the line and the empty line are written.
    TCellBuffer allEmpty = Buffer({NaN, NaN});
    ApplyTransform(allEmpty, TTransform::Log, lines, messages);
    EXPECT_EQ(lines, (std::vector<std::string>{"Transform applied: LOGARITHM", ""}));
    EXPECT_TRUE(messages.empty());
}

// Values stored as differences from a reference give, reference added back, the values of
// the transform of the absolute values: the same buffer once as 2^40 + {0, 1, 3, 8, NaN} with
// reference 0 (exact in doubles), once as {0, 1, 3, 8, NaN} with reference 2^40. Each formula
// is applied to the absolute value and its result kept as a difference again; the shifted
// forms (log1p, the difference of square roots) are exact to a few units in the last place of
// the transformed value. The checks (negative values, arcsin's range) see absolute values.
TEST(ApplyTransform, ShiftedValuesGiveTheTransformOfTheAbsoluteValues) {
    // 2^40 plus each small integer difference is exact in doubles, so both buffers hold the same
    // absolute numbers. Arcsine is left out because absolute values near 2^40 lie above 100 and
    // would be refused.
    const double reference = 1099511627776.0;   // 2^40
    const std::vector<double> differences = {0, 1, 3, 8, NaN};
    for (const TTransform transform :
         {TTransform::InverseReciprocal, TTransform::InverseLog, TTransform::InverseSquareRoot,
          TTransform::SquareRoot, TTransform::Log, TTransform::Reciprocal}) {
        SCOPED_TRACE(testing::Message() << "transform " << TransformCode(transform));
        TMessages messages;
        std::vector<double> absolute;
        for (double d : differences) absolute.push_back(reference + d);
        TCellBuffer plain = Buffer(absolute);
        TCellBuffer shifted = Buffer(differences);
        shifted.Reference = reference;
        std::vector<std::string> plainLines, shiftedLines;
        ApplyTransform(plain, transform, plainLines, messages);
        ApplyTransform(shifted, transform, shiftedLines, messages);
        EXPECT_EQ(plainLines, shiftedLines);
        // The plain buffer's Reference is 0 after the transform, so its Values are absolute.
        EXPECT_EQ(plain.Reference, 0.0);
        for (std::size_t k = 0; k < differences.size(); ++k) {
            if (std::isnan(differences[k])) {
                EXPECT_TRUE(std::isnan(shifted.Values[k]));
                continue;
            }
            // The absolute transformed value is the reference plus the stored difference. The
            // tolerance of 4e-16 relative allows a few units in the last place.
            const double value = shifted.Reference + shifted.Values[k];
            EXPECT_NEAR(value, plain.Values[k], 4e-16 * std::fabs(plain.Values[k])) << "#" << k;
        }
        // The differences between transformed values keep their digits in the shifted buffer:
        // Taylor series in 8/r, r = 2^40, to terms below 1e-17 relative.
        if (transform == TTransform::SquareRoot || transform == TTransform::Log ||
            transform == TTransform::Reciprocal) {
            // Index 3 holds difference 8 and index 0 holds difference 0. With x = 8/r: sqrt gives
            // 2^20*(x/2 - x²/8) = 4/2^20 - 8/2^60, log gives x - x²/2 = 8/r - 32/2^80, and
            // reciprocal gives -8/r² + 64/r³.
            const double exact =
                transform == TTransform::SquareRoot ? 4 / std::ldexp(1, 20) - 8 / std::ldexp(1, 60)
                : transform == TTransform::Log      ? 8 / reference - 32 / std::ldexp(1, 80)
                                               : -8 / std::ldexp(1, 80) + 64 / std::ldexp(1, 120);
            EXPECT_NEAR(shifted.Values[3] - shifted.Values[0], exact, 1e-15 * std::fabs(exact));
        }
        EXPECT_TRUE(messages.empty());
    }
    // Below zero in absolute terms: refused although the differences are positive.
    TMessages messages;
    // The absolute values 1 - 1e6 and 2 - 1e6 are negative, so the transform is refused and the
    // stored differences stay {1, 2}.
    TCellBuffer negative = Buffer({1, 2});
    negative.Reference = -1e6;
    std::vector<std::string> lines;
    ApplyTransform(negative, TTransform::SquareRoot, lines, messages);
    EXPECT_EQ(negative.Values, (std::vector<double>{1, 2}));
    EXPECT_EQ(MessageTexts(messages),
              (std::vector<std::string>{"No transform applied: some negative values."}));
}
