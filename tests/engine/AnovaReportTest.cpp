// SPDX-License-Identifier: GPL-3.0-or-later
// The ANOVA report, line for line: the worked examples of the three design families, label
// padding, the number formats of the effect line and the locale's decimal separator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestData.h"
#include "engine/AnovaReport.h"
#include "stats/NumberFormat.h"

namespace {

using Lines = std::vector<std::string>;

// Checks the ANOVA report text against fixed lines. First come whole RunEngine runs on the shared
// worked data for two-within, mixed and one-factor designs. Then each formatter is checked on its
// own: label padding, F decimals, degrees of freedom, locale separators. Last, AnovaReportLines
// runs on a hand-built TAnovaRecord, which shows the report is written from the record's fields
// alone. Point and Comma are the two locale formats used throughout, and the outputs show that
// their first character is the decimal separator.
const TLocaleFormat Point{'.', ','};
const TLocaleFormat Comma{',', '.'};

TEST(AnovaReport, TwoWithinFactorsWorkedExample) {
    // Kind 4 with levels 2 and 3 tests each effect on its own subject-by-effect error. For
    // example, Dose has MSe 0.8333 / 3 = 0.28 and F = 20.17 / 0.2778 = 72.6.
    const TEngineRun run = RunEngine(4, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    const Lines expected{
        "ANOVA: Design 2 Within Subject Factors",
        "Dose      F(1,3) = 72.6 p<0.003396 SS=20.17 MSe=0.28",
        "Time      F(2,6) = 85.5 p<0.000039 SS=57.00 MSe=0.33",
        " Greenhouse-Geisser{0.8000} p<0.0002083 Huynh-Feldt{1.000} p<0.0000390",
        "Dose*Time F(2,6) = 10.5 p<0.010974 SS=2.33 MSe=0.11",
        " -Note: Varidex does not compute sphericity correction for interactions.",
        "0.833333: 2.000000: 0.666667: 15.500000",
        "Eta Dose = 0.514894",
        "Eta Time = 0.750000",
        "Eta Dose*Time = 0.109375",
    };
    // Only Time, with three levels, gets a correction line; Dose has two levels, and the
    // interaction gets the note instead.
    EXPECT_EQ(run.Lines, expected);
    EXPECT_TRUE(run.Messages.empty());
    // The pooled error sums the three error terms: df 3 + 6 + 6 = 15 and SS 0.8333 + 2 + 0.6667 =
    // 3.5.
    EXPECT_DOUBLE_EQ(run.ErrorDf, 15);
    EXPECT_NEAR(run.ErrorMS, 3.5 / 15, 1e-12);
}

TEST(AnovaReport, MixedWorkedExampleHasNoSphericityLine) {
    // Kind 6 puts Dose between subjects, so its error becomes subjects within Dose groups: 16.33
    // on 6 df, MSe 2.72, and F = 20.17 / 2.72 = 7.41.
    const TEngineRun run = RunEngine(6, {"Dose", "Time"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    const Lines expected{
        "ANOVA: Design 2 Factors 1 Within, 1 Between",
        "Dose      F(1,6) = 7.41 p<0.034560 SS=20.17 MSe=2.72",
        // F above 100 has no decimals; p (about 8e-9) shows as one unit in the sixth decimal.
        "Time      F(2,12) = 128 p<0.000001 SS=57.00 MSe=0.22",
        "Dose*Time F(2,12) = 5.25 p<0.023014 SS=2.33 MSe=0.22",
        "16.333333: 2.666667: 2.666667: -2.666667",
        "Eta Dose = 0.514894",
        "Eta Time = 0.750000",
        "Eta Dose*Time = 0.109375",
    };
    // The Eta lines equal those of the within run, so they do not depend on how the error is
    // split.
    EXPECT_EQ(run.Lines, expected);
    // A mixed design reports no pooled error; both figures stay 0.
    EXPECT_EQ(run.ErrorDf, 0);
    EXPECT_EQ(run.ErrorMS, 0);
}

TEST(AnovaReport, OneFactorWorkedExampleAsWithinAndBetween) {
    // Kind 3 has one within factor; its error is subjects by Task, SS 6 on (3 − 1) × (rows − 1) =
    // 6 df, so MSe is 1 and F is 30.33, shown as 30.3.
    const TEngineRun within = RunEngine(3, {"Task"}, {3}, MatrixFromRows(TaskRows()));
    EXPECT_EQ(within.Lines,
              (Lines{"ANOVA: Design 1 Within Subject Factor",
                     "Task F(2,6) = 30.3 p<0.000729 SS=60.67 MSe=1.00",
                     " Greenhouse-Geisser{0.7500} p<0.0028867 Huynh-Feldt{1.000} p<0.0007290"}));
    EXPECT_DOUBLE_EQ(within.ErrorDf, 6);
    EXPECT_NEAR(within.ErrorMS, 1.0, 1e-12);

    // Kind 0 treats the same columns as independent groups: the within-column SS is 12 on 9 df,
    // giving MSe 1.33 and F 22.75, shown as 22.8.
    const TEngineRun between = RunEngine(0, {"Task"}, {3}, MatrixFromRows(TaskRows()));
    EXPECT_EQ(between.Lines, (Lines{"ANOVA: Design 1 Between Subject Factor",
                                    "Task F(2,9) = 22.8 p<0.000302 SS=60.67 MSe=1.33"}));
    EXPECT_DOUBLE_EQ(between.ErrorDf, 9);
    EXPECT_NEAR(between.ErrorMS, 12.0 / 9, 1e-12);
}

TEST(AnovaReport, LabelsArePaddedToTheLongestLabel) {
    // Three one-letter factors: the longest label A*B*C has 5 characters.
    std::vector<std::vector<double>> rows{{1, 2, 3, 4, 5, 6, 7, 9}, {2, 2, 4, 3, 6, 7, 9, 8}};
    // A three-factor between design gives the headline plus seven effect lines and no correction
    // lines.
    const TEngineRun run = RunEngine(2, {"A", "B", "C"}, {2, 2, 2}, MatrixFromRows(rows));
    ASSERT_EQ(run.Lines.size(), 8u);
    EXPECT_EQ(run.Lines[1].substr(0, 8), "A     F(");
    EXPECT_EQ(run.Lines[4].substr(0, 8), "A*B   F(");
    EXPECT_EQ(run.Lines[7].substr(0, 8), "A*B*C F(");
    // Every effect line, A through A*B*C, puts F( at column 6: five characters of label width plus
    // one space.
    for (std::size_t i = 1; i < run.Lines.size(); ++i)
        EXPECT_EQ(run.Lines[i].find("F("), 6u) << run.Lines[i];
}

TEST(AnovaReport, LabelWidthCountsCharactersNotBytes) {
    // "Düse" is four characters in five bytes; "Zeit" four. The F( column stays at 10 characters.
    const TEngineRun run =
        RunEngine(4, {"D\xC3\xBCse", "Zeit"}, {2, 3}, MatrixFromRows(DoseTimeRows()));
    ASSERT_GE(run.Lines.size(), 3u);
    EXPECT_EQ(run.Lines[1].substr(0, 13), "D\xC3\xBCse      F(");
    EXPECT_EQ(run.Lines[2].substr(0, 12), "Zeit      F(");
    // LabelLength counts characters: D, ü, s, e, *, Z, e, i, t make 9, although the string holds
    // ten bytes.
    EXPECT_EQ(LabelLength("D\xC3\xBCse*Zeit"), 9);
}

TEST(AnovaReport, FRatioDecimalsFollowItsSize) {
    const struct {
        double F;
        const char* text;
    } cases[] = {
        {100.4, "100"}, {100.0, "100.0"}, {10.01, "10.0"}, {10.0, "10.00"},
        {1.5, "1.50"},  {1.0, "1.000"},   {0.0, "0.000"},  {0.0004, "0.001"},
    };
    // Decimals shrink as F grows, with strict thresholds: 100.4 has none while 100.0 keeps one,
    // 10.0 keeps two and 1.0 three. A tiny positive F such as 0.0004 still shows 0.001, while an
    // exact 0 shows 0.000.
    for (const auto& c : cases) EXPECT_EQ(FormatFRatio(c.F, Point), c.text) << c.F;
}

TEST(AnovaReport, DegreesOfFreedomRoundTiesToEven) {
    // Degrees of freedom print as whole numbers, and halves go to the even neighbour: 2.5 to 2 and
    // 3.5 to 4.
    EXPECT_EQ(FormatDegreesOfFreedom(15, Point), "15");
    EXPECT_EQ(FormatDegreesOfFreedom(2.5, Point), "2");
    EXPECT_EQ(FormatDegreesOfFreedom(3.5, Point), "4");
    EXPECT_EQ(FormatDegreesOfFreedom(0, Point), "0");
}

TEST(AnovaReport, EffectWithZeroErrorPrintsNoTest) {
    // The arguments are label, label width, effect df, error df, F, p, SS, MSe and locale. With
    // MSe 0, the line carries F 0 and p 1, the values EffectTest gives when there is no test.
    EXPECT_EQ(EffectLine("Dose", 9, 1, 3, 0, 1, 20.1666, 0, Point),
              "Dose      F(1,3) = 0.000 p<1.000000 SS=20.17 MSe=0.00");
}

TEST(AnovaReport, NumbersUseTheLocaleDecimalSeparator) {
    // The optional fifth argument of RunEngine selects the locale, and every number in the effect
    // line switches to a comma.
    const TEngineRun run = RunEngine(0, {"Task"}, {3}, MatrixFromRows(TaskRows()), Comma);
    EXPECT_EQ(run.Lines, (Lines{"ANOVA: Design 1 Between Subject Factor",
                                "Task F(2,9) = 22,8 p<0,000302 SS=60,67 MSe=1,33"}));
    // The arguments are the Greenhouse-Geisser epsilon and p, then the Huynh-Feldt epsilon and p;
    // the epsilons print with four and three decimals, the p values with seven.
    EXPECT_EQ(SphericityLine(0.75, 0.0161, 1, 0.0072, Comma),
              " Greenhouse-Geisser{0,7500} p<0,0161000 Huynh-Feldt{1,000} p<0,0072000");
    EXPECT_EQ(EffectSizeSummaryLine(12, 6.5, 3, 1, Comma),
              "12,000000: 6,500000: 3,000000: 1,000000");
    EXPECT_EQ(EtaLine("A", 0.5, Comma), "Eta A = 0,500000");
}

// The report is written from the record alone: a correction line or the interaction note goes
// under the effect that has it, the effect-size block closes a two-factor record, and a record
// of a refused model writes nothing.
TEST(AnovaReport, LinesAreWrittenFromTheRecord) {
    // The record is filled by hand, so no engine run is involved.
    TAnovaRecord record;
    record.Accepted = true;
    record.DesignKind = TwoWithin;
    record.LabelWidth = 3;
    TEffectResult a;
    a.Label = "A";
    a.DF = 2;
    a.ErrorDF = 6;
    a.F = 12.5;
    a.P = 0.0072;
    a.SS = 50;
    a.ErrorMS = 2;
    a.Corrected = true;
    a.GreenhouseGeisserEpsilon = 0.75;
    a.GreenhouseGeisserP = 0.0161;
    a.HuynhFeldtEpsilon = 1;
    a.HuynhFeldtP = 0.0072;
    a.Eta = 0.5;
    // ab copies every figure of a, so only its label, its note flag, its missing correction and
    // its Eta differ.
    TEffectResult ab = a;
    ab.Label = "A*B";
    ab.Corrected = false;
    ab.InteractionNote = true;
    ab.Eta = 0.25;
    record.Effects = {a, ab};
    // A leading true flag, followed by the four values that EffectSizeSummaryLine receives in the
    // same order.
    record.EffectSizes = {true, 12, 6, 3, 1};
    // Every line is written in the format given.
    const Lines lines = AnovaReportLines(record, Comma);
    const Lines expected{
        AnovaHeadline(TwoWithin),
        EffectLine("A", 3, 2, 6, 12.5, 0.0072, 50, 2, Comma),
        SphericityLine(0.75, 0.0161, 1, 0.0072, Comma),
        EffectLine("A*B", 3, 2, 6, 12.5, 0.0072, 50, 2, Comma),
        InteractionSphericityNote(),
        EffectSizeSummaryLine(12, 6, 3, 1, Comma),
        EtaLine("A", 0.5, Comma),
        EtaLine("A*B", 0.25, Comma),
    };
    EXPECT_EQ(lines, expected);

    // Clearing Accepted alone, with both effects still present, must silence the whole report.
    record.Accepted = false;
    EXPECT_TRUE(AnovaReportLines(record, Point).empty());
}

}   // namespace
