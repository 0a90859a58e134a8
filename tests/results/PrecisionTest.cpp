// Data that share many leading digits: adding 1e6 or 1e12 to every value moves the means by
// exactly that amount and changes no other printed statistic, test or effect size.
#include <gtest/gtest.h>

#include "app/ScriptedPlatformServices.h"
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
    TScriptedPlatformServices script;
    const TCellBuffer buffer = MakeBuffer(family.Rows, offset);
    TResults results;
    const bool withinOnly = family.Design.Kind >= OneWithin && family.Design.Kind <= ThreeWithin;
    DescriptiveStats(&buffer, family.Design, false, withinOnly, family.ErrorDf, family.ErrorMS,
                     results);
    EXPECT_TRUE(script.Messages.empty());
    return results;
}

}  // namespace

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
            TScriptedPlatformServices script;
            TSheet sheet = MakeSheet(family.Rows, offset);
            TResults results;
            std::unique_ptr<TCellBuffer> buffer;
            EXPECT_TRUE(ComputeResults(sheet, family.Design, false, 0, buffer, results));
            EXPECT_TRUE(script.Messages.empty());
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
