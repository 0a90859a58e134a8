// SPDX-License-Identifier: GPL-3.0-or-later
// Paired tests of runs with many rows take their sums in one pass over the buffer, in blocks
// of rows: every row of every pair counts once, empty cells are left out pair by pair, and the
// odd last row is taken.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "results/ComputeResults.h"
#include "results/Descriptives.h"
#include "results/Pairwise.h"
#include "results/ResultsTestSupport.h"
#include "stats/NumberFormat.h"

using namespace results_test;

namespace {

struct TReference {
    double N = 0, T = 0, D = 0;
};

// t of the paired differences and Cohen's d of the paired values, in long double.
TReference PairedReference(const TCellBuffer& buffer, int i, int j) {
    long double n = 0, s1 = 0, s2 = 0, sd = 0;
    for (int r = 0; r < buffer.DataRows; ++r) {
        const double a = buffer.Values[static_cast<std::size_t>(r) * buffer.DataColumns + i - 1];
        const double b = buffer.Values[static_cast<std::size_t>(r) * buffer.DataColumns + j - 1];
        if (std::isnan(a) || std::isnan(b)) continue;
        n += 1;
        s1 += a;
        s2 += b;
        sd += a - b;
    }
    const long double m1 = s1 / n, m2 = s2 / n, md = sd / n;
    long double q1 = 0, q2 = 0, qd = 0;
    for (int r = 0; r < buffer.DataRows; ++r) {
        const double a = buffer.Values[static_cast<std::size_t>(r) * buffer.DataColumns + i - 1];
        const double b = buffer.Values[static_cast<std::size_t>(r) * buffer.DataColumns + j - 1];
        if (std::isnan(a) || std::isnan(b)) continue;
        q1 += (a - m1) * (a - m1);
        q2 += (b - m2) * (b - m2);
        qd += (a - b - md) * (a - b - md);
    }
    TReference ref;
    ref.N = static_cast<double>(n);
    ref.T = static_cast<double>(std::fabs(md) / std::sqrt(qd / (n - 1) / n));
    ref.D = static_cast<double>(std::fabs(m1 - m2) / std::sqrt((q1 + q2) / (n + n)));
    return ref;
}

}   // namespace

TEST(PairedSums, ManyRowsInOnePass) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        TDesign design;
        int cols, rows;
        int shortGroupRows;   // rows of the second between group's columns (mixed design)
        double offset;
    } cases[] = {
        {"within, odd rows", MakeDesign(OneWithin, {{"l1", "l2", "l3"}}), 3, 349'527, 0, 1e6},
        {"mixed, unequal groups", MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2"}}), 4,
         262'147, 200'001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCellBuffer buffer;
        buffer.DataColumns = c.cols;
        buffer.DataRows = c.rows;
        ASSERT_GE(static_cast<std::size_t>(c.cols) * c.rows, PairedSumsTableFromValues);
        std::uint64_t state = 99;
        for (int r = 0; r < c.rows; ++r)
            for (int j = 1; j <= c.cols; ++j) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                const double noise = static_cast<double>(state >> 40) / 16777216.0;
                const bool shortGroup = c.shortGroupRows > 0 && j > c.cols / 2;
                buffer.Values.push_back(shortGroup && r >= c.shortGroupRows
                                            ? empty
                                            : c.offset + 10 * noise + 0.01 * j + 0.001 * (r % 7));
            }
        TResults results;
        results.KeepResiduals = false;
        results.ReplayPairs = false;
        ASSERT_TRUE(ComputeResultsFromBuffer(c.design, false, TTransform::None, buffer, results,
                                             TLocaleFormat{}));
        int paired = 0;
        for (const TPairResult& pair : results.Pairs) {
            if (pair.Test != TPairTest::Paired) continue;
            ++paired;
            const TReference ref = PairedReference(buffer, pair.First, pair.Second);
            EXPECT_EQ(pair.DF, ref.N - 1) << pair.First << " " << pair.Second;
            EXPECT_NEAR(pair.T, ref.T, 1e-8 * ref.T) << pair.First << " " << pair.Second;
            // d is a small difference of means ~1e6 each here: a few more digits go to it.
            if (pair.HasD) EXPECT_NEAR(pair.D, ref.D, 1e-6 * ref.D);
        }
        EXPECT_EQ(paired, c.shortGroupRows > 0 ? 2 : 3);
    }
}

// Runs with too many pairs for the table read a column-major copy of the buffer, made a row of
// a few columns at a time, on two threads for a large buffer; every column, with its empty
// cells in place, must come through.
TEST(PairedSums, ManyConditionsReadTheirColumnCopy) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int cols, rows;   // odd, so that the halves and the last group of columns differ in size
        bool everyPair;   // else the pairs of a few conditions, which read every column
    } cases[] = {{101, 701, true}, {93, 11'279, false}};   // the second one copied on two threads
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<std::string> levels;
        for (int j = 1; j <= c.cols; ++j) levels.push_back("c" + std::to_string(j));
        TCellBuffer buffer;
        buffer.DataColumns = c.cols;
        buffer.DataRows = c.rows;
        std::uint64_t state = 7;
        for (int r = 0; r < c.rows; ++r)
            for (int j = 1; j <= c.cols; ++j) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                const double noise = static_cast<double>(state >> 40) / 16777216.0;
                // Empty cells in the first, the middle and the last columns, each row its own.
                const bool gap = (j == 1 || j == c.cols / 2 + 1 || j == c.cols) && (r + j) % 5 == 0;
                buffer.Values.push_back(gap ? empty : 100 + noise + 0.01 * j);
            }
        TResults results;
        results.KeepResiduals = false;
        results.ReplayPairs = false;
        // The pairs alone: a within analysis of variance takes complete rows only.
        DescriptiveStats(&buffer, MakeDesign(OneWithin, {levels}), false, true, 0, 0.0, results,
                         TLocaleFormat{});
        ASSERT_EQ(results.Pairs.size(), static_cast<std::size_t>(c.cols) * (c.cols - 1) / 2);
        int differing = 0, checked = 0;
        for (const TPairResult& pair : results.Pairs) {
            if (!c.everyPair && pair.First > 2 && pair.First != c.cols / 2 + 1) continue;
            ++checked;
            const TReference ref = PairedReference(buffer, pair.First, pair.Second);
            if (pair.Test != TPairTest::Paired || pair.DF != ref.N - 1 ||
                std::fabs(pair.T - ref.T) > 1e-8 * ref.T ||
                std::fabs(pair.D - ref.D) > 1e-8 * ref.D)
                ++differing;
        }
        EXPECT_EQ(checked, c.everyPair ? c.cols * (c.cols - 1) / 2
                                       : 2 * c.cols - 3 + c.cols - (c.cols / 2 + 1));
        EXPECT_EQ(differing, 0);
    }
}
