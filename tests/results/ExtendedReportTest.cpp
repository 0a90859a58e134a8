// SPDX-License-Identifier: GPL-3.0-or-later
// The extended statistics section: exact p values, the blocks that appear or not, a part
// without Mauchly's test, and the JSON of such a part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>

#include "results/ComputeResults.h"
#include "results/ExtendedReport.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "stats/NumberFormat.h"
#include "support/JsonReader.h"

using namespace results_test;

namespace {

const TLocaleFormat Point{'.', ','};
const TLocaleFormat Comma{',', '.'};

// A three-factor within design (2 x 3 x 3) with 3 subjects: the B*C part has 4 df, more than
// N - 1 = 2, so it has epsilons but no Mauchly test; A has one df and no sphericity figures.
TResults SingularRun(TDesign& design) {
    design = MakeDesign(ThreeWithin, {{"a1", "a2"}, {"b1", "b2", "b3"}, {"c1", "c2", "c3"}});
    TRows rows(3, std::vector<double>(18));
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 18; ++j) rows[r][j] = (j * 7 + r * r * 5 + (j % 4) * r) % 11;
    TSheet sheet = MakeSheet(rows);
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    EXPECT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    return results;
}

}   // namespace

TEST(ExtendedReport, ExactPValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double p;
        const char* point;
        const char* comma;
    } cases[] = {
        {0.5, "0.500000", "0,500000"},
        {1, "1.000000", "1,000000"},
        {0.001, "0.001000", "0,001000"},
        {0.00099949, "9.995e-04", "9,995e-04"},
        {1.5128e-05, "1.513e-05", "1,513e-05"},
        {2.5e-300, "2.500e-300", "2,500e-300"},
        {0, "0", "0"},
        {-1, "0", "0"},   // the marker of an infinite t
        {nan, "-", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatExactP(c.p, Point), c.point) << c.p;
        EXPECT_EQ(FormatExactP(c.p, Comma), c.comma) << c.p;
    }
}

// Below 0.001 the text is printf's "%.3e", digit for digit, over every magnitude a p value
// takes and at the rounding boundaries of the fourth digit.
TEST(ExtendedReport, SmallPValuesAsPrintfWritesThem) {
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 20000; ++i) {
        double p = std::pow(10.0, -3.0 - 305.0 * next()) * (1 + next());
        if (i % 4 == 0) p = std::nextafter(std::round(p * 1e7) / 1e7, 0.0);   // near a tie
        if (!(p > 0 && p < 0.001)) continue;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%.3e", p);
        ASSERT_EQ(FormatExactP(p, Point), expected) << p;
    }
}

TEST(ExtendedReport, PartWithoutMauchlysTest) {
    TDesign design;
    const TResults results = SingularRun(design);
    const std::vector<std::string> lines = [&] {
        TResultsMemo memo;
        AppendExtendedStatistics(results, memo, Point);
        return memo.Lines();
    }();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "EXTENDED STATISTICS");
    // Effects: heading and seven lines; then the sphericity block for B, C, A*B, A*C, B*C,
    // A*B*C (A has one df).
    EXPECT_EQ(lines[2].rfind("Effect ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("A      ", 0), 0u);
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11].rfind("Sphericity", 0), 0u);
    int rows = 0, withoutTest = 0;
    for (std::size_t i = 13; i < lines.size() && !lines[i].empty() && lines[i][0] != '-'; ++i) {
        ++rows;
        if (lines[i].find("       -           -     -           -") != std::string::npos)
            ++withoutTest;
    }
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(withoutTest, 2);   // B, C, A*B, A*C have 2 df = N - 1; B*C and A*B*C have 4
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "- Mauchly's test needs at least as many subjects (less groups) as "
                        "within-subject df."),
              lines.end());

    TJson doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, results), doc));
    const TJson& bc = doc["anova"]["effects"][5];
    EXPECT_EQ(bc["label"].Text, "B*C");
    ASSERT_TRUE(bc.Has("mauchly"));
    EXPECT_EQ(bc["mauchly"].Type, TJson::Null);
    EXPECT_GT(bc["greenhouseGeisser"]["epsilon"].Value, 0);
    EXPECT_EQ(doc["anova"]["effects"][3]["mauchly"].Type, TJson::Object);
    EXPECT_FALSE(doc["anova"]["effects"][0].Has("mauchly"));
}

