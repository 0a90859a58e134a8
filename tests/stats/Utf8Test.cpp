// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the one UTF-8 helper: which byte sequences form a character under each rule.
#include <gtest/gtest.h>

#include <string>

#include "stats/Utf8.h"

namespace {

struct TSequenceCase {
    const char* Name;
    std::string Bytes;
    std::size_t WellFormed;             // length under TUtf8Rule::WellFormed (0: none)
    std::size_t LeadAndContinuations;   // length under TUtf8Rule::LeadAndContinuations
};

// Boundaries from the Unicode standard's table of well-formed byte sequences (Table 3-7).
const TSequenceCase SequenceCases[] = {
    {"ASCII", "A", 1, 1},
    {"NUL", std::string(1, '\0'), 1, 1},
    {"DEL", "\x7F", 1, 1},
    {"two bytes, lowest", "\xC2\x80", 2, 2},
    {"two bytes, highest", "\xDF\xBF", 2, 2},
    {"three bytes", "\xE2\x82\xAC", 3, 3},   // euro sign
    {"three bytes, lowest", "\xE0\xA0\x80", 3, 3},
    {"four bytes", "\xF0\x9F\x98\x80", 4, 4},   // an emoji
    {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", 4, 4},
    {"stray continuation", "\x80", 0, 0},
    {"overlong lead C0", "\xC0\xAF", 0, 0},
    {"overlong lead C1", "\xC1\xBF", 0, 0},
    {"overlong three bytes", "\xE0\x80\xAF", 0, 3},
    {"surrogate", "\xED\xA0\x80", 0, 3},
    {"overlong four bytes", "\xF0\x80\x80\x80", 0, 4},
    {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 4},
    {"lead F5", "\xF5\x80\x80\x80", 0, 4},
    {"lead F7", "\xF7\xBF\xBF\xBF", 0, 4},
    {"lead F8", "\xF8\x88\x80\x80\x80", 0, 0},
    {"lead FF", "\xFF", 0, 0},
    {"cut short by the end", "\xE2\x82", 0, 0},
    {"lead alone", "\xC3", 0, 0},
    {"continuation missing",
     "\xC3"
     "A",
     0, 0},
    {"third byte not a continuation",
     "\xE2\x82"
     "A",
     0, 0},
    {"Latin-1 letter before ASCII",
     "\xF6"
     "e",
     0, 0},
};

TEST(Utf8SequenceLengthTest, AcceptsAndRefusesUnderEachRule) {
    for (const TSequenceCase& c : SequenceCases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf8SequenceLength(c.Bytes, 0), c.WellFormed);
        EXPECT_EQ(Utf8SequenceLength(c.Bytes, 0, TUtf8Rule::WellFormed), c.WellFormed);
        EXPECT_EQ(Utf8SequenceLength(c.Bytes, 0, TUtf8Rule::LeadAndContinuations),
                  c.LeadAndContinuations);
        // A text is valid exactly when its one sequence is well formed and fills it.
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.WellFormed == c.Bytes.size());
    }
}

TEST(Utf8SequenceLengthTest, ReadsAtAPositionAndNeverPastTheEnd) {
    const std::string text =
        "a\xC3\xA9"
        "b\xE2\x82";   // a é b, then a cut-short euro sign
    EXPECT_EQ(Utf8SequenceLength(text, 0), 1u);
    EXPECT_EQ(Utf8SequenceLength(text, 1), 2u);
    EXPECT_EQ(Utf8SequenceLength(text, 2), 0u);   // inside the é
    EXPECT_EQ(Utf8SequenceLength(text, 3), 1u);
    EXPECT_EQ(Utf8SequenceLength(text, 4), 0u);
    EXPECT_EQ(Utf8SequenceLength(text, 4, TUtf8Rule::LeadAndContinuations), 0u);
    EXPECT_EQ(Utf8SequenceLength(text, text.size()), 0u);
    EXPECT_EQ(Utf8SequenceLength(text, text.size() + 3), 0u);
    EXPECT_FALSE(IsValidUtf8(text));
    EXPECT_TRUE(IsValidUtf8(text.substr(0, 4)));
    EXPECT_TRUE(IsValidUtf8(""));
}

TEST(Utf8ContinuationTest, MarksTheBytesThatContinueACharacter) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(IsUtf8Continuation(static_cast<char>(b)), b >= 0x80 && b <= 0xBF) << b;
}

}   // namespace
