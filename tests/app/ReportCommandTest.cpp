// SPDX-License-Identifier: GPL-3.0-or-later
// The report option of the program, end to end: the binary opens a data file, runs the
// analysis and prints the results text or the JSON document; messages go to standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/FileBytes.h"
#include "support/JsonReader.h"
#include "support/TempFolder.h"

using namespace results_test;

namespace {

// Result of one run of the program: its exit status and everything it wrote to standard output and
// standard error, each read back as bytes.
struct TOutcome {
    // Stays -1 when the shell reports that the program did not exit normally, for instance when a
    // signal ended it, so such a run never compares equal to the statuses 0, 1 or 2 the tests
    // expect.
    int Status = -1;
    std::string Out, Err;
};

// Builds the path of a fixture from the test data folder; for example, Fixture("between.vrz")
// gives VARIDEX_TEST_DATA followed by "/results/between.vrz".
std::string Fixture(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/results/" + name;
}

// Runs the program with the given arguments (each quoted for the shell).
TOutcome Report(const std::vector<std::string>& args) {
    // The output and error files live in this folder, and both are read before the function
    // returns, while the folder object still exists.
    TTempFolder dir;
    // Single quotes stop the shell from splitting or expanding paths and arguments, so a path with
    // spaces reaches the program as one argument.
    const auto quoted = [](const std::string& text) {
        return std::string("'").append(text).append("'");
    };
    // Every call passes --report first, so the arguments given here can only add to a report run;
    // the tests also put the file before or after the options to check that their order is free.
    std::string command = quoted(VARIDEX_BINARY).append(" --report");
    for (const std::string& arg : args) command.append(" ").append(quoted(arg));
    command.append(" >").append(quoted(dir.File("out")));
    // Standard input comes from /dev/null, so a program that reads input sees end of file at once
    // instead of waiting.
    command.append(" 2>").append(quoted(dir.File("err"))).append(" </dev/null");
    // std::system runs the whole line through the shell and returns a wait status, not the exit
    // code; the next line decodes it.
    const int raw = std::system(command.c_str());
    TOutcome outcome;
    // WEXITSTATUS is only meaningful after a normal exit, which WIFEXITED checks first.
    outcome.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.Out = ReadBytes(dir.File("out"));
    outcome.Err = ReadBytes(dir.File("err"));
    return outcome;
}

// Inserts a carriage return before each newline, so "a\nb\n" becomes "a\r\nb\r\n"; this is the
// text the --crlf option must produce.
std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Expected text of the between-subject fixture, compared byte for byte: the tabs and the all-tab
// lines of the descriptive table count as much as the numbers.
const char* const BetweenReport =
    "ANOVA: Design 1 Between Subject Factor\n"
    "Level F(2,9) = 25.9 p<0.000184 SS=73.50 MSe=1.42\n"
    "\n"
    "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]\n"
    "[low]vs[mid] t(6)=2.80  p< 0.0312  Q=3.7808\n"
    "[low]vs[high] t(6)=6.57  p< 0.0006  Q=10.0820**\n"
    "[mid]vs[high] t(6)=4.67  p< 0.0034  Q=6.3013**\n"
    "\n"
    "DESCRIPTIVE DETAILS\n"
    "Level\tlow\tmid\thigh\n"
    "\t\t\t\n"
    "\t\t\t\n"
    "\tA\tB\tC\n"
    "Mean\t4.50\t6.75\t10.50\n"
    "StDev\t1.29\t0.96\t1.29\n"
    "SE\t0.65\t0.48\t0.65\n"
    "Var\t1.67\t0.92\t1.67\n"
    "CI95%\t1.35\t1.35\t1.35\n"
    "N\t4\t4\t4\n"
    "Skew\t0.000\t0.855\t0.000\n"
    "zSkew\t0.000\t0.698\t0.000\n";

// Expected text of the within-subject fixture; unlike the between one, it has a corrected p value
// line under the F line and a CohensD column in the pairs.
const char* const WithinReport =
    "ANOVA: Design 1 Within Subject Factor\n"
    "Level F(2,8) = 60.1 p<0.000015 SS=58.13 MSe=0.48\n"
    " Greenhouse-Geisser{0.5544} p<0.0008978 Huynh-Feldt{0.613} p<0.0005221\n"
    "\n"
    "PAIRWISE COMPARISONS [Q=TukeyHSD: *=p<0.05 **=p<0.01]\n"
    "[low]vs[mid] t(4)=4.47  p< 0.0111   Q=6.4327**  CohensD = 1.8257\n"
    "[low]vs[high] t(4)=24.00  p< 0.0001   Q=15.4384**  CohensD = 3.0480\n"
    "[mid]vs[high] t(4)=4.80  p< 0.0086   Q=9.0057**  CohensD = 2.1602\n"
    "\n"
    "DESCRIPTIVE DETAILS\n"
    "Level\tlow\tmid\thigh\n"
    "\t\t\t\n"
    "\t\t\t\n"
    "\tAa\tBa\tCa\n"
    "Mean\t10.00\t12.00\t14.80\n"
    "nStDev\t0.28\t0.76\t0.56\n"
    "nSE\t0.12\t0.34\t0.25\n"
    "nVar\t0.08\t0.58\t0.31\n"
    "nCI95%\t0.72\t0.72\t0.72\n"
    "N\t5\t5\t5\n"
    "Skew\t0.000\t0.000\t-0.590\n"
    "zSkew\t0.000\t0.000\t-0.539\n";

// Expected text of the mixed fixture, one within and one between factor; its pairs say PAIRED
// where both cells share a between level, and its comparisons header has no Tukey legend.
const char* const MixedReport =
    "ANOVA: Design 2 Factors 1 Within, 1 Between\n"
    "Group      F(1,6) = 16.3 p<0.006792 SS=49.00 MSe=3.00\n"
    "Time       F(1,6) = 75.0 p<0.000131 SS=25.00 MSe=0.33\n"
    "Group*Time F(1,6) = 3.00 p<0.133975 SS=1.00 MSe=0.33\n"
    "18.000000: 2.000000: 2.000000: -2.000000\n"
    "Eta Group = 0.710145\n"
    "Eta Time = 0.555556\n"
    "Eta Group*Time = 0.047619\n"
    "\n"
    "PAIRWISE COMPARISONS\n"
    "[a1_b1]vs[a1_b2] PAIRED t(3)=4.90  p< 0.0163 \n"
    "[a1_b1]vs[a2_b1] t(6)=3.29  p< 0.0167\n"
    "[a1_b1]vs[a2_b2] t(6)=6.57  p< 0.0006\n"
    "[a1_b2]vs[a2_b1] t(6)=1.10  p< 0.3153\n"
    "[a1_b2]vs[a2_b2] t(6)=4.38  p< 0.0047\n"
    "[a2_b1]vs[a2_b2] PAIRED t(3)=7.35  p< 0.0052 \n"
    "\n"
    "DESCRIPTIVE DETAILS\n"
    "Group\ta1\ta1\ta2\ta2\n"
    "Time\tb1\tb2\tb1\tb2\n"
    "\t\t\t\t\n"
    "\tAa\tBa\tCb\tDb\n"
    "Mean\t5.50\t7.50\t8.50\t11.50\n"
    "StDev\t1.29\t1.29\t1.29\t1.29\n"
    "SE\t0.65\t0.65\t0.65\t0.65\n"
    "Var\t1.67\t1.67\t1.67\t1.67\n"
    "CI95%\t2.05\t2.05\t2.05\t2.05\n"
    "N\t4\t4\t4\t4\n"
    "Skew\t0.000\t0.000\t0.000\t0.000\n"
    "zSkew\t0.000\t0.000\t0.000\t0.000\n";

// EXPECT rather than ASSERT is used here because gtest's ASSERT macros can only appear in
// functions returning void; a failed check is recorded and the test goes on with whatever doc
// holds.
TJson JsonReport(const std::string& fixture) {
    const TOutcome outcome = Report({Fixture(fixture), "--format", "json"});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err, "");
    TJson doc;
    // On a parse failure the raw output is printed with the failure, so the broken JSON can be
    // seen.
    EXPECT_TRUE(ParseJson(outcome.Out, doc)) << outcome.Out;
    return doc;
}

