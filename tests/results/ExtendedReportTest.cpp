// The extended statistics section: exact p values, the blocks that appear or not, a part
// without Mauchly's test, and the JSON of such a part.
#include <gtest/gtest.h>

#include <limits>

#include "results/ComputeResults.h"
#include "results/ExtendedReport.h"
#include "results/ResultsJson.h"
#include "results/ResultsTestSupport.h"
#include "stats/NumberFormat.h"
#include "support/JsonReader.h"

using namespace results_test;

namespace {

// A locale format for the length of one test.
class TLocaleScope {
public:
    explicit TLocaleScope(char decimal) : saved_(LocaleFormat()) {
        TLocaleFormat format = saved_;
        format.DecimalSeparator = decimal;
        format.ThousandSeparator = decimal == ',' ? '.' : ',';
        SetLocaleFormat(format);
    }
    ~TLocaleScope() { SetLocaleFormat(saved_); }

private:
    TLocaleFormat saved_;
};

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
        EXPECT_EQ(FormatExactP(c.p), c.point) << c.p;
        const TLocaleScope comma(',');
        EXPECT_EQ(FormatExactP(c.p), c.comma) << c.p;
    }
}

TEST(ExtendedReport, PartWithoutMauchlysTest) {
    TDesign design;
    const TResults results = SingularRun(design);
    const std::vector<std::string> lines = [&] {
        TResultsMemo memo;
        AppendExtendedStatistics(results, memo);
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
    EXPECT_EQ(ExtendedStatisticsText(empty, "\r\n"), "");
    // A between design: effects and pairs, no sphericity block.
    TSheet sheet = MakeSheet(BetweenRows());
    TResults results;
    std::unique_ptr<TCellBuffer> buffer;
    ASSERT_TRUE(ComputeResults(sheet, BetweenDesign(), false, TTransform::None, buffer, results,
                               TLocaleFormat{}));
    const std::string text = ExtendedStatisticsText(results, "\r\n");
    EXPECT_EQ(text.rfind("\r\nEXTENDED STATISTICS\r\n", 0), 0u);
    EXPECT_EQ(text.find("Sphericity"), std::string::npos);
    EXPECT_NE(text.find("over all 3 pairs)\r\n"), std::string::npos);
    // R: summary(aov(y ~ g)): SS 73.5, error SS 12.75: partial eta^2 = 73.5 / 86.25.
    EXPECT_NE(text.find(
                  "A           2      9     25.9412   1.836e-04       0.852174           0.852174"),
              std::string::npos)
        << text;
}
