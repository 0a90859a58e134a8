// SPDX-License-Identifier: GPL-3.0-or-later
// Number formatting shared by every report, and the one locale-aware text-to-number parser
// used by the sheet, the paste command and anywhere else a typed number is read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Locale number settings, read once at start-up by the program and handed to everything that
// writes or reads a number; tests make their own.
struct TLocaleFormat {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
};

// value with exactly `decimals` decimals (ties to even on the scaled value; a positive value
// never prints as zero; format's decimal separator). Past ±2147483647 after scaling, the
// general format with 15 significant digits.
std::string FormatFixed(double value, int decimals, const TLocaleFormat& format);
// FormatFixed(value, decimals, format) appended to out, without a string of its own.
void AppendFixed(std::string& out, double value, int decimals, const TLocaleFormat& format);
// The room WriteFixed needs.
constexpr int FixedTextCapacity = 48;
// FormatFixed(value, decimals, format) for decimals from 0 to MaxWrittenDecimals, written at
// out, which has room for FixedTextCapacity characters; returns the end of the text.
constexpr int MaxWrittenDecimals = 22;
char* WriteFixed(char* out, double value, int decimals, const TLocaleFormat& format);

// The same number taken in two steps, so that its length is known before it is written (a
// column pads before its number): PrepareFixed rounds it and returns the length of its text,
// WritePreparedFixed writes that text at out, the digits straight into their places.
struct TFixedParts {
    double Value = 0;
    int Decimals = 0;
    std::uint32_t Units = 0;   // |value| · 10^decimals rounded
    bool Negative = false;
    bool Plain = true;   // false: NaN or past ±2147483647 after scaling (WriteFixed's text)
    int Length = 0;
};
int PrepareFixed(double value, int decimals, TFixedParts& parts, const TLocaleFormat& format);
char* WritePreparedFixed(char* out, const TFixedParts& parts, const TLocaleFormat& format);

// A column of a table: two blanks, then FormatFixed(value, Decimals, format) right-aligned in
// width characters (Decimals 4 or 6, width at most 30), written at out, which has room for
// 32 + FixedTextCapacity characters; returns the end of the text. Numbers below 10^9 units of
// the last decimal are rounded and written here, others go through PrepareFixed.
template <int Decimals>
char* WriteFixedColumn(char* out, double value, int width, const TLocaleFormat& format);
extern template char* WriteFixedColumn<4>(char*, double, int, const TLocaleFormat&);
extern template char* WriteFixedColumn<6>(char*, double, int, const TLocaleFormat&);

// p (0 < p < 0.001, not NaN) as printf's "%.3e" writes it ("3.901e-05"), with format's decimal
// separator, at out (room for FixedTextCapacity characters); returns the end. The four digits
// come from one exact scaling by a power of ten when their rounding is beyond doubt, else from
// std::to_chars.
char* WriteSmallP(char* out, double p, const TLocaleFormat& format);

// The first min(length, width) characters of text, padded with blanks to exactly width.
std::string PadText(const std::string& text, int width);

// General number format: up to 15 significant digits, trailing zeros dropped, plain notation
// for ordinary magnitudes, format's decimal separator.
std::string FormatGeneral(double value, const TLocaleFormat& format);

// Converts text under the number format `format`. Fails when the text holds the thousands
// separator (when it differs from the decimal separator) or, with a decimal separator other
// than a point, a point. Surrounding blanks are ignored; the rest must be an optional sign,
// digits with at most one decimal separator and an optional exponent.
bool TextToNumber(std::string_view text, double& value, const TLocaleFormat& format);

// A number held exactly as a decimal: ±Digits · 10^Exponent (Digits without trailing zeros).
struct TDecimal {
    unsigned __int128 Digits = 0;
    int Exponent = 0;
    bool Negative = false;
};

// The exact decimal value of a text that TextToNumber accepts. False when the text is not a
// number, or has more than 37 significant digits or an exponent beyond ±100000 (the caller
// then keeps the double).
bool TextToDecimal(std::string_view text, TDecimal& value, const TLocaleFormat& format);

// value − reference worked out exactly in decimal and rounded once to a double. False when
// the two do not fit in 124-bit integers at value's decimal exponent.
bool DecimalDifference(const TDecimal& value, std::int64_t reference, double& difference);
