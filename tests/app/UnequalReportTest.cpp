// SPDX-License-Identifier: GPL-3.0-or-later
// Groups of different sizes through the whole report: the program opens a native file whose
// groups differ in size, runs the analysis as --report --format json does, and every effect's
// Type III test, effect sizes and sphericity figures are R's.
//
// The fixtures tests/data/results/unequal_*.vrz are random data with small and lopsided groups
// (a group of 2 next to one of 30), one per kind of design with a between-subject factor; they
// and the figures below come from tests/app/UnequalReference.R (fixed seed; R 4.2, afex 1.2-1,
// car 3.1-1):
//     a <- afex::aov_ez("id", "y", long, between = ..., within = ..., type = 3,
//                       anova_table = list(es = c("pes", "ges"), correction = "none"))
//   df, F, p, ges and pes from a$anova_table; the sums of squares from a$Anova, that is
//   car::Anova(type = 3) with sum-to-zero contrasts, through summary(a$Anova, multivariate =
//   FALSE) where a factor varies within subjects, which also gives Mauchly's test and the
//   Greenhouse-Geisser and Huynh-Feldt epsilons with their p values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/CommandRun.h"
#include "support/FileBytes.h"
#include "support/JsonReader.h"
#include "support/TempFolder.h"

using namespace results_test;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/results/" + name;
}

void ExpectRelative(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::fabs(expected)) << what;
}

// A p value to 1e-9 of itself and to 1e-10 absolute.
void ExpectP(double actual, double expected, const std::string& what) {
    EXPECT_NEAR(actual, expected, std::min(1e-9 * expected, 1e-10)) << what;
}

// The sphericity figures of an effect with a within-subject part of two or more df, as car
// prints them (all 0: the effect has none). car leaves the Huynh-Feldt epsilon unbounded
// and takes min(1, epsilon) for its p value; the program reports the bounded epsilon.
struct TSphericity {
    double GG, GGP, HF, HFP, MauchlyW, MauchlyP;
};

struct TEffectRow {
    const char* Label;
    double SS, DF, ErrorSS, ErrorDF, F, P, Ges, Pes;
    TSphericity Sphericity{};   // none by default
};

struct TCase {
    const char* File;
    std::vector<int> GroupSizes;
    std::vector<TEffectRow> Effects;
};

