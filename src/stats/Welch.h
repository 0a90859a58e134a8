// SPDX-License-Identifier: GPL-3.0-or-later
// Welch's one-way ANOVA for unequal variances and the Games–Howell pairwise comparisons.
#pragma once

#include <vector>

#include "stats/Levene.h"

// Welch's F = [Σ wᵢ(ȳᵢ − ȳ_w)² / (k − 1)] / [1 + 2(k − 2)/(k² − 1) · Σ (1 − wᵢ/W)² / (nᵢ − 1)]
// with wᵢ = nᵢ / sᵢ², W = Σ wᵢ, ȳ_w = Σ wᵢȳᵢ / W, on k − 1 and
// (k² − 1) / (3 Σ (1 − wᵢ/W)² / (nᵢ − 1)) df (R: oneway.test(y ~ g, var.equal = FALSE)).
// NaN values are dropped; every group needs two values and a positive variance, and there
// must be two groups, or F and P are NaN.
TFTest WelchAnova(const std::vector<std::vector<double>>& groups);

struct TGamesHowellPair {
    int First = 0;   // group indices, First < Second
    int Second = 0;
    double Difference = 0;   // mean of Second − mean of First
    double SE = 0;           // √(s₁²/n₁ + s₂²/n₂) (rstatix prints SE/√2)
    double T = 0;            // Difference / SE
    double Df = 0;           // Welch–Satterthwaite
    double P = 0;            // P(Q > |T|·√2) for the studentized range of k means on Df
    double Lower = 0;        // Difference ∓ qtukey(level, k, Df) / √2 · SE
    double Upper = 0;
};

// Games–Howell comparisons of every pair of groups, in the order (0,1), (0,2), …, (1,2), …
// (R: rstatix::games_howell_test; pingouin.pairwise_gameshowell). A pair whose groups have
// fewer than two values or no variance has NaN figures.
std::vector<TGamesHowellPair> GamesHowell(const std::vector<std::vector<double>>& groups,
                                          double level = 0.95);
