// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/LongTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "files/DataBlock.h"
#include "sheet/CellBuffer.h"
#include "stats/NumberFormat.h"
#include "stats/PlainNumber.h"

namespace {

constexpr int MinFactorLevels = 2;
constexpr int MaxFactorLevels = 50;

// Names in order of first appearance, each with its index.
class TLevelIndex {
public:
    int Add(const std::string& name) {
        const auto [it, added] = index_.try_emplace(name, static_cast<int>(names_.size()));
        if (added) names_.push_back(name);
        return it->second;
    }
    const std::vector<std::string>& Names() const { return names_; }
    int Count() const { return static_cast<int>(names_.size()); }

private:
    std::unordered_map<std::string, int> index_;
    std::vector<std::string> names_;
};

// The order of names: numeric when every name is a number (equal values keep their order of
// first appearance), else as given. Returns the indices into names.
std::vector<int> StandardOrder(const std::vector<std::string>& names, bool decimalComma) {
    std::vector<int> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::vector<double> values(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!TableFieldToNumber(names[i], decimalComma, values[i])) return order;
    std::stable_sort(order.begin(), order.end(), [&values](int a, int b) {
        return values[static_cast<std::size_t>(a)] < values[static_cast<std::size_t>(b)];
    });
    return order;
}

TLocaleFormat FieldFormat(bool decimalComma) {
    return decimalComma ? TLocaleFormat{',', '.'} : TLocaleFormat{'.', ','};
}

// A field that was read as a number, as the sheet's cell text: its exact decimal value in
// plain notation, so that a saved file holds the number the table holds.
std::string FieldText(const TTable& table, std::size_t row, int column, char decimalSeparator) {
    const std::string& field = table.Rows[row][static_cast<std::size_t>(column)];
    return PlainNumberText(field, FieldFormat(table.ColumnDecimalComma(column)), decimalSeparator);
}

// A data field as a number, or the refusal that names its row and column.
bool ReadValue(const TTable& table, std::size_t row, int column, double& value,
               std::string& error) {
    const std::string& field = table.Rows[row][static_cast<std::size_t>(column)];
    if (TableFieldToNumber(field, table.ColumnDecimalComma(column), value)) return true;
    const std::string& name = table.Header[static_cast<std::size_t>(column)];
    const std::string where = "Row " + std::to_string(table.RowLines[row]) + ", column " + name;
    if (field.empty())
        error = where + ": there is no value";
    else
        error = where + ": \"" + field + "\" is not a number";
    return false;
}

// A sum of table fields kept as an exact decimal while it fits: Digits · 10^Exponent.
struct TDecimalSum {
    __int128 Digits = 0;
    int Exponent = 0;
    bool Exact = true;
    bool Started = false;

