// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 byte sequences: the length of the character that starts at a position, and whether a
// whole text is valid UTF-8. Every part of the program that steps through UTF-8 uses these.
#pragma once

#include <cstddef>
#include <string_view>

// Which byte sequences count as one character.
enum class TUtf8Rule {
    // Unicode's well-formed sequences: a lead byte C2..F4 and the continuation bytes it
    // announces, without overlong forms, surrogates (U+D800..U+DFFF) or code points past
    // U+10FFFF. What decoding a file, checking a setting and writing JSON require.
    WellFormed,
    // Any lead byte C2..F7 followed by the continuation bytes (80..BF) it announces, whatever
    // code point they spell. Enough to count the characters of a label for padding, so that a
    // character is never cut in two.
    LeadAndContinuations,
};

// True for the second and later bytes of a multi-byte character (80..BF).
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the character that starts at text[pos] under rule: 1 for an ASCII byte, 2 to 4 for
// a multi-byte character, 0 when the bytes there form no character (a stray continuation or
// invalid byte, a sequence cut short by the end of the text, or pos at or past the end).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos,
                               TUtf8Rule rule = TUtf8Rule::WellFormed);

// True when every character of bytes is well formed (the empty text included).
bool IsValidUtf8(std::string_view bytes);
