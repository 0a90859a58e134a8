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

namespace {

// Lines "line <n>" in blocks of three (the last one shorter), worked out one block a step; it
// counts how often a block is formed.
class TCountedLines : public TDeferredLines {
public:
    explicit TCountedLines(std::size_t lines) : total_(lines) {}
    void Next(std::size_t steps, TMessages& messages) override {
        for (std::size_t n = 0; n < steps && !Done(); ++n) {
            worked_ = std::min(total_, worked_ + 3);
            messages.push_back({"block " + std::to_string(BlockCount()), TMessageKind::Warning});
        }
    }
    bool Done() const override { return stopped_ || worked_ == total_; }
    void Stop() override { stopped_ = true; }
    std::size_t LineCount() const override { return worked_; }
    std::size_t BlockCount() const override { return (worked_ + 2) / 3; }
    std::size_t BlockStart(std::size_t b) const override { return std::min(worked_, 3 * b); }
    void FormBlock(std::size_t b, std::string& text, std::vector<std::size_t>& ends) override {
        text.clear();
        ends.clear();
        ++Formed;
        for (std::size_t i = 3 * b; i < std::min(worked_, 3 * b + 3); ++i) {
            text += "line " + std::to_string(i);
            ends.push_back(text.size());
            text += '\n';
        }
    }
    int Formed = 0;

private:
    std::size_t total_, worked_ = 0;
    bool stopped_ = false;
};

}   // namespace

TEST(ResultsMemo, DeferredLinesAreFormedByBlockWhenRead) {
    TResultsMemo memo;
    memo.Add("head");
    auto owned = std::make_unique<TCountedLines>(20);
    TCountedLines& lines = *owned;
    memo.Defer(std::move(owned));
    memo.Add("tail");   // after the deferred lines, however many come
    TMessages messages;
    EXPECT_FALSE(memo.MakeDeferred(2, messages));
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(memo.LineCount(), 8u);
    EXPECT_EQ(memo.Line(7), "tail");
    EXPECT_EQ(lines.Formed, 0);   // nothing read yet

    EXPECT_TRUE(memo.MakeDeferred(SIZE_MAX, messages));
    EXPECT_TRUE(memo.Complete());
    ASSERT_EQ(memo.LineCount(), 22u);
    std::string whole = "head\r\n";
    for (int i = 0; i < 20; ++i) whole += "line " + std::to_string(i) + "\r\n";
    whole += "tail\r\n";
    std::string text;
    memo.AppendText(text, "\r\n");
    EXPECT_EQ(text, whole);
    EXPECT_EQ(memo.Text(), "head\ntail\n");   // the kept lines alone

    // Read out of order, across blocks and back: each line right, each block formed again only
    // once it has dropped out of the last few formed.
    lines.Formed = 0;
    for (const std::size_t i : {5u, 1u, 20u, 19u, 2u, 3u, 4u, 6u, 5u, 1u}) {
        const std::string expected = i == 0    ? "head"
                                     : i == 21 ? "tail"
                                               : "line " + std::to_string(i - 1);
        EXPECT_EQ(memo.Line(i), expected) << i;
    }
    // Blocks 1 and 0; block 6 was among the last four the whole text formed.
    EXPECT_EQ(lines.Formed, 2);
    for (std::size_t i = 1; i <= 20; ++i) (void)memo.Line(i);
    EXPECT_EQ(lines.Formed, 2 + 5);   // blocks 2 to 6, the one read longest ago making room
    EXPECT_EQ(memo.Line(1), "line 0");
    EXPECT_EQ(lines.Formed, 2 + 5 + 1);   // block 0 had gone

    memo.Clear();
    EXPECT_EQ(memo.LineCount(), 0u);
    EXPECT_TRUE(memo.Complete());
    memo.Add("again");
    EXPECT_EQ(memo.Lines(), std::vector<std::string>{"again"});
}

TEST(ResultsMemo, StoppedDeferredLinesKeepThoseWorkedOut) {
    TResultsMemo memo;
    memo.Defer(std::make_unique<TCountedLines>(9));
    TMessages messages;
    memo.MakeDeferred(1, messages);
    memo.StopDeferred();
    EXPECT_TRUE(memo.Complete());
    EXPECT_TRUE(memo.MakeDeferred(SIZE_MAX, messages));
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"line 0", "line 1", "line 2"}));
}
