// SPDX-License-Identifier: GPL-3.0-or-later
// The pair lines a results window keeps as their p values (a memo that allows deferred lines)
// read, line for line and in any order, as the lines a run writes out, and give the same
// messages; they need nothing of the run's buffer once the run is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "results/ComputeResults.h"
#include "results/ResultsTestSupport.h"
#include "results/ResultsText.h"

using namespace results_test;

namespace {

// Level names l1 .. ln.
std::vector<std::string> Levels(int count, const char* prefix) {
    std::vector<std::string> levels;
    for (int i = 1; i <= count; ++i) levels.push_back(prefix + std::to_string(i));
    return levels;
}

// Rows of `subjects` values for `conditions` conditions, spread out, with ties.
TRows Spread(int subjects, int conditions, int seed) {
    TRows rows(static_cast<std::size_t>(subjects), std::vector<double>(conditions));
    for (int r = 0; r < subjects; ++r)
        for (int j = 0; j < conditions; ++j)
            rows[r][j] = (j * 7 + r * r * 5 + (j % 4) * r + j * j * seed) % 13 + 0.25 * (j % 3);
    return rows;
}

// A sheet of the rows' values plus offset, a NaN as an empty cell.
TSheet SheetOf(const TRows& rows, double offset) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : rows) {
        texts.emplace_back();
        for (const double v : row) texts.back().push_back(v != v ? "" : CellText(v + offset));
    }
    return MakeSheet(texts);
}

struct TRunOutput {
    std::string Lines;
    TMessages Messages;
};

// A run as the command line makes it: every line written during the run.
TRunOutput Written(const TDesign& design, TSheet& sheet, const TLocaleFormat& format) {
    TResults results;
    results.KeepPairs = false;
    std::unique_ptr<TCellBuffer> buffer;
    ComputeResults(sheet, design, false, TTransform::None, buffer, results, format);
    return {ResultsLinesText(results, "\n"), results.Messages};
}

}   // namespace

TEST(DeferredPairLines, ReadAsTheWrittenLines) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    // 101 within conditions (5050 pairs, three blocks): two conditions equal in every subject
    // (an undefined t), two whose differences are all the same (an infinite t).
    TRows within = Spread(6, 101, 3);
    for (auto& row : within) {
        row[40] = row[39];
        row[70] = row[69] + 1.5;
    }
    // 80 between groups of unequal sizes, three with a single value (never compared): the
    // blocks hold fewer lines than pairs.
    TRows between = Spread(5, 80, 5);
    for (int j : {3, 17, 50})
        for (int r = 1; r < 5; ++r) between[r][j] = empty;
    between[4][20] = between[3][21] = between[4][21] = empty;
    // 3 within levels in 25 groups: paired tests within each group, independent ones across;
    // three groups a subject short, whose paired tests skip the empty row.
    TRows mixed = Spread(5, 75, 7);
    for (int group : {0, 5, 24})
        for (int b = 0; b < 3; ++b) mixed[4][3 * group + b] = empty;
    const struct {
        const char* name;
        TDesign design;
        TRows rows;
        double offset;
        TLocaleFormat format;
    } cases[] = {
        {"within", MakeDesign(OneWithin, {Levels(101, "c")}), within, 0, TLocaleFormat{}},
        {"within, large values", MakeDesign(OneWithin, {Levels(101, "c")}), within, 1e6,
         TLocaleFormat{}},
        {"between, unequal groups", MakeDesign(OneBetween, {Levels(80, "g")}), between, 0,
         TLocaleFormat{}},
        {"mixed", MakeDesign(OneWithinOneBetween, {Levels(25, "a"), Levels(3, "b")}), mixed, 0,
         TLocaleFormat{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSheet sheet = SheetOf(c.rows, c.offset);
        const TRunOutput written = Written(c.design, sheet, c.format);

        TResults results;
        results.KeepPairs = false;
        results.Memo.AllowDeferred(true);
        {
            std::unique_ptr<TCellBuffer> buffer;
            ASSERT_TRUE(
                ComputeResults(sheet, c.design, false, TTransform::None, buffer, results, c.format))
                << (results.Messages.empty() ? "" : results.Messages.front().Text);
            // Gone with the run: the lines still to come need none of it.
            buffer->Values.assign(buffer->Values.size(), 99.0);
        }
        ASSERT_FALSE(results.Memo.Complete());
        while (!results.Memo.MakeDeferred(1, results.Messages)) {
        }
        EXPECT_EQ(results.Messages.size(), written.Messages.size());
        for (std::size_t i = 0; i < std::min(results.Messages.size(), written.Messages.size()); ++i)
            EXPECT_EQ(results.Messages[i].Text, written.Messages[i].Text);

        // The pair lines are not kept as text.
        EXPECT_LT(results.Memo.Text().size(), written.Lines.size() / 2);
        EXPECT_EQ(ResultsLinesText(results, "\n"), written.Lines);
        // Read backwards, each block formed again on its own.
        std::vector<std::string> lines(results.Memo.LineCount());
        for (std::size_t i = lines.size(); i-- > 0;) lines[i] = results.Memo.Line(i);
        std::string backwards;
        for (const std::string& line : lines) backwards += line + "\n";
        EXPECT_EQ(backwards, written.Lines);
    }
}

TEST(DeferredPairLines, ShortListsAreWrittenAtOnce) {
    // One block of pairs: nothing is left for later.
    TResults results;
    results.KeepPairs = false;
    results.Memo.AllowDeferred(true);
    const TDesign design = MakeDesign(OneWithin, {Levels(60, "c")});
    TSheet sheet = MakeSheet(Spread(5, 60, 3));
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    EXPECT_TRUE(results.Memo.Complete());
    EXPECT_EQ(results.Memo.DeferredCount(), 0u);
    EXPECT_EQ(results.Memo.Text(), Written(design, sheet, TLocaleFormat{}).Lines);
}
