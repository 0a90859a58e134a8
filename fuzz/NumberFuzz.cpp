// SPDX-License-Identifier: GPL-3.0-or-later
// Converts arbitrary text under a locale chosen by the first byte and compares the result
// with a reference conversion that shares no code with the parser: it checks the text's form
// itself, builds a plain "digits.digits e exponent" text and hands it to strtod in the "C"
// locale, telling overflow by ERANGE. The two must agree on success and, bit for bit, on the
// value. A converted value written in the general format must convert back to the same number
// within its 15 significant digits.
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "stats/NumberFormat.h"

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The conversion written the straightforward way: copy sign, digits and exponent into a
// plain "digits.digits e exponent" text and let strtod read it.
bool ReferenceTextToNumber(const std::string& text, double& value, const TLocaleFormat& format) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    if (begin == end) return false;

    // Checked after trimming, so that a blank used as thousands separator still allows
    // surrounding blanks.
    const char decimal = format.DecimalSeparator;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == format.ThousandSeparator && format.ThousandSeparator != decimal) return false;
        if (c == '.' && decimal != '.') return false;
    }

    // Optional sign, digits with at most one decimal separator, optional exponent. The text
    // is rebuilt as "digits.digits" so that strtod reads it whatever the separator.
    std::size_t i = begin;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    std::string intPart;
    std::string fracPart;
    bool separatorSeen = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (IsDigit(c))
            (separatorSeen ? fracPart : intPart) += c;
        else if (c == decimal && !separatorSeen)
            separatorSeen = true;
        else
            break;
    }
    if (intPart.empty() && fracPart.empty()) return false;
    std::string exponentPart;
    if (i < end) {
        if (text[i] != 'e' && text[i] != 'E') return false;
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) exponentPart += text[i++];
        std::size_t exponentDigits = 0;
        for (; i < end && IsDigit(text[i]); ++i) {
            exponentPart += text[i];
            ++exponentDigits;
        }
        if (exponentDigits == 0 || i < end) return false;
    }

    std::string plain = intPart.empty() ? "0" : intPart;
    if (!fracPart.empty()) plain += '.' + fracPart;
    if (!exponentPart.empty()) plain += 'e' + exponentPart;

    // strtod in the "C" locale, whatever the process locale is: the separator is '.'.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    FUZZ_CHECK(cLocale != locale_t{});
    char* last = nullptr;
    errno = 0;
    const double parsed = strtod_l(plain.c_str(), &last, cLocale);
    FUZZ_CHECK(last == plain.c_str() + plain.size());   // the text was checked above
    // Out of range: too large (HUGE_VAL) is an error; too small to represent is the nearest
    // subnormal or zero that strtod returns.
    if (errno == ERANGE && std::isinf(parsed)) return false;
    if (!std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

constexpr char ThousandSeparators[] = {',', '.', ' ', '\'', '\0', 'x'};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TLocaleFormat format;
    format.DecimalSeparator = (data[0] & 1) ? ',' : '.';
    format.ThousandSeparator = ThousandSeparators[(data[0] >> 1) % sizeof ThousandSeparators];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    double value = 12345.0, reference = 12345.0;
    const bool ok = TextToNumber(text, value, format);
    const bool referenceOk = ReferenceTextToNumber(text, reference, format);
    FUZZ_CHECK(ok == referenceOk);
    if (!ok) {
        FUZZ_CHECK(value == 12345.0);   // a failed conversion leaves the value alone
        return 0;
    }
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(std::memcmp(&value, &reference, sizeof value) == 0);

    // Printed in the general format and read again.
    const std::string printed = FormatGeneral(value, format);
    double back = 0.0;
    if (format.ThousandSeparator != format.DecimalSeparator &&
        printed.find(format.ThousandSeparator) != std::string::npos)
        return 0;   // a thousands separator that is also a digit or exponent character
    FUZZ_CHECK(TextToNumber(printed, back, format));
    FUZZ_CHECK(std::fabs(back - value) <= 1e-14 * std::fabs(value));
    return 0;
}
