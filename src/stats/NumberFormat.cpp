// SPDX-License-Identifier: GPL-3.0-or-later
// Number formatting for every report, and the one text-to-number parser. Nothing here reads
// the C library's locale: the decimal separator comes from TLocaleFormat, digits are produced
// by std::to_chars and read by std::from_chars, which are locale-independent.
#include "stats/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "stats/Utf8.h"

namespace {

constexpr double FixedLimit = 2147483647.0;

// Plain notation is used for decimal exponents from SmallestPlainExponent up to
// LargestPlainExponent; beyond them the exponent form "1.5E-7", "1E15" is shorter and
// cannot hide digits.
constexpr int SmallestPlainExponent = -5;
constexpr int LargestPlainExponent = 14;
constexpr int GeneralDigits = 15;

// 10^0 .. 10^22, every one exact.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
static_assert(sizeof PowersOfTen / sizeof PowersOfTen[0] == MaxWrittenDecimals + 1);

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// s (|s| <= 2^31 - 1, value * 10^decimals) rounded to the nearest integer, an exact half to
// the even neighbour; a positive value never rounds to zero (it gives 1). The rounding is done
// in integers: the truncated value and the fraction left are both exact, and nothing depends
// on the floating-point environment's rounding mode.
std::int64_t RoundedUnits(double s, double value) {
    std::int64_t units = static_cast<std::int64_t>(s);
    double lower = static_cast<double>(units);
    if (lower > s) {
        --units;
        lower -= 1.0;
    }
    const double fraction = s - lower;
    if (fraction > 0.5 || (fraction == 0.5 && (units & 1) != 0)) ++units;
    if (units == 0 && value > 0.0) units = 1;
    return units;
}

// The ten digits of m, leading zeros included, at out.
void WriteTenDigits(char* out, std::uint32_t m) {
    const std::uint32_t high = m / 100000000;   // at most 42
    const std::uint32_t low = m % 100000000;
    std::memcpy(out, DigitPairs + 2 * high, 2);
    std::memcpy(out + 2, DigitPairs + 2 * (low / 1000000), 2);
    std::memcpy(out + 4, DigitPairs + 2 * (low / 10000 % 100), 2);
    std::memcpy(out + 6, DigitPairs + 2 * (low / 100 % 100), 2);
    std::memcpy(out + 8, DigitPairs + 2 * (low % 100), 2);
}

// The number of digits of m (1 for 0).
int DigitCount(std::uint32_t m) {
    return 1 + (m >= 10) + (m >= 100) + (m >= 1000) + (m >= 10000) + (m >= 100000) +
           (m >= 1000000) + (m >= 10000000) + (m >= 100000000) + (m >= 1000000000);
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}   // namespace

std::string FormatGeneral(double value, const TLocaleFormat& format) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
    if (value == 0.0) return "0";