TEST(ExtendedReport, NothingWithoutEffectsOrPairs) {
    TResults empty;
    EXPECT_EQ(ExtendedStatisticsText(empty, "\r\n", Point), "");
    // A between design: effects and pairs, no sphericity block.
    TSheet sheet = MakeSheet(BetweenRows());
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(ComputeResults(sheet, BetweenDesign(), false, TTransform::None, buffer, results,
                               TLocaleFormat{}));
    const std::string text = ExtendedStatisticsText(results, "\r\n", Point);
    EXPECT_EQ(text.rfind("\r\nEXTENDED STATISTICS\r\n", 0), 0u);
    EXPECT_EQ(text.find("Sphericity"), std::string::npos);
    EXPECT_NE(text.find("over all 3 pairs)\r\n"), std::string::npos);
    // R: summary(aov(y ~ g)): SS 73.5, error SS 12.75: partial eta^2 = 73.5 / 86.25.
    EXPECT_NE(text.find(
                  "A           2      9     25.9412   1.836e-04       0.852174           0.852174"),
              std::string::npos)
        << text;
    // The same section in a decimal-comma format.
    const std::string comma = ExtendedStatisticsText(results, "\r\n", Comma);
    EXPECT_NE(comma.find(
                  "A           2      9     25,9412   1,836e-04       0,852174           0,852174"),
              std::string::npos)
        << comma;
}

namespace {

std::vector<std::string> ExtendedLines(const TResults& results) {
    TResultsMemo memo;
    AppendExtendedStatistics(results, memo, TLocaleFormat{});
    return memo.Lines();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}   // namespace

// Two subjects and four levels: N - g = 1 leaves Lecoutre's Huynh-Feldt formula at 0/0, so
// there is no epsilon (car: Y <- rbind(c(3,5,4,8), c(2,6,7,9)); f <- factor(1:4);
// summary(Anova(lm(Y ~ 1), idata = data.frame(f), idesign = ~f, type = 3),
// multivariate = FALSE) warns "corrections not available"). The report line, the extended
// section and the JSON say so instead of printing 1 with the uncorrected p.
TEST(ExtendedReport, UndefinedHuynhFeldt) {
    const TDesign design = MakeDesign(OneWithin, {{"l1", "l2", "l3", "l4"}});
    TSheet sheet = MakeSheet(TRows{{3, 5, 4, 8}, {2, 6, 7, 9}});
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    const std::vector<std::string> report = results.Memo.Lines();
    const auto line = std::find_if(report.begin(), report.end(), [](const std::string& l) {
        return l.rfind(" Greenhouse-Geisser{", 0) == 0;
    });
    ASSERT_NE(line, report.end());
    EXPECT_EQ(line->substr(line->find(" Huynh-Feldt")), " Huynh-Feldt{-} p<-");

    // The sphericity row of A: Mauchly's four columns, the two GG figures, the two HF figures.
    const std::vector<std::string> extended = ExtendedLines(results);
    const auto heading = std::find_if(extended.begin(), extended.end(), [](const std::string& l) {
        return l.rfind("Sphericity", 0) == 0;
    });
    ASSERT_GE(std::distance(heading, extended.end()), 3);
    std::istringstream row(*(heading + 2));
    std::vector<std::string> columns;
    for (std::string word; row >> word;) columns.push_back(word);
    ASSERT_EQ(columns.size(), 9u) << *(heading + 2);
    EXPECT_EQ(columns[0], "A");
    EXPECT_EQ(columns[5], "0.3333");   // Box's lower bound 1/3: one subject difference
    EXPECT_EQ(columns[7], "-");
    EXPECT_EQ(columns[8], "-");

    TJson doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, results), doc));
    const TJson& hf = doc["anova"]["effects"][0]["huynhFeldt"];
    EXPECT_EQ(hf["epsilon"].Type, TJson::Null);
    EXPECT_EQ(hf["p"].Type, TJson::Null);
    EXPECT_EQ(doc["anova"]["effects"][0]["greenhouseGeisser"]["epsilon"].Type, TJson::Number);
}

