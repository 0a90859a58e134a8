// SPDX-License-Identifier: GPL-3.0-or-later
// A run that replays its pairs (the command line's JSON and extended section) writes the same
// bytes as one that keeps them (the results window), and keeps no pair records.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "results/ComputeResults.h"
#include "results/ExtendedReport.h"
#include "results/Pairwise.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "stats/NumberFormat.h"

using namespace results_test;

namespace {

// Collects what a streamed writer hands over, and in how many pieces.
class TCollectSink : public TLineSink {
public:
    void Write(std::string_view text) override {
        Text.append(text);
        ++Pieces;
    }
    std::string Text;
    int Pieces = 0;
};

// A run with its buffer, which the replayed records are made from again (as the document
// keeps it).
struct TRun {
    std::unique_ptr<TCellBuffer> Buffer;
    TResults Results;
};

std::unique_ptr<TRun> Analyse(const TDesign& design, const TRows& rows, bool replay,
                              bool withLines = true) {
    auto run = std::make_unique<TRun>();
    TSheet sheet = MakeSheet(rows);
    if (!withLines) run->Results.Memo.DiscardLines();
    run->Results.KeepPairs = !replay;
    run->Results.ReplayPairs = replay;
    run->Results.KeepSimpleEffects = true;
    EXPECT_TRUE(ComputeResults(sheet, design, false, TTransform::None, run->Buffer, run->Results,
                               TLocaleFormat{}));
    return run;
}

// Rows of `subjects` values for `conditions` conditions, spread out but with ties.
TRows Spread(int subjects, int conditions) {
    TRows rows(static_cast<std::size_t>(subjects), std::vector<double>(conditions));
    for (int r = 0; r < subjects; ++r)
        for (int j = 0; j < conditions; ++j)
            rows[r][j] = (j * 7 + r * r * 5 + (j % 4) * r + j * j) % 13 + 0.25 * (j % 3);
    return rows;
}

}   // namespace

TEST(PairReplay, WritesWhatTheKeptPairsWrite) {
    const double empty = std::numeric_limits<double>::quiet_NaN();
    // Two conditions equal in every subject (an undefined paired t), two whose differences are
    // all the same (an infinite t), and an unequal-group mixed design whose paired tests skip
    // the empty rows (made again from the data, the others' from what the first pass kept).
    TRows within = Spread(6, 5);
    for (auto& row : within) {
        row[1] = row[0];
        row[3] = row[2] + 1.5;
    }
    TRows mixed = Spread(7, 6);
    mixed[6][0] = mixed[6][1] = mixed[6][2] = empty;

    const struct {
        const char* name;
        TDesign design;
        TRows rows;
    } cases[] =
        {
            {"between with Q", BetweenDesign(), BetweenRows()},
            {"within", MakeDesign(OneWithin, {{"l1", "l2", "l3", "l4", "l5"}}), within},
            {"mixed, unequal groups",
             MakeDesign(OneWithinOneBetween, {{"a1", "a2"}, {"b1", "b2", "b3"}}), mixed},
            // 101 conditions give 5050 pairs: too many for the effect sizes' intervals.
            {"long list",
             MakeDesign(
                 OneWithin,
                 [] {
        std::vector<std::string> levels;
        for (int i = 1; i <= 101; ++i) levels.push_back("c" + std::to_string(i));
        return std::vector<std::vector<std::string>>{levels};
                 }()),
             Spread(4, 101)},
    };
    int undefined = 0, infinite = 0;
    std::size_t pairedTests = 0, keptTests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto keptRun = Analyse(c.design, c.rows, false);
        const auto replayedRun = Analyse(c.design, c.rows, true);
        const TResults& kept = keptRun->Results;
        const TResults& replayed = replayedRun->Results;
        ASSERT_FALSE(kept.Pairs.empty());
        for (const TPairResult& pair : kept.Pairs) {
            undefined += pair.Undefined;
            infinite += pair.P < 0;
            pairedTests += pair.Test == TPairTest::Paired;
        }
        EXPECT_TRUE(replayed.Pairs.empty());
        EXPECT_TRUE(replayed.FollowUp.Pairs.empty());
        ASSERT_TRUE(replayed.PairReplay);
        EXPECT_EQ(replayed.PairReplay->P.size(), kept.Pairs.size());
        keptTests += replayed.PairReplay->KeptT.size();

        const std::string json = ResultsJson(c.design, TTransform::None, kept, {"a message"});
        EXPECT_EQ(ResultsJson(c.design, TTransform::None, replayed, {"a message"}), json);
        // The JSON report forms no lines: its first pass still keeps what the records need.
        const auto withoutLines = Analyse(c.design, c.rows, true, false);
        EXPECT_EQ(ResultsJson(c.design, TTransform::None, withoutLines->Results, {"a message"}),
                  json);
        TCollectSink sink;
        WriteResultsJson(c.design, TTransform::None, replayed, {"a message"}, sink);
        EXPECT_EQ(sink.Text, json);

        for (const bool simple : {false, true})
            EXPECT_EQ(ExtendedStatisticsText(replayed, "\r\n", TLocaleFormat{'.', ','}, simple),
                      ExtendedStatisticsText(kept, "\r\n", TLocaleFormat{'.', ','}, simple));
        std::vector<double> holmKept, bonferroniKept, holm, bonferroni;
        AdjustedPairPValues(kept, holmKept, bonferroniKept);
        AdjustedPairPValues(replayed, holm, bonferroni);
        ASSERT_EQ(holm.size(), holmKept.size());
        for (std::size_t i = 0; i < holm.size(); ++i) {
            EXPECT_TRUE(holm[i] == holmKept[i] ||
                        (holm[i] != holm[i] && holmKept[i] != holmKept[i]))
                << i;
        }
    }
    EXPECT_GT(undefined, 0);
    EXPECT_GT(infinite, 0);
    // Some paired tests were made again from what the first pass kept, some from the data.
    EXPECT_GT(keptTests, 0u);
    EXPECT_LT(keptTests, pairedTests);
}

