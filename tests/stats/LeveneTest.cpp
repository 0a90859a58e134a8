// SPDX-License-Identifier: GPL-3.0-or-later
// Levene's and Brown–Forsythe's tests, Welch's ANOVA and Games–Howell pairs against R.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "stats/Levene.h"
#include "stats/Welch.h"

namespace {

using TGroups = std::vector<std::vector<double>>;

// PlantGrowth: weight by group (ctrl, trt1, trt2).
const TGroups PlantGrowth = {{4.17, 5.58, 5.18, 6.11, 4.5, 4.61, 5.17, 4.53, 5.33, 5.14},
                             {4.81, 4.17, 4.41, 3.59, 5.87, 3.83, 6.03, 4.89, 4.32, 4.69},
                             {6.31, 5.12, 5.54, 5.5, 5.37, 5.29, 4.92, 6.15, 5.8, 5.26}};

// InsectSprays: count by spray (A to F).
const TGroups InsectSprays = {{10, 7, 20, 14, 14, 12, 10, 23, 17, 20, 14, 13},
                              {11, 17, 21, 11, 16, 14, 17, 17, 19, 21, 7, 13},
                              {0, 1, 7, 2, 3, 1, 2, 1, 3, 0, 1, 4},
                              {3, 5, 12, 6, 4, 3, 5, 5, 5, 5, 2, 4},
                              {3, 5, 3, 5, 3, 6, 1, 1, 3, 2, 6, 4},
                              {11, 9, 15, 22, 15, 16, 13, 10, 26, 26, 24, 13}};

// warpbreaks: breaks by the six cells of wool × tension (A:L, A:M, A:H, B:L, B:M, B:H).
const TGroups Warpbreaks = {{26, 30, 54, 25, 70, 52, 51, 26, 67},
                            {18, 21, 29, 17, 12, 18, 35, 30, 36},
                            {36, 21, 24, 18, 10, 43, 28, 15, 26},
                            {27, 14, 29, 19, 29, 31, 41, 20, 44},
                            {42, 26, 19, 16, 39, 28, 21, 39, 29},
                            {20, 21, 24, 17, 13, 15, 15, 16, 28}};

struct TFCase {
    const char* name;
    const TGroups* groups;
    double f, df1, df2, p;
};

void ExpectF(const TFTest& r, const TFCase& c) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(r.F, c.f, 1e-12 * c.f);
    EXPECT_NEAR(r.Df1, c.df1, 1e-12 * c.df1);
    EXPECT_NEAR(r.Df2, c.df2, 1e-12 * c.df2);
    EXPECT_NEAR(r.P, c.p, 1e-10 * c.p);
}

TEST(Levene, MeanAndMedianCentredAgreeWithCar) {
    // car::leveneTest(weight ~ group, PlantGrowth, center = mean), (count ~ spray,
    // InsectSprays), (breaks ~ wool * tension, warpbreaks): F value and Pr(>F) with 17 digits
    // (car 3.1-1); then center = median, the Brown–Forsythe test.
    const TFCase meanCases[] = {
        {"PlantGrowth", &PlantGrowth, 1.2369629544697833, 2, 27, 0.30619492299144752},
        {"InsectSprays", &InsectSprays, 6.4553527100866956, 5, 66, 6.1036338344821103e-05},
        {"warpbreaks", &Warpbreaks, 5.1482946321090282, 5, 48, 0.00073513127149850627},
    };
    for (const auto& c : meanCases) ExpectF(LeveneTest(*c.groups, TLeveneCentre::Mean), c);
    const TFCase medianCases[] = {
        {"PlantGrowth", &PlantGrowth, 1.11918569487039, 2, 27, 0.34122662412547378},
        {"InsectSprays", &InsectSprays, 3.8213563132259241, 5, 66, 0.0042227911389921364},
        {"warpbreaks", &Warpbreaks, 2.8909805588016586, 5, 48, 0.023217582429070165},
    };
    for (const auto& c : medianCases) ExpectF(LeveneTest(*c.groups, TLeveneCentre::Median), c);
}

TEST(Levene, UndefinedCasesGiveNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One group; every value equal to its group's centre (car: NaN F).
    for (const TGroups& g : {TGroups{{1, 2, 3}}, TGroups{{1, 1}, {2, 2}}, TGroups{{1}, {2}}}) {
        const TFTest r = LeveneTest(g);
        EXPECT_TRUE(std::isnan(r.F) && std::isnan(r.P));
    }
    // Missing values are dropped: PlantGrowth with a NaN added to a group is unchanged.
    TGroups withGap = PlantGrowth;
    withGap[1].push_back(nan);
    EXPECT_NEAR(LeveneTest(withGap).F, 1.2369629544697833, 1e-12);
}

TEST(Welch, AnovaAgreesWithOnewayTest) {
    // oneway.test(y ~ g, var.equal = FALSE): statistic, parameter (num df, denom df), p.value.
    const TFCase cases[] = {
        {"PlantGrowth", &PlantGrowth, 5.1809724081131892, 2, 17.128418616644129,
         0.017392821490170001},
        {"InsectSprays", &InsectSprays, 36.065443893577253, 5, 30.04256050876738,
         7.9993794556733478e-12},
        {"warpbreaks", &Warpbreaks, 4.5555431200333505, 5, 21.789183399019521,
         0.0053810485129759025},
    };
    for (const auto& c : cases) ExpectF(WelchAnova(*c.groups), c);
    // A group without variance or with one value leaves Welch's weights undefined.
    EXPECT_TRUE(std::isnan(WelchAnova({{1, 1, 1}, {2, 3, 4}}).F));
    EXPECT_TRUE(std::isnan(WelchAnova({{1}, {2, 3, 4}}).P));
}

