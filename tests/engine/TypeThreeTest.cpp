// SPDX-License-Identifier: GPL-3.0-or-later
// Type III tests of designs whose between-subject groups differ in size, against R's car package
// (tests/engine/TypeThreeReference.R runs it on the same data), and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/TypeThree.h"

namespace {

// The designs of tests/data/engine/type_three_cases.txt by name.
std::map<std::string, TTypeThreeData> ReadCases() {
    std::map<std::string, TTypeThreeData> cases;
    std::ifstream in(VARIDEX_TEST_DATA "/engine/type_three_cases.txt");
    std::string line;
    TTypeThreeData* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "case") {
            std::string name;
            fields >> name;
            current = &cases[name];
        } else if (first == "factors") {
            std::size_t cells = 1;
            for (std::string f; fields >> f;) {
                const bool within = f.back() == 'w';
                const int levels = std::stoi(f);
                current->Factors.push_back({levels, within});
                if (!within) cells *= static_cast<std::size_t>(levels);
            }
            current->Cells.resize(cells);
        } else {
            std::vector<double> values;
            for (double v; fields >> v;) values.push_back(v);
            current->Cells[std::stoul(first)].push_back(values);
        }
    }
    return cases;
}

double Relative(double a, double b) { return std::fabs(a - b) / std::max(std::fabs(b), 1e-300); }

}   // namespace

// Reference: tests/engine/TypeThreeReference.R, R 4.2.2 with car 3.1.1: the Sum Sq, num Df, Error
// SS and den Df of every effect. Groups from 2 subjects next to 30 (one_within_one_between),
// cells of 2 to 4 subjects, and one design with equal groups.
TEST(TypeThree, MatchesCarsTypeThreeTests) {
    struct TRow {
        const char* Case;
        unsigned Factors;
        double SS;
        int DF;
        double ErrorSS;
        int ErrorDF;
    };
    const TRow rows[] = {
        {"one_between", 1, 34.687090909090934, 2, 18.561999999999998, 8},                 // A
        {"two_between", 1, 50.481570512820518, 1, 43.424166666666643, 12},                // A
        {"two_between", 2, 0.15634902840059794, 2, 43.424166666666643, 12},               // B
        {"two_between", 3, 12.375003736920796, 2, 43.424166666666643, 12},                // A:B
        {"three_between", 1, 72.438912037037113, 1, 42.27416666666668, 15},               // A
        {"three_between", 2, 8.5289120370370526, 1, 42.27416666666668, 15},               // B
        {"three_between", 4, 7.813912037037035, 1, 42.27416666666668, 15},                // C
        {"three_between", 3, 0.031689814814811257, 1, 42.27416666666668, 15},             // A:B
        {"three_between", 5, 2.3148148144969127e-05, 1, 42.27416666666668, 15},           // A:C
        {"three_between", 6, 2.3148148144969127e-05, 1, 42.27416666666668, 15},           // B:C
        {"three_between", 7, 8.1950231481481453, 1, 42.27416666666668, 15},               // A:B:C
        {"one_within_one_between", 1, 7.6271111111112155, 1, 179.81288888888889, 30},     // A
        {"one_within_one_between", 2, 12.971763888888999, 2, 202.55844444444449, 60},     // B
        {"one_within_one_between", 3, 0.053430555555560942, 2, 202.55844444444449, 60},   // A:B
        {"one_within_two_between", 1, 14.902369281045708, 1, 57.706388888888753, 8},      // A
        {"one_within_two_between", 2, 8.2137418300653344, 1, 57.706388888888753, 8},      // B
        {"one_within_two_between", 3, 0.23923202614379502, 1, 57.706388888888753, 8},     // A:B
        {"one_within_two_between", 4, 19.241307189542475, 2, 68.307777777777801, 16},     // C
        {"one_within_two_between", 5, 15.194248366013074, 2, 68.307777777777801, 16},     // A:C
        {"one_within_two_between", 6, 8.0569934640523009, 2, 68.307777777777801, 16},     // B:C
        {"one_within_two_between", 7, 2.5260130718954219, 2, 68.307777777777801, 16},     // A:B:C
        {"two_within_one_between", 1, 5.8147222222222243, 2, 38.825277777777757, 6},      // A
        {"two_within_one_between", 2, 65.391837606837626, 1, 6.8119444444444497, 6},      // B
        {"two_within_one_between", 3, 3.7939814814814814, 2, 6.8119444444444497, 6},      // A:B
        {"two_within_one_between", 4, 37.631944444444287, 2, 44.691388888888845, 12},     // C
        {"two_within_one_between", 5, 42.480833333333308, 4, 44.691388888888845, 12},     // A:C
        {"two_within_one_between", 6, 2.0463034188034426, 2, 65.244722222222236, 12},     // B:C
        {"two_within_one_between", 7, 20.608240740740754, 4, 65.244722222222236, 12},     // A:B:C
        {"equal_groups_mixed", 1, 15.041666666666679, 1, 19.95166666666664, 6},           // A
        {"equal_groups_mixed", 2, 0.81083333333333707, 2, 35.918333333333322, 12},        // B
        {"equal_groups_mixed", 3, 4.2308333333333277, 2, 35.918333333333322, 12},         // A:B
    };
    const auto cases = ReadCases();
    ASSERT_EQ(cases.size(), 7u);
    std::map<std::string, TTypeThreeResult> results;
    for (const auto& [name, data] : cases) results[name] = TypeThreeTests(data);
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Case) + " effect " + std::to_string(row.Factors));
        const TTypeThreeResult& result = results.at(row.Case);
        const TTypeThreeEffect* effect = nullptr;
        for (const TTypeThreeEffect& e : result.Effects)
            if (e.Factors == row.Factors) effect = &e;
        ASSERT_NE(effect, nullptr);
        // SS near zero (A:C of three_between, 2.3e-5) is compared on the scale of the error.
        EXPECT_LT(std::fabs(effect->SS - row.SS) / std::max(std::fabs(row.SS), row.ErrorSS * 1e-3),
                  1e-9);
        EXPECT_EQ(effect->DF, row.DF);
        EXPECT_LT(Relative(effect->ErrorSS, row.ErrorSS), 1e-9);
        EXPECT_EQ(effect->ErrorDF, row.ErrorDF);
    }
    // Every effect of every design is listed once: 2^factors - 1 of them.
    for (const auto& [name, data] : cases)
        EXPECT_EQ(results.at(name).Effects.size(), (1u << data.Factors.size()) - 1) << name;
}