    static bool Scale(__int128& digits, int steps) {
        for (; steps > 0; --steps)
            if (__builtin_mul_overflow(digits, 10, &digits)) return false;
        return true;
    }
    // read: the field had an exact decimal reading, d.
    void Add(bool read, const TDecimal& d) {
        if (!Exact || !read || d.Digits >> 120) {
            Exact = false;
            return;
        }
        __int128 digits = static_cast<__int128>(d.Digits);
        if (d.Negative) digits = -digits;
        if (!Started) {
            Digits = digits;
            Exponent = d.Exponent;
            Started = true;
            return;
        }
        if (d.Exponent < Exponent) {
            if (Exponent - d.Exponent > 38 || !Scale(Digits, Exponent - d.Exponent)) {
                Exact = false;
                return;
            }
            Exponent = d.Exponent;
        } else if (d.Exponent > Exponent) {
            if (d.Exponent - Exponent > 38 || !Scale(digits, d.Exponent - Exponent)) {
                Exact = false;
                return;
            }
        }
        if (__builtin_add_overflow(Digits, digits, &Digits)) Exact = false;
    }
    // The mean of count fields as an exact decimal, when it is one.
    bool Mean(int count, TDecimal& mean) const {
        if (!Exact || !Started) return false;
        // A decimal place more while the division leaves a remainder (0.3 / 2 = 0.15).
        __int128 digits = Digits;
        int exponent = Exponent;
        while (digits % count != 0) {
            if (!Scale(digits, 1)) return false;
            --exponent;
        }
        const __int128 q = digits / count;
        mean.Negative = q < 0;
        mean.Digits = static_cast<unsigned __int128>(q < 0 ? -q : q);
        mean.Exponent = exponent;
        return true;
    }
};

std::optional<TDesignKind> KindOf(int between, int within) {
    constexpr std::optional<TDesignKind> no;
    static constexpr std::optional<TDesignKind> kinds[4][4] = {
        // within:  0             1                    2                    3
        {no, OneWithin, TwoWithin, ThreeWithin},                      // between 0
        {OneBetween, OneWithinOneBetween, TwoWithinOneBetween, no},   // between 1
        {TwoBetween, OneWithinTwoBetween, no, no},                    // between 2
        {ThreeBetween, no, no, no},                                   // between 3
    };
    if (between < 0 || between > 3 || within < 0 || within > 3) return no;
    return kinds[between][within];
}

// "s07, s12" from the names.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

// The level names of one group or within condition: index is in mixed radix over the
// factors, the first factor varying slowest.
std::vector<int> SplitIndex(int index, const std::vector<int>& levels) {
    std::vector<int> parts(levels.size());
    for (std::size_t k = levels.size(); k-- > 0;) {
        parts[k] = index % levels[k];
        index /= levels[k];
    }
    return parts;
}

bool CheckColumns(const TLongColumns& table, const TLongSpec& spec, std::string& error) {
    const int columns = table.ColumnCount();
    std::vector<int> chosen = {spec.Value};
    if (spec.Subject >= 0) chosen.push_back(spec.Subject);
    chosen.insert(chosen.end(), spec.Between.begin(), spec.Between.end());
    chosen.insert(chosen.end(), spec.Within.begin(), spec.Within.end());
    if (spec.Value < 0 || spec.Value >= columns) {
        error = "Choose the column that holds the values.";
        return false;
    }
    for (int c : chosen) {
        if (c < 0 || c >= columns) {
            error = "The table has no column " + std::to_string(c + 1) + ".";
            return false;
        }
        if (std::count(chosen.begin(), chosen.end(), c) > 1) {
            error = "The column " + table.Header[static_cast<std::size_t>(c)] +
                    " is chosen for two roles.";
            return false;
        }
    }
    const std::size_t factors = spec.Between.size() + spec.Within.size();
    if (factors < 1 || factors > MaxTableFactors) {
        error = "Choose one to three factor columns (" + std::to_string(factors) + " chosen).";
        return false;
    }
    if (!spec.Within.empty() && spec.Subject < 0) {
        error = "A within-subject factor needs the column of the subject codes.";
        return false;
    }
    if (!KindOf(static_cast<int>(spec.Between.size()), static_cast<int>(spec.Within.size()))) {
        error = "WARNING: unsupported mixed design.";
        return false;
    }
    if (table.Rows == 0) {
        error = "The table has no data rows.";
        return false;
    }
    // The reader keeps the columns the table options name; anything else is a caller's slip.
    bool kept = table.ValueColumnIndex == spec.Value;
    for (std::size_t k = 1; k < chosen.size(); ++k) kept = kept && table.HasNames(chosen[k]);
    if (!kept) {
        error = "The table reader did not keep the chosen columns.";
        return false;
    }
    return true;
}

// The steps of reshaping a long table, in order; each fills the members that the next ones
// read, and a step that returns false has set the refusal in error.
class TLongReshape {
public:
    TLongReshape(const TLongColumns& table, const TLongSpec& spec, std::string& error)
        : table_(table), spec_(spec), error_(error), rows_(static_cast<std::size_t>(table.Rows)) {}

