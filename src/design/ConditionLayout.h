// SPDX-License-Identifier: GPL-3.0-or-later
// How the conditions of a design lie in the data columns: one column per combination of the
// levels of A, B and C, A varying slowest and C fastest, an absent factor counting one level.
// Every part of the program that turns a column into factor levels or back uses this layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Levels of A, B and C (each from 0) of one condition.
using TConditionLevels = std::array<int, 3>;

class TConditionLayout {
public:
    // A factor with fewer than two levels is absent and counts one level.
    static constexpr int CountedLevels(int levels) { return levels < 2 ? 1 : levels; }

    constexpr TConditionLayout(int aLevels, int bLevels, int cLevels)
        : levels_{CountedLevels(aLevels), CountedLevels(bLevels), CountedLevels(cLevels)} {}

    // Level count of factor 0 (A), 1 (B) or 2 (C), at least 1.
    constexpr int Levels(int factor) const { return levels_[static_cast<std::size_t>(factor)]; }
    // Number of conditions (data columns) of the design.
    constexpr std::int64_t Count() const {
        return static_cast<std::int64_t>(levels_[0]) * levels_[1] * levels_[2];
    }
    // Level of one factor in condition `index` (0-based column). A is not wrapped: a column
    // past the design's conditions reads as a further level of A.
    constexpr int LevelOf(int factor, std::int64_t index) const {
        const std::int64_t b = levels_[1];
        const std::int64_t c = levels_[2];
        switch (factor) {
            case 0: return static_cast<int>(index / (b * c));
            case 1: return static_cast<int>((index / c) % b);
            default: return static_cast<int>(index % c);
        }
    }
    constexpr TConditionLevels LevelsOf(std::int64_t index) const {
        return {LevelOf(0, index), LevelOf(1, index), LevelOf(2, index)};
    }
    // The condition (0-based column) of levels a, b, c.
    constexpr std::int64_t IndexOf(int a, int b, int c) const {
        const std::int64_t nb = levels_[1];
        const std::int64_t nc = levels_[2];
        return a * nb * nc + b * nc + c;
    }
    constexpr std::int64_t IndexOf(const TConditionLevels& levels) const {
        return IndexOf(levels[0], levels[1], levels[2]);
    }

private:
    std::array<int, 3> levels_;
};

// The level counts an analysis runs on: A as given (the analysis refuses fewer than two
// levels), B and C counted 1 when absent, C absent whenever B is (C is never used without B),
// and the number of factors in use.
struct TLevelCounts {
    int A = 0, B = 1, C = 1;
    int FactorCount = 1;
};

constexpr TLevelCounts NormaliseLevelCounts(int a, int b, int c) {
    if (b < 2) return {a, 1, 1, 1};
    if (c < 2) return {a, b, 1, 2};
    return {a, b, c, 3};
}