TEST(Welch, GamesHowellAgreesWithR) {
    // Games–Howell as rstatix::games_howell_test computes it, written out in R for pairs
    // i < j: d <- m[j] - m[i]; se <- sqrt(v[i]/n[i] + v[j]/n[j]); t <- d/se;
    // df <- (v[i]/n[i] + v[j]/n[j])^2 / ((v[i]/n[i])^2/(n[i]-1) + (v[j]/n[j])^2/(n[j]-1));
    // p <- ptukey(abs(t)*sqrt(2), k, df, lower.tail = FALSE);
    // h <- qtukey(.95, k, df)/sqrt(2)*se; CI d - h, d + h.
    // rstatix 0.7.2 (games_howell_test(PlantGrowth, weight ~ group, detailed = TRUE)) prints
    // the same estimate, conf.low, conf.high and df to all 17 digits, statistic = |t|, its se
    // column as se/sqrt(2) (0.22021769532290844 for ctrl-trt1) and p.adj rounded to three
    // digits (0.475, 0.113, 0.024).
    struct TPairCase {
        int first, second;
        double difference, se, t, df, p, lower, upper;
    };
    const TPairCase plantGrowth[] = {
        {0, 1, -0.37100000000000044, 0.31143485140020322, -1.191260381848704, 16.5235850568593,
         0.4745549221939801, -1.172087501501756, 0.43008750150175501},
        {0, 2, 0.49399999999999977, 0.23148794065062367, 2.1340204531240614, 16.785764482605725,
         0.11288917685421729, -0.10055443333315439, 1.088554433333154},
        {1, 2, 0.86500000000000021, 0.28736600742297658, 3.0100985421243616, 14.103569122760339,
         0.0237034547392031, 0.11351299331719533, 1.6164870066828052},
    };
    const TPairCase insectSprays[] = {
        {0, 1, 0.83333333333333393, 1.8374609182953052, 0.45352438521873684, 21.784430812659465,
         0.99724823414505637, -4.8956977772824919, 6.5623644439491597},
        {0, 2, -12.416666666666666, 1.4768841757859243, -8.4073394990904635, 14.739011598050251,
         6.5921963122717031e-06, -17.226308521318696, -7.607024812014636},
        {0, 3, -9.5833333333333321, 1.5421272858154627, -6.2143594899598407, 16.734676354262742,
         0.00012559006922208127, -14.525286355922816, -4.6413803107438483},
        {0, 4, -11, 1.4512272758119613, -7.5797913830178683, 13.910462414504046,
         3.2087397761504377e-05, -15.764307573818732, -6.2356924261812683},
        {0, 5, 2.1666666666666679, 2.2523836980479865, 0.96194385909665181, 20.522752497225301,
         0.92474759581524313, -4.895339699663162, 9.2286730329964968},
        {1, 2, -13.25, 1.3584286079247163, -9.7539170794129149, 15.499346849747734,
         6.6528681119670807e-07, -17.644667823573716, -8.855332176426284},
        {1, 3, -10.416666666666668, 1.4290899131258257, -7.2890211952321868, 17.758484405373139,
         1.2630036669736278e-05, -14.965173817412911, -5.868159515920425},
        {1, 4, -11.833333333333334, 1.3304893912399378, -8.89397045271091, 14.522671646001532,
         3.6754290215768037e-06, -16.174956138012821, -7.4917105286538481},
        {1, 5, 1.3333333333333339, 2.1765508809521861, 0.61259001340232133, 19.49812438302073,
         0.98878681325582041, -5.5255732238632032, 8.192239890529871},
        {2, 3, 2.8333333333333335, 0.92044675143227184, 3.0782153654456299, 20.871854303938029,
         0.055667769510089227, -0.047940222174231106, 5.7146068888408976},
        {2, 4, 1.4166666666666665, 0.75837079494549531, 1.8680395871105286, 21.630910267011966,
         0.44661208780070039, -0.94938502905727074, 3.7827183623906038},
        {2, 5, 14.583333333333334, 1.8820993543907241, 7.7484396874756234, 13.200835154063315,
         3.4209378176885963e-05, 8.3566483856908942, 20.810018280975775},
        {3, 4, -1.416666666666667, 0.8786899109446743, -1.6122487000489365, 19.569571035212817,
         0.60059525348618781, -4.1846325423907365, 1.3512992090574025},
        {3, 5, 11.75, 1.9337186136477245, 6.0763752890784133, 14.478637286519096,
         0.00029141461090120835, 5.437299795514182, 18.062700204485818},
        {4, 5, 13.166666666666668, 1.8620342953801139, 7.0711193125359904, 12.699314767738167,
         0.00011043275049171797, 6.9694212344212696, 19.363912098912067},
    };
    auto check = [](const TGroups& groups, const TPairCase* expected, std::size_t count) {
        const std::vector<TGamesHowellPair> pairs = GamesHowell(groups);
        ASSERT_EQ(pairs.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const TGamesHowellPair& r = pairs[i];
            const TPairCase& c = expected[i];
            SCOPED_TRACE(testing::Message() << "pair " << c.first << "-" << c.second);
            EXPECT_EQ(r.First, c.first);
            EXPECT_EQ(r.Second, c.second);
            // Differences of nearly equal means keep only the digits their rounding leaves.
            EXPECT_NEAR(r.Difference, c.difference, 1e-12);
            EXPECT_NEAR(r.SE, c.se, 1e-12 * c.se);
            EXPECT_NEAR(r.T, c.t, 1e-11 * std::fabs(c.t));
            EXPECT_NEAR(r.Df, c.df, 1e-11 * c.df);
            // ptukey's upper tail is 1 − P: 1e-10 relative or 5e-14 absolute.
            EXPECT_NEAR(r.P, c.p, std::max(5e-14, 1e-10 * c.p));
            EXPECT_NEAR(r.Lower, c.lower, 1e-9 * std::fabs(c.difference) + 1e-12);
            EXPECT_NEAR(r.Upper, c.upper, 1e-9 * std::fabs(c.difference) + 1e-12);
        }
    };
    check(PlantGrowth, plantGrowth, std::size(plantGrowth));
    check(InsectSprays, insectSprays, std::size(insectSprays));
}

TEST(Welch, GamesHowellPairWithoutVarianceIsNaN) {
    const std::vector<TGamesHowellPair> pairs = GamesHowell({{1, 1, 1}, {2, 2, 2}, {3, 4, 5}});
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_TRUE(std::isnan(pairs[0].P) && std::isnan(pairs[0].Lower));
    EXPECT_FALSE(std::isnan(pairs[1].P));
}

}   // namespace
