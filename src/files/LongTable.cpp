#include "files/LongTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "files/DataBlock.h"
#include "stats/NumberFormat.h"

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

std::string RowText(const TTable& table, std::size_t row) {
    return "Row " + std::to_string(table.RowLines[row]);
}

std::string NumberText(double value, char decimalSeparator) {
    return FormatGeneral(value,
                         TLocaleFormat{decimalSeparator, decimalSeparator == ',' ? '.' : ','});
}

// A data field as a number, or the refusal that names its row and column.
bool ReadValue(const TTable& table, std::size_t row, int column, double& value,
               std::string& error) {
    const std::string& field = table.Rows[row][static_cast<std::size_t>(column)];
    if (TableFieldToNumber(field, table.DecimalComma, value)) return true;
    const std::string& name = table.Header[static_cast<std::size_t>(column)];
    if (field.empty())
        error = RowText(table, row) + ", column " + name + ": there is no value";
    else
        error = RowText(table, row) + ", column " + name + ": \"" + field + "\" is not a number";
    return false;
}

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

bool CheckColumns(const TTable& table, const TLongSpec& spec, std::string& error) {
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
    if (table.Rows.empty()) {
        error = "The table has no data rows.";
        return false;
    }
    return true;
}

}   // namespace

int FindTableColumn(const TTable& table, const std::string& name) {
    for (int c = 0; c < table.ColumnCount(); ++c)
        if (table.Header[static_cast<std::size_t>(c)] == name) return c;
    int number = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (ec == std::errc() && end == name.data() + name.size() && number >= 1 &&
        number <= table.ColumnCount())
        return number - 1;
    return -1;
}

