// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/PlainNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

// digits (no leading or trailing zeros, at least one) times 10^exponent, in plain notation.
std::string LayOut(bool negative, std::string_view digits, long exponent, char separator) {
    std::string out;
    if (negative) out += '-';
    const long count = static_cast<long>(digits.size());
    const long point = count + exponent;   // digits before the decimal separator
    if (point <= 0) {
        out += '0';
        out += separator;
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits);
    } else if (point >= count) {
        out.append(digits);
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits.substr(0, static_cast<std::size_t>(point)));
        out += separator;
        out.append(digits.substr(static_cast<std::size_t>(point)));
    }
    return out;
}

}   // namespace

std::string ShortestPlainText(double value, char decimalSeparator) {
    if (!std::isfinite(value)) return {};
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    // The shortest round trip in scientific form: d[.ddd]e±x.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific);
    if (ec != std::errc()) return {};
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    const long exponent = std::strtol(std::string(text.substr(e + 1)).c_str(), nullptr, 10);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // digits d1 d2 ... dn stand for d1.d2...dn · 10^exponent.
    return LayOut(value < 0, digits, exponent - static_cast<long>(digits.size()) + 1,
                  decimalSeparator);
}

std::string PlainDecimalText(const TDecimal& value, char decimalSeparator) {
    if (value.Digits == 0) return "0";
    std::string digits;
    for (unsigned __int128 d = value.Digits; d > 0; d /= 10)
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(d % 10)));
    long exponent = value.Exponent;
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    return LayOut(value.Negative, digits, exponent, decimalSeparator);
}

std::string PlainNumberText(std::string_view text, const TLocaleFormat& from, char toSeparator) {
    double value = 0;
    if (!TextToNumber(text, value, from) || !std::isfinite(value)) return {};
    TDecimal decimal;
    // An exponent far beyond a double's range would write thousands of zeros for a value that
    // reads as 0 anyway: such a text keeps the double's digits.
    if (TextToDecimal(text, decimal, from) && decimal.Exponent > -400 && decimal.Exponent < 400)
        return PlainDecimalText(decimal, toSeparator);
    return ShortestPlainText(value, toSeparator);
}
