// SPDX-License-Identifier: GPL-3.0-or-later
// Statistics a publication asks for beside the ANOVA table: partial and generalized eta squared
// for every effect, and for every effect with a within-subject part of two or more degrees of
// freedom the Greenhouse-Geisser and Huynh-Feldt corrections and Mauchly's test of sphericity,
// for within-only and mixed designs alike. The functions return numbers and never show a
// message; the report and the JSON writer decide how they look.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "design/Design.h"
#include "engine/EffectRecord.h"

class TDataView;
class TMatrix;
struct TANOVAModel;

// The sphericity figures of one set of orthonormal within-subject contrasts.
struct TContrastSphericity {
    int Contrasts = 0;         // p, the df of the within-subject part
    double ErrorDF = 0;        // N − g: subjects less between-subject groups
    double Epsilon = 1;        // Greenhouse-Geisser (Box) estimate
    bool HasMauchly = false;   // false when p > N − g (the covariance is singular)
    TMauchlyTest Mauchly;
};

// One entry per effect record of a run (whose F values it uses), in the same order. The model's
// data, level counts, kind and error terms must be those of that run.
std::vector<TExtendedEffect> ExtendedStatistics(const TANOVAModel& model,
                                                const std::vector<TEffectResult>& results);

// Sphericity of the within-subject part `withinPart` (factors as bits: 1 = A, 2 = B, 4 = C; each
// a within factor of the kind) of a design whose data has one column per condition (A slowest,
// C fastest) and one row per subject of each between-subject group. The contrasts are the
// Kronecker products of normalised Helmert contrasts of the part's factors and normalised means
// over the other within factors; their covariance is pooled within the groups (divisor N − g).
TContrastSphericity ContrastSphericity(const TDataView& data, TDesignKind kind, int aLevels,
                                       int bLevels, int cLevels, int withinPart);

// Mauchly's test from the pooled covariance (p × p) of orthonormal contrasts on errorDF
// degrees of freedom; withinCells is the number of within-subject conditions of the design,
// which R's correction term uses where the contrast count would be expected. W is 0 (and the
// chi-square infinite) when the covariance is singular.
TMauchlyTest MauchlyTest(const TMatrix& covariance, double errorDF, int withinCells);

// The Huynh-Feldt epsilon in Lecoutre's form, ((N − g + 1) p ε − 2) / (p (N − g − p ε)), clamped to
// 0..1; errorDF is N − g. NaN where the formula has no value (N − g ≤ p ε).
double HuynhFeldtLecoutre(double ggEpsilon, int p, double errorDF);