// Each effect: label, SS, df, error SS, error df, F, p, ges, pes and, for a within part of two
// or more df, {GG epsilon, GG p, HF epsilon, HF p, Mauchly W, Mauchly p}.
const std::vector<TCase> Cases = {
    {"unequal_b1.vrz",
     {2, 9, 5, 30},
     {
         {"A", 371.28465241545837, 3, 980.98788888888885, 42, 5.2987250838579563,
          0.0034451358882428449, 0.27456347820043159, 0.27456347820043159},
     }},
    {"unequal_b2.vrz",
     {2, 5, 3, 9, 4, 6},
     {
         {"A", 13.473047846975135, 1, 351.86960499999992, 23, 0.88066742928940445,
          0.35777014083175851, 0.0368778398634401, 0.0368778398634401},
         {"B", 20.831681896551743, 2, 351.86960499999992, 23, 0.68083272441319587,
          0.5161071826945911, 0.055893775065858201, 0.055893775065858201},
         {"A*B", 8.687765957854424, 2, 351.86960499999992, 23, 0.28393844508202376,
          0.75541362502939191, 0.024095377483962017, 0.024095377483962017},
     }},
    {"unequal_b3.vrz",
     {2, 4, 3, 9, 5, 2, 6, 3, 7, 4, 2, 8},
     {
         {"A", 9.6356939347367643, 1, 707.31799876984155, 43, 0.58578297161147708,
          0.44823514487986782, 0.013439771679517891, 0.013439771679517891},
         {"B", 7.5728838637983245, 1, 707.31799876984155, 43, 0.46037850967975719,
          0.50108264399923719, 0.010593062588656905, 0.010593062588656905},
         {"C", 34.218859398959239, 2, 707.31799876984155, 43, 1.0401339685362925,
          0.3621281527801567, 0.046145864527167957, 0.046145864527167957},
         {"A*B", 29.21957731264888, 1, 707.31799876984155, 43, 1.7763464617457629,
          0.18961799467636062, 0.039671536472127469, 0.039671536472127469},
         {"A*C", 70.671533753808035, 2, 707.31799876984155, 43, 2.1481681200668725,
          0.12905669747114729, 0.090838669158649299, 0.090838669158649299},
         {"B*C", 33.266259247192579, 2, 707.31799876984155, 43, 1.0111782466423165,
          0.37227597708312316, 0.044918939184942039, 0.044918939184942039},
         {"A*B*C", 154.75842205921299, 2, 707.31799876984155, 43, 4.7041162250358219,
          0.01420634221737333, 0.17951821708611704, 0.17951821708611704},
     }},
    {"unequal_w1b1.vrz",
     {2, 9, 5},
     {
         {"A", 524.98300871527772, 2, 1147.7978522222224, 13, 2.9729882749324403,
          0.08645125847834409, 0.2816355450595171, 0.31383848355429778},
         {"B",
          51.571956423135198,
          3,
          191.27010111111085,
          39,
          3.5051763428058971,
          0.024131828443502618,
          0.037085054197938692,
          0.21236830616073341,
          {0.73599617532898831, 0.039414540633045329, 0.89300125478420422, 0.029409668024528036,
           0.60358157328462303, 0.31574136817138643}},
         {"A*B",
          10.396081701388841,
          6,
          191.27010111111085,
          39,
          0.35329374882158238,
          0.90363455876123355,
          0.0077038597780202034,
          0.051550942038976651,
          {0.73599617532898831, 0.85619002759248874, 0.89300125478420422, 0.88704783790352104,
           0.60358157328462303, 0.31574136817138643}},
     }},
    {"unequal_w2b1.vrz",
     {2, 9, 4},
     {
         {"A", 1452.1809845679009, 2, 1659.4648376543212, 12, 5.2505396376602258,
          0.023007391240753832, 0.41000966596391974, 0.46669224826198474},
         {"B",
          49.91254625647246,
          2,
          124.1904734567901,
          24,
          4.8228381646846996,
          0.01735336685763935,
          0.023328493637245699,
          0.28668397790386108,
          {0.74597104001664505, 0.029192092264811759, 0.82770989524998162, 0.024677195240218146,
           0.65946538624651285, 0.10128754147226905}},
         {"A*B",
          23.577286543209741,
          4,
          124.1904734567901,
          24,
          1.1390867215630534,
          0.36198740022796599,
          0.011157055512651174,
          0.15955636427871525,
          {0.74597104001664505, 0.3599356540663915, 0.82770989524998162, 0.3609984070179702,
           0.65946538624651285, 0.10128754147226905}},
         {"C",
          33.987087594584189,
          2,
          80.824269753086313,
          24,
          5.046071586924997,
          0.014814372371888337,
          0.0160042608717509,
          0.29602548371294712,
          {0.91213312807294522, 0.017929954189446172, 1.0670218913212119, 0.014814372371888337,
           0.90366880752079415, 0.57286343733162226}},
         {"A*C",
          14.477956913580163,
          4,
          80.824269753086313,
          24,
          1.0747729827545258,
          0.39081840686646707,
          0.0068807713082400801,
          0.1519162502280135,
          {0.91213312807294522, 0.38910571530671945, 1.0670218913212119, 0.39081840686646707,
           0.90366880752079415, 0.57286343733162226}},
         {"B*C",
          185.79166258462848,
          4,
          225.16077469135766,
          48,
          9.9018132890671602,
          6.3468950913247086e-06,
          0.081651159473656629,
          0.45210015985342633,
          {0.72740510847263229, 8.3100384098302847e-05, 0.98524669349723881, 7.2895285991250995e-06,
           0.10786689810186266, 0.0063821307600071151}},
         {"A*B*C",
          44.333576419752923,
          8,
          225.16077469135766,
          48,
          1.1813845412600965,
          0.32984366255212005,
          0.020775125579306233,
          0.16450651465222924,
          {0.72740510847263229, 0.33867111115741211, 0.98524669349723881, 0.33034337990280455,
           0.10786689810186266, 0.0063821307600071151}},
     }},
    {"unequal_w1b2.vrz",
     {2, 9, 3, 6},
     {
         {"A", 45.505977870370039, 1, 865.00134629629656, 16, 0.8417277603594846,
          0.37252622566179394, 0.045804881949305667, 0.049978706005488711},
         {"B", 24.303000092592377, 1, 865.00134629629656, 16, 0.44953456216735471,
          0.51211851603552672, 0.024996106432773432, 0.027328102231004705},
         {"A*B", 87.489455648147739, 1, 865.00134629629656, 16, 1.6182995510516434,
          0.22150772403239685, 0.084493495146977196, 0.091853333879491586},
         {"C",
          143.70318018518594,
          2,
          82.967081481481529,
          32,
          27.712809006981569,
          1.0379591856087085e-07,
          0.13163590509909204,
          0.63397456344101411,
          {0.77797570043972564, 1.9279300284544339e-06, 0.84640998149367286, 7.8191172623067625e-07,
           0.71461280932710103, 0.080450912523308979}},
         {"A*C",
          8.649870185185268,
          2,
          82.967081481481529,
          32,
          1.6681064404302937,
          0.20458774282976963,
          0.0090421333185915689,
          0.094413424893860232,
          {0.77797570043972564, 0.21137706035745848, 0.84640998149367286, 0.20948992430768568,
           0.71461280932710103, 0.080450912523308979}},
         {"B*C",
          4.1752012962962839,
          2,
          82.967081481481529,
          32,
          0.8051774215494274,
          0.45585853642581198,
          0.0043850540704205706,
          0.047912461817686096,
          {0.77797570043972564, 0.42983938941796218, 0.84640998149367286, 0.4386264972792725,
           0.71461280932710103, 0.080450912523308979}},
         {"A*B*C",
          0.13014240740742183,
          2,
          82.967081481481529,
          32,
          0.02509764693824405,
          0.97523385703319487,
          0.00013726674788888462,
          0.0015661462720034786,
          {0.77797570043972564, 0.95025785893958092, 0.84640998149367286, 0.95997095356066642,
           0.71461280932710103, 0.080450912523308979}},
     }},
};

