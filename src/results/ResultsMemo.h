// The results text stream: the lines of the report in the order they were written (transform
// line, ANOVA report, pairwise comparisons). Lines are only ever cleared all together or
// appended; none is changed or removed on its own.
//
// The lines are kept end to end in one text, each followed by '\n', with the offset where each
// one ends: a design with a thousand conditions writes half a million comparison lines, and one
// buffer holds them in a fraction of the memory (and of the allocations) of a string per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TResultsMemo {
public:
    void Clear() {
        text_.clear();
        ends_.clear();
    }
    void Add(std::string_view line) {
        text_.append(line);
        ends_.push_back(text_.size());
        text_.push_back('\n');
    }
    void AddLines(const std::vector<std::string>& block) {
        for (const std::string& line : block) Add(line);
    }
    // Room for `lines` more lines of about `bytesPerLine` characters each.
    void Reserve(std::size_t lines, std::size_t bytesPerLine) {
        ends_.reserve(ends_.size() + lines);
        text_.reserve(text_.size() + lines * (bytesPerLine + 1));
    }

    bool Empty() const { return ends_.empty(); }
    std::size_t LineCount() const { return ends_.size(); }
    // Line i (from 0), without its line end.
    std::string_view Line(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1] + 1;
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    // Every line followed by '\n'.
    const std::string& Text() const { return text_; }
    // The lines one by one.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        lines.reserve(ends_.size());
        for (std::size_t i = 0; i < ends_.size(); ++i) lines.emplace_back(Line(i));
        return lines;
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};