// The JSON of a long list leaves the writer in pieces, not as one text.
TEST(PairReplay, JsonGoesOutInPieces) {
    const TDesign design = MakeDesign(OneWithin, [] {
        std::vector<std::string> levels;
        for (int i = 1; i <= 120; ++i) levels.push_back("c" + std::to_string(i));
        return std::vector<std::vector<std::string>>{levels};
    }());
    const auto run = Analyse(design, Spread(5, 120), true);
    const TResults& replayed = run->Results;
    TCollectSink sink;
    WriteResultsJson(design, TTransform::None, replayed, {}, sink);
    EXPECT_GT(sink.Text.size(), 3'000'000u);
    EXPECT_GT(sink.Pieces, 10);
    EXPECT_EQ(sink.Text, ResultsJson(design, TTransform::None,
                                     Analyse(design, Spread(5, 120), false)->Results));
}

// A long list is made in blocks, on several threads where the machine has the cores: the
// records and lines still come in the loop's order, each line written from its record.
TEST(PairReplay, BlocksKeepTheLoopOrder) {
    const int conditions = 150;   // 11,175 pairs: several blocks
    const TDesign design = MakeDesign(OneWithin, [] {
        std::vector<std::string> levels;
        for (int i = 1; i <= conditions; ++i) levels.push_back("c" + std::to_string(i));
        return std::vector<std::vector<std::string>>{levels};
    }());
    const auto run = Analyse(design, Spread(4, conditions), false);
    const TResults& results = run->Results;
    ASSERT_EQ(results.Pairs.size(), static_cast<std::size_t>(conditions * (conditions - 1) / 2));
    std::size_t k = 0;
    std::size_t line = 0;
    while (line < results.Memo.LineCount() &&
           results.Memo.Line(line).rfind("PAIRWISE COMPARISONS", 0) != 0)
        ++line;
    ASSERT_LT(line, results.Memo.LineCount());
    ++line;
    for (int i = 1; i < conditions; ++i)
        for (int j = i + 1; j <= conditions; ++j, ++k, ++line) {
            const TPairResult& pair = results.Pairs[k];
            ASSERT_EQ(pair.First, i);
            ASSERT_EQ(pair.Second, j);
            std::string expected;
            AppendPairLine(expected, results.Conditions[i - 1].Name, results.Conditions[j - 1].Name,
                           pair, TLocaleFormat{});
            ASSERT_EQ(results.Memo.Line(line), expected) << i << " " << j;
        }
}