    // Factor columns, between first, and the levels of each in their order.
    bool ReadLevels();
    // Subjects in order of first appearance; without a subject column every row is one.
    bool ReadSubjects();
    // Rows per subject and within condition; each subject's group.
    bool CountCells();
    // Subjects without a value in every within condition are refused, or left out.
    bool KeepCompleteSubjects();
    // Equal numbers of subjects in every group; each subject's row within its group.
    bool PlaceSubjects();
    // The design: between factors as A.., then the within factors.
    void MakeDesign(TTableImport& result) const;
    // The cells: condition g * conditions + w, the between factors varying slowest as in the
    // sheet, each the mean of its subject's values. Moves the cells' rows into cells.
    bool FillConditions(char decimalSeparator, TLongCells& cells);
    // What the user is told: averaged cells, subjects left out.
    void AddNotes(TTableImport& result) const;

private:
    std::string RowText(std::size_t row) const {
        return "Row " + std::to_string(table_.RowLine(static_cast<std::int64_t>(row)));
    }
    std::string SubjectName(int s) const {
        return spec_.Subject < 0 ? "in row " + std::to_string(table_.RowLine(s))
                                 : std::string(table_.Names(spec_.Subject).Name(s));
    }
    std::string GroupName(int g) const {
        const std::vector<int> parts = SplitIndex(g, betweenCounts_);
        std::string text;
        for (std::size_t f = 0; f < parts.size(); ++f) {
            if (f) text += "/";
            text += levels_[f][static_cast<std::size_t>(parts[f])];
        }
        return text;
    }
    bool Refuse(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // Puts factor f's levels in the chosen or the standard order.
    bool OrderLevels(std::size_t f);
    int Level(std::size_t f, std::size_t row) const {
        return remap_[f][static_cast<std::size_t>(factorIds_[f]->Id(row))];
    }
    // The between group of a row: its between levels in mixed radix, the first slowest.
    int GroupOfRow(std::size_t row) const {
        int group = 0;
        for (std::size_t f = 0; f < nBetween_; ++f) group = group * levelCounts_[f] + Level(f, row);
        return group;
    }
    // Without a subject column every row is a subject of its own, in its row's group, with
    // its one cell: such subjects are not counted, placed or checked one by one.
    bool RowPerSubject() const { return spec_.Subject < 0; }
    int SubjectGroup(std::int64_t s) const {
        return RowPerSubject() ? GroupOfRow(static_cast<std::size_t>(s))
                               : subjectGroup_[static_cast<std::size_t>(s)];
    }
    bool Kept(std::int64_t s) const {
        return RowPerSubject() || kept_[static_cast<std::size_t>(s)];
    }

    const TLongColumns& table_;
    const TLongSpec& spec_;
    std::string& error_;
    const std::size_t rows_;
    // ReadLevels
    std::vector<int> factorColumns_;
    std::size_t nBetween_ = 0, nFactors_ = 0;
    std::vector<const TNameColumn*> factorIds_;      // per factor
    std::vector<std::vector<int>> remap_;            // per factor: first-appearance index -> level
    std::vector<std::vector<std::string>> levels_;   // per factor, in order
    std::vector<int> levelCounts_, betweenCounts_, withinCounts_;
    int groups_ = 1, conditions_ = 1;   // between groups, within conditions
    // ReadSubjects
    std::int64_t subjectCount_ = 0;
    // CountCells: per cell (subject * conditions + condition) its one row, or Averaged - k
    // for the k-th cell of several rows, or NoRow; left empty when every row is a subject.
    TRowVector<std::int32_t> cellRow_;
    std::vector<int> averagedCount_;
    std::vector<double> averagedSum_;
    std::vector<TDecimalSum> averagedExact_;
    TRowVector<int> subjectGroup_;
    // KeepCompleteSubjects
    std::vector<std::string> dropped_;
    std::vector<bool> kept_;
    // PlaceSubjects
    std::vector<int> groupSize_;
    int n_ = 0;   // subjects in the largest group
    // FillConditions
    int averagedKept_ = 0;
};

bool TLongReshape::ReadLevels() {
    factorColumns_ = spec_.Between;
    factorColumns_.insert(factorColumns_.end(), spec_.Within.begin(), spec_.Within.end());
    nBetween_ = spec_.Between.size();
    nFactors_ = factorColumns_.size();
    // The first empty field, row by row and factor by factor.
    std::int64_t emptyRow = -1;
    int emptyColumn = -1;
    for (int column : factorColumns_) {
        const std::int64_t row = table_.Names(column).FirstEmpty();
        if (row >= 0 && (emptyRow < 0 || row < emptyRow)) {
            emptyRow = row;
            emptyColumn = column;
        }
    }
    if (emptyRow >= 0)
        return Refuse(RowText(static_cast<std::size_t>(emptyRow)) + ", column " +
                      table_.Header[static_cast<std::size_t>(emptyColumn)] + ": there is no level");
    factorIds_.clear();
    for (int column : factorColumns_) factorIds_.push_back(&table_.Names(column));
    remap_.assign(nFactors_, {});
    levels_.assign(nFactors_, {});
    for (std::size_t f = 0; f < nFactors_; ++f)
        if (!OrderLevels(f)) return false;
    levelCounts_.assign(nFactors_, 0);
    for (std::size_t f = 0; f < nFactors_; ++f) {
        const int count = static_cast<int>(levels_[f].size());
        if (count < MinFactorLevels || count > MaxFactorLevels)
            return Refuse("Factor " + table_.Header[static_cast<std::size_t>(factorColumns_[f])] +
                          " has " + std::to_string(count) + (count == 1 ? " level" : " levels") +
                          ": a factor needs 2 to 50 levels");
        levelCounts_[f] = count;
    }
    betweenCounts_.assign(levelCounts_.begin(), levelCounts_.begin() + nBetween_);
    withinCounts_.assign(levelCounts_.begin() + nBetween_, levelCounts_.end());
    for (int n : betweenCounts_) groups_ *= n;
    for (int n : withinCounts_) conditions_ *= n;
    return true;
}

bool TLongReshape::OrderLevels(std::size_t f) {
    const int column = factorColumns_[f];
    const std::string& factorName = table_.Header[static_cast<std::size_t>(column)];
    const std::vector<std::string> found = table_.Names(column).Names();
    std::vector<int> order;   // order[new index] = old index
    const auto chosen = spec_.LevelOrder.find(column);
    if (chosen == spec_.LevelOrder.end()) {
        order = StandardOrder(found, table_.ColumnDecimalComma(column));
    } else {
        std::vector<bool> named(found.size(), false);
        for (const std::string& name : chosen->second) {
            const auto at = std::find(found.begin(), found.end(), name);
            if (at == found.end())
                return Refuse("Factor " + factorName + " has no level \"" + name + "\".");
            const auto index = static_cast<std::size_t>(at - found.begin());
            if (named[index])
                return Refuse("Factor " + factorName + ": the level \"" + name +
                              "\" is named twice in the level order.");
            named[index] = true;
            order.push_back(static_cast<int>(index));
        }
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!named[i])
                return Refuse("Factor " + factorName + ": the level order leaves out \"" +
                              found[i] + "\".");
    }
    remap_[f].assign(order.size(), 0);
    levels_[f].clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
        remap_[f][static_cast<std::size_t>(order[k])] = static_cast<int>(k);
        levels_[f].push_back(found[static_cast<std::size_t>(order[k])]);
    }
    return true;
}