// The program is built only with the desktop part; without it there is nothing to run.
class ReportCommand : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body, so a build without the program reports skipped
        // tests instead of failures.
        if (!std::filesystem::exists(VARIDEX_BINARY))
            GTEST_SKIP() << "the program was not built: " << VARIDEX_BINARY;
    }
};

}   // namespace

// Reference values of the three reports: R, as in ComputeResultsTest (aov with Error strata
// for the within and mixed designs, t.test for the pairs, qtukey for the stars).
TEST_F(ReportCommand, TextOfEachDesignFamily) {
    // Pairs each fixture with its expected report, so all three design families go through the
    // same checks.
    struct TCase {
        const char* File;
        const char* Text;
    } cases[] = {{"between.vrz", BetweenReport},
                 {"within.vrz", WithinReport},
                 {"mixed.vrz", MixedReport}};
    for (const TCase& c : cases) {
        const TOutcome outcome = Report({Fixture(c.File)});
        // Streaming the file name into each check tells which of the three cases failed.
        EXPECT_EQ(outcome.Status, 0) << c.File;
        EXPECT_EQ(outcome.Err, "") << c.File;
        EXPECT_EQ(outcome.Out, c.Text) << c.File;
    }
    // With --crlf only the line endings change; the expected text is the plain report passed
    // through WithCrLf.
    const TOutcome crlf = Report({Fixture("between.vrz"), "--crlf"});
    EXPECT_EQ(crlf.Out, WithCrLf(BetweenReport));
}