    // d.dddddddddddddde±x with 15 significant digits, correctly rounded.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, GeneralDigits - 1);
    const std::string text(buffer, result.ptr);
    const bool negative = text[0] == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (IsDigit(text[i])) digits += text[i];
    int exponent = 0;
    for (std::size_t i = ePos + 1; i < text.size(); ++i)
        if (IsDigit(text[i])) exponent = exponent * 10 + (text[i] - '0');
    if (text[ePos + 1] == '-') exponent = -exponent;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    const int digitCount = static_cast<int>(digits.size());
    if (exponent < SmallestPlainExponent || exponent > LargestPlainExponent) {
        out += digits[0];
        if (digitCount > 1) {
            out += format.DecimalSeparator;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += '0';
        out += format.DecimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (digitCount <= exponent + 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - digitCount), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += format.DecimalSeparator;
        out.append(digits, static_cast<std::size_t>(exponent + 1), std::string::npos);
    }
    return out;
}

std::string FormatFixed(double value, int decimals, const TLocaleFormat& format) {
    std::string out;
    AppendFixed(out, value, decimals, format);
    return out;
}

void AppendFixed(std::string& out, double value, int decimals, const TLocaleFormat& format) {
    if (decimals >= 0 && decimals <= MaxWrittenDecimals) {
        char text[FixedTextCapacity];
        out.append(text,
                   static_cast<std::size_t>(WriteFixed(text, value, decimals, format) - text));
        return;
    }
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    // 10^decimals step by step (up to 10^22 the products are exact: the table's values).
    double m = 1.0;
    for (int i = 0; i < decimals; ++i) {
        m *= 10.0;
        if (std::isinf(m)) break;
    }
    const double s = value * m;
    if (s > FixedLimit || s < -FixedLimit || std::isnan(s)) {
        out.append(FormatGeneral(value, format));
        return;
    }
    const std::int64_t units = RoundedUnits(s, value);
    const std::string digits = std::to_string(units < 0 ? -units : units);
    const std::size_t count = digits.size();
    const std::size_t places = decimals > 0 ? static_cast<std::size_t>(decimals) : 0;
    if (units < 0) out.push_back('-');
    if (places == 0) {
        out.append(digits);
    } else if (count < places + 1) {
        // 0.00ddd: the integer part is "0", then zeros before the digits.
        out.push_back('0');
        out.push_back(format.DecimalSeparator);
        out.append(places - count, '0');
        out.append(digits);
    } else {
        out.append(digits, 0, count - places);
        out.push_back(format.DecimalSeparator);
        out.append(digits, count - places, places);
    }
}

char* WriteFixed(char* out, double value, int decimals, const TLocaleFormat& format) {
    if (std::isnan(value)) {
        std::memcpy(out, "NaN", 3);
        return out + 3;
    }
    const double s = value * PowersOfTen[decimals];
    if (s > FixedLimit || s < -FixedLimit || std::isnan(s)) {
        const std::string general = FormatGeneral(value, format);
        std::memcpy(out, general.data(), general.size());
        return out + general.size();
    }
    const std::int64_t units = RoundedUnits(s, value);
    const std::uint32_t magnitude = static_cast<std::uint32_t>(units < 0 ? -units : units);
    // The digits right-aligned in 24 places after zeros, so that "0.00ddd" takes its zeros
    // from there; what follows is room for the fixed-size copies below.
    char digits[48];
    std::memset(digits, '0', sizeof digits);
    WriteTenDigits(digits + 14, magnitude);
    const int places = decimals;
    const int shown = std::max(DigitCount(magnitude), places + 1);   // at most 23
    const char* const first = digits + 24 - shown;
    const int whole = shown - places;   // 1 to 10
    *out = '-';
    out += units < 0 ? 1 : 0;
    // Copies of a fixed size are quicker than the exact ones; the characters past the text
    // are overwritten or left beyond its end (at most 36 of FixedTextCapacity are touched).
    std::memcpy(out, first, 16);
    out += whole;
    if (places == 0) return out;
    *out++ = format.DecimalSeparator;
    std::memcpy(out, first + whole, 24);
    return out + places;
}

int PrepareFixed(double value, int decimals, TFixedParts& parts, const TLocaleFormat& format) {
    parts.Value = value;
    parts.Decimals = decimals;
    const double s = value * PowersOfTen[decimals];
    parts.Plain = !std::isnan(value) && s <= FixedLimit && s >= -FixedLimit;
    if (!parts.Plain) {
        char text[FixedTextCapacity];
        parts.Length = static_cast<int>(WriteFixed(text, value, decimals, format) - text);
        return parts.Length;
    }
    const std::int64_t units = RoundedUnits(s, value);
    parts.Negative = units < 0;
    parts.Units = static_cast<std::uint32_t>(units < 0 ? -units : units);
    parts.Length = (parts.Negative ? 1 : 0) + std::max(DigitCount(parts.Units), decimals + 1) +
                   (decimals > 0 ? 1 : 0);
    return parts.Length;
}

char* WritePreparedFixed(char* out, const TFixedParts& parts, const TLocaleFormat& format) {
    if (!parts.Plain) return WriteFixed(out, parts.Value, parts.Decimals, format);
    // From the last digit back: the decimals (zeros where the number has fewer digits), the
    // separator, then the integer part, at least one digit.
    char* const end = out + parts.Length;
    char* at = end;
    std::uint32_t m = parts.Units;
    for (int k = 0; k < parts.Decimals / 2; ++k) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (m % 100), 2);
        m /= 100;
    }
    if (parts.Decimals % 2 != 0) {
        *--at = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    if (parts.Decimals > 0) *--at = format.DecimalSeparator;
    while (m >= 100) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * (m % 100), 2);
        m /= 100;
    }
    if (m >= 10) {
        at -= 2;
        std::memcpy(at, DigitPairs + 2 * m, 2);
    } else {
        *--at = static_cast<char>('0' + m);
    }
    if (parts.Negative) *--at = '-';
    return end;
}

