// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/NativeFile.h"

#include <algorithm>

// ParseNativeHeader refuses a file unless its whole first line equals this text, so even a
// trailing space or another letter after "Version:" is refused.
const char* const NativeVersionLine = "#Version:B";
const char* const NativeReservedLine = "#UNUSEDv:2";

namespace {

// A name as a factor line carries it: colons would split the field and a line break the
// line, so both are replaced.
std::string FieldText(const std::string& text) {
    // Colons are swapped first, then each CR and LF becomes a space, so the name "a:b" followed by
    // a line break and "c" is saved as "a;b c".
    std::string field = ReplaceColons(text);
    std::replace(field.begin(), field.end(), '\r', ' ');
    std::replace(field.begin(), field.end(), '\n', ' ');
    return field;
}

// The line that starts at pos; pos moves past its line end: CR, LF, or a pair of the two in
// either order (CR LF, LF CR), which ends one line rather than two.
std::string_view ReadLine(std::string_view text, std::size_t& pos) {
    // Clamping keeps start within the text, so a pos at or past the end gives an empty line
    // instead of making substr throw; this is how missing header lines read as empty.
    const std::size_t start = std::min(pos, text.size());
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    pos = end;
    // Only one CR LF or LF CR pair is eaten, so "a\r\n\r\nb" gives "a", "", "b" and keeps the
    // empty line between them.
    if (pos < text.size()) {
        const char first = text[pos++];
        const char other = first == '\r' ? '\n' : '\r';
        if (pos < text.size() && text[pos] == other) ++pos;
    }
    return text.substr(start, end - start);
}

// A whole number 0..MaxFileLevels written in decimal digits only.
bool ParseLevelCount(const std::string& field, int& levels) {
    // An empty field is refused, so an empty or missing factor line stops the parse as a bad level
    // count.
    if (field.empty()) return false;
    levels = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return false;
        levels = levels * 10 + (c - '0');
        // The check runs after each digit, so the value never grows past 509 and cannot overflow;
        // leading zeros pass ("050" is 50), but "51" is refused at its last digit.
        if (levels > MaxFileLevels) return false;
    }
    return true;
}

}   // namespace

std::string NextHeaderField(std::string_view line, int& p) {
    if (p < 1) p = 1;
    const std::size_t start = static_cast<std::size_t>(p) - 1;
    // Past the end of the line p is set to one beyond it, so every later call also returns an
    // empty field.
    if (start >= line.size()) {
        p = static_cast<int>(line.size()) + 1;
        return {};
    }
    std::size_t end = line.find(':', start);
    if (end == std::string_view::npos) end = line.size();
    // The ':' sits at 0-based index end, so the next field starts at 0-based end + 1, which is
    // 1-based end + 2; for "#Factor1:2:A" the tag ends at 8 and p becomes 10, which reads "2".
    p = static_cast<int>(end) + 2;
    return std::string(line.substr(start, end - start));
}

std::string ReplaceColons(std::string text) {
    std::replace(text.begin(), text.end(), ':', ';');
    return text;
}

std::string FactorLine(int factorIndex, const TFactor& factor, char& flag) {
    // Fewer than two levels are written as 0 with no level names. Only A, or a factor with levels,
    // sets the flag; an absent B after a within A is written as "#Factor2:0:<name>:w".
    const int n = factor.Levels < 2 ? 0 : factor.Levels;
    if (factorIndex == 0 || factor.Levels >= 2) flag = factor.Within ? 'w' : 'b';
    std::string line = "#Factor" + std::to_string(factorIndex + 1) + ":" + std::to_string(n) + ":" +
                       FieldText(factor.Name);
    for (int i = 0; i < n; ++i) {
        line += ':';
        // When LevelNames has fewer than n entries, the fields are left empty, so the field count
        // still matches the level count.
        if (static_cast<std::size_t>(i) < factor.LevelNames.size())
            line += FieldText(factor.LevelNames[static_cast<std::size_t>(i)]);
    }
    line += ':';
    line += flag;
    return line;
}