TEST_F(ReportCommand, TransformLineComesFirst) {
    // The option comes before the file name, which checks that the argument order does not matter.
    const TOutcome outcome = Report({"--transform", "sqrt", Fixture("between.vrz")});
    EXPECT_EQ(outcome.Status, 0);
    // 71 is the exact length of the expected text (31 characters for the transform line, 1 for the
    // empty line and 39 for the ANOVA heading), so only the start of the report is checked,
    // whatever follows it.
    EXPECT_EQ(outcome.Out.substr(0, 71),
              "Transform applied: SQUARE ROOT\n\nANOVA: Design 1 Between Subject Factor\n");
}

TEST_F(ReportCommand, JsonOfTheBetweenDesign) {
    const TJson doc = JsonReport("between.vrz");
    EXPECT_EQ(doc["design"]["kind"].Value, 0);
    EXPECT_EQ(doc["design"]["factors"][0]["name"].Text, "Level");
    EXPECT_FALSE(doc["design"]["factors"][0]["within"].Boolean);
    const TJson& effect = doc["anova"]["effects"][0];
    // R: summary(aov(y ~ g)): SS 73.5, F = 25.941176, p = 0.00018360, residual MS 17/12.
    EXPECT_NEAR(effect["ss"].Value, 73.5, 1e-9);
    EXPECT_NEAR(effect["f"].Value, 25.941176470588236, 1e-9);
    EXPECT_NEAR(effect["p"].Value, 0.000183596, 1e-8);
    // A between design has no sphericity correction, so the key must be absent, not present with
    // an empty value.
    EXPECT_FALSE(effect.Has("greenhouseGeisser"));
    EXPECT_EQ(doc["anova"]["errorDf"].Value, 9);
    // 17/12 is about 1.4167, which the text report prints rounded as MSe=1.42.
    EXPECT_NEAR(doc["anova"]["errorMs"].Value, 17.0 / 12, 1e-12);
    EXPECT_NEAR(doc["conditions"][1]["mean"].Value, 6.75, 1e-12);
    EXPECT_NEAR(doc["conditions"][1]["skew"].Value, 0.8545630, 1e-6);
    // The "normalised" figures appear only for within designs; see the within test, where the same
    // key must be present.
    EXPECT_FALSE(doc["conditions"][1].Has("normalised"));
    const TJson& pair = doc["pairwise"]["pairs"][0];
    EXPECT_EQ(pair["test"].Text, "independent");
    // R: t.test(low, mid, var.equal = TRUE): t = -2.7997696, p = 0.031173412.
    EXPECT_NEAR(pair["t"].Value, 2.7997695757721481, 1e-12);
    EXPECT_NEAR(pair["p"].Value, 0.0311734121287354, 1e-7);
    // Tukey Q worked out by hand: the mean difference 6.75 - 4.50 = 2.25 is divided by sqrt(MSe/n)
    // = sqrt((17/12)/4) = sqrt(17/48), which gives about 3.7808, as in the text.
    EXPECT_NEAR(pair["q"].Value, 2.25 / std::sqrt(17.0 / 48), 1e-12);
    // Q = 3.78 earns no star in the text report, so the stars field is an empty string.
    EXPECT_EQ(pair["stars"].Text, "");
    EXPECT_FALSE(pair.Has("cohensD"));
}