bool TLongReshape::ReadSubjects() {
    if (spec_.Subject >= 0) {
        const TNameColumn& subjects = table_.Names(spec_.Subject);
        if (subjects.FirstEmpty() >= 0)
            return Refuse(RowText(static_cast<std::size_t>(subjects.FirstEmpty())) + ", column " +
                          table_.Header[static_cast<std::size_t>(spec_.Subject)] +
                          ": there is no subject");
    }
    subjectCount_ =
        spec_.Subject < 0 ? static_cast<std::int64_t>(rows_) : table_.Names(spec_.Subject).Count();
    if (subjectCount_ * conditions_ > MaxDataBlockCells)
        return Refuse("The table is too large for the sheet: " + std::to_string(subjectCount_) +
                      " subjects in " + std::to_string(conditions_) + " conditions are more than " +
                      std::to_string(MaxDataBlockCells) + " cells.");
    return true;
}

// Rows are counted in 32 bits: a data file of at most 256 MB holds fewer than 2^31 of them.
constexpr std::int32_t NoRow = -1;
constexpr std::int32_t Averaged = -2;   // Averaged - k: the k-th cell of several rows
constexpr std::size_t AveragedIndex(std::int32_t code) {
    return static_cast<std::size_t>(Averaged - code);
}

bool TLongReshape::CountCells() {
    const TValueColumn& values = table_.Values;
    if (RowPerSubject()) {
        // One row, one subject, one cell: the rows need only be numbers.
        if (values.FirstBad() < 0) return true;
        const auto r = static_cast<std::size_t>(values.FirstBad());
        const std::string& field = values.FirstBadText();
        const std::string where =
            RowText(r) + ", column " + table_.Header[static_cast<std::size_t>(spec_.Value)];
        return Refuse(field.empty() ? where + ": there is no value"
                                    : where + ": \"" + field + "\" is not a number");
    }
    const auto cells = static_cast<std::size_t>(subjectCount_ * conditions_);
    cellRow_.assign(cells, NoRow);
    subjectGroup_.assign(static_cast<std::size_t>(subjectCount_), -1);
    const TNameColumn& subjects = table_.Names(spec_.Subject);
    for (std::size_t r = 0; r < rows_; ++r) {
        if (!values.IsNumber(r)) {
            const std::string& field = values.FirstBadText();
            const std::string where =
                RowText(r) + ", column " + table_.Header[static_cast<std::size_t>(spec_.Value)];
            return Refuse(field.empty() ? where + ": there is no value"
                                        : where + ": \"" + field + "\" is not a number");
        }
        const int group = GroupOfRow(r);
        int condition = 0;
        for (std::size_t f = nBetween_; f < nFactors_; ++f)
            condition = condition * levelCounts_[f] + Level(f, r);
        const int s = subjects.Id(r);
        int& known = subjectGroup_[static_cast<std::size_t>(s)];
        if (known >= 0 && known != group)
            return Refuse("Subject " + SubjectName(s) + " appears in two groups: " +
                          GroupName(known) + " and " + GroupName(group));
        known = group;
        std::int32_t& code = cellRow_[static_cast<std::size_t>(s) * conditions_ + condition];
        if (code == NoRow) {
            code = static_cast<std::int32_t>(r);
            continue;
        }
        // A second row: the cell is averaged, its sums taken in the order of the rows.
        if (code >= 0) {
            const auto first = static_cast<std::size_t>(code);
            code = Averaged - static_cast<std::int32_t>(averagedCount_.size());
            averagedCount_.push_back(1);
            averagedSum_.push_back(0.0 + values.Value(first));
            averagedExact_.emplace_back();
            TDecimal d;
            const bool read = values.Decimal(first, d);
            averagedExact_.back().Add(read, d);
        }
        const std::size_t k = AveragedIndex(code);
        ++averagedCount_[k];
        averagedSum_[k] += values.Value(r);
        TDecimal d;
        const bool read = values.Decimal(r, d);
        averagedExact_[k].Add(read, d);
    }
    return true;
}

