// SPDX-License-Identifier: GPL-3.0-or-later
// A small JSON reader for the tests of the JSON report: parses one document into a tree and
// fails the parse (returns false) on any syntax error, so the tests also check well-formedness.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace results_test {

// A tree node whose Type says which field holds its content: Boolean, Value, Text, Items or
// Members. A default node is Null, and fields that don't match Type stay at their defaults.
struct TJson {
    enum TType { Null, Bool, Number, String, Array, Object } Type = Null;
    bool Boolean = false;
    double Value = 0;
    std::string Text;
    std::vector<TJson> Items;
    std::map<std::string, TJson> Members;

    // A missing key yields one shared Null node instead of throwing, so chained lookups such as
    // j["a"]["b"][0] stay valid and end in a Null node that a test can check.
    const TJson& operator[](const std::string& key) const {
        static const TJson missing;
        auto it = Members.find(key);
        return it == Members.end() ? missing : it->second;
    }
    const TJson& operator[](std::size_t index) const {
        static const TJson missing;
        return index < Items.size() ? Items[index] : missing;
    }
    // Tells an absent key from one whose value is null, since operator[] gives a Null node in both
    // cases.
    bool Has(const std::string& key) const { return Members.count(key) != 0; }
};

// Holds a reference to the text, not a copy, so the text must outlive the reader. i_ is the single
// cursor, and every parse step leaves it just past what it has read.
class TJsonReader {
public:
    explicit TJsonReader(const std::string& text) : s_(text) {}

    // Only blanks may follow the value. For "1 2", the value 1 parses, but i_ stops at the 2 and
    // the parse fails.
    bool Parse(TJson& out) {
        if (!ParseValue(out)) return false;
        SkipBlanks();
        return i_ == s_.size();
    }

private:
    void SkipBlanks() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    // compare clamps its length at the end of the text, so "tru" at the very end does not match
    // "true". The byte after the word is not checked here: "truex" fails later, at the top-level
    // end check or at a container's separator check.
    bool Literal(const char* word) {
        const std::string w = word;
        if (s_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    // Raw bytes below 0x20 are refused. Other bytes, including non-ASCII ones, are copied
    // unchanged.
    bool ParseString(std::string& out) {
        if (i_ >= s_.size() || s_[i_] != '"') return false;
        ++i_;
        while (i_ < s_.size() && s_[i_] != '"') {
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c < 0x20) return false;
            if (c == '\\') {
                if (++i_ >= s_.size()) return false;
                const char e = s_[i_];
                if (e == 'u') {
                    if (i_ + 4 >= s_.size()) return false;
                    const long code = std::strtol(s_.substr(i_ + 1, 4).c_str(), nullptr, 16);
                    if (code >= 0x80) return false;   // the writer escapes only control characters
                    out += static_cast<char>(code);
                    i_ += 4;
                } else {
                    // Maps an escape letter to the character at the same position in the second
                    // string. For example, 'n' is at position 5 and becomes '\n'.
                    const std::string from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
                    const auto k = from.find(e);
                    if (k == std::string::npos) return false;
                    out += to[k];
                }
            } else {
                out += static_cast<char>(c);
            }
            ++i_;
        }
        // The text ended before a closing quote.
        if (i_ >= s_.size()) return false;
        ++i_;
        return true;
    }
    bool ParseValue(TJson& out) {
        SkipBlanks();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') {
            out.Type = TJson::Object;
            ++i_;
            SkipBlanks();
            // An empty object "{}" closes here, before any key is required.
            if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
            for (;;) {
                SkipBlanks();
                std::string key;
                if (!ParseString(key)) return false;
                SkipBlanks();
                if (i_ >= s_.size() || s_[i_++] != ':') return false;
                TJson value;
                if (!ParseValue(value)) return false;
                // A repeated key makes the whole parse fail instead of one value overwriting the
                // other.
                if (out.Members.count(key)) return false;   // no duplicate keys
                out.Members.emplace(key, std::move(value));
                SkipBlanks();
                if (i_ >= s_.size()) return false;
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == '}') return ++i_, true;
                return false;
            }
        }
        if (c == '[') {
            out.Type = TJson::Array;
            ++i_;
            SkipBlanks();
            if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
            for (;;) {
                TJson value;
                if (!ParseValue(value)) return false;
                out.Items.push_back(std::move(value));
                SkipBlanks();
                if (i_ >= s_.size()) return false;
                // After a comma, the loop requires a value, so "[1,]" fails: ']' is neither a
                // literal nor the start of a number.
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (s_[i_] == ']') return ++i_, true;
                return false;
            }
        }
        if (c == '"') {
            out.Type = TJson::String;
            return ParseString(out.Text);
        }
        if (Literal("true")) {
            out.Type = TJson::Bool;
            out.Boolean = true;
            return true;
        }
        if (Literal("false")) {
            out.Type = TJson::Bool;
            return true;
        }
        if (Literal("null")) {
            out.Type = TJson::Null;
            return true;
        }
        // A number in JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t start = i_;
        // Indexing without a bounds check is in range, because the check at the top of ParseValue
        // ran before any cursor move.
        if (s_[i_] == '-') ++i_;
        auto digits = [&] {
            const std::size_t from = i_;
            while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
            return i_ - from;
        };
        // A leading 0 stands alone. In "01", only the 0 is taken, and the 1 then fails the
        // caller's check for what must come next.
        if (i_ < s_.size() && s_[i_] == '0')
            ++i_;
        else if (digits() == 0)
            return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (digits() == 0) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (digits() == 0) return false;
        }
        out.Type = TJson::Number;
        // strtod reads exactly the span the grammar matched.
        out.Value = std::strtod(s_.substr(start, i_ - start).c_str(), nullptr);
        return true;
    }

    const std::string& s_;
    std::size_t i_ = 0;
};

// The temporary reader lives until the call returns, so its reference to text stays valid. On
// failure, out may be partly filled.
inline bool ParseJson(const std::string& text, TJson& out) { return TJsonReader(text).Parse(out); }

}   // namespace results_test