TEST_F(ReportCommand, JsonOfTheWithinDesign) {
    const TJson doc = JsonReport("within.vrz");
    EXPECT_TRUE(doc["design"]["factors"][0]["within"].Boolean);
    EXPECT_TRUE(doc["withinOnly"].Boolean);
    // GG and HF as in the text report (R: eps from cov(), pf() on scaled degrees of freedom).
    EXPECT_NEAR(doc["anova"]["effects"][0]["greenhouseGeisser"]["p"].Value, 0.00089776, 1e-8);
    EXPECT_NEAR(doc["anova"]["effects"][0]["huynhFeldt"]["p"].Value, 0.00052206, 1e-8);
    // 29/60 is about 0.4833, printed as MSe=0.48 in the within text.
    EXPECT_NEAR(doc["anova"]["errorMs"].Value, 29.0 / 60, 1e-12);
    EXPECT_NEAR(doc["conditions"][0]["sd"].Value, 1.5811388300841898, 1e-12);
    EXPECT_TRUE(doc["conditions"][0].Has("normalised"));
    const TJson& pair = doc["pairwise"]["pairs"][2];
    EXPECT_EQ(pair["test"].Text, "paired");
    // R: t.test(mid, high, paired = TRUE): t = -4.8019604, p = 0.0086357926.
    EXPECT_NEAR(pair["t"].Value, 4.80196038399024783, 1e-12);
    EXPECT_NEAR(pair["p"].Value, 0.00863579260755153, 1e-7);
    // Matches the two stars after Q=9.0057 on the [mid]vs[high] line of the within text.
    EXPECT_EQ(pair["stars"].Text, "**");
    // The tolerance of 5e-5 allows for the four decimals that the text shows for CohensD.
    EXPECT_NEAR(pair["cohensD"].Value, 2.1602, 5e-5);
}

TEST_F(ReportCommand, JsonOfTheMixedDesign) {
    const TJson doc = JsonReport("mixed.vrz");
    EXPECT_EQ(doc["design"]["kind"].Value, 6);
    // ASSERT stops the test before [2] below could index past a shorter list.
    ASSERT_EQ(doc["anova"]["effects"].Items.size(), 3u);
    EXPECT_EQ(doc["anova"]["effects"][2]["label"].Text, "Group*Time");
    // R: summary(aov(y ~ A * B + Error(S / B))): A:B F = 3, p = 0.1339746.
    EXPECT_NEAR(doc["anova"]["effects"][2]["p"].Value, 0.1339746, 1e-7);
    EXPECT_EQ(doc["anova"]["errorDf"].Value, 0);
    EXPECT_FALSE(doc["pairwise"]["tukey"].Boolean);
    ASSERT_EQ(doc["pairwise"]["pairs"].Items.size(), 6u);
    // Pair 0 compares a1_b1 with a1_b2, the same between level across time, so it is the paired t
    // test; pair 1 crosses between levels and is independent.
    EXPECT_EQ(doc["pairwise"]["pairs"][0]["test"].Text, "paired");
    EXPECT_EQ(doc["pairwise"]["pairs"][1]["test"].Text, "independent");
    EXPECT_FALSE(doc["pairwise"]["pairs"][1].Has("q"));
    // R: t.test(c(5, 6, 4, 7), c(7, 9, 6, 8), paired = TRUE): t = -4.8989795, p = 0.016276603.
    EXPECT_NEAR(doc["pairwise"]["pairs"][0]["t"].Value, 4.8989794855663558, 1e-12);
    EXPECT_NEAR(doc["pairwise"]["pairs"][0]["p"].Value, 0.0162766034594286, 1e-7);
}