bool TLongReshape::KeepCompleteSubjects() {
    if (RowPerSubject()) return true;
    kept_.assign(static_cast<std::size_t>(subjectCount_), true);
    for (int s = 0; s < subjectCount_; ++s) {
        for (int w = 0; w < conditions_; ++w) {
            if (cellRow_[static_cast<std::size_t>(s) * conditions_ + w] != NoRow) continue;
            if (!spec_.DropIncomplete) {
                const std::vector<int> parts = SplitIndex(w, withinCounts_);
                std::string where;
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    const std::size_t f = nBetween_ + k;
                    if (k) where += ", ";
                    where += table_.Header[static_cast<std::size_t>(factorColumns_[f])] + " = " +
                             levels_[f][static_cast<std::size_t>(parts[k])];
                }
                return Refuse("Subject " + SubjectName(s) + " has no value for " + where);
            }
            kept_[static_cast<std::size_t>(s)] = false;
            dropped_.push_back(SubjectName(s));
            break;
        }
    }
    return true;
}

bool TLongReshape::PlaceSubjects() {
    std::vector<int>& groupSize = groupSize_;
    groupSize.assign(static_cast<std::size_t>(groups_), 0);
    for (std::int64_t s = 0; s < subjectCount_; ++s)
        if (Kept(s)) ++groupSize[static_cast<std::size_t>(SubjectGroup(s))];
    // Groups may differ in size: the sheet holds each group's subjects from the top, and the
    // rows below a shorter group stay empty.
    n_ = *std::max_element(groupSize.begin(), groupSize.end());
    if (n_ > 0)
        for (int g = 0; g < groups_; ++g)
            if (groupSize[static_cast<std::size_t>(g)] == 0)
                return Refuse("Group " + GroupName(g) +
                              " has no subject with a value in every "
                              "condition.");
    if (n_ == 0) return Refuse("No subject has a value in every condition.");
    return true;
}

void TLongReshape::MakeDesign(TTableImport& result) const {
    TDesign& design = result.Design;
    // Checked to be a kind before any reshaping.
    const TDesignKind kind =
        KindOf(static_cast<int>(nBetween_), static_cast<int>(nFactors_ - nBetween_))
            .value_or(OneBetween);
    for (std::size_t f = 0; f < nFactors_; ++f) {
        TFactor& factor = design.Factors[f];
        factor.Name = table_.Header[static_cast<std::size_t>(factorColumns_[f])];
        factor.LevelNames = levels_[f];
        factor.Levels = levelCounts_[f];
    }
    design.ApplyKind(kind);
    design.Observations = std::max(n_, 2);
    result.DesignKnown = true;
    result.Rows = n_;
}

