// SPDX-License-Identifier: GPL-3.0-or-later
// Extended statistics: partial and generalized eta squared for every effect, and the
// Greenhouse-Geisser and Huynh-Feldt corrections and Mauchly's test for every effect with a
// within-subject part of two or more df, against R on random data of all nine design kinds, on
// real data sets, with a singular part and with Huynh-Feldt epsilons above 1; the same with
// 1e6 added to the data; and agreement with the report's own sphericity line.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "EngineTestData.h"
#include "engine/ExtendedStats.h"
#include "engine/Sphericity.h"

namespace {

using TRows = std::vector<std::vector<double>>;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct TExpectedEffect {
    int Term;
    double PartialEta, GeneralizedEta;
    double GGEpsilon, GGP, HFEpsilonUnclamped, HFP;
    double W, ChiSquare, MauchlyP;
};

struct TReferenceCase {
    const char* Name;
    int Kind;
    std::vector<int> Levels;
    int Rows;
    TRows Data;
    std::vector<TExpectedEffect> Effects;
};

// Printed by tests/engine/ExtendedStatsReference.R. Random data: round(rnorm(n k, 10, 2) +
// 0.5 (column mod 3), 1) with the seed of each case (set.seed(2) for kind 0, then 3, 4, ... 10,
// 13, and 12 for the singular 3 x 4 case). afex gives pes and ges; car's summary gives "GG eps",
// "Pr(>F[GG])", "HF eps" (before clamping; R tests with min(1, HF eps) as Varidex does),
// "Pr(>F[HF])" and Mauchly's "Test statistic" and "p-value". The chi-square is
// -n rho log W with n = N - g and rho = 1 - (2p² + p + 2) / (6pn), as mauchly.test forms it.
// Where car reports no epsilon because the part has more df than N - g (the singular A*B of
// the 3 x 4 case, A*B*C of the 3 x 3 x 3 case) the values are R's direct computation from the
// contrasts' covariance S = cov(X %*% kronecker(contr.poly(3), contr.poly(4))):
// sum(diag(S))^2 / (p * sum(S * S)), the HF formula and pf(F, eps df1, eps df2, lower.tail =
// FALSE).
const std::vector<TReferenceCase>& ReferenceCases() {
    static const std::vector<TReferenceCase> cases{
        {"kind 0: A(3) between",
         0,
         {3},
         5,
         {{8.7, 11.3, 10.8},
          {10.9, 12.4, 12.0},
          {13.7, 10.5, 9.2},
          {8.2, 15.0, 7.9},
          {10.3, 10.7, 13.6}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.121708770681373, 0.121708770681373, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
         }},
        {"kind 1: A(2) x B(3) between",
         1,
         {2, 3},
         4,
         {{8.6, 11.4, 7.6, 9.1, 9.1, 8.8},
          {9.9, 11.1, 12.5, 11.0, 9.7, 8.1},
          {11.0, 11.2, 8.5, 10.8, 13.4, 9.6},
          {8.2, 13.2, 7.7, 9.9, 11.4, 6.7}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.0106925093522637, 0.0106925093522637, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.397949306277561, 0.397949306277561, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {4, 0.0730805320969254, 0.0730805320969254, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
         }},
        {"kind 2: A(2) x B(2) x C(3) between",
         2,
         {2, 2, 3},
         3,
         {{10.9, 12.2, 7.4, 14.1, 11.8, 10.3, 10.3, 11.3, 11.2, 12.3, 11.3, 7.0},
          {9.4, 14.3, 9.6, 11.6, 10.9, 12.3, 9.9, 13.6, 9.4, 8.6, 13.1, 11.7},
          {12.3, 12.4, 13.8, 10.5, 11.1, 9.9, 13.6, 13.6, 12.5, 13.0, 9.5, 9.2}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.00450992083754731, 0.00450992083754731, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.0289998039902446, 0.0289998039902446, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {3, 0.178240438585041, 0.178240438585041, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {4, 0.0314149718736476, 0.0314149718736476, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {5, 0.00200797907474436, 0.00200797907474436, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {6, 0.0819763768045494, 0.0819763768045494, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {7, 0.0265192515849698, 0.0265192515849698, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
         }},
        {"kind 3: A(4) within",
         3,
         {4},
         6,
         {{8.8, 10.1, 7.8, 11.0},
          {13.3, 9.7, 9.7, 10.0},
          {8.0, 10.4, 7.9, 12.3},
          {10.6, 11.3, 9.7, 12.4},
          {13.9, 13.5, 8.8, 13.4},
          {9.3, 9.4, 5.6, 11.9}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.585847060781098, 0.406002899314708, 0.617764664394665, 0.0146997310387534,
              0.966064612682793, 0.00393841417607371, 0.219160634569756, 5.65014843884071,
              0.356458360825283},
         }},
        {"kind 4: A(3) x B(3) within; HF of A and A*B above 1 before clamping",
         4,
         {3, 3},
         7,
         {{11.0, 12.5, 8.8, 7.7, 13.8, 9.7, 9.7, 11.4, 6.9},
          {9.2, 11.1, 10.1, 14.5, 9.9, 11.3, 10.2, 10.9, 6.9},
          {12.2, 8.9, 13.4, 8.1, 9.7, 13.2, 11.0, 11.9, 9.8},
          {14.0, 14.5, 7.8, 10.9, 12.0, 9.6, 9.0, 9.8, 10.2},
          {10.5, 8.6, 9.4, 8.2, 8.6, 6.8, 10.0, 13.5, 10.4},
          {11.2, 12.3, 14.4, 10.4, 8.9, 8.2, 14.1, 8.7, 11.1},
          {7.9, 10.3, 11.0, 15.2, 13.3, 9.1, 10.5, 13.2, 7.9}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.0538313602403312, 0.0156400764345672, 0.819762428351317, 0.678066582896716,
              1.08665611951548, 0.717482474003755, 0.780134383554061, 1.24144543765181,
              0.537555795478737},
             {2, 0.258988444941801, 0.072604315452495, 0.698229500201385, 0.185318673320578,
              0.84448178081825, 0.175649650155344, 0.567806144381499, 2.82987606809205,
              0.242940667032525},
             {4, 0.0602753745310541, 0.0270212651896438, 0.748959566149169, 0.764941571457418,
              1.57871558882879, 0.817277067356731, 0.468881378589091, 3.34520747767604,
              0.95382174376831},
         }},
        {"kind 5: A(2) x B(3) x C(3) within",
         5,
         {2, 3, 3},
         6,
         {{15.1, 12.5, 14.6, 10.5, 13.5, 8.3, 12.5, 10.4, 10.2, 11.9, 11.2, 11.5, 9.3, 10.9, 8.4,
           13.8, 13.2, 9.8},
          {8.1, 10.8, 10.6, 12.5, 11.4, 11.4, 8.3, 8.4, 11.9, 11.5, 11.3, 12.3, 8.8, 15.8, 9.4, 9.2,
           7.9, 7.7},
          {9.1, 11.3, 13.8, 12.2, 12.5, 10.2, 10.2, 10.2, 9.5, 7.4, 12.1, 12.5, 7.2, 11.7, 9.3,
           11.7, 10.1, 10.6},
          {9.7, 15.4, 10.9, 11.9, 12.2, 9.8, 11.1, 10.2, 10.0, 11.1, 12.4, 11.4, 7.8, 11.0, 9.4,
           11.0, 10.7, 6.8},
          {8.6, 11.7, 8.2, 13.1, 9.0, 9.2, 12.9, 13.7, 10.7, 10.8, 11.6, 10.9, 8.7, 11.1, 6.4, 12.2,
           12.0, 12.0},
          {8.6, 16.4, 9.4, 7.7, 10.4, 8.9, 9.1, 12.2, 13.4, 8.7, 13.2, 8.2, 9.4, 10.2, 11.2, 9.4,
           12.2, 12.0}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.580296447738308, 0.0206397814130165, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.18242248596927, 0.0512153226223071, 0.752990145391667, 0.356295927467243,
              1.00684631602685, 0.365295811342042, 0.671961371446833, 1.59021769230888,
              0.451532084716709},
             {3, 0.498689607564556, 0.133271374667236, 0.750740593373085, 0.0487977264982254,
              1.0016935015362, 0.0316616496791499, 0.667981978292941, 1.61397633765121,
              0.446199923324152},
             {4, 0.101885026737968, 0.0139490359588978, 0.890612771545036, 0.567362192367405,
              1.34948151460112, 0.584332019333269, 0.877177565885117, 0.524183349807245,
              0.769440482092138},
             {5, 0.0787964458804521, 0.00360844572350168, 0.975000158829769, 0.658874654222761,
              1.59016441249492, 0.66340390608367, 0.974359141438257, 0.10390125970868,
              0.949375736504296},
             {6, 0.272812691852717, 0.0827241052278496, 0.464929495547668, 0.207217498052506,
              0.729099157432755, 0.1791191495141, 0.118536037260034, 7.28617236353031,
              0.659718503464287},
             {7, 0.348613458979248, 0.0671347803877092, 0.515701134310561, 0.114865026234951,
              0.883225797791354, 0.0714348336003182, 0.0365189161663443, 11.3089100801479,
              0.316933693284803},
         }},
        {"kind 6: A(3) between, B(4) within",
         6,
         {3, 4},
         5,
         {{10.3, 10.8, 8.5, 8.9, 13.6, 7.8, 13.5, 11.9, 10.7, 6.6, 13.2, 11.2},
          {12.2, 10.7, 10.6, 13.5, 11.0, 7.9, 12.4, 12.7, 8.8, 9.2, 10.3, 8.4},
          {9.6, 8.8, 10.8, 10.0, 10.2, 13.9, 7.4, 9.6, 10.5, 11.1, 12.2, 8.8},
          {9.4, 5.0, 7.4, 13.6, 11.0, 11.2, 9.0, 10.9, 9.5, 11.0, 10.8, 7.0},
          {12.0, 9.8, 10.1, 10.0, 14.5, 6.0, 13.0, 11.9, 11.2, 9.2, 12.9, 11.5}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.204095022624434, 0.0465266209016499, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.155394559032215, 0.129658182229054, 0.526624412995315, 0.145097748977986,
              0.593030281108697, 0.138701062073736, 0.176003915273562, 18.6271702441972,
              0.00236256998225122},
             {4, 0.159768063226907, 0.133421771800629, 0.526624412995315, 0.359880393635161,
              0.593030281108697, 0.360787451836782, 0.176003915273562, 18.6271702441972,
              0.00236256998225122},
         }},
        {"kind 7: A(2) x B(2) between, C(4) within",
         7,
         {2, 2, 4},
         4,
         {{9.0, 11.9, 9.5, 10.6, 10.8, 13.5, 9.1, 11.8, 12.1, 11.3, 9.4, 13.5, 8.5, 9.3, 10.5,
           11.1},
          {8.9, 8.6, 9.3, 10.0, 5.8, 10.4, 15.9, 11.7, 10.3, 8.9, 7.0, 9.6, 9.4, 11.1, 10.8, 8.1},
          {10.2, 13.4, 12.6, 14.2, 12.8, 9.5, 10.9, 9.2, 10.1, 11.2, 9.5, 8.0, 14.0, 10.6, 14.5,
           11.4},
          {9.9, 11.0, 9.1, 8.8, 9.6, 11.9, 9.1, 10.4, 8.0, 10.7, 11.8, 7.4, 9.4, 8.8, 12.4, 11.2}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.0208712504018149, 0.00719880097090089, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.0688977979710457, 0.0245527964670431, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {4, 0.0111199605744729, 0.0038105772532309, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {3, 0.0518101514415061, 0.0347994736070714, 0.826993284161088, 0.558004630139719,
              1.05937857795775, 0.584658410084558, 0.747715880683315, 3.11729538232767,
              0.683044299010887},
             {5, 0.0510651524097507, 0.0342902321525142, 0.826993284161088, 0.563558335123495,
              1.05937857795775, 0.590714082170385, 0.747715880683315, 3.11729538232767,
              0.683044299010887},
             {6, 0.0728673594373543, 0.0493025145832999, 0.826993284161088, 0.417875933588484,
              1.05937857795775, 0.429981971168345, 0.747715880683315, 3.11729538232767,
              0.683044299010887},
             {7, 0.0218516820209263, 0.014526489644126, 0.826993284161088, 0.81145524789353,
              1.05937857795775, 0.847963560103394, 0.747715880683315, 3.11729538232767,
              0.683044299010887},
         }},
        {"kind 8: A(2) between, B(3) x C(3) within",
         8,
         {2, 3, 3},
         5,
         {{10.5, 11.8, 12.2, 10.7, 9.8, 9.3, 6.8, 8.1, 12.2, 10.4, 10.2, 11.6, 8.0, 13.4, 10.8,
           12.8, 12.2, 10.3},
          {10.1, 8.6, 11.5, 8.6, 6.6, 8.6, 10.3, 11.7, 8.5, 11.0, 10.3, 8.2, 9.6, 12.5, 7.1, 7.5,
           10.6, 11.3},
          {7.8, 10.3, 9.5, 10.1, 9.7, 8.3, 12.4, 7.5, 8.3, 9.9, 13.7, 11.1, 8.8, 10.0, 7.9, 9.6,
           12.4, 14.4},
          {9.3, 7.7, 12.0, 12.4, 6.8, 9.8, 10.9, 10.4, 11.7, 9.1, 15.3, 8.7, 11.2, 12.1, 9.6, 8.4,
           12.4, 7.6},
          {11.1, 10.5, 11.5, 11.5, 8.5, 9.5, 7.7, 9.7, 8.1, 11.8, 12.0, 10.6, 12.6, 8.5, 7.0, 13.5,
           11.9, 9.9}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.531172665077698, 0.0712767986886511, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.22762261439173, 0.0626436923685446, 0.842098588986528, 0.137742272767106,
              1.04165495444764, 0.126659099751338, 0.81249058830094, 1.45355663932463,
              0.483464050416742},
             {4, 0.0541386721724858, 0.0128134519215172, 0.842098588986528, 0.609663015745764,
              1.04165495444764, 0.640648413920802, 0.81249058830094, 1.45355663932463,
              0.483464050416742},
             {3, 0.0859270568161015, 0.0246131714155962, 0.962657520915725, 0.483186918195674,
              1.26161566254328, 0.487356576771959, 0.961208967599657, 0.276944119029795,
              0.870687578362571},
             {5, 0.38824225639935, 0.145561276801911, 0.962657520915725, 0.0211452095859661,
              1.26161566254328, 0.0196171450235916, 0.961208967599657, 0.276944119029795,
              0.870687578362571},
             {6, 0.127621492696873, 0.0600949208389187, 0.737638788699358, 0.341556826705486,
              1.21572752777498, 0.342318614723729, 0.260187101651941, 8.63910666228831,
              0.486996536936173},
             {7, 0.0701228855442228, 0.0319070167548172, 0.737638788699358, 0.616709895684662,
              1.21572752777498, 0.663051716545555, 0.260187101651941, 8.63910666228831,
              0.486996536936173},
         }},
        {"kind 5: 3 x 3 x 3 within, 5 subjects: two-factor parts with p = N - 1",
         5,
         {3, 3, 3},
         5,
         {{11.6, 11.8, 7.8,  10.1, 11.5, 10.3, 10.5, 9.8, 10.2, 9.0, 11.5, 9.4,  8.0, 9.2,
           7.8,  8.1,  10.8, 9.8,  11.3, 10.5, 9.3,  9.5, 9.3,  9.8, 13.2, 10.6, 11.7},
          {9.9, 13.5, 10.9, 13.3, 14.7, 7.1, 12.2, 10.3, 13.2, 8.5,  12.5, 8.3,  11.1, 9.9,
           9.9, 14.0, 11.6, 10.8, 9.4,  8.5, 11.2, 12.9, 14.3, 11.7, 11.4, 10.5, 10.2},
          {14.1, 11.5, 7.3, 10.7, 11.7, 5.9,  9.7, 10.5, 11.1, 6.6,  10.3, 11.7, 10.2, 13.3,
           9.0,  9.7,  8.6, 7.8,  8.1,  11.4, 6.7, 11.4, 9.0,  11.5, 10.3, 10.9, 10.8},
          {10.9, 10.3, 6.3, 10.3, 8.9, 7.9,  9.4,  9.3,  13.2, 11.1, 9.9,  13.0, 8.7, 13.3,
           6.2,  11.4, 7.0, 13.2, 7.8, 11.1, 10.3, 10.5, 9.4,  10.8, 10.4, 8.9,  11.8},
          {12.8, 13.2, 9.1,  11.9, 12.2, 8.5,  10.0, 9.3,  9.1,  13.3, 11.5, 11.4, 12.5, 10.5,
           10.2, 11.4, 13.8, 12.0, 7.7,  12.7, 9.5,  13.8, 10.9, 9.6,  7.8,  9.3,  13.6}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.0151633186800955, 0.0012458310378801, 0.618340298127529, 0.861278301550318,
              0.756952485406827, 0.898960309021333, 0.382767542357791, 2.88098223923141,
              0.236811427380959},
             {2, 0.111415675551017, 0.00768074553516074, 0.900188376458356, 0.606952816680019,
              1.59160978450925, 0.623439895256225, 0.889121403750693, 0.352564471928198,
              0.838381328579849},
             {3, 0.605094786729858, 0.061435851872729, 0.524604766159568, 0.0650224018714821,
              0.550030186343062, 0.0616004147028319, 0.0938030599290574, 7.09967340497123,
              0.0287293306995041},
             {4, 0.272986579256603, 0.0480836352322829, 0.670189248437903, 0.269140348929505,
              2.16104707676027, 0.248483661911824, 0.0419637957780932, 7.66312442449595,
              0.690147995404724},
             {5, 0.553759536795636, 0.0734230883097691, 0.47925845345991, 0.0423654414597923,
              0.9103807252844, 0.0111703984717713, 0.00154850019988104, 15.6369653712206,
              0.154707548485302},
             {6, 0.595762692119508, 0.149352153808713, 0.678389753835294, 0.0135209470034978,
              2.24802288147205, 0.00411124567213139, 0.0139428429902773, 10.3259066283462,
              0.465340623176046},
             {7, 0.219986883171853, 0.0976751371101581, 0.329658007428199, 0.3751203605996,
              1.02609023179619, 0.371574572029998, NaN, NaN, NaN},
         }},
        {"kind 3: the three-level task of the report's example; HF 1.333 before clamping",
         3,
         {3},
         4,
         {{3, 5, 7}, {2, 4, 9}, {4, 6, 8}, {3, 7, 10}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.91, 0.834862385321101, 0.75, 0.00288665024277893, 1.33333333333333,
              0.000729000000000001, 0.666666666666667, 0.810930216216328, 0.666666666666667},
         }},
        {"md_12.1: noise (2) x angle (3) within, 10 subjects",
         4,
         {2, 3},
         10,
         {{420, 420, 480, 480, 600, 780},
          {420, 480, 480, 360, 480, 600},
          {480, 480, 540, 660, 780, 780},
          {420, 540, 540, 480, 780, 900},
          {540, 660, 540, 480, 660, 720},
          {360, 420, 360, 360, 480, 540},
          {480, 480, 600, 540, 720, 840},
          {480, 600, 660, 540, 720, 900},
          {540, 600, 540, 480, 720, 780},
          {480, 420, 540, 540, 660, 780}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.78955223880597, 0.386601705237515, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.818983050847458, 0.390117875020185, 0.961636518149812, 3.4017048441723e-07,
              1.21756360330068, 2.08676320050208e-07, 0.960106047216262, 0.325692278167082,
              0.849721917350234},
             {4, 0.834285714285715, 0.188265635074146, 0.903977069150842, 3.45393086102686e-07,
              1.11786977532008, 9.42409255930497e-08, 0.893777249306381, 0.898389573634234,
              0.63814178497966},
         }},
        {"md_15.1: age (4) within, 12 subjects",
         3,
         {4},
         12,
         {{108, 96, 110, 122},
          {103, 117, 127, 133},
          {96, 107, 106, 107},
          {84, 85, 92, 99},
          {118, 125, 125, 116},
          {110, 107, 96, 91},
          {129, 128, 123, 128},
          {90, 84, 101, 113},
          {84, 104, 100, 88},
          {96, 100, 103, 105},
          {105, 114, 105, 112},
          {113, 117, 132, 130}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.215793588741205, 0.0601176214332392, 0.609544496804615, 0.0747874018586514,
              0.724850248655986, 0.0635377327182021, 0.242647236841555, 13.768091853248,
              0.0177176161397551},
         }},
        {"sk2011.1: instruction (2) between, inference (4) x plausibility (2) within, 20 per group",
         8,
         {2, 4, 2},
         20,
         {{99.0, 99.0, 24.0, 49.5, 99.0, 15.0, 99.5, 74.5, 99.5, 74.0, 89.5, 73.5, 99.0, 98.0, 99.0,
           98.5},
          {99.5, 99.5, 99.5, 100.0, 99.5, 99.5, 99.5, 100.0, 99.0, 81.5, 99.0, 55.0, 84.5, 49.5,
           91.0, 75.0},
          {99.0, 65.0, 49.5, 74.5, 99.5, 74.0, 74.0, 25.0, 95.0, 84.5, 64.5, 49.0, 89.5, 84.0, 85.0,
           64.5},
          {99.5, 100.0, 100.0, 49.5, 0.0, 0.0, 0.0, 0.0, 97.5, 39.5, 98.0, 37.5, 96.5, 14.5, 98.0,
           77.0},
          {99.5, 99.0, 99.5, 99.5, 50.0, 49.5, 99.5, 99.5, 92.0, 91.5, 94.0, 89.0, 99.5, 91.5, 92.0,
           94.0},
          {100.0, 99.5, 100.0, 99.5, 100.0, 99.0, 99.0, 99.5, 98.5, 6.0, 98.0, 82.0, 99.5, 15.0,
           99.5, 95.0},
          {99.0, 99.0, 99.5, 99.0, 99.5, 99.0, 99.5, 99.0, 99.0, 89.5, 95.5, 79.5, 84.0, 94.0, 77.0,
           83.5},
          {99.5, 99.5, 100.0, 99.5, 99.5, 99.5, 100.0, 99.5, 94.5, 24.5, 94.0, 64.0, 89.5, 79.0,
           84.5, 74.0},
          {99.5, 99.5, 0.0, 0.0, 0.0, 0.0, 99.5, 99.5, 99.0, 24.0, 79.0, 51.5, 100.0, 54.0, 99.5,
           24.5},
          {99.5, 57.0, 99.5, 92.0, 99.5, 74.5, 99.5, 74.5, 69.0, 54.5, 72.0, 65.0, 89.0, 52.0, 80.0,
           76.5},
          {100.0, 100.0, 99.5, 99.5, 99.5, 100.0, 99.5, 100.0, 99.0, 59.0, 99.0, 89.5, 89.5, 89.5,
           99.0, 89.5},
          {99.5, 99.5, 80.0, 79.5, 90.0, 92.5, 99.5, 100.0, 99.0, 12.0, 99.5, 87.0, 89.0, 40.0,
           99.0, 76.5},
          {100.0, 99.5, 97.5, 95.0, 80.0, 94.5, 92.0, 99.5, 99.5, 99.0, 99.0, 99.5, 99.5, 99.5,
           99.0, 92.0},
          {99.0, 99.0, 49.5, 0.0, 0.0, 0.0, 99.5, 99.0, 99.0, 49.5, 99.0, 56.5, 91.5, 59.5, 70.5,
           97.5},
          {99.5, 99.0, 89.5, 99.5, 99.0, 74.5, 74.5, 74.5, 100.0, 100.0, 99.5, 100.0, 49.5, 50.0,
           50.0, 49.0},
          {99.5, 99.5, 99.0, 49.5, 0.0, 0.0, 99.0, 99.0, 84.0, 82.0, 91.5, 87.0, 84.5, 79.0, 87.0,
           87.0},
          {99.5, 89.5, 74.5, 69.5, 74.5, 99.0, 97.0, 99.0, 96.5, 61.5, 94.5, 65.5, 93.5, 80.0, 90.5,
           93.0},
          {99.5, 99.5, 0.0, 50.0, 0.0, 0.0, 99.5, 100.0, 92.0, 84.0, 99.5, 95.0, 94.0, 60.0, 94.5,
           91.5},
          {100.0, 100.0, 50.0, 99.5, 100.0, 0.0, 100.0, 0.0, 100.0, 52.5, 99.5, 69.0, 100.0, 54.0,
           94.5, 91.5},
          {99.0, 99.5, 0.0, 0.0, 49.5, 50.0, 0.0, 0.0, 94.0, 34.5, 95.0, 64.0, 89.0, 39.5, 59.5,
           85.0}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.00800390304749544, 0.00282235946163531, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {2, 0.132600217514994, 0.0632396537496319, 0.887033883754775, 0.00164798226264913,
              0.960065434552048, 0.00118518180809985, 0.83710225049742, 6.5295435527842,
              0.258208096822309},
             {4, 0.136317834640131, 0.0651587370608472, 0.887033883754775, 0.00133698689720762,
              0.960065434552048, 0.000947079565690504, 0.83710225049742, 6.5295435527842,
              0.258208096822309},
             {3, 0.473877670995139, 0.0680871546385136, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {5, 0.219176357921645, 0.0222624732976572, NaN, NaN, NaN, NaN, NaN, NaN, NaN},
             {6, 0.0701538685547751, 0.00945271919481525, 0.76409741260885, 0.055054225335619,
              0.81587797847781, 0.0512305738573574, 0.652175631258794, 15.6965973519114,
              0.00779106084279583},
             {7, 0.0948469205198817, 0.0130804880205539, 0.76409741260885, 0.0176633805686492,
              0.81587797847781, 0.0154775370564225, 0.652175631258794, 15.6965973519114,
              0.00779106084279583},
         }},
        {"kind 4: A(3) x B(4) within, 5 subjects: A*B has p = 6 > N - 1 = 4",
         4,
         {3, 4},
         5,
         {{7.5, 10.5, 8.4, 9.1, 11.4, 9.5, 11.8, 10.0, 10.2, 11.4, 10.9, 11.5},
          {13.7, 10.4, 7.4, 12.9, 15.0, 9.6, 14.6, 11.5, 7.7, 8.5, 10.8, 11.1},
          {8.6, 9.7, 8.4, 11.2, 13.0, 10.3, 9.4, 10.0, 11.2, 10.9, 11.9, 7.4},
          {8.7, 10.8, 10.0, 11.5, 10.4, 10.3, 8.4, 12.6, 6.8, 12.0, 15.0, 9.5},
          {6.5, 11.9, 9.7, 9.9, 8.9, 10.7, 9.8, 9.0, 9.4, 9.5, 8.9, 10.6}},
         {
             // term, pes, ges, GG eps, p[GG], HF eps (unclamped), p[HF], W, chi-square, p
             {1, 0.27733177068073, 0.0578589184563347, 0.727015536469644, 0.280245282361858,
              1.0349999382712, 0.272744404118048, 0.624513576620444, 1.41234662900435,
              0.493529169478803},
             {2, 0.0736438630114157, 0.0187554910424386, 0.511871381826627, 0.685348597776166,
              0.768017004721457, 0.76337933903698, 0.0746465521676603, 7.06414201068079,
              0.24742178166718},
             {4, 0.328892998526309, 0.19753420663515, 0.398311814911746, 0.191002775007365,
              1.02987128819754, 0.111708935957528, NaN, NaN, NaN},
         }},
    };
    return cases;
}