TEST_F(ReportCommand, FailuresGoToStandardErrorWithTheirStatus) {
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        // Err only has to occur somewhere in standard error; the path of the missing file, for
        // example, is matched by its name alone.
        std::string Err;   // a part of standard error
    } cases[] = {
        {{Fixture("inner_hole.vrz")},
         1,
         "Unable to perform ANOVA - there are empty cells. Column B, row 1 is empty.\n"},
        {{Fixture("nodesign.csv")},
         2,
         "varidex: You need to define the experiment design (a .vrz file holds one; a long "
         "table gets one from --value, --subject, --between and --within)\n"},
        {{Fixture("missing.vrz")}, 2, "missing.vrz"},
        {{Fixture("between.vrz"), "--transform", "cube"}, 2, "unknown transform cube"},
        {{Fixture("between.vrz"), "--format", "xml"}, 2, "unknown format xml"},
        {{}, 2, "--report needs a data file"},
        {{Fixture("mixed.vrz"), "--simple-effects"},
         2,
         "--simple-effects needs --extended or --format=json"},
    };
    for (const TCase& c : cases) {
        const TOutcome outcome = Report(c.Args);
        // The standard error text is printed with the status so that the failure explains itself.
        EXPECT_EQ(outcome.Status, c.Status) << outcome.Err;
        EXPECT_NE(outcome.Err.find(c.Err), std::string::npos) << outcome.Err;
        // A failed run writes nothing to standard output, so no partial report can be mistaken for
        // a result.
        EXPECT_EQ(outcome.Out, "");
    }
}

// The JSON says what was computed: a refused transform is "none", its message is in
// "messages" as on standard error, and the run exits with 1 since it did not do what was asked.
TEST_F(ReportCommand, RefusedTransformIsReportedAsNotApplied) {
    TTempFolder dir;
    std::string text = ReadBytes(Fixture("between.vrz"));
    // The native file uses CRLF line endings; the search finds the line whose first values are 4,
    // 6 and 9.
    const auto firstValue = text.find("\r\n4\t6\t9");
    ASSERT_NE(firstValue, std::string::npos);
    // The 7 characters replaced are exactly the match (\r, \n, 4, tab, 6, tab, 9); the replacement
    // puts a minus sign before the 4, so the copy holds one negative value for log to refuse.
    text.replace(firstValue, 7, "\r\n-4\t6\t9");
    const std::string negative = dir.File("negative.vrz");
    WriteBytes(negative, text);

    struct TCase {
        std::string File;
        const char* Transform;
        int Status;
        // The transform the JSON must name as actually applied, which differs from the one
        // requested when it is refused.
        const char* Computed;
        std::vector<std::string> Messages;
    } cases[] = {
        {negative, "log", 1, "none", {"No transform applied: some negative values."}},
        {negative, "none", 0, "none", {}},
        {Fixture("between.vrz"), "sqrt", 0, "sqrt", {}},
        {Fixture("between.vrz"), "arcsin", 0, "arcsin", {}},
    };
    for (const TCase& c : cases) {
        const TOutcome outcome = Report({c.File, "--transform", c.Transform, "--format", "json"});
        EXPECT_EQ(outcome.Status, c.Status) << c.Transform;
        TJson doc;
        ASSERT_TRUE(ParseJson(outcome.Out, doc)) << outcome.Out;
        EXPECT_EQ(doc["transform"].Text, c.Computed) << c.Transform;
        // Checked as an array before iterating, so an empty list must still be present as []
        // rather than missing.
        ASSERT_EQ(doc["messages"].Type, TJson::Array);
        std::vector<std::string> messages;
        std::string err;
        for (const TJson& message : doc["messages"].Items) {
            messages.push_back(message.Text);
            // Builds the standard error expected from the messages, each as "varidex: " plus the
            // text and a newline; with no messages it stays empty, so standard error must be empty
            // too.
            err += "varidex: " + message.Text + "\n";
        }
        EXPECT_EQ(messages, c.Messages) << c.Transform;
        EXPECT_EQ(outcome.Err, err);
    }
    // The text report of the refused run carries the untransformed numbers, with status 1.
    const TOutcome refused = Report({negative, "--transform", "log"});
    // The same negative file without a transform gives the baseline text and status 0.
    const TOutcome plain = Report({negative});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(plain.Status, 0);
    EXPECT_EQ(refused.Out, "\n" + plain.Out);   // the refused transform leaves its empty line
}

