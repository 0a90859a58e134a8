// SPDX-License-Identifier: GPL-3.0-or-later
// The native ".vrz" data file: a version line, one line per factor A, B, C, a reserved line,
// then the data block. A factor line reads
//     #Factor1:<levels>:<name>[:<level name>...]:<flag>
// with the level names present only for a factor of two or more levels and the flag "w" for
// a within-subject factor ("b" otherwise; an absent factor repeats the flag of the line before).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "design/Design.h"

extern const char* const NativeVersionLine;    // "#Version:B"
extern const char* const NativeReservedLine;   // "#UNUSEDv:2"
constexpr int NativeHeaderLines = 5;
constexpr int MaxFileLevels = 50;

// The field of a factor line that starts at the 1-based position p (below 1 counts as 1): the
// text up to the next ':' or the end of the line. p moves just past that ':' (or past the
// end). At the end of the line the field is empty.
std::string NextHeaderField(std::string_view line, int& p);

// text with every ':' replaced by ';'.
std::string ReplaceColons(std::string text);

// The factor line of factor 0..2 (tags "#Factor1:" .. "#Factor3:"), without a line end.
// flag is the flag written last; a factor of fewer than two levels other than A repeats it.
std::string FactorLine(int factorIndex, const TFactor& factor, char& flag);

// The five header lines, each followed by CR LF.
std::string NativeHeaderText(const TDesign& design);

// Empty when the header keeps every factor and level name as it is; otherwise a warning that
// names each name the header changes (a ':' or a line break in it) with the form it is saved in.
std::string NativeNameChangeNote(const TDesign& design);

// One factor as a file states it.
struct TFileFactor {
    int Levels = 0;
    std::string Name;
    std::vector<std::string> LevelNames;   // exactly Levels names
    bool Within = false;
};

struct TNativeHeader {
    enum TStatus { Ok, WrongVersion, BadLevelCount };
    TStatus Status = Ok;
    std::array<TFileFactor, 3> Factors;
    std::size_t DataStart = 0;   // offset of the data block in the text
    int BadLine = 0;             // 1-based line of a bad level count
    std::string BadField;        // that level count as it stands
};

// Reads the five header lines of a native file's text (lines end with CR, LF or both). The
// header is refused when the first line is not exactly the version line or when a level count
// is not a whole number from 0 to 50. Missing lines read as empty lines.
TNativeHeader ParseNativeHeader(std::string_view text);

// The message for a refused level count.
std::string BadLevelCountMessage(const std::string& fileName, const TNativeHeader& header);

// Puts the factors of a header into the design as the design dialog takes them: names and
// level names as read; the factor count is 3 when A, B and C all have two or more levels, 2
// when A and B have, otherwise 1; A keeps at least 2 levels, B and C at least 2 while the
// factor count uses them; C is dropped without B. The within flags are taken as read; the
// kind is left for the caller to derive.
void ApplyNativeHeader(TDesign& design, const TNativeHeader& header);