// MASS's snails, Deaths by Species (A) x Exposure (B) x Temp (C), all between subjects with
// four snails a cell. Seven conditions are all 0, so 21 of the 276 pairs have t = 0/0; R's
// p.adjust leaves those NaN out of m:
//   p <- pairwise p of t.test(x, y, var.equal = TRUE), NaN where it stops ("essentially
//   constant"); p.adjust(p, "holm"), p.adjust(p, "bonferroni")
// gives Holm 0.8865816541 for A2_20 vs B4_15 (0.98561 when m counted the 21).
TEST(ExtendedReport, UndefinedPairsLeftOutOfTheAdjustments) {
    const TDesign design =
        MakeDesign(ThreeBetween, {{"A", "B"}, {"1", "2", "3", "4"}, {"10", "15", "20"}});
    TSheet sheet = MakeSheet(TRows{
        {0, 0, 0, 0, 1, 1, 1, 4, 5, 7, 7, 7, 0, 0, 0, 0, 3, 2, 7, 11, 11, 12, 14, 16},
        {0, 0, 0, 0, 1, 0, 0, 2, 4, 4, 4, 7, 0, 0, 0, 0, 2, 1, 4, 5, 9, 10, 12, 12},
        {0, 0, 0, 0, 0, 0, 0, 2, 3, 3, 3, 5, 0, 0, 0, 0, 0, 1, 2, 4, 6, 5, 7, 9},
        {0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 3, 0, 0, 0, 1, 0, 1, 2, 3, 5, 4, 5, 7},
    });
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    ASSERT_EQ(results.Pairs.size(), 276u);
    std::vector<double> holm, bonferroni;
    AdjustedPairPValues(results, holm, bonferroni);
    const struct {
        std::size_t pair;   // from 1, in report order (R's order of i < j)
        double holm, bonferroni;
    } cases[] = {
        {122, 0.8865816541, 1},             // A2_20 vs B4_15
        {11, 0.3086409551, 0.3086409551},   // A1_10 vs A4_20, the smallest
        {8, 0.3764029747, 0.4155097773},    // A1_10 vs A3_20
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(holm[c.pair - 1], c.holm, 1e-8) << c.pair;
        EXPECT_NEAR(bonferroni[c.pair - 1], c.bonferroni, 1e-8) << c.pair;
    }
    int undefined = 0;
    for (std::size_t i = 0; i < results.Pairs.size(); ++i) {
        const TPairResult& pair = results.Pairs[i];
        if (!pair.Undefined) continue;
        ++undefined;
        // The pair line keeps t = 0, p = 1; the adjustments have no value for it.
        EXPECT_EQ(pair.T, 0);
        EXPECT_EQ(pair.P, 1);
        EXPECT_TRUE(std::isnan(holm[i]) && std::isnan(bonferroni[i]));
    }
    EXPECT_EQ(undefined, 21);
    EXPECT_TRUE(results.Pairs[0].Undefined);   // A1_10 vs A1_15

    const std::vector<std::string> extended = ExtendedLines(results);
    EXPECT_TRUE(HasLine(extended,
                        "Pairwise comparisons (difference = first - second; Holm and Bonferroni "
                        "over the 255 of 276 pairs whose t is defined)"));

    TJson doc;
    ASSERT_TRUE(ParseJson(ResultsJson(design, TTransform::None, results), doc));
    const TJson& first = doc["pairwise"]["pairs"][0];
    EXPECT_EQ(first["p"].Type, TJson::Null);
    EXPECT_EQ(first["pHolm"].Type, TJson::Null);
    EXPECT_EQ(first["pBonferroni"].Type, TJson::Null);
    EXPECT_NEAR(doc["pairwise"]["pairs"][121]["pHolm"].Value, 0.8865816541, 1e-8);
}