// The extended section of the within design. R (afex 1.2-1, car 3.1-1), with X the five rows:
//   aov_ez("id", "y", long, within = "L", anova_table = list(es = c("pes", "ges"))):
//     F = 60.13793, p = 1.5128e-05, pes = 0.93763441, ges = 0.6844584;
//   summary(<fit>$Anova, multivariate = FALSE): Mauchly W = 0.19619501, p = 0.08690243,
//     GG eps 0.5543836519, Pr(>F[GG]) 0.0008977606, HF eps 0.6128590971, Pr(>F[HF]) 0.0005220568;
//   chi-square -n rho log W with n = 4, rho = 1 - 12/48: 4.885938558;
//   t.test(X[, i], X[, j], paired = TRUE)$p.value: 0.01105649, 1.787707e-05, 0.008635793;
//   p.adjust(p, "holm"): 0.01727159, 5.363121e-05, 0.01727159;
//   p.adjust(p, "bonferroni"): 0.03316948, 5.363121e-05, 0.02590738.
const char* const WithinExtended =
    "\n"
    "EXTENDED STATISTICS\n"
    "Effect    df1    df2           F           p  partial eta^2  generalized eta^2\n"
    "Level       2      8     60.1379   1.513e-05       0.937634           0.684458\n"
    "\n"
    "Sphericity (effects with a within-subject part of 2 or more df; GG = Greenhouse-Geisser, "
    "HF = Huynh-Feldt)\n"
    "Effect   Mauchly W  chi-square    df           p  GG epsilon      p (GG)  HF epsilon      p (HF)\n"
    "Level     0.196195      4.8859     2    0.086902      0.5544   8.978e-04      0.6129   5.221e-04\n"
    "\n"
    "Multivariate tests (effects with a within-subject part of 2 or more df; approximate F)\n"
    "Effect  test               statistic           F      df1        df2           p\n"
    "Level   Pillai              0.996174    390.5455        2          3   2.367e-04\n"
    "Level   Wilks               0.003826    390.5455        2          3   2.367e-04\n"
    "Level   Hotelling-Lawley  260.363636    390.5455        2          3   2.367e-04\n"
    "Level   Roy               260.363636    390.5455        2          3   2.367e-04\n"
    "\n"
    "Effect sizes (omega^2 and partial omega^2; partial eta^2 with its 90% CI)\n"
    "Effect     omega^2  partial omega^2  partial eta^2              90% CI\n"
    "Level     0.630515         0.630515       0.937634    [0.8187, 0.9678]\n"
    "\n"
    "Assumption checks\n"
    "Shapiro-Wilk test of the residuals (n = 15): W = 0.964385, p = 0.768001\n"
    "\n"
    "Estimated marginal means (cells weighted equally; 95% CI with the exact t quantile)\n"
    "Level          mean          SE     df                    95% CI\n"
    "low       10.000000    0.707107      4         [8.0368, 11.9632]\n"
    "mid       12.000000    0.316228      4        [11.1220, 12.8780]\n"
    "high      14.800000    0.860233      4        [12.4116, 17.1884]\n"
    "\n"
    "Post hoc comparisons per factor on the marginal means (difference = first - second; 95% CI "
    "unadjusted; Tukey for between-subject factors, Holm and Bonferroni over the factor's pairs)\n"
    "Level (paired)    difference          SE           t     df           p                    95% CI        Holm  Bonferroni\n"
    "lowvsmid           -2.000000    0.447214     -4.4721      4    0.011056        [-3.2417, -0.7583]    0.017272    0.033169\n"
    "lowvshigh          -4.800000    0.200000    -24.0000      4   1.788e-05        [-5.3553, -4.2447]   5.363e-05   5.363e-05\n"
    "midvshigh          -2.800000    0.583095     -4.8020      4    0.008636        [-4.4189, -1.1811]    0.017272    0.025907\n"
    "\n"
    "Conditions (95% CI half-width with the exact t quantile; exact SE of skewness)\n"
    "Condition          CI95        skew     SE skew      z skew\n"
    "[low]          0.716966      0.0000      0.9129      0.0000\n"
    "[mid]          0.716966      0.0000      0.9129      0.0000\n"
    "[high]         0.716966     -0.5901      0.9129     -0.6465\n"
    "\n"
    "Pairwise comparisons (difference = first - second; Holm and Bonferroni over all 3 pairs)\n"
    "Pair              difference           t     df           p        Holm  Bonferroni     Tukey p       d_z          d_z 95% CI      d_av\n"
    "[low]vs[mid]       -2.000000      4.4721      4    0.011056    0.017272    0.033169    0.004721   -2.0000  [-3.5675, -0.3812]   -1.7481\n"
    "[low]vs[high]      -4.800000     24.0000      4   1.788e-05   5.363e-05   5.363e-05   1.153e-05  -10.7331  [-17.5513, -3.6681]   -2.7392\n"
    "[mid]vs[high]      -2.800000      4.8020      4    0.008636    0.017272    0.025907   5.575e-04   -2.1475  [-3.7996, -0.4491]   -2.1288\n";