double Relative(double actual, double expected) {
    return std::fabs(actual - expected) / std::max(std::fabs(expected), 1e-300);
}

// Figures that R and Varidex compute the same way agree to about 1e-12; p values of F go
// through the incomplete beta function, which stops at a relative change of 3e-7 and agrees
// with R's pf to about 1e-8 here; both are well inside the 7 significant digits asked for.
constexpr double Tight = 1e-10;
constexpr double PValue = 1e-7;

void ExpectAgreesWithR(const TReferenceCase& c, const TEngineRun& run, const std::string& what,
                       double tolerance = Tight) {
    ASSERT_EQ(run.Record.Effects.size(), c.Effects.size()) << what;
    for (const TExpectedEffect& x : c.Effects) {
        const TEffectResult* found = nullptr;
        for (const TEffectResult& r : run.Record.Effects)
            if (r.Term == x.Term) found = &r;
        ASSERT_NE(found, nullptr) << what << " term " << x.Term;
        const TExtendedEffect& e = found->Extended;
        const std::string where = what + " " + found->Label;
        EXPECT_LT(Relative(e.PartialEtaSquared, x.PartialEta), tolerance) << where;
        EXPECT_LT(Relative(e.GeneralizedEtaSquared, x.GeneralizedEta), tolerance) << where;
        EXPECT_EQ(e.HasSphericity(), !std::isnan(x.GGEpsilon)) << where;
        if (!std::isnan(x.GGEpsilon)) {
            EXPECT_LT(Relative(e.GreenhouseGeisserEpsilon, x.GGEpsilon), tolerance) << where;
            EXPECT_LT(Relative(e.GreenhouseGeisserP, x.GGP), PValue) << where;
            EXPECT_LT(Relative(e.HuynhFeldtEpsilon, std::min(1.0, x.HFEpsilonUnclamped)), tolerance)
                << where;
            EXPECT_LT(Relative(e.HuynhFeldtP, x.HFP), PValue) << where;
        }
        EXPECT_EQ(e.HasMauchly, !std::isnan(x.W)) << where;
        if (!std::isnan(x.W)) {
            EXPECT_LT(Relative(e.Mauchly.W, x.W), tolerance) << where;
            EXPECT_LT(Relative(e.Mauchly.ChiSquare, x.ChiSquare), tolerance) << where;
            EXPECT_LT(Relative(e.Mauchly.P, x.MauchlyP), tolerance) << where;
            const double p = found->Extended.WithinDF;
            EXPECT_EQ(e.Mauchly.DF, p * (p + 1) / 2 - 1) << where;
        }
    }
}