TJson JsonReport(const std::string& file) {
    const TRun run = RunTool({"--report", Fixture(file), "--format", "json"});
    EXPECT_EQ(run.Status, 0) << file << ": " << run.Err;
    EXPECT_EQ(run.Err, "") << file;
    TJson json;
    EXPECT_TRUE(TJsonReader(run.Out).Parse(json)) << file;
    return json;
}

const TJson* EffectLabelled(const TJson& json, const std::string& label) {
    for (const TJson& effect : json["anova"]["effects"].Items)
        if (effect["label"].Text == label) return &effect;
    return nullptr;
}

}   // namespace

TEST(UnequalReport, EveryKindWithBetweenGroupsMatchesR) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.File);
        const TJson json = JsonReport(c.File);
        const TJson& sizes = json["design"]["groupSizes"];
        ASSERT_EQ(sizes.Items.size(), c.GroupSizes.size());
        for (std::size_t g = 0; g < c.GroupSizes.size(); ++g)
            EXPECT_EQ(sizes[g].Value, c.GroupSizes[g]) << "group " << g;
        EXPECT_EQ(json["anova"]["ssType"].Value, 3);
        ASSERT_EQ(json["anova"]["effects"].Items.size(), c.Effects.size());
        for (const TEffectRow& x : c.Effects) {
            const std::string label = x.Label;
            const TJson* found = EffectLabelled(json, label);
            ASSERT_NE(found, nullptr) << label;
            const TJson& e = *found;
            ExpectRelative(e["ss"].Value, x.SS, label + " SS");
            EXPECT_EQ(e["df"].Value, x.DF) << label;
            ExpectRelative(e["errorSs"].Value, x.ErrorSS, label + " error SS");
            EXPECT_EQ(e["errorDf"].Value, x.ErrorDF) << label;
            ExpectRelative(e["f"].Value, x.F, label + " F");
            ExpectP(e["p"].Value, x.P, label + " p");
            ExpectRelative(e["generalizedEtaSquared"].Value, x.Ges, label + " ges");
            ExpectRelative(e["partialEtaSquared"].Value, x.Pes, label + " pes");
            const TSphericity& s = x.Sphericity;
            if (s.GG == 0) {
                EXPECT_FALSE(e.Has("greenhouseGeisser")) << label;
                continue;
            }
            ExpectRelative(e["greenhouseGeisser"]["epsilon"].Value, s.GG, label + " GG");
            ExpectP(e["greenhouseGeisser"]["p"].Value, s.GGP, label + " GG p");
            ExpectRelative(e["huynhFeldt"]["epsilon"].Value, std::min(1.0, s.HF), label + " HF");
            ExpectP(e["huynhFeldt"]["p"].Value, s.HFP, label + " HF p");
            ExpectRelative(e["mauchly"]["w"].Value, s.MauchlyW, label + " Mauchly W");
            ExpectP(e["mauchly"]["p"].Value, s.MauchlyP, label + " Mauchly p");
        }
    }
}