TEST_F(ReportCommand, ExtendedSectionFollowsTheUsualText) {
    const TOutcome outcome = Report({Fixture("within.vrz"), "--extended"});
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Err, "");
    // The extended block starts with its own empty line and follows the usual report directly, so
    // the output is the two texts joined together.
    EXPECT_EQ(outcome.Out, std::string(WithinReport) + WithinExtended);
    // Here --extended comes before the file and --crlf after it; the CRLF conversion covers the
    // extended block as well.
    const TOutcome crlf = Report({"--extended", Fixture("within.vrz"), "--crlf"});
    EXPECT_EQ(crlf.Out, WithCrLf(std::string(WithinReport) + WithinExtended));
    // Without the option the text is the usual one; the JSON has the figures either way.
    EXPECT_EQ(Report({Fixture("within.vrz")}).Out, WithinReport);
    const TOutcome json = Report({Fixture("within.vrz"), "--extended", "--format", "json"});
    // --extended does not change the JSON: the run with it must give the same bytes as the run
    // without it.
    EXPECT_EQ(json.Out, Report({Fixture("within.vrz"), "--format", "json"}).Out);
}

// --simple-effects adds its block after the post hoc comparisons and its JSON key, and leaves
// everything else as it was; the option is needed for either.
TEST_F(ReportCommand, SimpleEffectsOnlyOnRequest) {
    const std::string file = Fixture("mixed.vrz");
    // Baseline: the extended text of the same file without the simple effects block.
    const std::string extended = Report({file, "--extended"}).Out;
    const TOutcome asked = Report({file, "--extended", "--simple-effects"});
    EXPECT_EQ(asked.Status, 0);
    EXPECT_EQ(asked.Err, "");
    // The block starts after a blank line; the leading "\n\n" keeps the search from matching the
    // same words inside another line.
    const std::size_t start = asked.Out.find("\n\nSimple effects: ");
    ASSERT_NE(start, std::string::npos) << asked.Out;
    ASSERT_NE(extended.find("\n\nPost hoc comparisons per factor"), std::string::npos);
    // The simple effects block must come after the per factor post hoc section.
    EXPECT_LT(asked.Out.find("\n\nPost hoc comparisons per factor"), start);
    // start + 2 skips the block's own leading blank line, so end is the blank line before the next
    // section; without a section after the block this find fails and the test stops.
    const std::size_t end = asked.Out.find("\n\n", start + 2);
    ASSERT_NE(end, std::string::npos);
    // Cutting the block out, from its leading blank line up to the next one, must give back the
    // extended text exactly, which proves that nothing else changed.
    EXPECT_EQ(asked.Out.substr(0, start) + asked.Out.substr(end), extended);
    // Group (between) at Time = b1: a1 - a2 on 6 df, Tukey p as the t test's with two levels.
    EXPECT_NE(asked.Out.find("\nGroup at Time = b1 "), std::string::npos);
    // Time is the within factor, so its simple effect at a2 is marked paired.
    EXPECT_NE(asked.Out.find("\nTime at Group = a2 (paired) "), std::string::npos);

    const std::string plainJson = Report({file, "--format", "json"}).Out;
    // Without the option the key must not appear anywhere in the JSON text, not even as an empty
    // value.
    EXPECT_EQ(plainJson.find("\"simpleEffects\""), std::string::npos);
    const TOutcome json = Report({file, "--format", "json", "--simple-effects"});
    EXPECT_EQ(json.Status, 0);
    TJson doc, plain;
    ASSERT_TRUE(ParseJson(json.Out, doc));
    ASSERT_TRUE(ParseJson(plainJson, plain));
    const TJson& simple = doc["simpleEffects"];
    // One entry per factor of the two-factor mixed design: Group by Time, then Time by Group.
    ASSERT_EQ(simple.Items.size(), 2u);
    EXPECT_EQ(simple[0]["factor"].Text, "Group");
    EXPECT_EQ(simple[0]["by"].Text, "Time");
    EXPECT_EQ(simple[1]["levels"][1]["level"].Text, "a2");
    // The post hoc list is the same either way.
    EXPECT_EQ(doc["postHoc"][1]["pairs"][0]["t"].Value, plain["postHoc"][1]["pairs"][0]["t"].Value);
}

