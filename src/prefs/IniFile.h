// SPDX-License-Identifier: GPL-3.0-or-later
// An ini file held in memory as its lines, so that a rewrite keeps everything it does not
// change: the order of sections and keys, comments, blank lines and foreign sections and keys.
// A changed key keeps its line; a new key goes after the last key of its section, a new
// section after the end of the file. Section and key names compare without regard to ASCII
// letter case; the first section and the first key of a name are the ones read and written.
//
// The text is read as UTF-8, or as Latin-1 when it is not valid UTF-8, and always written as
// UTF-8. Any byte sequence loads without failing; lines end at CR LF, LF or a lone CR, and a
// rewrite ends lines the way the loaded text did (LF for a new file).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
public:
    // A settings file is a few hundred bytes; anything larger than this is not one, and is
    // neither read nor replaced.
    static constexpr long MaxFileSize = 1 << 20;

    // Replaces the content with the file's. False (content emptied) when the file is not a
    // regular file, is larger than MaxFileSize or cannot be read.
    bool LoadFromFile(const std::string& path);
    void LoadFromText(std::string_view text);
    std::string SaveToText() const;
    // Writes the text to a temporary file in the target's folder and renames it over the
    // target, so that a failed write leaves the previous file whole. Only a regular file (or
    // a missing one) is replaced; a symbolic link is followed. On failure, error (when given)
    // receives the reason.
    bool SaveToFile(const std::string& path, std::string* error = nullptr) const;

    // The value with surrounding blanks removed; nothing when the section or key is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // Sets a value, adding the key or the section when missing. Line breaks in the value
    // would start new lines in the file, so each becomes a blank; a value that is not UTF-8
    // is taken as Latin-1.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    bool HasSection(std::string_view section) const;
    // Section names in file order (repeated names included).
    std::vector<std::string> SectionNames() const;

private:
    enum class TLineKind { Other, Section, Key };
    struct TLine {
        std::string Text;
        TLineKind Kind = TLineKind::Other;
        std::string Name;             // section or key name, trimmed
        std::size_t ValueStart = 0;   // Key: offset of the value's first character in Text
    };

    static TLine ParseLine(std::string text);
    // Index of the section's header line, or npos.
    std::size_t FindSection(std::string_view section) const;
    // End (one past the last line) of the section whose header is at index header.
    std::size_t SectionEnd(std::size_t header) const;
    std::size_t FindKey(std::size_t header, std::string_view key) const;

    std::vector<TLine> lines_;
    const char* lineEnd_ = "\n";   // a string literal
};

// Converts a decimal integer: an optional sign and digits, within the range of int. False
// for anything else (blanks included), leaving value untouched.
bool ParseDecimalInt(std::string_view text, int& value);

// The settings file's value readers; each takes a default for a missing or empty value.
// "BOOL": a value is true exactly when its first character is '1'.
bool ReadBoolKey(const TIniFile& ini, std::string_view key, bool defaultValue);
// "INT": a decimal integer; a value that is not one is ignored and the default applies.
int ReadIntKey(const TIniFile& ini, std::string_view key, int defaultValue);
// "STR": the value unchanged.
std::string ReadStrKey(const TIniFile& ini, std::string_view key, const std::string& defaultValue);
