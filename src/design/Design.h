// SPDX-License-Identifier: GPL-3.0-or-later
// The design of an experiment: up to three factors A, B, C, their levels and names, which of
// them vary within subjects, and how conditions map onto sheet columns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "design/ConditionLayout.h"
#include "stats/Messages.h"

// The nine kinds of design, valued by their codes 0..8 (the order of the design list).
enum class TDesignKind : int {
    OneBetween = 0,
    TwoBetween = 1,
    ThreeBetween = 2,
    OneWithin = 3,
    TwoWithin = 4,
    ThreeWithin = 5,
    OneWithinOneBetween = 6,
    OneWithinTwoBetween = 7,
    TwoWithinOneBetween = 8,
};
// The kinds go by their own names throughout the design code.
using enum TDesignKind;
constexpr int DesignKindCount = 9;

// The code of a kind, and the kind of a code (one outside 0..8 gives the nearest kind).
constexpr int DesignKindCode(TDesignKind kind) { return static_cast<int>(kind); }
TDesignKind DesignKindOf(int code);

// Kinds whose every factor varies between subjects (one subject per value).
constexpr bool IsBetweenOnly(TDesignKind kind) {
    return kind >= OneBetween && kind <= ThreeBetween;
}
// Kinds whose every factor varies within subjects (each subject gives a value in every
// condition).
constexpr bool IsWithinOnly(TDesignKind kind) { return kind >= OneWithin && kind <= ThreeWithin; }

// "1 Between Subject Factor", ... in kind order; empty for a value that is no kind.
const std::string& DesignKindText(TDesignKind kind);

struct TFactor {
    std::string Name;
    int Levels = 0;                        // 2..50 when used, 0 when absent
    std::vector<std::string> LevelNames;   // may hold more names than Levels (kept for later)
    bool Within = false;
};

struct TDesign {
    TDesignKind Kind = ThreeBetween;
    std::array<TFactor, 3> Factors;   // A, B, C
    int Observations = 9;

    // Kind 2 with A, B, C at two levels, named "A", "B", "C", levels "a1", "a2", ...
    TDesign();

    TFactor& A() { return Factors[0]; }
    TFactor& B() { return Factors[1]; }
    TFactor& C() { return Factors[2]; }
    const TFactor& A() const { return Factors[0]; }
    const TFactor& B() const { return Factors[1]; }
    const TFactor& C() const { return Factors[2]; }

    // Sets factor f's level count; names of new levels default to "a3", "b1", ...; names of
    // dropped levels are removed when the count is 2 or more (an absent factor keeps its names).
    void SetLevels(int factor, int levels);
    // Sets the kind, re-applies its within flags and the level-count invariants
    // (B used exactly with two or three factors, C exactly with three).
    void ApplyKind(TDesignKind kind);

    bool WithinOnly() const { return IsWithinOnly(Kind); }

    // How the design's conditions lie in the data columns.
    TConditionLayout Layout() const { return TConditionLayout(A().Levels, B().Levels, C().Levels); }
};

int FactorCountOf(TDesignKind kind);
std::array<bool, 3> WithinFlagsOf(TDesignKind kind);
// Derives the kind from the used factors and their within flags; adds
// "WARNING: unsupported mixed design." to messages for combinations outside the nine kinds.
TDesignKind KindFromFactors(const TDesign& design, TMessages& messages);
// Level count with an absent factor (0 or 1 level) counted as 1.
int EffectiveLevels(const TFactor& factor);
std::int64_t ConditionCount(const TDesign& design);
// Condition j (1-based) to 0-based levels a, b, c, and back.
void ConditionLevels(const TDesign& design, std::int64_t j, int& a, int& b, int& c);
std::int64_t ConditionIndex(const TDesign& design, int a, int b, int c);
std::int64_t WithinBlockSize(const TDesign& design);
bool SameWithinBlock(const TDesign& design, std::int64_t j, std::int64_t k);