TEST(ExtendedStatistics, AgreeWithAfexAndCar) {
    for (const TReferenceCase& c : ReferenceCases()) {
        const TEngineRun run = RunEngine(c.Kind, {"A", "B", "C"}, c.Levels, MatrixFromRows(c.Data));
        ASSERT_EQ(run.Data->Rows(), c.Rows) << c.Name;
        ExpectAgreesWithR(c, run, c.Name);
    }
}

TEST(ExtendedStatistics, SameFiguresWithAMillionAdded) {
    for (const TReferenceCase& c : ReferenceCases()) {
        TRows shifted = c.Data;
        for (auto& row : shifted)
            for (double& v : row) v += 1e6;
        const TEngineRun run =
            RunEngine(c.Kind, {"A", "B", "C"}, c.Levels, MatrixFromRows(shifted));
        // 1e6 + 11.6 is stored 1e-10 away from the decimal: the data themselves differ from
        // R's by that much, which moves the figures by up to a few 1e-10 (Mauchly's W of a part
        // with p = N - 1 most).
        ExpectAgreesWithR(c, run, std::string(c.Name) + " + 1e6", 1e-8);
    }
}

TEST(ExtendedStatistics, EffectsWithoutAWithinPartOfTwoDfHaveNoSphericity) {
    // Kind 6 with B at two levels: B and A*B have one within df; kind 8 with C at 2 levels:
    // C and A*C have one, B*C and A*B*C share B's three.
    const TEngineRun six =
        RunEngine(6, {"A", "B"}, {3, 2},
                  MatrixFromRows({{1, 2, 3, 5, 4, 4}, {2, 2, 5, 5, 3, 6}, {3, 5, 4, 7, 6, 6}}));
    for (const TEffectResult& r : six.Record.Effects) {
        EXPECT_FALSE(r.Extended.HasSphericity()) << r.Label;
        EXPECT_EQ(r.Extended.WithinDF, r.Term == 1 ? 0 : 1) << r.Label;
        EXPECT_TRUE(std::isnan(r.Extended.GreenhouseGeisserEpsilon));
        EXPECT_FALSE(r.Extended.HasMauchly);
    }
    std::mt19937 random(5);
    std::normal_distribution<double> normal(10, 2);
    TRows rows(6, std::vector<double>(16));
    for (auto& row : rows)
        for (double& v : row) v = normal(random);
    const TEngineRun eight = RunEngine(8, {"A", "B", "C"}, {2, 4, 2}, MatrixFromRows(rows));
    const int withinDf[8] = {0, 0, 3, 1, 3, 1, 3, 3};
    for (const TEffectResult& r : eight.Record.Effects)
        EXPECT_EQ(r.Extended.WithinDF, withinDf[r.Term]) << r.Label;
    // B and A*B share B's contrasts and so their epsilon; B*C and A*B*C share those of B x C.
    EXPECT_EQ(eight.Record.Effects[1].Extended.GreenhouseGeisserEpsilon,
              eight.Record.Effects[3].Extended.GreenhouseGeisserEpsilon);
    EXPECT_EQ(eight.Record.Effects[5].Extended.GreenhouseGeisserEpsilon,
              eight.Record.Effects[6].Extended.GreenhouseGeisserEpsilon);
}