TEST_F(ReportCommand, ExtendedFiguresInTheJson) {
    const TJson within = JsonReport("within.vrz");
    const TJson& level = within["anova"]["effects"][0];
    EXPECT_NEAR(level["partialEtaSquared"].Value, 0.93763441, 1e-8);
    EXPECT_NEAR(level["generalizedEtaSquared"].Value, 0.6844584, 1e-7);
    EXPECT_NEAR(level["greenhouseGeisser"]["epsilon"].Value, 0.5543836519, 1e-10);
    EXPECT_NEAR(level["huynhFeldt"]["epsilon"].Value, 0.6128590971, 1e-10);
    EXPECT_NEAR(level["mauchly"]["w"].Value, 0.19619501, 1e-8);
    EXPECT_NEAR(level["mauchly"]["chiSquare"].Value, 4.885938558, 1e-9);
    // For a factor with 3 levels, Mauchly's test has 3·2/2 - 1 = 2 degrees of freedom.
    EXPECT_EQ(level["mauchly"]["df"].Value, 2);
    EXPECT_NEAR(level["mauchly"]["p"].Value, 0.08690243, 1e-8);
    const TJson& pair = within["pairwise"]["pairs"][1];
    // Compared exactly: 10.00 - 14.80 must come out as the double -4.8 itself.
    EXPECT_EQ(pair["difference"].Value, -4.8);
    // With 3 pairs, Holm multiplies the smallest p by 3, just as Bonferroni does: 1.787707e-05 × 3
    // = 5.363e-05, so the two agree for this pair.
    EXPECT_NEAR(pair["pHolm"].Value, 5.363121455e-05, 1e-13);
    EXPECT_NEAR(pair["pBonferroni"].Value, 5.363121455e-05, 1e-13);
    // Holm for low vs mid: the sorted p values 1.79e-05, 0.008636 and 0.011056 are multiplied by
    // 3, 2 and 1, and the result is held non-decreasing, so 0.011056 is raised to 0.008636 × 2 =
    // 0.017272.
    EXPECT_NEAR(within["pairwise"]["pairs"][0]["pHolm"].Value, 0.01727158522, 1e-10);

    // Mixed design, Time at two levels: no sphericity figures at all. R (afex, between =
    // "Group", within = "Time"): pes 0.731343283582089, 0.925925925925926, 0.333333333333334;
    // ges 0.7101449275362318, 0.5555555555555554, 0.0476190476190477.
    const TJson mixed = JsonReport("mixed.vrz");
    const double pes[] = {0.731343283582089, 0.925925925925926, 0.333333333333334};
    const double ges[] = {0.7101449275362318, 0.5555555555555554, 0.0476190476190477};
    // The three entries follow the effect order Group, Time, Group*Time, as in the mixed text.
    for (std::size_t i = 0; i < 3; ++i) {
        const TJson& e = mixed["anova"]["effects"][i];
        EXPECT_NEAR(e["partialEtaSquared"].Value, pes[i], 1e-13) << i;
        EXPECT_NEAR(e["generalizedEtaSquared"].Value, ges[i], 1e-13) << i;
        // Time has only two levels, so there is nothing to correct for sphericity, and neither key
        // may be present.
        EXPECT_FALSE(e.Has("greenhouseGeisser"));
        EXPECT_FALSE(e.Has("mauchly"));
    }
    // R: p.adjust(<the six t-test p values>, "holm")[1] = 0.0488298103778.
    EXPECT_NEAR(mixed["pairwise"]["pairs"][0]["pHolm"].Value, 0.0488298103778, 1e-9);
    // Pair 0 is a1_b1 vs a1_b2: 5.50 - 7.50 = -2, the first mean minus the second.
    EXPECT_EQ(mixed["pairwise"]["pairs"][0]["difference"].Value, -2);
}