bool TLongReshape::FillConditions(char decimalSeparator, TLongCells& cells) {
    cells.groups_ = groups_;
    cells.conditions_ = conditions_;
    cells.rows_ = n_;
    cells.decimalSeparator_ = decimalSeparator;
    cells.rowPerSubject_ = RowPerSubject();
    if (RowPerSubject()) {
        for (std::size_t f = 0; f < nBetween_; ++f)
            cells.between_.push_back({factorIds_[f], remap_[f], levelCounts_[f]});
        return true;   // one row a cell: nothing averaged, no subject left out
    }
    // Each group's subjects from the top, in their order of first appearance; the cells below a
    // smaller group stay empty.
    const auto n = static_cast<std::size_t>(n_);
    cells.subjectAt_.assign(static_cast<std::size_t>(groups_) * n, -1);
    std::vector<std::size_t> next(static_cast<std::size_t>(groups_));
    for (std::size_t g = 0; g < next.size(); ++g) next[g] = g * n;
    for (std::int64_t s = 0; s < subjectCount_; ++s)
        if (Kept(s))
            cells.subjectAt_[next[static_cast<std::size_t>(SubjectGroup(s))]++] =
                static_cast<std::int32_t>(s);
    cells.averaged_.assign(averagedCount_.size(), std::string());
    for (int s = 0; s < subjectCount_ && !averagedCount_.empty(); ++s) {
        if (!kept_[static_cast<std::size_t>(s)]) continue;
        for (int w = 0; w < conditions_; ++w) {
            const std::int32_t code = cellRow_[static_cast<std::size_t>(s) * conditions_ + w];
            if (code >= 0) continue;   // one row's value keeps its exact decimal
            const std::size_t k = AveragedIndex(code);
            ++averagedKept_;
            const double mean = averagedSum_[k] / averagedCount_[k];
            if (!std::isfinite(mean)) {
                // Only a sum past the largest double gets here: every value was read finite.
                error_ = "The values of subject " + SubjectName(s) + " in column " +
                         table_.Header[static_cast<std::size_t>(spec_.Value)] +
                         " are too large to average";
                return false;
            }
            // A mean that is an exact decimal keeps it (trials of 2.5 and 3.5 give 3); any
            // other mean gets the shortest text of its double.
            TDecimal exactMean;
            cells.averaged_[k] = averagedExact_[k].Mean(averagedCount_[k], exactMean)
                                     ? PlainDecimalText(exactMean, decimalSeparator)
                                     : ShortestPlainText(mean, decimalSeparator);
        }
    }
    cells.cellRow_ = std::move(cellRow_);
    return true;
}

void TLongReshape::AddNotes(TTableImport& result) const {
    if (averagedKept_ > 0)
        result.Notes.push_back(
            std::to_string(averagedKept_) + " of " +
            std::to_string(static_cast<std::int64_t>(n_) * groups_ * conditions_) +
            " cells held several rows of one subject in one condition; "
            "their values were averaged.");
    if (!dropped_.empty())
        result.Notes.push_back(
            std::to_string(dropped_.size()) +
            (dropped_.size() == 1 ? " subject was" : " subjects were") +
            " left out for lack of a value in every condition: " + JoinNames(dropped_));
}

}   // namespace

int FindTableColumn(const std::vector<std::string>& header, const std::string& name) {
    const int columns = static_cast<int>(header.size());
    for (int c = 0; c < columns; ++c)
        if (header[static_cast<std::size_t>(c)] == name) return c;
    int number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec == std::errc() && end == name.data() + name.size() && number >= 1 && number <= columns)
        return number - 1;
    return -1;
}

int FindTableColumn(const TTable& table, const std::string& name) {
    return FindTableColumn(table.Header, name);
}

std::string HeaderNumberNote(bool headerDetected, const std::vector<std::string>& header,
                             int valueColumn) {
    if (!headerDetected || valueColumn < 0 || valueColumn >= static_cast<int>(header.size()))
        return {};
    const std::string& firstLineValue = header[static_cast<std::size_t>(valueColumn)];
    double value;
    if (!TableFieldToNumber(firstLineValue, false, value) &&
        !TableFieldToNumber(firstLineValue, true, value))
        return {};
    return "Line 1 was taken as the header, but its value field \"" + firstLineValue +
           "\" is a number.";
}

std::string HeaderNumberNote(const TTable& table, int valueColumn) {
    return HeaderNumberNote(table.HeaderDetected, table.Header, valueColumn);
}

