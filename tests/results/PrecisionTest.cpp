// SPDX-License-Identifier: GPL-3.0-or-later
// Data that share many leading digits: adding 1e6 or 1e12 to every value moves the means by
// exactly that amount and changes no other printed statistic, test or effect size.
#include <gtest/gtest.h>

#include "results/ComputeResults.h"
#include "results/Descriptives.h"
#include "results/ResultsTestSupport.h"

using namespace results_test;

namespace {

struct TFamily {
    const char* Name;
    TRows Rows;
    TDesign Design;
    double ErrorDf, ErrorMS;
};

TResults Describe(const TFamily& family, double offset) {
    const TCellBuffer buffer = MakeBuffer(family.Rows, offset);
    TResults results;
    const bool withinOnly = family.Design.Kind >= OneWithin && family.Design.Kind <= ThreeWithin;
    DescriptiveStats(&buffer, family.Design, false, withinOnly, family.ErrorDf, family.ErrorMS,
                     results, TLocaleFormat{});
    EXPECT_TRUE(results.Messages.empty());
    return results;
}

}   // namespace

TEST(Precision, OffsetsChangeOnlyTheMeans) {
    // A skewed set with quarter values as well, so that the shift has fractions to keep.
    const TRows skewed = {{4.25, 6.5, 1.75}, {5.5, 7.25, 2.5}, {3.75, 6.25, 9.25}, {12.5, 8, 2}};
    const TFamily families[] = {
        {"between", BetweenRows(), BetweenDesign(), 9, 17.0 / 12},
        {"between, quarters", skewed, BetweenDesign(), 9, 2.5},
        {"within", WithinRows(), WithinDesign(), 8, 29.0 / 60},
        {"within, quarters", skewed, WithinDesign(), 6, 3.25},
        {"mixed", MixedRows(), MixedDesign(), 0, 0},
    };
    for (const TFamily& family : families) {
        const TResults plain = Describe(family, 0);
        for (double offset : {1e6, 1e12}) {
            SCOPED_TRACE(std::string(family.Name) + " + " + CellText(offset));
            const TResults shifted = Describe(family, offset);
            // Rows 5..11: SD, SE, variance, CI, N, skewness and zSkew.
            const auto a = StatRows(plain.Grid), b = StatRows(shifted.Grid);
            for (std::size_t row = 1; row < a.size(); ++row) EXPECT_EQ(a[row], b[row]) << row;
            ASSERT_EQ(plain.Conditions.size(), shifted.Conditions.size());
            for (std::size_t j = 0; j < plain.Conditions.size(); ++j)
                EXPECT_EQ(shifted.Conditions[j].Mean, plain.Conditions[j].Mean + offset);
            // Every pair line (t, df, p, Q with its stars, Cohen's d) reads the same.
            EXPECT_EQ(plain.Memo.Lines(), shifted.Memo.Lines());
            ASSERT_EQ(plain.Pairs.size(), shifted.Pairs.size());
            for (std::size_t k = 0; k < plain.Pairs.size(); ++k) {
                EXPECT_NEAR(shifted.Pairs[k].T, plain.Pairs[k].T, 1e-9 * (1 + plain.Pairs[k].T));
                EXPECT_NEAR(shifted.Pairs[k].Q, plain.Pairs[k].Q, 1e-9 * (1 + plain.Pairs[k].Q));
                EXPECT_NEAR(shifted.Pairs[k].D, plain.Pairs[k].D, 1e-9 * (1 + plain.Pairs[k].D));
            }
        }
    }
}

// The whole run from the sheet's texts: the ANOVA's error term, and with it the pooled CI and Q,
// keeps its digits as well.
TEST(Precision, WholeRunWithOffsetsPrintsTheSameReport) {
    const TFamily families[] = {
        {"between", BetweenRows(), BetweenDesign(), 0, 0},
        {"within", WithinRows(), WithinDesign(), 0, 0},
        {"mixed", MixedRows(), MixedDesign(), 0, 0},
    };
    for (const TFamily& family : families) {
        auto run = [&](double offset) {
            TSheet sheet = MakeSheet(family.Rows, offset);
            TResults results;
            std::unique_ptr<TCellBuffer> buffer;
            EXPECT_TRUE(ComputeResults(sheet, family.Design, false, TTransform::None, buffer,
                                       results, TLocaleFormat{}));
            EXPECT_TRUE(results.Messages.empty());
            return results;
        };
        const TResults plain = run(0);
        for (double offset : {1e6, 1e12}) {
            SCOPED_TRACE(std::string(family.Name) + " + " + CellText(offset));
            const TResults shifted = run(offset);
            EXPECT_EQ(plain.Memo.Lines(), shifted.Memo.Lines());
            const auto a = StatRows(plain.Grid), b = StatRows(shifted.Grid);
            for (std::size_t row = 1; row < a.size(); ++row) EXPECT_EQ(a[row], b[row]) << row;
            for (std::size_t j = 0; j < plain.Conditions.size(); ++j)
                EXPECT_EQ(shifted.Conditions[j].Mean, plain.Conditions[j].Mean + offset);
        }
    }
}

