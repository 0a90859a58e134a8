// SPDX-License-Identifier: GPL-3.0-or-later
// Loads arbitrary bytes as the settings file, reads every key the program reads, writes
// every key it writes and saves: the saved text must be valid UTF-8, load again to the same
// text, and give back each written value.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/TextFileIO.h"
#include "fuzz/FuzzSupport.h"
#include "prefs/IniFile.h"
#include "stats/Utf8.h"

namespace {

struct TKey {
    const char* Section;
    const char* Key;
};
constexpr TKey Keys[] = {
    {"BOOL", "Monochrome"}, {"BOOL", "Grid"},   {"BOOL", "Legend"},  {"BOOL", "Square"},
    {"STR", "MRU1"},        {"STR", "MRU2"},    {"STR", "MRU3"},     {"STR", "MRU4"},
    {"STR", "MRU5"},        {"INT", "NodeSz"},  {"INT", "GraphWid"}, {"INT", "GraphHt"},
    {"INT", "GridWid"},     {"INT", "GridHt"},  {"GRID", "FNTID"},   {"GRID", "FNTSZ"},
    {"GRAPH", "FNTID"},     {"GRAPH", "FNTSZ"},
};

std::string Trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    return std::string(text.substr(begin, end - begin));
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first line of the input, if any, is also used as a value to write.
    const std::string_view value = bytes.substr(0, bytes.find('\n') == std::string_view::npos
                                                       ? std::min<std::size_t>(bytes.size(), 64)
                                                       : bytes.find('\n'));
    TIniFile ini;
    ini.LoadFromText(bytes);
    (void)ReadBoolKey(ini, "Grid", true);
    (void)ReadIntKey(ini, "NodeSz", 3);
    (void)ReadStrKey(ini, "MRU1", std::string());
    for (const TKey& key : Keys) (void)ini.ReadString(key.Section, key.Key, "default");
    int parsed = 0;
    (void)ParseDecimalInt(value, parsed);

    const std::string loaded = ini.SaveToText();
    FUZZ_CHECK(IsValidUtf8(loaded));
    TIniFile again;
    again.LoadFromText(loaded);
    FUZZ_CHECK(again.SaveToText() == loaded);

    for (const TKey& key : Keys) ini.WriteString(key.Section, key.Key, value);
    const std::string saved = ini.SaveToText();
    FUZZ_CHECK(IsValidUtf8(saved));
    TIniFile reread;
    reread.LoadFromText(saved);
    FUZZ_CHECK(reread.SaveToText() == saved);
    // The value as the file keeps it: line breaks become blanks, non-UTF-8 is Latin-1.
    std::string expected;
    if (IsValidUtf8(value)) {
        expected = std::string(value);
    } else {
        for (char ch : value) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c < 0x80) {
                expected += ch;
            } else {
                expected += static_cast<char>(0xC0 | (c >> 6));
                expected += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    for (char& c : expected)
        if (c == '\r' || c == '\n') c = ' ';
    expected = Trimmed(expected);
    for (const TKey& key : Keys) {
        const auto read = reread.ReadValue(key.Section, key.Key);
        FUZZ_CHECK(read.has_value());
        FUZZ_CHECK(Trimmed(*read) == expected);
    }
    return 0;
}
