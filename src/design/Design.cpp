// SPDX-License-Identifier: GPL-3.0-or-later
// The design model: kinds, factor level bookkeeping, and the mapping of conditions onto
// sheet columns (A varies slowest, C fastest; within factors trail the between factors).
#include "design/Design.h"

#include <algorithm>

namespace {

// Upper bound that SetLevels clamps every level count to.
constexpr int MaxLevels = 50;

// The kind's row in the tables below; a value that is no kind reads the nearest row.
std::size_t KindIndex(TDesignKind kind) {
    // DesignKindCount - 1 is the last row; e.g. code 12 reads row 8 and -1 reads row 0.
    return static_cast<std::size_t>(std::clamp(DesignKindCode(kind), 0, DesignKindCount - 1));
}

// The factors in use and which of them vary within subjects, in kind order.
struct TKindShape {
    int Factors;
    std::array<bool, 3> Within;   // A, B, C
};
// Rows are indexed by kind code, so their order must stay that of TDesignKind.
constexpr TKindShape KindShapes[DesignKindCount] = {
    {1, {false, false, false}},   // OneBetween
    {2, {false, false, false}},   // TwoBetween
    {3, {false, false, false}},   // ThreeBetween
    {1, {true, false, false}},    // OneWithin
    {2, {true, true, false}},     // TwoWithin
    {3, {true, true, true}},      // ThreeWithin
    {2, {false, true, false}},    // OneWithinOneBetween: B within
    {3, {false, false, true}},    // OneWithinTwoBetween: C within
    {3, {false, true, true}},     // TwoWithinOneBetween: B and C within
};

// A factor with 0 or 1 level counts as absent here, as in the layout.
bool IsUsed(const TFactor& factor) { return factor.Levels > 1; }

void WarnUnsupported(TMessages& messages) {
    messages.push_back({"WARNING: unsupported mixed design.", TMessageKind::Warning});
}

}   // namespace

TDesignKind DesignKindOf(int code) {
    // E.g. code -3 gives OneBetween and 20 gives TwoWithinOneBetween.
    return static_cast<TDesignKind>(std::clamp(code, 0, DesignKindCount - 1));
}

const std::string& DesignKindText(TDesignKind kind) {
    static const std::string texts[DesignKindCount] = {
        "1 Between Subject Factor",      "2 Between Subject Factors",
        "3 Between Subject Factors",     "1 Within Subject Factor",
        "2 Within Subject Factors",      "3 Within Subject Factors",
        "2 Factors 1 Within, 1 Between", "3 Factors 1 Within, 2 Between",
        "3 Factors 2 Within, 1 Between",
    };
    static const std::string none;
    const int code = DesignKindCode(kind);
    // A value outside the kinds returns the static empty text, so the reference stays valid.
    if (code < 0 || code >= DesignKindCount) return none;
    return texts[code];
}

TDesign::TDesign() {
    static constexpr const char* names[3] = {"A", "B", "C"};
    for (int f = 0; f < 3; ++f) {
        Factors[f].Name = names[f];
        SetLevels(f, 2);
    }
}

void TDesign::SetLevels(int factor, int levels) {
    if (factor < 0 || factor > 2) return;
    TFactor& f = Factors[factor];
    // E.g. 70 is stored as 50 and -2 as 0; below 2 the names are left untouched.
    levels = std::clamp(levels, 0, MaxLevels);
    f.Levels = levels;
    if (levels < 2) return;   // an absent factor keeps its names, so that they come back with it
    const char letter = static_cast<char>('a' + factor);
    const auto count = static_cast<std::size_t>(levels);
    // From 5 names to 3 levels the list is cut to a1..a3; from 2 names to 4 levels, a3 and a4 are
    // added, numbered from the list's size plus one.
    if (f.LevelNames.size() > count) f.LevelNames.resize(count);
    while (f.LevelNames.size() < count)
        f.LevelNames.push_back(letter + std::to_string(f.LevelNames.size() + 1));
}

