// The results text stream: the lines of the report in the order they were written (transform
// line, ANOVA report, pairwise comparisons). Lines are only ever cleared all together or
// appended; none is changed or removed on its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct TResultsMemo {
    std::vector<std::string> Lines;

    void Clear() { Lines.clear(); }
    void Add(std::string line) { Lines.push_back(std::move(line)); }
    void AddLines(const std::vector<std::string>& block) {
        Lines.insert(Lines.end(), block.begin(), block.end());
    }
    bool Empty() const { return Lines.empty(); }
};