std::vector<std::string> DefaultLevelOrder(const TTable& table, int column) {
    TLevelIndex levels;
    if (column < 0 || column >= table.ColumnCount()) return {};
    for (const auto& row : table.Rows) {
        const std::string& field = row[static_cast<std::size_t>(column)];
        if (!field.empty()) levels.Add(field);
    }
    std::vector<std::string> names;
    for (int i : StandardOrder(levels.Names(), table.ColumnDecimalComma(column)))
        names.push_back(levels.Names()[static_cast<std::size_t>(i)]);
    return names;
}

std::vector<int> NameColumnsOf(const TLongSpec& spec) {
    std::vector<int> names;
    if (spec.Subject >= 0) names.push_back(spec.Subject);
    names.insert(names.end(), spec.Between.begin(), spec.Between.end());
    names.insert(names.end(), spec.Within.begin(), spec.Within.end());
    return names;
}

bool ReshapeLongColumns(std::shared_ptr<TLongColumns> table, const TLongSpec& spec,
                        char decimalSeparator, TTableImport& result, std::string& error) {
    result = TTableImport();
    if (!table || !CheckColumns(*table, spec, error)) return false;
    TLongReshape reshape(*table, spec, error);
    if (!reshape.ReadLevels() || !reshape.ReadSubjects() || !reshape.CountCells() ||
        !reshape.KeepCompleteSubjects() || !reshape.PlaceSubjects())
        return false;
    reshape.MakeDesign(result);
    auto cells = std::make_shared<TLongCells>();
    if (!reshape.FillConditions(decimalSeparator, *cells)) {
        result = TTableImport();
        return false;
    }
    reshape.AddNotes(result);
    // The cells read the values alone from here on (and the between factors' names when each
    // row is a subject).
    if (spec.Subject >= 0) {
        table->NameColumns.clear();
        table->NameColumnIndex.clear();
    }
    cells->table_ = std::move(table);
    result.Cells = std::move(cells);
    return true;
}

bool ReshapeLongTable(const TTable& table, const TLongSpec& spec, char decimalSeparator,
                      TTableImport& result, std::string& error) {
    auto columns = std::make_shared<TLongColumns>();
    TakeLongColumns(table, spec.Value, NameColumnsOf(spec), *columns);
    if (!ReshapeLongColumns(std::move(columns), spec, decimalSeparator, result, error))
        return false;
    const TLongCells& cells = *result.Cells;
    result.Columns.assign(static_cast<std::size_t>(cells.Columns()),
                          std::vector<std::string>(static_cast<std::size_t>(cells.Rows())));
    for (int c = 0; c < cells.Columns(); ++c)
        for (int r = 0; r < cells.Rows(); ++r)
            result.Columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                cells.Text(c, r);
    result.Cells.reset();
    return true;
}

std::int32_t TLongCells::Code(int column, int row) const {
    return Code(column / conditions_, column % conditions_, row);
}

std::string TLongCells::Text(int column, int row) const {
    const std::int32_t code = Code(column, row);
    if (code == NoRow) return {};
    if (code < 0) return averaged_[AveragedIndex(code)];
    return table_->Values.CellText(static_cast<std::size_t>(code), decimalSeparator_);
}

int TLongCells::GroupOfRow(std::size_t row) const {
    int group = 0;
    for (const TBetweenFactor& f : between_)
        group = group * f.Levels + f.Level[static_cast<std::size_t>(f.Ids->Id(row))];
    return group;
}

const TRowVector<std::int32_t>& TLongCells::SubjectAt() const {
    if (rowPerSubject_)
        std::call_once(placed_, [this] {
            auto& at = const_cast<TRowVector<std::int32_t>&>(subjectAt_);
            const auto rows = static_cast<std::size_t>(rows_);
            at.assign(static_cast<std::size_t>(groups_) * rows, NoRow);
            std::vector<std::size_t> next(static_cast<std::size_t>(groups_));
            for (std::size_t g = 0; g < next.size(); ++g) next[g] = g * rows;
            const auto count = static_cast<std::size_t>(table_->Rows);
            for (std::size_t r = 0; r < count; ++r)
                at[next[static_cast<std::size_t>(GroupOfRow(r))]++] = static_cast<std::int32_t>(r);
        });
    return subjectAt_;
}

