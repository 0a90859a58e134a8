// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the results window's Copy, "Copy results only" and "Copy descriptives only".
#include <gtest/gtest.h>

#include "results/ComputeResults.h"
#include "results/ResultsTestSupport.h"
#include "results/ResultsText.h"
#include "sheet/SheetRoutines.h"

using namespace results_test;

namespace {

TResults BetweenRun() {
    TSheet sheet = MakeSheet(BetweenRows());
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    EXPECT_TRUE(ComputeResults(sheet, BetweenDesign(), false, TTransform::None, buffer, results,
                               TLocaleFormat{}));
    return results;
}

const char* const BetweenMemo =
    "ANOVA: Design 1 Between Subject Factor\r\n"
    "A F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42\r\n"
    "\r\n"
    "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]\r\n"
    "[low]vs[mid] t(6)=2.80  p< 0.0312  Q=3.7808\r\n"
    "[low]vs[high] t(6)=6.57  p< 0.0006  Q=10.0820**\r\n"
    "[mid]vs[high] t(6)=4.67  p< 0.0034  Q=6.3013**\r\n";

const char* const BetweenDescriptives =
    "4.50\t6.75\t10.50\r\n"
    "1.29\t0.96\t1.29\r\n"
    "0.65\t0.48\t0.65\r\n"
    "1.67\t0.92\t1.67\r\n"
    "1.35\t1.35\t1.35\r\n"
    "4\t4\t4\r\n"
    "0.000\t0.855\t0.000\r\n"
    "0.000\t0.698\t0.000\r\n";

}   // namespace

TEST(ResultsText, CopyGivesResultsThenEveryGridRow) {
    const TResults results = BetweenRun();
    const std::string expected = std::string(BetweenMemo) +
                                 "\r\n"
                                 "DESCRIPTIVE DETAILS\r\n"
                                 "A\tlow\tmid\thigh\r\n"
                                 "\t\t\t\r\n"   // B and C are absent: their rows are hidden
                                 "\t\t\t\r\n"
                                 "\tA\tB\tC\r\n"
                                 "Mean\t4.50\t6.75\t10.50\r\n"
                                 "StDev\t1.29\t0.96\t1.29\r\n"
                                 "SE\t0.65\t0.48\t0.65\r\n"
                                 "Var\t1.67\t0.92\t1.67\r\n"
                                 "CI95%\t1.35\t1.35\t1.35\r\n"
                                 "N\t4\t4\t4\r\n"
                                 "Skew\t0.000\t0.855\t0.000\r\n"
                                 "zSkew\t0.000\t0.698\t0.000\r\n";
    EXPECT_EQ(ResultsText(results), expected);

    // The command line's plain line ends: the same text with LF alone.
    std::string lf = expected;
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    EXPECT_EQ(ResultsText(results, "\n"), lf);
}

TEST(ResultsText, CopyResultsOnlyAndCopyDescriptivesOnly) {
    TResults results = BetweenRun();
    EXPECT_EQ(ResultsLinesText(results), BetweenMemo);
    EXPECT_EQ(DescriptivesText(results), BetweenDescriptives);
    // The statistics are every data cell of the grid, which the window selects.
    EXPECT_EQ(SelectAllData(results.Grid), (TGridRect{1, 4, 3, 11}));
}

// The command-line report streams the lines instead of keeping them: a sink that keeps every
// piece it is given.
class TRecordingSink : public TLineSink {
public:
    std::vector<std::string> Pieces;
    void Write(std::string_view text) override { Pieces.emplace_back(text); }
};

TEST(ResultsText, StreamedRunWritesTheSameLinesAndKeepsNone) {
    TSheet sheet = MakeSheet(BetweenRows());
    std::unique_ptr<TCellBuffer> buffer;
    TRecordingSink sink;
    TResults results;
    results.KeepPairs = false;
    // A small chunk: the lines go out in several pieces while the run goes on.
    results.Memo.StreamTo(&sink, "\r\n", 64);
    ASSERT_TRUE(ComputeResults(sheet, BetweenDesign(), false, TTransform::None, buffer, results,
                               TLocaleFormat{}));
    EXPECT_GT(sink.Pieces.size(), 1u);
    results.Memo.Flush();
    std::string streamed;
    for (const std::string& piece : sink.Pieces) {
        // Whole lines only.
        EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n") << piece;
        streamed += piece;
    }
    EXPECT_EQ(streamed, BetweenMemo);
    EXPECT_EQ(results.Memo.LineCount(), 0u);
    EXPECT_FALSE(results.Memo.Empty());
    EXPECT_TRUE(results.Pairs.empty());
    // Flushing again writes nothing more; the grid is that of a kept run.
    const std::size_t pieces = sink.Pieces.size();
    results.Memo.Flush();
    EXPECT_EQ(sink.Pieces.size(), pieces);
    const TResults kept = BetweenRun();
    EXPECT_EQ(kept.Pairs.size(), 3u);
    EXPECT_EQ(ResultsDetailsText(results, "\n"), ResultsDetailsText(kept, "\n"));
}

TEST(ResultsText, BeforeAnyRunOnlyTheEmptyGridFollows) {
    const TResults results;
    const std::string text = ResultsText(results);
    EXPECT_EQ(text.substr(0, 23), "\r\nDESCRIPTIVE DETAILS\r\n");
    // 12 rows of the empty grid, each one tab fewer than its columns.
    std::string rows;
    for (int r = 0; r < 12; ++r) rows += std::string(results.Grid.ColCount() - 1, '\t') + "\r\n";
    EXPECT_EQ(text.substr(23), rows);
}