template <int Decimals>
char* WriteFixedColumn(char* out, double value, int width, const TLocaleFormat& format) {
    static_assert(Decimals == 4 || Decimals == 6);
    constexpr std::uint32_t Unit = Decimals == 4 ? 10000 : 1000000;
    static constexpr char Blanks[33] = "                                ";
    const double s = value * PowersOfTen[Decimals];
    if (!(s < 1e9 && s > -1e9) || width > 30) {
        TFixedParts parts;
        const int length = PrepareFixed(value, Decimals, parts, format);
        const int pad = 2 + (length < width ? width - length : 0);
        std::memset(out, ' ', static_cast<std::size_t>(pad));
        return WritePreparedFixed(out + pad, parts, format);
    }
    // |s| rounded to the nearest integer, a half to the even one (as RoundedUnits rounds s:
    // halves to even are the same on either side of zero); the fraction left is exact.
    const double magnitude = std::fabs(s);
    std::uint32_t m = static_cast<std::uint32_t>(magnitude);
    const double fraction = magnitude - static_cast<double>(m);
    m += static_cast<std::uint32_t>(fraction > 0.5) |
         (static_cast<std::uint32_t>(fraction == 0.5) & m & 1u);
    if (m == 0 && value > 0.0) m = 1;
    const bool negative = s < 0 && m != 0;
    const std::uint32_t whole = m / Unit;
    const std::uint32_t part = m % Unit;
    const int wholeDigits = DigitCount(whole);
    const int length = (negative ? 1 : 0) + wholeDigits + 1 + Decimals;
    std::memcpy(out, Blanks, 32);
    char* at = out + 2 + (length < width ? width - length : 0);
    *at = '-';
    at += negative ? 1 : 0;
    if (whole < 10) {
        *at++ = static_cast<char>('0' + whole);
    } else {
        char digits[16];
        WriteTenDigits(digits, whole);
        std::memcpy(at, digits + 10 - wholeDigits, static_cast<std::size_t>(wholeDigits));
        at += wholeDigits;
    }
    *at++ = format.DecimalSeparator;
    if constexpr (Decimals == 6) {
        std::memcpy(at, DigitPairs + 2 * (part / 10000), 2);
        std::memcpy(at + 2, DigitPairs + 2 * (part / 100 % 100), 2);
        std::memcpy(at + 4, DigitPairs + 2 * (part % 100), 2);
    } else {
        std::memcpy(at, DigitPairs + 2 * (part / 100), 2);
        std::memcpy(at + 2, DigitPairs + 2 * (part % 100), 2);
    }
    return at + Decimals;
}

template char* WriteFixedColumn<4>(char*, double, int, const TLocaleFormat&);
template char* WriteFixedColumn<6>(char*, double, int, const TLocaleFormat&);