void TLongCells::FillBuffer(TCellBuffer& buffer, const TLocaleFormat& format) const {
    const int columns = Columns();
    ResetCellBuffer(buffer, columns, rows_);
    const TValueColumn& values = table_->Values;
    if (rowPerSubject_ && rows_ > 0 && groups_ > 0) {
        TCellConverter converter(buffer, format);
        // The first cell, the first row of the first group (every group has one), chooses the
        // reference; without one every other value is its row's double, which the rows give
        // in their order, each one row below its group's last.
        std::size_t first = 0;
        const auto count = static_cast<std::size_t>(table_->Rows);
        while (first < count && GroupOfRow(first) != 0) ++first;
        double value = 0;
        if (first < count && converter.Convert(values.CellText(first, decimalSeparator_), value) &&
            buffer.Reference == 0) {
            buffer.Values[0] = value;
            const auto width = static_cast<std::size_t>(columns);
            std::vector<std::size_t> next(static_cast<std::size_t>(groups_));
            for (std::size_t g = 0; g < next.size(); ++g) next[g] = g;
            next[0] += width;
            for (std::size_t r = 0; r < count; ++r) {
                if (r == first) continue;
                std::size_t& p = next[static_cast<std::size_t>(GroupOfRow(r))];
                buffer.Values[p] = values.Value(r);
                p += width;
            }
            return;
        }
        // Otherwise cell after cell, as below, from the start.
        ResetCellBuffer(buffer, columns, rows_);
    }
    TCellConverter converter(buffer, format);
    // The first value read chooses the buffer's reference (see TCellConverter); without one
    // every value is the double of its field, which is what its cell text reads as.
    bool first = true;
    std::size_t p = 0;
    for (int r = 0; r < rows_; ++r) {
        for (int g = 0; g < groups_; ++g) {
            for (int w = 0; w < conditions_; ++w, ++p) {
                const std::int32_t code = Code(g, w, r);
                if (code == NoRow) continue;
                double value = 0;
                if (code >= 0 && !first && buffer.Reference == 0) {
                    value = values.Value(static_cast<std::size_t>(code));
                } else {
                    const std::string text = Text(g * conditions_ + w, r);
                    if (!converter.Convert(text, value)) continue;
                    first = false;
                }
                buffer.Values[p] = value;
            }
        }
    }
}

bool TakeWideColumns(const TTable& table, const std::vector<int>& columns, char decimalSeparator,
                     TTableImport& result, std::string& error) {
    result = TTableImport();
    if (columns.empty()) {
        error = "Choose the columns that hold the conditions.";
        return false;
    }
    const std::size_t rows = table.Rows.size();
    if (rows == 0) {
        error = "The table has no data rows.";
        return false;
    }
    if (static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(columns.size()) >
        MaxDataBlockCells) {
        error = "The table is too large for the sheet.";
        return false;
    }
    for (int c : columns) {
        if (c < 0 || c >= table.ColumnCount()) {
            error = "The table has no column " + std::to_string(c + 1) + ".";
            return false;
        }
        std::vector<std::string> cells(rows);
        for (std::size_t r = 0; r < rows; ++r) {
            if (table.Rows[r][static_cast<std::size_t>(c)].empty()) continue;
            double value;
            if (!ReadValue(table, r, c, value, error)) return false;
            cells[r] = FieldText(table, r, c, decimalSeparator);
        }
        result.Columns.push_back(std::move(cells));
    }
    result.Rows = static_cast<int>(rows);
    return true;
}

void FillSheet(TSheet& sheet, const TTableImport& result) {
    const TLongCells* const cells = result.Cells.get();
    const int columns = cells ? cells->Columns() : static_cast<int>(result.Columns.size());
    // Emptied first: the sheet keeps the texts of cells that remain through a resize.
    sheet.Resize(TSheet::FixedCols, TSheet::FixedRows);
    if (cells) {
        sheet.BeginDataFill(columns + TSheet::FixedCols, result.Rows + TSheet::FixedRows);
        for (int r = 0; r < result.Rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const std::string text = cells->Text(c, r);
                if (!text.empty())
                    sheet.FillDataCell(c + TSheet::FixedCols, r + TSheet::FixedRows, text);
            }
        sheet.EndDataFill();
        return;
    }
    sheet.Resize(columns + TSheet::FixedCols, result.Rows + TSheet::FixedRows);
    for (int c = 0; c < columns; ++c) {
        const auto& column = result.Columns[static_cast<std::size_t>(c)];
        for (int r = 0; r < result.Rows; ++r)
            sheet.SetCell(c + TSheet::FixedCols, r + TSheet::FixedRows,
                          column[static_cast<std::size_t>(r)]);
    }
}