// Each condition's descriptives over its own group's subjects (unequal_w1b1: groups of 2, 9
// and 5); R: n, mean and sd of each column's values.
TEST(UnequalReport, DescriptivesTakeEachColumnsOwnSubjects) {
    struct TColumn {
        int N;
        double Mean, SD;
    };
    const std::vector<TColumn> columns = {
        {2, 49.600000000000001, 5.4164379438889512}, {2, 51.939999999999998, 6.448813844421311},
        {2, 49.505000000000003, 1.2374368670764582}, {2, 51.335000000000001, 3.2597622612699837},
        {9, 53.574444444444445, 3.8183737085017984}, {9, 55.115555555555559, 5.3255025845245605},
        {9, 51.719999999999999, 4.6044109286639463}, {9, 53.721111111111114, 3.8136512833649476},
        {5, 46.118000000000002, 4.3679365837887349}, {5, 49.131999999999998, 8.9625509761451276},
        {5, 46.417999999999999, 5.5015425109690828}, {5, 46.978000000000002, 5.1915575697472534},
    };
    const TJson json = JsonReport("unequal_w1b1.vrz");
    const TJson& conditions = json["conditions"];
    ASSERT_EQ(conditions.Items.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string what = "column " + std::to_string(i + 1);
        EXPECT_EQ(conditions[i]["n"].Value, columns[i].N) << what;
        ExpectRelative(conditions[i]["mean"].Value, columns[i].Mean, what + " mean");
        ExpectRelative(conditions[i]["sd"].Value, columns[i].SD, what + " sd");
    }
    // The text report says the groups differ.
    const TRun text = RunTool({"--report", Fixture("unequal_w1b1.vrz")});
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_EQ(text.Out.substr(0, text.Out.find('\n')),
              "ANOVA: Design 2 Factors 1 Within, 1 Between (unequal group "
              "sizes: n = 2, 9, 5)");
}