char* WriteSmallP(char* out, double p, const TLocaleFormat& format) {
    // p · 10^k with k = 3 − (p's decimal exponent) lies in [1000, 10000); it is one product
    // (10^k exact up to 10^22), off the exact value by less than 10^4 · 2^-53, about 1.1e-12.
    // Its rounding to four digits is beyond doubt unless its fraction lies within 1e-9 of a
    // half, or it lies that close to either end of the range (where the exponent turns).
    // The binary exponent b puts the decimal one at floor(b · log10 2) or one above (taken as
    // b · 78913 / 2^18, rounded down, which is off by at most one more; the scaling below
    // steps k once either way, and the range check sends anything else to to_chars).
    const bool inRange = p >= 1e-19 && p < 0.001;
    const int binary =
        static_cast<int>((std::bit_cast<std::uint64_t>(p) >> 52) & 0x7FF) - 1023;   // p normal
    int k = inRange ? 3 - ((binary * 78913) >> 18) : 0;
    const bool quick = inRange && k >= 0 && k <= MaxWrittenDecimals;
    double y = 0;
    if (quick) {
        y = p * PowersOfTen[k];
        if (y >= 10000 && k > 0) y = p * PowersOfTen[--k];
        if (y < 1000 && k < MaxWrittenDecimals) y = p * PowersOfTen[++k];
    }
    const double whole = static_cast<double>(static_cast<std::uint32_t>(y));   // 0 <= y < 2^32
    const double fraction = y - whole;
    if (!quick || !(y >= 1000 + 1e-9 && y < 10000 - 1e-9) || std::fabs(fraction - 0.5) < 1e-9) {
        // As printf's "%.3e" (to_chars with a precision writes what printf writes in the C
        // locale).
        char* const end =
            std::to_chars(out, out + FixedTextCapacity, p, std::chars_format::scientific, 3).ptr;
        std::replace(out, end, '.', format.DecimalSeparator);
        return end;
    }
    std::uint32_t digits = static_cast<std::uint32_t>(whole) + (fraction > 0.5 ? 1 : 0);
    int exponent = 3 - k;
    if (digits == 10000) {
        digits = 1000;
        ++exponent;
    }
    out[0] = static_cast<char>('0' + digits / 1000);
    out[1] = format.DecimalSeparator;
    std::memcpy(out + 2, DigitPairs + 2 * (digits / 10 % 100), 2);
    out[4] = static_cast<char>('0' + digits % 10);
    out[5] = 'e';
    out[6] = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) {
        out[7] = static_cast<char>('0' + e / 100);
        std::memcpy(out + 8, DigitPairs + 2 * (e % 100), 2);
        return out + 10;
    }
    std::memcpy(out + 7, DigitPairs + 2 * e, 2);
    return out + 9;
}

std::string PadText(const std::string& text, int width) {
    if (width <= 0) return std::string();
    // Counts characters, not bytes, so that a UTF-8 name is neither cut inside a character
    // nor padded short.
    std::string out;
    std::size_t pos = 0;
    int count = 0;
    while (pos < text.size() && count < width) {
        std::size_t len = Utf8SequenceLength(text, pos, TUtf8Rule::LeadAndContinuations);
        if (len == 0) len = 1;   // a broken sequence counts byte by byte
        out.append(text, pos, len);
        pos += len;
        ++count;
    }
    out.append(static_cast<std::size_t>(width - count), ' ');
    return out;
}

