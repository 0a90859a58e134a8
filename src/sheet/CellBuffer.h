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

// The common form of a cell, an optional minus, digits and at most one decimal point followed
// by digits, as its digits are read: the digits as one integer (the first 19 of them exactly;
// more are counted), how many there are and how many follow the point.
struct TPlainDecimal {
    std::uint64_t Mantissa = 0;
    int Digits = 0;
    int FractionDigits = 0;
    bool Negative = false;

    // True when Value is the decimal's double: both the digits as an integer up to 2^53 and a
    // power of ten up to 10^22 are exact doubles, so their quotient is the one rounding of the
    // decimal's value, the double that std::from_chars gives, bit for bit.
    bool Exact() const {
        return Digits <= 19 && Mantissa <= (std::uint64_t{1} << 53) && FractionDigits <= 22;
    }
    double Value() const {
        static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double magnitude = static_cast<double>(Mantissa) / PowersOfTen[FractionDigits];
        return Negative ? -magnitude : magnitude;
    }
};

// Reads a plain decimal from the start of [p, end) into decimal and returns where it stops: at
// end, or at the first character that does not belong to the form. nullptr when the text
// there does not begin with the form's digits ("-", ".5") or has a point without digits
// after it ("5.").
inline const char* ScanPlainDecimal(const char* p, const char* const end, TPlainDecimal& decimal) {
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10u; };
    decimal = TPlainDecimal();
    decimal.Negative = p != end && *p == '-';
    if (decimal.Negative) ++p;
    std::uint64_t mantissa = 0;   // wraps past 19 digits, where Exact no longer holds
    const char* const digits = p;
    for (; p != end && digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (p == digits) return nullptr;
    int count = static_cast<int>(p - digits);
    if (p != end && *p == '.') {
        const char* const fraction = ++p;
        for (; p != end && digit(*p); ++p)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        if (p == fraction) return nullptr;
        decimal.FractionDigits = static_cast<int>(p - fraction);
        count += decimal.FractionDigits;
    }
    decimal.Mantissa = mantissa;
    decimal.Digits = count;
    return p;
}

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
    // Convert of a text that is all of a plain decimal, its digits already read (by
    // ScanPlainDecimal): once the values are known to be kept as they are (the first one is
    // below ReferenceShiftFrom) and the format reads such a text as a plain decimal, the value
    // comes from the digits without a second look at the text.
    bool ConvertPlain(std::string_view text, const TPlainDecimal& decimal, double& value) {
        if (plainKept_ && decimal.Exact()) {
            value = decimal.Value();
            return true;
        }
        return Convert(text, value);
    }

private:
    TCellBuffer& buffer_;
    const TLocaleFormat format_;   // a copy: callers may pass a temporary
    bool referenceChosen_ = false;
    std::int64_t reference_ = 0;
    bool plainKept_ = false;   // see ConvertPlain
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
