// SPDX-License-Identifier: GPL-3.0-or-later
// Ini file reading and writing; see IniFile.h.
#include "prefs/IniFile.h"

#include "files/TextFileIO.h"
#include "stats/Utf8.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Spaces and tabs are the only blanks; any other character, a lone CR included, stays part of a
// name or value.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into s, so the result is valid only while the string behind s lives.
std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only ASCII letters fold, so "Grid" matches "GRID", but bytes of 0x80 and above must match
// exactly; names of different byte lengths never match.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Joined(std::string_view a, std::string_view b, std::string_view c) {
    std::string out;
    out.reserve(a.size() + b.size() + c.size());
    out.append(a).append(b).append(c);
    return out;
}

// Returns false so that a caller can end with `return Fail(...)`; a null error pointer just drops
// the reason.
bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

}   // namespace

// Comment lines are checked first, so "; a=b" stays Other and is never read as a key. A "[" line
// with no "]" is neither section nor key, yet it is kept as text.
TIniFile::TLine TIniFile::ParseLine(std::string text) {
    TLine line;
    line.Text = std::move(text);
    const std::string_view all(line.Text);
    const std::string_view t = Trim(all);
    if (t.empty() || t.front() == ';' || t.front() == '#') return line;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.Kind = TLineKind::Section;
            // "[ GRID ]" gives the name "GRID"; anything after the "]" is ignored.
            line.Name = std::string(Trim(t.substr(1, close - 1)));
        }
        return line;
    }
    // The name runs to the first "=", so in "a=b=c" the key is "a" and the value is "b=c".
    const std::size_t eq = all.find('=');
    if (eq == std::string_view::npos) return line;
    const std::string_view name = Trim(all.substr(0, eq));
    if (name.empty()) return line;
    line.Kind = TLineKind::Key;
    line.Name = std::string(name);
    std::size_t v = eq + 1;
    while (v < all.size() && IsBlank(all[v])) ++v;
    // ValueStart points past the blanks after "=". WriteString keeps everything before it when it
    // rewrites a value, so "Key =  old" becomes "Key =  new".
    line.ValueStart = v;
    return line;
}

void TIniFile::LoadFromText(std::string_view raw) {
    lines_.clear();
    lineEnd_ = "\n";
    // Byte order marks at the start (a repeated one too, so that a rewrite reads back alike).
    while (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    // Per IniFile.h, the text becomes UTF-8, or is taken as Latin-1 when it is not valid UTF-8;
    // the loop below splits only the decoded text.
    const std::string decoded = DecodeFileText(raw);
    const std::string_view text = decoded;

    bool endSeen = false;
    std::size_t start = 0;
    // Each CR, LF or CR LF ends one line, so "a\n\nb" gives "a", "" and "b". A break at the very
    // end adds no empty line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines_.push_back(ParseLine(std::string(text.substr(start, i - start))));
        const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (!endSeen) {
            // Only the first break sets the style for the whole rewrite; for "a\r\nb\nc" every
            // saved line ends in CR LF.
            lineEnd_ = crlf ? "\r\n" : (c == '\r' ? "\r" : "\n");
            endSeen = true;
        }
        // Skips the LF of a CR LF pair, so the pair counts as one break and not as an empty line.
        if (crlf) ++i;
        start = i + 1;
    }
    // A last line without a break is still kept; SaveToText will end it with lineEnd_.
    if (start < text.size()) lines_.push_back(ParseLine(std::string(text.substr(start))));
}

bool TIniFile::LoadFromFile(const std::string& path) {
    lines_.clear();
    lineEnd_ = "\n";
    // Only a regular file is read: a fifo or a device could block or never end.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size > TIniFile::MaxFileSize) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The size stat gave is only a hint: the file may have grown since, or be one whose size
    // is not known in advance.
    std::string text;
    char chunk[16384];
    // Reads in 16 KiB chunks until gcount is 0. The size limit is checked as the text grows, so a
    // file larger than stat said still stops at MaxFileSize.
    while (in.read(chunk, sizeof chunk), in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > static_cast<std::size_t>(MaxFileSize)) return false;
    }
    // bad() means a read error; the eof and fail bits that end every read loop do not count.
    if (in.bad()) return false;
    LoadFromText(text);
    return true;
}

std::string TIniFile::SaveToText() const {
    std::string out;
    // Every line, the last included, gets lineEnd_, so a file loaded without a final break gains
    // one.
    for (const TLine& line : lines_) {
        out += line.Text;
        out += lineEnd_;
    }
    return out;
}