// A paired comparison whose differences are all 0 has t = 0/0 as well; one with a non-zero
// mean difference and spread is an ordinary t of 0 only when the mean difference is 0.
TEST(ExtendedReport, PairedDifferencesAllZeroAreUndefined) {
    const TDesign design = MakeDesign(OneWithin, {{"l1", "l2", "l3"}});
    TSheet sheet = MakeSheet(TRows{{1, 1, 2}, {4, 4, 3}, {2, 2, 7}, {5, 5, 5}});
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(
        ComputeResults(sheet, design, false, TTransform::None, buffer, results, TLocaleFormat{}));
    ASSERT_EQ(results.Pairs.size(), 3u);
    EXPECT_TRUE(results.Pairs[0].Undefined);   // l1 = l2 in every subject
    EXPECT_FALSE(results.Pairs[1].Undefined);
    EXPECT_FALSE(results.Pairs[2].Undefined);
    std::vector<double> holm, bonferroni;
    AdjustedPairPValues(results, holm, bonferroni);
    // m = 2: R's p.adjust(c(NaN, p2, p3), "bonferroni") is 2 p.
    EXPECT_NEAR(bonferroni[1], std::min(1.0, 2 * results.Pairs[1].P), 1e-15);
}

namespace {

class TKeptPieces : public TLineSink {
public:
    std::vector<std::string> Pieces;
    void Write(std::string_view text) override { Pieces.emplace_back(text); }
};

}   // namespace

// A list of pairs longer than the block its lines are formed in (2,415 lines of about 120
// bytes), one name not plain ASCII: the kept text and a streamed one in small chunks with other
// line ends hold every pair's line once, in order, whole.
TEST(ExtendedReport, LongPairListKeptOrStreamedGivesEveryLineOnce) {
    std::vector<std::string> levels;
    for (int k = 1; k <= 70; ++k) {
        levels.emplace_back(1, 'c');
        levels.back() += std::to_string(k);
    }
    levels[32] =
        "\xC3\xA9"
        "33";
    const TDesign design = MakeDesign(OneWithin, {levels});
    TRows rows(6, std::vector<double>(70));
    for (int r = 0; r < 6; ++r)
        for (int j = 0; j < 70; ++j)
            rows[r][j] = (j * 13 + r * r * 7 + (j % 5) * r) % 17 + 0.25 * j;
    TSheet sheet = MakeSheet(rows);
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(ComputeResults(sheet, design, false, TTransform::None, buffer, results, Point));

    const std::string kept = ExtendedStatisticsText(results, "\n", Point, false);
    TKeptPieces sink;
    TResultsMemo memo;
    memo.StreamTo(&sink, "\r\n", 4096);
    AppendExtendedStatistics(results, memo, Point, false);
    memo.Flush();
    ASSERT_GT(sink.Pieces.size(), 2u);
    std::string streamed;
    for (const std::string& piece : sink.Pieces) {
        EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
        streamed += piece;
    }
    std::string lf;
    for (const char c : streamed)
        if (c != '\r') lf += c;
    EXPECT_EQ(lf, kept);

    std::vector<std::string> lines;
    std::istringstream in(kept);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Pair ", 0) == 0;
    });
    ASSERT_NE(heading, lines.end());
    ASSERT_EQ(lines.end() - heading - 1, 2415);
    auto line = heading + 1;
    for (std::size_t i = 0; i < levels.size(); ++i)
        for (std::size_t j = i + 1; j < levels.size(); ++j, ++line) {
            const std::string label = "[" + levels[i] + "]vs[" + levels[j] + "]";
            ASSERT_EQ(line->rfind(label + " ", 0), 0u) << *line;
            // The last column, d_av, ends every line.
            EXPECT_GT(line->size(), heading->size() - 8) << *line;
        }
}