std::string NativeNameChangeNote(const TDesign& design) {
    constexpr int MaxNamed = 3;
    std::string named;
    int changed = 0;
    const auto check = [&](const std::string& name) {
        const std::string saved = FieldText(name);
        if (saved == name) return;
        // changed keeps counting past MaxNamed, so five changed names list three and end in " and
        // 2 more".
        if (++changed > MaxNamed) return;
        if (!named.empty()) named += ", ";
        named += "\"" + name + "\" as \"" + saved + "\"";
    };
    for (int f = 0; f < 3; ++f) {
        const TFactor& factor = design.Factors[static_cast<std::size_t>(f)];
        if (f > 0 && factor.Levels < 2) continue;   // not written
        check(factor.Name);
        for (int i = 0; i < factor.Levels && static_cast<std::size_t>(i) < factor.LevelNames.size();
             ++i)
            check(factor.LevelNames[static_cast<std::size_t>(i)]);
    }
    if (changed == 0) return {};
    if (changed > MaxNamed) named += " and " + std::to_string(changed - MaxNamed) + " more";
    return "A .vrz file cannot keep ':' or line breaks in factor and level names; saved " + named +
           ".";
}

std::string NativeHeaderText(const TDesign& design) {
    std::string text = std::string(NativeVersionLine) + "\r\n";
    // flag is shared across the three FactorLine calls, so an absent B or C repeats the flag of
    // the line before.
    char flag = 'b';
    for (int f = 0; f < 3; ++f) text += FactorLine(f, design.Factors[f], flag) + "\r\n";
    text += std::string(NativeReservedLine) + "\r\n";
    return text;
}

TNativeHeader ParseNativeHeader(std::string_view text) {
    TNativeHeader header;
    std::size_t pos = 0;
    if (ReadLine(text, pos) != NativeVersionLine) {
        header.Status = TNativeHeader::WrongVersion;
        return header;
    }
    for (int f = 0; f < 3; ++f) {
        const std::string_view line = ReadLine(text, pos);
        TFileFactor& factor = header.Factors[f];
        int p = 1;
        NextHeaderField(line, p);   // the tag
        const std::string count = NextHeaderField(line, p);
        if (!ParseLevelCount(count, factor.Levels)) {
            header.Status = TNativeHeader::BadLevelCount;
            header.BadLine = f + 2;
            header.BadField = count;
            return header;
        }
        factor.Name = NextHeaderField(line, p);
        // The flag is the field after exactly Levels names. For "#Factor1:2:A:x:w" the names are
        // "x" and "w", and the flag field is empty, which reads as between.
        factor.LevelNames.resize(static_cast<std::size_t>(factor.Levels));
        for (std::string& name : factor.LevelNames) name = NextHeaderField(line, p);
        factor.Within = NextHeaderField(line, p) == "w";
    }
    // The reserved line's text is not checked; the data block starts after its line end.
    ReadLine(text, pos);   // the reserved line
    header.DataStart = pos;
    return header;
}

std::string BadLevelCountMessage(const std::string& fileName, const TNativeHeader& header) {
    static const char* const factorNames[3] = {"A", "B", "C"};
    // The clamp keeps the index within A..C even when BadLine was never set.
    const int f = std::clamp(header.BadLine - 2, 0, 2);
    return "Unable to open the file " + fileName + ": line " + std::to_string(header.BadLine) +
           " gives the number of levels of factor " + factorNames[f] + " as \"" + header.BadField +
           "\", which is not a whole number from 0 to " + std::to_string(MaxFileLevels) +
           ". Nothing of the file was applied.";
}

void ApplyNativeHeader(TDesign& design, const TNativeHeader& header) {
    const auto& fa = header.Factors;
    for (int f = 0; f < 3; ++f) {
        design.Factors[f].Name = fa[f].Name;
        design.Factors[f].LevelNames = fa[f].LevelNames;
        design.Factors[f].Within = fa[f].Within;
    }
    // For A 3, B 0, C 4 the count is 1, because C counts only when A and B both have two or more
    // levels.
    const int factorCount = fa[0].Levels > 1 && fa[1].Levels > 1 && fa[2].Levels > 1 ? 3
                            : fa[0].Levels > 1 && fa[1].Levels > 1                   ? 2
                                                                                     : 1;
    design.SetLevels(0, std::max(fa[0].Levels, 2));
    // Under a factor count of 1, B's count as read is passed on, so B 1 gives SetLevels(1, 1).
    design.SetLevels(1, std::max(fa[1].Levels, factorCount >= 2 ? 2 : 0));
    int c = std::max(fa[2].Levels, factorCount >= 3 ? 2 : 0);
    if (design.B().Levels < 2) c = 0;   // C is never used without B
    design.SetLevels(2, c);
}