TEST(ExtendedStatistics, WithinMainEffectsAgreeWithTheReportsSphericityLine) {
    // The report's line comes from the double-centred covariance of level sums, the extended
    // figures from orthonormal contrasts: the same epsilon in exact arithmetic.
    std::mt19937 random(11);
    std::normal_distribution<double> normal(0, 1);
    const struct {
        int kind;
        std::vector<int> levels;
        int rows;
    } cases[] = {{3, {5}, 8}, {4, {3, 4}, 9}, {5, {3, 2, 4}, 7}, {4, {6, 3}, 4}};
    for (const auto& c : cases) {
        int k = 1;
        for (int l : c.levels) k *= l;
        TRows rows(c.rows, std::vector<double>(k));
        for (auto& row : rows)
            for (double& v : row) v = normal(random) + 1e6;
        const TEngineRun run = RunEngine(c.kind, {"A", "B", "C"}, c.levels, MatrixFromRows(rows));
        for (int factor = 1; factor <= static_cast<int>(c.levels.size()); ++factor) {
            const int levels = c.levels[factor - 1];
            if (levels < 3) continue;
            const double reportEpsilon = GreenhouseGeisserEpsilon(
                LevelSumsMatrix(run.Model, factor, run.Data->GetElement(1, 1)));
            const TContrastSphericity s =
                ContrastSphericity(*run.Data, DesignKindOf(c.kind), c.levels[0],
                                   c.levels.size() > 1 ? c.levels[1] : 1,
                                   c.levels.size() > 2 ? c.levels[2] : 1, 1 << (factor - 1));
            EXPECT_EQ(s.Contrasts, levels - 1);
            EXPECT_EQ(s.ErrorDF, c.rows - 1);
            EXPECT_NEAR(s.Epsilon, reportEpsilon, 1e-12 * reportEpsilon) << c.kind << " " << factor;
            EXPECT_NEAR(HuynhFeldtLecoutre(s.Epsilon, levels - 1, c.rows - 1),
                        HuynhFeldtEpsilon(reportEpsilon, levels - 1, c.rows), 1e-12);
            // The extended figures of the effect are the report line's own numbers.
            const TEffectResult& r = run.Record.Effects[factor - 1];
            ASSERT_TRUE(std::isfinite(r.GreenhouseGeisserEpsilon));
            EXPECT_EQ(r.Extended.GreenhouseGeisserEpsilon, r.GreenhouseGeisserEpsilon);
            EXPECT_EQ(r.Extended.HuynhFeldtP, r.HuynhFeldtP);
        }
    }
}