namespace {

struct TNumberParts {
    bool Negative = false;
    std::size_t IntBegin = 0, IntEnd = 0, FracBegin = 0, FracEnd = 0, ExpBegin = 0, ExpEnd = 0;
};

// The text without leading and trailing blanks, as the range [begin, end).
void TrimBlanks(std::string_view text, std::size_t& begin, std::size_t& end) {
    begin = 0;
    end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

// True when [begin, end) holds a thousands separator (where it differs from the decimal
// separator) or a point where the decimal separator is not one. Checked after trimming, so
// that a blank used as thousands separator still allows surrounding blanks.
bool HasRefusedSeparator(std::string_view text, std::size_t begin, std::size_t end,
                         const TLocaleFormat& format) {
    const char decimal = format.DecimalSeparator;
    const bool thousandsCounts = format.ThousandSeparator != decimal;
    const bool pointRefused = decimal != '.';
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if ((thousandsCounts && c == format.ThousandSeparator) || (pointRefused && c == '.'))
            return true;
    }
    return false;
}

// Finds the parts of a number as ranges of the text: sign, integer digits, fraction digits,
// and the exponent's sign and digits. False when the text is not a number.
bool SplitNumber(std::string_view text, const TLocaleFormat& format, TNumberParts& parts) {
    const char* const data = text.data();
    std::size_t begin = 0;
    std::size_t end = 0;
    TrimBlanks(text, begin, end);
    if (begin == end) return false;
    if (HasRefusedSeparator(text, begin, end, format)) return false;

    // Optional sign, digits with at most one decimal separator, optional exponent.
    const char decimal = format.DecimalSeparator;
    std::size_t i = begin;
    bool& negative = parts.Negative;
    negative = false;
    if (data[i] == '+' || data[i] == '-') {
        negative = data[i] == '-';
        ++i;
    }
    std::size_t& intBegin = parts.IntBegin;
    intBegin = i;
    while (i < end && IsDigit(data[i])) ++i;
    std::size_t& intEnd = parts.IntEnd;
    intEnd = i;
    std::size_t& fracBegin = parts.FracBegin;
    std::size_t& fracEnd = parts.FracEnd;
    fracBegin = fracEnd = i;
    if (i < end && data[i] == decimal) {
        fracBegin = ++i;
        while (i < end && IsDigit(data[i])) ++i;
        fracEnd = i;
    }
    const std::size_t intLength = intEnd - intBegin;
    const std::size_t fracLength = fracEnd - fracBegin;
    if (intLength == 0 && fracLength == 0) return false;
    std::size_t& expBegin = parts.ExpBegin;   // the exponent's sign and digits
    std::size_t& expEnd = parts.ExpEnd;
    expBegin = expEnd = i;
    if (i < end) {
        if (data[i] != 'e' && data[i] != 'E') return false;
        expBegin = ++i;
        if (i < end && (data[i] == '+' || data[i] == '-')) ++i;
        const std::size_t digitsBegin = i;
        while (i < end && IsDigit(data[i])) ++i;
        if (i == digitsBegin || i < end) return false;
        expEnd = i;
    }
    return true;
}

// The plain form of a split number that std::from_chars reads: integer digits (or "0"), then
// '.' and the fraction, then 'e' and the exponent. Kept in a buffer on the stack; a heap
// buffer only for texts of absurd length.
class TPlainNumber {
public:
    TPlainNumber(const char* data, const TNumberParts& parts) {
        const std::size_t intLength = parts.IntEnd - parts.IntBegin;
        const std::size_t fracLength = parts.FracEnd - parts.FracBegin;
        const std::size_t expLength = parts.ExpEnd - parts.ExpBegin;
        const std::size_t plainLength = (intLength == 0 ? 1 : intLength) +
                                        (fracLength == 0 ? 0 : fracLength + 1) +
                                        (expLength == 0 ? 0 : expLength + 1);
        begin_ = stackBuffer_;
        if (plainLength > StackLength) {
            heapBuffer_.resize(plainLength);
            begin_ = heapBuffer_.data();
        }
        char* out = begin_;
        if (intLength == 0) {
            *out++ = '0';
        } else {
            std::memcpy(out, data + parts.IntBegin, intLength);
            out += intLength;
        }
        if (fracLength != 0) {
            *out++ = '.';
            std::memcpy(out, data + parts.FracBegin, fracLength);
            out += fracLength;
        }
        if (expLength != 0) {
            *out++ = 'e';
            std::memcpy(out, data + parts.ExpBegin, expLength);
            out += expLength;
        }
        end_ = out;
    }
    TPlainNumber(const TPlainNumber&) = delete;
    TPlainNumber& operator=(const TPlainNumber&) = delete;

    const char* Begin() const { return begin_; }
    const char* End() const { return end_; }

private:
    static constexpr std::size_t StackLength = 128;
    char stackBuffer_[StackLength];
    std::string heapBuffer_;
    char* begin_ = nullptr;
    char* end_ = nullptr;
};

// The decimal position of the leading non-zero digit of a split number whose value is out of
// the range of a double: too large when 0 or above, too small to represent below. All zeros
// give -1 (such a number cannot overflow).
long long OutOfRangeMagnitude(const char* data, const TNumberParts& parts) {
    long long magnitude = 0;
    std::size_t lead = parts.IntBegin;
    while (lead < parts.IntEnd && data[lead] == '0') ++lead;
    if (lead < parts.IntEnd) {
        magnitude = static_cast<long long>(parts.IntEnd - lead) - 1;
    } else {
        std::size_t fracLead = parts.FracBegin;
        while (fracLead < parts.FracEnd && data[fracLead] == '0') ++fracLead;
        if (fracLead == parts.FracEnd)
            magnitude = -1;   // all zeros: cannot overflow
        else
            magnitude = -static_cast<long long>(fracLead - parts.FracBegin) - 1;
    }
    long long exponent = 0;
    bool exponentNegative = false;
    for (std::size_t k = parts.ExpBegin; k < parts.ExpEnd; ++k) {
        const char c = data[k];
        if (c == '-')
            exponentNegative = true;
        else if (IsDigit(c) && exponent < 1000000000LL)
            exponent = exponent * 10 + (c - '0');
    }
    return magnitude + (exponentNegative ? -exponent : exponent);
}

}   // namespace

