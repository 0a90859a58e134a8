// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/Utf8.h"

#include <cstdint>
#include <cstring>

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, TUtf8Rule rule) {
    if (pos >= text.size()) return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    const bool wellFormed = rule == TUtf8Rule::WellFormed;
    std::size_t length;
    unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (wellFormed && lead == 0xE0) lo = 0xA0;   // no overlong forms
        if (wellFormed && lead == 0xED) hi = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= (wellFormed ? 0xF4 : 0xF7)) {
        length = 4;
        if (wellFormed && lead == 0xF0) lo = 0x90;
        if (wellFormed && lead == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (text.size() - pos < length) return 0;   // cut short
    if (byte(1) < lo || byte(1) > hi) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!IsUtf8Continuation(static_cast<char>(byte(k)))) return 0;
    return length;
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII, most of any data file, is stepped over without the full check, 32 and
        // then eight bytes at a time while none of them has its high bit set.
        while (bytes.size() - i >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, bytes.data() + i, 32);
            if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) break;
            i += 32;
        }
        while (bytes.size() - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080u) break;
            i += 8;
        }
        if (i == bytes.size()) break;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes, i, TUtf8Rule::WellFormed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}