bool ReshapeLongTable(const TTable& table, const TLongSpec& spec, char decimalSeparator,
                      TTableImport& result, std::string& error) {
    result = TTableImport();
    if (!CheckColumns(table, spec, error)) return false;

    // Factor columns, between first, and the levels of each in order of first appearance.
    std::vector<int> factorColumns = spec.Between;
    factorColumns.insert(factorColumns.end(), spec.Within.begin(), spec.Within.end());
    const std::size_t nBetween = spec.Between.size();
    const std::size_t nFactors = factorColumns.size();
    std::vector<TLevelIndex> levels(nFactors);
    const std::size_t rows = table.Rows.size();
    // Per row: the level of each factor, then the subject.
    std::vector<int> rowLevels(rows * nFactors);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t f = 0; f < nFactors; ++f) {
            const auto column = static_cast<std::size_t>(factorColumns[f]);
            const std::string& field = table.Rows[r][column];
            if (field.empty()) {
                error =
                    RowText(table, r) + ", column " + table.Header[column] + ": there is no level";
                return false;
            }
            rowLevels[r * nFactors + f] = levels[f].Add(field);
        }
    }
    std::vector<int> levelCounts(nFactors);
    for (std::size_t f = 0; f < nFactors; ++f) {
        const int count = levels[f].Count();
        if (count < MinFactorLevels || count > MaxFactorLevels) {
            error = "Factor " + table.Header[static_cast<std::size_t>(factorColumns[f])] + " has " +
                    std::to_string(count) + (count == 1 ? " level" : " levels") +
                    ": a factor needs 2 to 50 levels";
            return false;
        }
        levelCounts[f] = count;
    }
    const std::vector<int> betweenCounts(levelCounts.begin(), levelCounts.begin() + nBetween);
    const std::vector<int> withinCounts(levelCounts.begin() + nBetween, levelCounts.end());
    int groups = 1, conditions = 1;   // between groups, within conditions
    for (int n : betweenCounts) groups *= n;
    for (int n : withinCounts) conditions *= n;

    // Subjects in order of first appearance; without a subject column every row is one.
    TLevelIndex subjects;
    std::vector<int> rowSubject(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        if (spec.Subject < 0) {
            rowSubject[r] = static_cast<int>(r);
            continue;
        }
        const auto column = static_cast<std::size_t>(spec.Subject);
        const std::string& field = table.Rows[r][column];
        if (field.empty()) {
            error =
                RowText(table, r) + ", column " + table.Header[column] + ": there is no subject";
            return false;
        }
        rowSubject[r] = subjects.Add(field);
    }
    const std::int64_t subjectCount =
        spec.Subject < 0 ? static_cast<std::int64_t>(rows) : subjects.Count();
    if (subjectCount * conditions > MaxDataBlockCells) {
        error = "The table is too large for the sheet: " + std::to_string(subjectCount) +
                " subjects in " + std::to_string(conditions) + " conditions are more than " +
                std::to_string(MaxDataBlockCells) + " cells.";
        return false;
    }
    auto subjectName = [&](int s) {
        return spec.Subject < 0
                   ? "in row " + std::to_string(table.RowLines[static_cast<std::size_t>(s)])
                   : subjects.Names()[static_cast<std::size_t>(s)];
    };
    auto groupName = [&](int g) {
        const std::vector<int> parts = SplitIndex(g, betweenCounts);
        std::string text;
        for (std::size_t f = 0; f < parts.size(); ++f) {
            if (f) text += "/";
            text += levels[f].Names()[static_cast<std::size_t>(parts[f])];
        }
        return text;
    };

    // Sums and counts per subject and within condition; each subject's group.
    const auto cells = static_cast<std::size_t>(subjectCount * conditions);
    std::vector<double> sums(cells, 0.0);
    std::vector<int> counts(cells, 0);
    std::vector<int> subjectGroup(static_cast<std::size_t>(subjectCount), -1);
    for (std::size_t r = 0; r < rows; ++r) {
        double value;
        if (!ReadValue(table, r, spec.Value, value, error)) return false;
        int group = 0, condition = 0;
        for (std::size_t f = 0; f < nBetween; ++f)
            group = group * levelCounts[f] + rowLevels[r * nFactors + f];
        for (std::size_t f = nBetween; f < nFactors; ++f)
            condition = condition * levelCounts[f] + rowLevels[r * nFactors + f];
        const int s = rowSubject[r];
        int& known = subjectGroup[static_cast<std::size_t>(s)];
        if (known >= 0 && known != group) {
            error = "Subject " + subjectName(s) + " appears in two groups: " + groupName(known) +
                    " and " + groupName(group);
            return false;
        }
        known = group;
        const std::size_t cell = static_cast<std::size_t>(s) * conditions + condition;
        sums[cell] += value;
        ++counts[cell];
    }

    // Subjects without a value in every within condition are refused, or left out.
    std::vector<std::string> dropped;
    std::vector<bool> kept(static_cast<std::size_t>(subjectCount), true);
    for (int s = 0; s < subjectCount; ++s) {
        for (int w = 0; w < conditions; ++w) {
            if (counts[static_cast<std::size_t>(s) * conditions + w] > 0) continue;
            if (!spec.DropIncomplete) {
                const std::vector<int> parts = SplitIndex(w, withinCounts);
                std::string where;
                for (std::size_t k = 0; k < parts.size(); ++k) {
                    const std::size_t f = nBetween + k;
                    if (k) where += ", ";
                    where += table.Header[static_cast<std::size_t>(factorColumns[f])] + " = " +
                             levels[f].Names()[static_cast<std::size_t>(parts[k])];
                }
                error = "Subject " + subjectName(s) + " has no value for " + where;
                return false;
            }
            kept[static_cast<std::size_t>(s)] = false;
            dropped.push_back(subjectName(s));
            break;
        }
    }

    // Equal numbers of subjects in every group; each subject's row within its group.
    std::vector<int> groupSize(static_cast<std::size_t>(groups), 0);
    std::vector<int> subjectRow(static_cast<std::size_t>(subjectCount), -1);
    for (int s = 0; s < subjectCount; ++s)
        if (kept[static_cast<std::size_t>(s)])
            subjectRow[static_cast<std::size_t>(s)] =
                groupSize[static_cast<std::size_t>(subjectGroup[static_cast<std::size_t>(s)])]++;
    const int n = groupSize[0];
    for (int g = 1; g < groups; ++g) {
        const int other = groupSize[static_cast<std::size_t>(g)];
        if (other != n) {
            auto subjectsText = [](int count) {
                return std::to_string(count) + (count == 1 ? " subject" : " subjects");
            };
            error = "Group " + groupName(0) + " has " + subjectsText(n) + ", " + groupName(g) +
                    " has " + std::to_string(other) + ": the design needs equal numbers";
            return false;
        }
    }
    if (n == 0) {
        error = "No subject has a value in every condition.";
        return false;
    }

    // The design: between factors as A.., then the within factors.
    TDesign& design = result.Design;
    // Checked to be a kind before any reshaping.
    const TDesignKind kind =
        KindOf(static_cast<int>(nBetween), static_cast<int>(nFactors - nBetween))
            .value_or(OneBetween);
    for (std::size_t f = 0; f < nFactors; ++f) {
        TFactor& factor = design.Factors[f];
        factor.Name = table.Header[static_cast<std::size_t>(factorColumns[f])];
        factor.LevelNames = levels[f].Names();
        factor.Levels = levelCounts[f];
    }
    design.ApplyKind(kind);
    design.Observations = std::max(n, 2);
    result.DesignKnown = true;
    result.Rows = n;

    // Condition g * conditions + w: the between factors vary slowest, as in the sheet.
    result.Columns.assign(static_cast<std::size_t>(groups) * conditions,
                          std::vector<std::string>(static_cast<std::size_t>(n)));
    int averaged = 0;
    for (int s = 0; s < subjectCount; ++s) {
        if (!kept[static_cast<std::size_t>(s)]) continue;
        const int g = subjectGroup[static_cast<std::size_t>(s)];
        const int row = subjectRow[static_cast<std::size_t>(s)];
        for (int w = 0; w < conditions; ++w) {
            const std::size_t cell = static_cast<std::size_t>(s) * conditions + w;
            if (counts[cell] > 1) ++averaged;
            const double mean = sums[cell] / counts[cell];
            if (!std::isfinite(mean)) {
                // Only a sum past the largest double gets here: every value was read finite.
                error = "The values of subject " + subjectName(s) + " in column " +
                        table.Header[static_cast<std::size_t>(spec.Value)] +
                        " are too large to average";
                result = TTableImport();
                return false;
            }
            result.Columns[static_cast<std::size_t>(g) * conditions + w]
                          [static_cast<std::size_t>(row)] = NumberText(mean, decimalSeparator);
        }
    }
    if (averaged > 0)
        result.Notes.push_back(std::to_string(averaged) + " of " +
                               std::to_string(static_cast<std::int64_t>(n) * groups * conditions) +
                               " cells held several rows of one subject in one condition; "
                               "their values were averaged.");
    if (!dropped.empty())
        result.Notes.push_back(
            std::to_string(dropped.size()) +
            (dropped.size() == 1 ? " subject was" : " subjects were") +
            " left out for lack of a value in every condition: " + JoinNames(dropped));
    return true;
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
            cells[r] = NumberText(value, decimalSeparator);
        }
        result.Columns.push_back(std::move(cells));
    }
    result.Rows = static_cast<int>(rows);
    return true;
}

void FillSheet(TSheet& sheet, const TTableImport& result) {
    const int columns = static_cast<int>(result.Columns.size());
    // Emptied first: the sheet keeps the texts of cells that remain through a resize.
    sheet.Resize(TSheet::FixedCols, TSheet::FixedRows);
    sheet.Resize(columns + TSheet::FixedCols, result.Rows + TSheet::FixedRows);
    for (int c = 0; c < columns; ++c) {
        const auto& cells = result.Columns[static_cast<std::size_t>(c)];
        for (int r = 0; r < result.Rows; ++r)
            sheet.SetCell(c + TSheet::FixedCols, r + TSheet::FixedRows,
                          cells[static_cast<std::size_t>(r)]);
    }
}