bool TextToNumber(std::string_view text, double& value, const TLocaleFormat& format) {
    // One pass finds the parts of the number as ranges of the text; only then is the plain
    // "digits.digits e exponent" form that std::from_chars reads put together, in a buffer on
    // the stack. The sheet converts millions of cells, so nothing here allocates for an
    // ordinary number.
    TNumberParts parts;
    if (!SplitNumber(text, format, parts)) return false;
    const TPlainNumber plain(text.data(), parts);

    double parsed = 0.0;
    const auto result =
        std::from_chars(plain.Begin(), plain.End(), parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large is an error; too small to represent reads as zero. Which of the two it is
        // follows from the decimal position of the leading non-zero digit.
        if (OutOfRangeMagnitude(text.data(), parts) >= 0) return false;
        parsed = 0.0;
    } else if (result.ec != std::errc() || result.ptr != plain.End()) {
        return false;
    }
    if (!std::isfinite(parsed)) return false;
    value = parts.Negative ? -parsed : parsed;
    return true;
}

bool TextToDecimal(std::string_view text, TDecimal& value, const TLocaleFormat& format) {
    TNumberParts parts;
    if (!SplitNumber(text, format, parts)) return false;
    const char* const data = text.data();
    constexpr int MaxDigits = 37;
    unsigned __int128 digits = 0;
    int count = 0;   // significant digits taken, from the first non-zero one
    long long exponent = 0;
    auto take = [&](std::size_t begin, std::size_t end, bool fraction) {
        for (std::size_t k = begin; k < end; ++k) {
            const int d = data[k] - '0';
            if (count == 0 && d == 0) {
                if (fraction) --exponent;
                continue;
            }
            if (count == MaxDigits) return false;
            digits = digits * 10 + static_cast<unsigned>(d);
            ++count;
            if (fraction) --exponent;
        }
        return true;
    };
    if (!take(parts.IntBegin, parts.IntEnd, false) || !take(parts.FracBegin, parts.FracEnd, true))
        return false;
    long long written = 0;
    bool exponentNegative = false;
    for (std::size_t k = parts.ExpBegin; k < parts.ExpEnd; ++k) {
        const char c = data[k];
        if (c == '-')
            exponentNegative = true;
        else if (IsDigit(c)) {
            written = written * 10 + (c - '0');
            if (written > 100000) return false;
        }
    }
    exponent += exponentNegative ? -written : written;
    while (digits != 0 && digits % 10 == 0) {
        digits /= 10;
        ++exponent;
    }
    if (digits == 0) exponent = 0;
    if (exponent > 100000 || exponent < -100000) return false;
    value.Digits = digits;
    value.Exponent = static_cast<int>(exponent);
    value.Negative = parts.Negative && digits != 0;
    return true;
}

bool DecimalDifference(const TDecimal& value, std::int64_t reference, double& difference) {
    // Both sides as integers of a common decimal exponent, well inside 128 bits.
    constexpr __int128 Limit = static_cast<__int128>(1) << 124;
    __int128 a = static_cast<__int128>(value.Digits);
    __int128 b = reference;
    int exponent = value.Exponent;
    if (a >= Limit) return false;
    for (; exponent > 0; --exponent) {
        if (a > Limit / 10) return false;
        a *= 10;
    }
    for (int k = exponent; k < 0; ++k) {
        if (b > Limit / 10 || b < -Limit / 10) return false;
        b *= 10;
    }
    const __int128 d = (value.Negative ? -a : a) - b;
    // The exact difference d·10^exponent, rounded once to the nearest double by from_chars.
    char digitsText[48];
    char* const digitsEnd = digitsText + sizeof digitsText;
    char* first = digitsEnd;
    unsigned __int128 m =
        d < 0 ? static_cast<unsigned __int128>(-d) : static_cast<unsigned __int128>(d);
    do {
        *--first = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    char text[80];
    const std::size_t length = static_cast<std::size_t>(digitsEnd - first);
    std::memcpy(text, first, length);
    char* last = text + length;
    if (exponent != 0) {
        *last++ = 'e';
        last = std::to_chars(last, text + sizeof text, exponent).ptr;
    }
    double parsed = 0;
    const auto result = std::from_chars(text, last, parsed);
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
    difference = d < 0 ? -parsed : parsed;
    return true;
}
