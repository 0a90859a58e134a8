// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric copy of the sheet's data cells that every analysis reads.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "sheet/HugePages.h"
#include "stats/Messages.h"
#include "stats/NumberFormat.h"

class TSheet;

// The allocator of the buffer's values: a block of 2 MB or more is taken on its own, aligned to
// 2 MB and offered huge pages, so that every part of it can have them (AllocateHugeBlock).
// Smaller blocks come from the ordinary allocator.
template <class T>
struct THugePageAllocator {
    using value_type = T;
    THugePageAllocator() = default;
    template <class U>
    THugePageAllocator(const THugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateHugeBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeHugeBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const THugePageAllocator<U>&) const noexcept {
        return true;
    }
};

// The buffer's values equal to plain ones (found by argument-dependent lookup through the
// allocator, for tests and callers that state values as a std::vector<double>).
inline bool operator==(const std::vector<double, THugePageAllocator<double>>& a,
                       const std::vector<double>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

struct TCellBuffer {
    // Observation-major: observation i (from 1) of condition j (from 1) is element
    // (i - 1) * DataColumns + (j - 1). NaN marks an empty cell.
    std::vector<double, THugePageAllocator<double>> Values;
    std::int32_t DataColumns = 0;
    std::int32_t DataRows = 0;
    // Every value is stored as its difference from this common reference (an integer, 0 for
    // ordinary data): value = Reference + Values[p]. Sums of squares, variances and every
    // statistic built on differences read Values as they are; means add Reference back.
    double Reference = 0;
};

// True when the double is NaN or an infinity (all 11 exponent bits set).
inline bool IsMissingValue(double x) {
    constexpr std::uint64_t exponentBits = 0x7FF0000000000000ULL;
    return (std::bit_cast<std::uint64_t>(x) & exponentBits) == exponentBits;
}

// Value of observation i, condition j (both from 1). False when there is no buffer, the
// position lies outside it, or the cell is empty. Inline: the statistics call it for every
// cell of every condition.
inline bool GetCellValue(const TCellBuffer* buffer, int i, int j, double& value) {
    if (buffer == nullptr) return false;
    if (i < 1 || j < 1 || i > buffer->DataRows || j > buffer->DataColumns) return false;
    const std::size_t p =
        static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(buffer->DataColumns) +
        static_cast<std::size_t>(j - 1);
    if (p >= buffer->Values.size()) return false;
    const double x = buffer->Values[p];
    if (IsMissingValue(x)) return false;
    value = x;
    return true;
}

// Makes the buffer `columns` conditions of `rows` empty cells (NaN), Reference 0. The previous
// storage is released before the new one is taken, so that two large buffers never exist at
// once; the new one is asked for huge pages before it is filled.
void ResetCellBuffer(TCellBuffer& buffer, int columns, int rows);

// Values whose first one reaches this size are stored relative to a reference.
constexpr double ReferenceShiftFrom = 1e6;

// Converts cell texts into the values the buffer keeps, cell after cell in the buffer's order:
// the first value whose magnitude is at least ReferenceShiftFrom makes its integer part the
// buffer's Reference, and every value from then on is read as an exact decimal and stored as
// its difference from the Reference, worked out in exact decimal arithmetic before the one
// rounding to a double (see ReadCells2Buffer). The buffer must have been reset before.
class TCellConverter {
public:
    TCellConverter(TCellBuffer& buffer, const TLocaleFormat& format)
        : buffer_(buffer), format_(format) {}
    // False, with value unspecified, when the text does not convert under the format.
    bool Convert(std::string_view text, double& value);

private:
    TCellBuffer& buffer_;
    const TLocaleFormat format_;   // a copy: callers may pass a temporary
    bool referenceChosen_ = false;
    std::int64_t reference_ = 0;
};

// Rebuilds the buffer from the sheet's data cells (columns 1.., rows 4..), visiting them row by
// row. When the first value's magnitude is at least ReferenceShiftFrom, its integer part becomes
// the Reference, and every value is read as an exact decimal and its difference from the
// Reference worked out in exact decimal arithmetic before the one rounding to a double: a value
// such as 1000000000000.4 keeps its decimal, which binary64 near 10^12 holds only to 1.2e-4. A text
// that does not convert under the locale's number format is reported in messages ("Cell B2: Unable
// to convert the string - to a number") and stored as empty; the cell keeps its text, so that the
// user can correct it.
// True when a cell text reads as a number, as ReadCells2Buffer reads it.
bool CellTextReadable(std::string_view text, const TLocaleFormat& format);

void ReadCells2Buffer(TSheet& sheet, TCellBuffer& buffer, TMessages& messages,
                      const TLocaleFormat& format);
