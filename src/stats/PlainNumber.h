// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers written into data files: plain decimal notation only (an optional minus, digits, at
// most one decimal separator; never an exponent, which the data readers would take for a field
// separator), and never a digit fewer than it takes to read the same number back.
#pragma once

#include <string>
#include <string_view>

#include "stats/NumberFormat.h"

// The shortest text in plain notation that reads back to exactly value (the digits of
// std::to_chars' shortest round trip, laid out without an exponent): 0.1, 1e22 as
// "10000000000000000000000", 5e-324 as "0.000…0005". Zero is "0", negative zero "-0".
// Infinities and NaN have no such text: the result is empty.
std::string ShortestPlainText(double value, char decimalSeparator = '.');

// The exact decimal value in plain notation: every digit of value, none added.
std::string PlainDecimalText(const TDecimal& value, char decimalSeparator = '.');

// A number text read under `from` (see TextToNumber) as a data file's cell text: its exact
// decimal value in plain notation with toSeparator as decimal mark (an exponent written out,
// a '+' dropped), or, past the exact reading's limits, the shortest text of its double. Empty
// when text is no number or its value is not finite.
std::string PlainNumberText(std::string_view text, const TLocaleFormat& from, char toSeparator);