void TDesign::ApplyKind(TDesignKind kind) {
    // The round trip through the code brings a value outside the kinds to the nearest kind.
    Kind = DesignKindOf(DesignKindCode(kind));
    const std::array<bool, 3> within = WithinFlagsOf(Kind);
    for (int f = 0; f < 3; ++f) Factors[f].Within = within[f];
    const int n = FactorCountOf(Kind);
    // A factor the kind needs keeps a level count of 2 or more, else gets 2; a factor it lacks is
    // set to 0 with its names kept.
    if (n >= 2) {
        if (B().Levels < 2) SetLevels(1, 2);
    } else {
        SetLevels(1, 0);
    }
    if (n >= 3) {
        if (C().Levels < 2) SetLevels(2, 2);
    } else {
        SetLevels(2, 0);
    }
}

int FactorCountOf(TDesignKind kind) { return KindShapes[KindIndex(kind)].Factors; }

std::array<bool, 3> WithinFlagsOf(TDesignKind kind) { return KindShapes[KindIndex(kind)].Within; }

TDesignKind KindFromFactors(const TDesign& design, TMessages& messages) {
    const int n =
        static_cast<int>(std::count_if(design.Factors.begin(), design.Factors.end(), IsUsed));
    const bool wA = design.A().Within;
    const bool wB = design.B().Within;
    const bool wC = design.C().Within;
    switch (n) {
        // With one factor, the kind follows A's within flag.
        case 1: return wA ? OneWithin : OneBetween;
        case 2:
            if (wA && wB) return TwoWithin;
            if (!wA && !wB) return TwoBetween;
            // Two factors with A within and B between fit no kind: this is warned and read as
            // OneWithinOneBetween.
            if (wB) return OneWithinOneBetween;
            WarnUnsupported(messages);
            return OneWithinOneBetween;
        case 3:
            if (wA && wB && wC) return ThreeWithin;
            if (!wA && !wB && !wC) return ThreeBetween;
            if (!wA && !wB && wC) return OneWithinTwoBetween;
            if (!wA && wB && wC) return TwoWithinOneBetween;
            WarnUnsupported(messages);
            return TwoWithinOneBetween;
        // No used factor is warned and read as TwoWithinOneBetween.
        default: WarnUnsupported(messages); return TwoWithinOneBetween;
    }
}

int EffectiveLevels(const TFactor& factor) {
    return TConditionLayout::CountedLevels(factor.Levels);
}

std::int64_t ConditionCount(const TDesign& design) { return design.Layout().Count(); }

void ConditionLevels(const TDesign& design, std::int64_t j, int& a, int& b, int& c) {
    // j is 1-based; e.g. with 2, 3, 2 levels, j = 8 gives index 7: a = 7 / 6 = 1, b = (7 / 2) % 3
    // = 0, c = 7 % 2 = 1.
    const TConditionLevels levels = design.Layout().LevelsOf(j - 1);
    a = levels[0];
    b = levels[1];
    c = levels[2];
}

std::int64_t ConditionIndex(const TDesign& design, int a, int b, int c) {
    // Back to 1-based: a = 1, b = 0, c = 1 with 3 and 2 levels for B and C gives 6 + 0 + 1 + 1 =
    // 8.
    return design.Layout().IndexOf(a, b, c) + 1;
}

std::int64_t WithinBlockSize(const TDesign& design) {
    // The product of the used within factors' level counts, 1 when none is within; e.g. B and C
    // within at 3 and 2 levels give 6.
    std::int64_t size = 1;
    for (const TFactor& f : design.Factors)
        if (IsUsed(f) && f.Within) size *= f.Levels;
    return size;
}

bool SameWithinBlock(const TDesign& design, std::int64_t j, std::int64_t k) {
    const std::int64_t size = WithinBlockSize(design);
    // With size 6, columns 1 to 6 form block 0 and columns 7 to 12 block 1; two columns share a
    // block when their 0-based indices give the same quotient.
    return (j - 1) / size == (k - 1) / size;
}