TEST(ExtendedStatistics, MauchlyOnlyWhileTheCovarianceCanBeRegular) {
    // One within factor of 5 levels (p = 4): with 5 subjects N - g = 4 = p, the covariance is
    // regular and the test is given (R gives it too); with 4 subjects it is singular: no test,
    // the epsilons still there.
    std::mt19937 random(3);
    std::normal_distribution<double> normal(0, 1);
    for (int subjects : {5, 4}) {
        TRows rows(subjects, std::vector<double>(5));
        for (auto& row : rows)
            for (double& v : row) v = normal(random);
        const TEngineRun run = RunEngine(3, {"A"}, {5}, MatrixFromRows(rows));
        const TExtendedEffect& e = run.Record.Effects[0].Extended;
        EXPECT_EQ(e.HasMauchly, subjects == 5);
        EXPECT_TRUE(std::isfinite(e.GreenhouseGeisserEpsilon));
        EXPECT_TRUE(std::isfinite(e.HuynhFeldtP));
    }
}

TEST(ExtendedStatistics, DegenerateData) {
    // Every subject's levels differ by the same amounts: no variation of the contrasts, so no
    // correction (epsilon 1) and no Mauchly test; the effect's F is 0 by its zero error.
    const TEngineRun run =
        RunEngine(3, {"A"}, {3}, MatrixFromRows({{1, 2, 4}, {3, 4, 6}, {0, 1, 3}}));
    const TExtendedEffect& e = run.Record.Effects[0].Extended;
    EXPECT_EQ(e.GreenhouseGeisserEpsilon, 1.0);
    EXPECT_FALSE(e.HasMauchly);
    EXPECT_EQ(e.PartialEtaSquared, 1.0);
    // A singular covariance with more subjects than contrasts: W = 0.
    TMatrix covariance(2, 2);
    covariance.SetElement(1, 1, 1);
    covariance.SetElement(1, 2, 1);
    covariance.SetElement(2, 1, 1);
    covariance.SetElement(2, 2, 1);
    const TMauchlyTest test = MauchlyTest(covariance, 10, 3);
    EXPECT_EQ(test.W, 0.0);
    EXPECT_EQ(test.P, 0.0);
    EXPECT_EQ(test.DF, 2.0);
}

}   // namespace