// Values of 13 to 15 significant digits: a large common part and two varying decimals, which
// binary64 near 10^12 holds only to steps of 1.2e-4. Read as exact decimals and shifted by the
// common reference, the sums of squares are those of exact rational arithmetic, and so are the
// same whatever the common part. Four groups (one between factor) of n values,
// value = base + k / 100 with k = (37 i + 13 g i + (i² mod 7) + 9 g) mod 100 + 20 g.
// Python, fractions (exact: ss, errorSs, errorMs, F; reading each value as a double first
// gives the second line, whose SS prints 143.86 and 481.45):
//   n = 600:  24.3 → 143.87, 187.663066, 0.07832348330550919, 612.2897583551861 (3, 2396)
//             binary: 143.8642889876167, 187.6609476424257, 0.07832259918298234, 612.27236...
//   n = 2000: 481.473, 625.4687198, 0.07822270132566284, 2051.7189675134255 (3, 7996)
//             binary: 481.4539134388864, 625.4615703450739, 0.0782218071967326, 2051.66108...
//   from fractions import Fraction as F
//   def data(base, n): return [[F(base) + F((37*i + 13*g*i + (i*i) % 7 + 9*g) % 100 + 20*g, 100)
//                               for i in range(n)] for g in range(4)]
//   def anova(cols):
//       allv = [v for c in cols for v in c]; N = len(allv); k = len(cols); gm = sum(allv) / N
//       ssb = sum(len(c) * (sum(c) / len(c) - gm) ** 2 for c in cols)
//       ssw = sum((v - sum(c) / len(c)) ** 2 for c in cols for v in c)
//       return ssb, ssw, ssw / (N - k), (ssb / (k - 1)) / (ssw / (N - k))
TEST(Precision, LongDecimalsGiveTheExactSumsOfSquares) {
    struct TExpected {
        int N;
        double SS, ErrorSS, ErrorMS, F;
        const char* Printed;   // "SS=… MSe=…" of the report line
    };
    const TExpected cases[] = {
        {600, 143.87, 187.663066, 0.07832348330550919, 612.2897583551861, "SS=143.87 MSe=0.08"},
        {2000, 481.473, 625.4687198, 0.07822270132566284, 2051.7189675134255, "SS=481.47 MSe=0.08"},
    };
    for (const TExpected& c : cases) {
        for (long long base : {1000000000000LL, 12345678901LL, 1000LL}) {
            SCOPED_TRACE(testing::Message() << "n = " << c.N << ", base " << base);
            std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(c.N));
            long long firstGroupHundredths = 0;
            for (int i = 0; i < c.N; ++i)
                for (int g = 0; g < 4; ++g) {
                    const int k = (37 * i + 13 * g * i + (i * i) % 7 + 9 * g) % 100 + 20 * g;
                    if (g == 0) firstGroupHundredths += k;
                    char text[40];
                    std::snprintf(text, sizeof text, "%lld.%02d", base + k / 100, k % 100);
                    rows[static_cast<std::size_t>(i)].push_back(text);
                }
            TSheet sheet = MakeSheet(rows);
            TResults results;
            std::unique_ptr<TCellBuffer> buffer;
            ASSERT_TRUE(ComputeResults(sheet, MakeDesign(OneBetween, {{"g1", "g2", "g3", "g4"}}),
                                       false, TTransform::None, buffer, results, TLocaleFormat{}));
            ASSERT_EQ(results.Effects.size(), 1u);
            const TEffectResult& e = results.Effects[0];
            EXPECT_NEAR(e.SS, c.SS, 1e-9 * c.SS);
            EXPECT_NEAR(e.ErrorSS, c.ErrorSS, 1e-9 * c.ErrorSS);
            EXPECT_NEAR(e.ErrorMS, c.ErrorMS, 1e-9 * c.ErrorMS);
            EXPECT_NEAR(e.F, c.F, 1e-9 * c.F);
            ASSERT_GE(results.Memo.Lines().size(), 2u);
            EXPECT_NE(results.Memo.Lines()[1].find(c.Printed), std::string::npos)
                << results.Memo.Lines()[1];
            // The means keep the common part: group 1's mean is base + its mean decimal part,
            // to the rounding of the sum.
            const double mean = static_cast<double>(base) + firstGroupHundredths / (100.0 * c.N);
            EXPECT_NEAR(results.Conditions[0].Mean, mean, 2.3e-16 * mean);
        }
    }
}