// A long table with groups of 2, 4, 3 and 2 subjects (sex by age between, time within; rows in
// no order) is imported, analysed, saved as a native file, opened and analysed again: both runs
// report alike, and the file holds each group's subjects from the top of its columns.
TEST(UnequalReport, LongTableSurvivesImportSaveAndOpen) {
    TTempFolder dir;
    WriteBytes(dir.File("long.csv"),
               "subject,sex,age,time,score\n"
               "s06,f,old,t2,25.3\ns01,f,young,t2,21.7\ns06,f,old,t3,24.8\ns03,f,old,t1,17.2\n"
               "s09,m,young,t2,18.1\ns05,f,old,t1,21.0\ns02,f,young,t2,12.2\ns03,f,old,t2,23.1\n"
               "s04,f,old,t2,13.7\ns09,m,young,t3,18.7\ns02,f,young,t1,13.6\ns10,m,old,t1,14.3\n"
               "s08,m,young,t1,18.2\ns11,m,old,t1,19.0\ns08,m,young,t3,20.4\ns07,m,young,t3,17.4\n"
               "s06,f,old,t1,18.0\ns07,m,young,t2,14.1\ns03,f,old,t3,22.1\ns02,f,young,t3,13.9\n"
               "s11,m,old,t2,25.3\ns01,f,young,t1,18.7\ns04,f,old,t3,12.2\ns09,m,young,t1,15.5\n"
               "s05,f,old,t3,23.3\ns11,m,old,t3,21.1\ns01,f,young,t3,18.7\ns05,f,old,t2,22.3\n"
               "s10,m,old,t3,17.9\ns07,m,young,t1,14.2\ns10,m,old,t2,19.1\ns08,m,young,t2,17.1\n"
               "s04,f,old,t1,14.2\n");
    const std::vector<std::string> table = {
        dir.File("long.csv"), "--value",  "score",        "--subject", "subject",
        "--between",          "sex,age",  "--within",     "time",      "--levels",
        "age=young,old",      "--levels", "time=t1,t2,t3"};
    const auto report = [](std::vector<std::string> args, const char* format) {
        args.insert(args.begin(), "--report");
        args.insert(args.end(), {"--format", format});
        const TRun run = RunTool(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        return run.Out;
    };

    std::vector<std::string> save = {"--export", dir.File("saved.vrz")};
    save.insert(save.end(), table.begin(), table.end());
    const TRun saved = RunTool(save);
    ASSERT_EQ(saved.Status, 0) << saved.Err;
    // Columns f-young, f-old, m-young, m-old, each by t1, t2, t3; a group's subjects in the
    // order the table first names them (f-old: s06, s03, s05, s04), empty cells below.
    EXPECT_EQ(ReadBytes(dir.File("saved.vrz")),
              "#Version:B\r\n"
              "#Factor1:2:sex:f:m:b\r\n"
              "#Factor2:2:age:young:old:b\r\n"
              "#Factor3:3:time:t1:t2:t3:w\r\n"
              "#UNUSEDv:2\r\n"
              "18.7\t21.7\t18.7\t18\t25.3\t24.8\t15.5\t18.1\t18.7\t14.3\t19.1\t17.9\r\n"
              "13.6\t12.2\t13.9\t17.2\t23.1\t22.1\t18.2\t17.1\t20.4\t19\t25.3\t21.1\r\n"
              "\t\t\t21\t22.3\t23.3\t14.2\t14.1\t17.4\t\t\t\r\n"
              "\t\t\t14.2\t13.7\t12.2\t\t\t\t\t\t\r\n");
    for (const char* format : {"text", "json"}) {
        const std::string imported = report(table, format);
        EXPECT_NE(imported.find(
                      std::string(format) == "text"
                          ? "(unequal group sizes: n = 2, 4, 3, 2)\n"
                          : "\"groupSizes\": [\n      2,\n      4,\n      3,\n      2\n    ]"),
                  std::string::npos)
            << imported;
        EXPECT_EQ(report({dir.File("saved.vrz")}, format), imported) << format;
    }
}