bool TIniFile::SaveToFile(const std::string& path, std::string* error) const {
    if (path.empty()) return Fail(error, "no file name");
    std::string message;
    if (WriteTextFileReplacing(path, SaveToText(), message)) return true;
    return Fail(error, message);
}

// Lines before the first header belong to no section, and FindKey never reaches them.
std::size_t TIniFile::FindSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].Kind == TLineKind::Section && SameName(lines_[i].Name, section)) return i;
    return std::string::npos;
}

std::size_t TIniFile::SectionEnd(std::size_t header) const {
    // A section runs until the next header line of any name or the end of the file. A repeated
    // section name starts a new run that FindSection never returns.
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].Kind != TLineKind::Section) ++i;
    return i;
}

std::size_t TIniFile::FindKey(std::size_t header, std::string_view key) const {
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].Kind == TLineKind::Key && SameName(lines_[i].Name, key)) return i;
    return std::string::npos;
}

bool TIniFile::HasSection(std::string_view section) const {
    return FindSection(section) != std::string::npos;
}

std::vector<std::string> TIniFile::SectionNames() const {
    std::vector<std::string> names;
    for (const TLine& line : lines_)
        if (line.Kind == TLineKind::Section) names.push_back(line.Name);
    return names;
}

std::optional<std::string> TIniFile::ReadValue(std::string_view section,
                                               std::string_view key) const {
    const std::size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    const std::size_t at = FindKey(header, key);
    if (at == std::string::npos) return std::nullopt;
    const TLine& line = lines_[at];
    // The value is trimmed on both sides, so "x =  5  " reads as "5"; a key with nothing after "="
    // reads as an empty string, not as missing.
    return std::string(Trim(std::string_view(line.Text).substr(line.ValueStart)));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
    std::optional<std::string> value = ReadValue(section, key);
    // An empty value is returned as it is; only a missing section or key gives the default.
    return value ? *value : defaultValue;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The file is UTF-8 throughout: one stray byte would make the whole file read as Latin-1.
    std::string clean = IsValidUtf8(value) ? std::string(value) : Latin1ToUtf8(value);
    // Runs after the Latin-1 conversion, so no multi-byte sequence can hold a CR or LF byte here.
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';

    const std::size_t header = FindSection(section);
    if (header == std::string::npos) {
        // A missing section and its key go after the last line of the file, and the header is
        // written without blanks inside the brackets.
        lines_.push_back(ParseLine(Joined("[", section, "]")));
        lines_.push_back(ParseLine(Joined("", key, "=") + clean));
        return;
    }
    const std::size_t at = FindKey(header, key);
    if (at != std::string::npos) {
        TLine& line = lines_[at];
        // An unchanged value keeps its line exactly as it was.
        if (Trim(std::string_view(line.Text).substr(line.ValueStart)) != clean) {
            // Cuts the old value and any text after it, then appends the new one; the name and its
            // spacing stay.
            line.Text.resize(line.ValueStart);
            line.Text += clean;
        }
        return;
    }
    // After the section's last key, so that comments or blank lines that lead into the next
    // section stay where they are.
    std::size_t insertAt = header + 1;
    const std::size_t end = SectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].Kind == TLineKind::Key) insertAt = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  ParseLine(Joined("", key, "=") + clean));
}

bool ParseDecimalInt(std::string_view text, int& value) {
    // std::from_chars takes a '-' but not a '+', so a leading '+' is removed here by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // "+-5" is not a number.
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    int result = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, result, 10);
    // The whole text must be used: "12x" and " 12" fail, and so does a value outside int's range,
    // which from_chars reports as result_out_of_range.
    if (ec != std::errc() || ptr != last) return false;
    value = result;
    return true;
}

bool ReadBoolKey(const TIniFile& ini, std::string_view key, bool defaultValue) {
    const std::string value = ini.ReadString("BOOL", key, "");
    if (value.empty()) return defaultValue;
    // Any other first character gives false, "0" and "yes" included; only an empty or missing
    // value gives the default.
    return value.front() == '1';
}

int ReadIntKey(const TIniFile& ini, std::string_view key, int defaultValue) {
    const std::string value = ini.ReadString("INT", key, "");
    int result = defaultValue;
    // The return value is ignored: on failure ParseDecimalInt leaves result at the default.
    if (!value.empty()) ParseDecimalInt(value, result);
    return result;
}

std::string ReadStrKey(const TIniFile& ini, std::string_view key, const std::string& defaultValue) {
    const std::string value = ini.ReadString("STR", key, "");
    return value.empty() ? defaultValue : value;
}
