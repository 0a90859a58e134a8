// SPDX-License-Identifier: GPL-3.0-or-later
// The residuals of the full model and the Cousineau-Morey intervals of the conditions against
// R, written by hand there as
//   morey <- function(w) {   # w: one row per subject, one column per within condition
//     J <- ncol(w); n <- nrow(w); z <- w - rowMeans(w) + mean(w)
//     apply(z, 2, sd) * sqrt(J / (J - 1)) * qt(.975, n - 1) / sqrt(n)
//   }
// and, per between group of a mixed design, morey() of the group's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "results/ComputeResults.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "results/WithinSubject.h"
#include "support/JsonReader.h"

namespace {

using namespace results_test;

// A between (a1, a2) x B within (b1, b2, b3), 4 subjects per group, spreads unlike in every
// condition; columns a1b1 a1b2 a1b3 a2b1 a2b2 a2b3.
const TRows& MixedThreeRows() {
    static const TRows rows = {{5, 7, 9, 8, 12, 13},
                               {6, 9, 10, 9, 11, 15},
                               {4, 6, 9, 7, 10, 11},
                               {7, 8, 12, 10, 13, 16}};
    return rows;
}
TDesign MixedThreeDesign() {
    return MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}});
}

TEST(WithinSubject, MoreyHalfWidthsAgainstR) {
    struct TCase {
        const char* Name;
        TDesign Design;
        TRows Rows;
        std::vector<double> Expected;
    };
    const TCase cases[] = {
        // morey(cbind(c(10,8,12,9,11), c(12,11,13,12,12), c(15,12,17,14,16)))
        {"one within",
         WithinDesign(),
         WithinRows(),
         {0.424108995248617, 1.1559262749748831, 0.84821799049723468}},
        // morey(rbind(c(5,7,9), c(6,9,10), c(4,6,9), c(7,8,12))) and
        // morey(rbind(c(8,12,13), c(9,11,15), c(7,10,11), c(10,13,16)))
        {"mixed, each group on its own",
         MixedThreeDesign(),
         MixedThreeRows(),
         {0.37505489387136404, 1.3522796509669059, 1.1860277122262379, 0.62195817937893905,
          1.4404256516386686, 1.5463909428364557}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The intervals do not move with the values' level.
        for (const double offset : {0.0, 1e6}) {
            const std::vector<double> got = MoreyHalfWidths(MakeBuffer(c.Rows, offset), c.Design);
            ASSERT_EQ(got.size(), c.Expected.size());
            for (std::size_t j = 0; j < got.size(); ++j)
                EXPECT_NEAR(got[j], c.Expected[j], 1e-9 * c.Expected[j]) << "column " << j + 1;
        }
    }
}

TEST(WithinSubject, BetweenOnlyDesignsHaveNoMoreyInterval) {
    const std::vector<double> got = MoreyHalfWidths(MakeBuffer(BetweenRows()), BetweenDesign());
    ASSERT_EQ(got.size(), 3u);
    for (double v : got) EXPECT_TRUE(std::isnan(v));
    // Columns that do not match the design's conditions give none either.
    for (double v : MoreyHalfWidths(MakeBuffer(MixedThreeRows()), WithinDesign()))
        EXPECT_TRUE(std::isnan(v));
}

TEST(WithinSubject, MixedResidualsAgainstR) {
    // d <- data.frame(y = c(5,6,4,7, 7,9,6,8, 9,10,9,12, 8,9,7,10, 12,11,10,13, 13,15,11,16),
    //   subj = factor(c(rep(1:4, 3), rep(5:8, 3))), cell = factor(rep(1:6, each = 4)))
    // sort(residuals(lm(y ~ subj + cell, d)))
    const double expected[] = {-0.91666666666666674, -0.83333333333333448, -0.83333333333333348,
                               -0.66666666666666474, -0.50000000000000033, -0.33333333333333448,
                               -0.25000000000000061, -0.24999999999999997, -0.24999999999999992,
                               -0.16666666666666921, -0.16666666666666802, -0.16666666666666363,
                               0.083333333333333356, 0.16666666666666599,  0.16666666666666646,
                               0.16666666666666879,  0.33333333333333148,  0.4166666666666668,
                               0.41666666666666702,  0.50000000000000067,  0.66666666666666785,
                               0.75000000000000022,  0.83333333333333326,  0.83333333333333404};
    std::vector<double> got = ModelResiduals(MakeBuffer(MixedThreeRows()), MixedThreeDesign());
    ASSERT_EQ(got.size(), std::size(expected));
    std::sort(got.begin(), got.end());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-12);
    EXPECT_TRUE(ModelResiduals(MakeBuffer(MixedThreeRows()), WithinDesign()).empty());
}

TEST(WithinSubject, RunFillsRecordsResidualsAndJson) {
    struct TCase {
        const char* Name;
        TDesign Design;
        TRows Rows;
        double FirstMorey;   // NaN: null in JSON
    };
    const TCase cases[] = {
        {"within", WithinDesign(), WithinRows(), 0.424108995248617},
        {"between", BetweenDesign(), BetweenRows(), std::nan("")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSheet sheet = MakeSheet(c.Rows);
        TResults results;
        results.KeepPairs = false;   // as the command-line graph runs it
        std::unique_ptr<TCellBuffer> buffer;
        ASSERT_TRUE(ComputeResults(sheet, c.Design, false, TTransform::None, buffer, results,
                                   TLocaleFormat{}));
        EXPECT_EQ(results.Residuals.size(), c.Rows.size() * c.Rows.front().size());
        ASSERT_FALSE(results.Conditions.empty());
        const std::string json = ResultsJson(c.Design, TTransform::None, results);
        EXPECT_NE(json.find("\"ciMorey\""), std::string::npos);   // null is written, not left out
        TJson doc;
        ASSERT_TRUE(ParseJson(json, doc));
        const TJson& first = doc["conditions"][0]["ciMorey"];
        if (std::isnan(c.FirstMorey)) {
            EXPECT_TRUE(std::isnan(results.Conditions[0].CIMorey));
            EXPECT_EQ(first.Type, TJson::Null);
        } else {
            EXPECT_NEAR(results.Conditions[0].CIMorey, c.FirstMorey, 1e-9);
            EXPECT_NEAR(first.Value, c.FirstMorey, 1e-9);
        }
    }
}

}   // namespace