// The error's sums of squares and products give the sphericity figures: Box's epsilon
// (tr S)^2 / (p tr S^2) of the pooled covariance equals car's "GG eps" (same reference script).
TEST(TypeThree, ErrorProductsGiveCarsGreenhouseGeisserEpsilon) {
    struct TRow {
        const char* Case;
        unsigned Factors;
        double Epsilon;
    };
    const TRow rows[] = {
        {"one_within_one_between", 2, 0.96915329936923178},   // B
        {"one_within_two_between", 4, 0.88356747907254352},   // C
        {"one_within_two_between", 7, 0.88356747907254352},   // A:B:C
        {"two_within_one_between", 4, 0.78618527915282044},   // C
        {"two_within_one_between", 6, 0.81185115843620637},   // B:C
        {"equal_groups_mixed", 2, 0.91172262974399165},       // B
    };
    const auto cases = ReadCases();
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.Case) + " effect " + std::to_string(row.Factors));
        const TTypeThreeResult result = TypeThreeTests(cases.at(row.Case));
        const TTypeThreeEffect* effect = nullptr;
        for (const TTypeThreeEffect& e : result.Effects)
            if (e.Factors == row.Factors) effect = &e;
        ASSERT_NE(effect, nullptr);
        const auto p = static_cast<std::size_t>(effect->Contrasts);
        ASSERT_EQ(effect->ErrorSSP.size(), p * p);
        double trace = 0, squares = 0;
        for (std::size_t k = 0; k < p; ++k) {
            trace += effect->ErrorSSP[k * p + k];
            for (std::size_t l = 0; l < p; ++l)
                squares += effect->ErrorSSP[k * p + l] * effect->ErrorSSP[l * p + k];
        }
        EXPECT_DOUBLE_EQ(trace, effect->ErrorSS);
        EXPECT_LT(Relative(trace * trace / (static_cast<double>(p) * squares), row.Epsilon), 1e-12);
    }
}

// What cannot be analysed gives no effects: a cell without subjects, no error degree of freedom
// (one subject per cell), a subject short of a within value, a factor of one level.
TEST(TypeThree, RefusesWhatCannotBeTested) {
    TTypeThreeData base;
    base.Factors = {{2, false}, {2, true}};
    base.Cells = {{{1, 2}, {3, 5}}, {{2, 2}, {4, 7}, {5, 5}}};
    ASSERT_FALSE(TypeThreeTests(base).Effects.empty());
    struct TCase {
        const char* Label;
        void (*Spoil)(TTypeThreeData&);
    };
    const TCase cases[] =
        {
            {"empty cell", [](TTypeThreeData& d) { d.Cells[0].clear(); }},
            {"one subject per cell",
             [](TTypeThreeData& d) {
        d.Cells[0].resize(1);
        d.Cells[1].resize(1);
             }},
            {"missing within value", [](TTypeThreeData& d) { d.Cells[1][2].pop_back(); }},
            {"one level", [](TTypeThreeData& d) { d.Factors[1].Levels = 1; }},
            {"cells do not match the factors", [](TTypeThreeData& d) { d.Cells.pop_back(); }},
    };
    for (const TCase& c : cases) {
        TTypeThreeData data = base;
        c.Spoil(data);
        EXPECT_TRUE(TypeThreeTests(data).Effects.empty()) << c.Label;
    }
}
