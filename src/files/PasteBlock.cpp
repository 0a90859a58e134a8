// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/PasteBlock.h"

#include <algorithm>

#include "files/TableReader.h"
#include "stats/PlainNumber.h"

namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The lines of text (CR LF, LF or CR end a line; a final line end adds no line).
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        lines.push_back(text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

// Fields of a line split at separator outside double quotes; a quoted field loses its quotes
// and reads "" as one quote.
std::vector<std::string> SplitLine(std::string_view line, char separator) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"' && (quoted || Trim(fields.back()).empty())) {
            quoted = !quoted;
        } else if (!quoted && separator != 0 && c == separator) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

int CountOutsideQuotes(std::string_view line, char c) {
    int count = 0;
    bool quoted = false;
    for (char x : line) {
        if (x == '"')
            quoted = !quoted;
        else if (!quoted && x == c)
            ++count;
    }
    return count;
}

bool IsDecimalCommaNumber(std::string_view field) {
    double value;
    return field.find(',') != std::string_view::npos && TableFieldToNumber(field, true, value);
}

// Tab when the text holds one; otherwise ';' or ',' when every non-empty line holds it equally
// often; otherwise none. A block whose every line is one number with a decimal comma is one
// column, not two.
char FindSeparator(std::string_view text, const std::vector<std::string_view>& lines) {
    if (text.find('\t') != std::string_view::npos) return '\t';
    for (char c : {';', ','}) {
        int n = -1;
        bool even = true;
        for (std::string_view line : lines) {
            if (Trim(line).empty()) continue;
            const int k = CountOutsideQuotes(line, c);
            if (n < 0) n = k;
            even = even && k == n;
        }
        if (!even || n <= 0) continue;
        if (c == ',' && std::all_of(lines.begin(), lines.end(), [](std::string_view line) {
                return Trim(line).empty() || IsDecimalCommaNumber(Trim(line));
            }))
            return 0;
        return c;
    }
    return 0;
}

// A number field as the sheet's cell text: the digits as written, the sheet's decimal
// separator, no '+'; a field with an exponent in plain notation with every digit it has.
std::string CellText(std::string_view field, bool decimalComma, const TLocaleFormat& sheet) {
    const TLocaleFormat from = decimalComma ? TLocaleFormat{',', '.'} : TLocaleFormat{'.', ','};
    if (field.front() == '+') field.remove_prefix(1);
    if (field.find_first_of("eE") == std::string_view::npos) {
        std::string text(field);
        std::replace(text.begin(), text.end(), from.DecimalSeparator, sheet.DecimalSeparator);
        return text;
    }
    TDecimal decimal;
    if (TextToDecimal(field, decimal, from))
        return PlainDecimalText(decimal, sheet.DecimalSeparator);
    double value = 0;
    TextToNumber(field, value, from);
    return ShortestPlainText(value, sheet.DecimalSeparator);
}

}   // namespace

bool IsMissingValueText(std::string_view field) {
    field = Trim(field);
    return field.empty() || field == "NA" || field == "NaN" || field == "." || field == "-";
}

bool ReadPasteBlock(std::string_view text, const TLocaleFormat& sheetFormat, TPasteBlock& block,
                    std::string& error) {
    block = TPasteBlock();
    const std::vector<std::string_view> lines = Lines(text);
    const char separator = FindSeparator(text, lines);
    std::vector<std::vector<std::string>> fields;
    std::size_t columns = 0;
    for (std::string_view line : lines) {
        fields.push_back(SplitLine(line, separator));
        for (std::string& f : fields.back()) f = std::string(Trim(f));
        columns = std::max(columns, fields.back().size());
    }
    for (auto& row : fields) row.resize(columns);

    // Each column's decimal mark: a comma when its numbers are written with commas and none
    // with a point, or always when the sheet's own decimal separator is a comma (a point is then
    // no number, as in typing); never when commas separate the fields.
    std::vector<bool> comma(columns, false);
    for (std::size_t c = 0; c < columns && separator != ','; ++c) {
        TDecimalMarkVote vote;
        for (const auto& row : fields) vote.Add(row[c]);
        comma[c] = vote.Comma() || sheetFormat.DecimalSeparator == ',';
    }
    const auto isNumber = [&](const std::string& field, std::size_t c) {
        double value;
        return TableFieldToNumber(field, comma[c], value);
    };
    const auto isValue = [&](const std::string& field, std::size_t c) {
        return IsMissingValueText(field) || isNumber(field, c);
    };
    const auto allValues = [&](const std::vector<std::string>& row) {
        for (std::size_t c = 0; c < row.size(); ++c)
            if (!isValue(row[c], c)) return false;
        return true;
    };

    // A first line of text over lines that are all values is a header.
    std::size_t first = 0;
    if (fields.size() > 1 && !allValues(fields[0]) &&
        std::all_of(fields.begin() + 1, fields.end(), allValues))
        first = 1;
    for (std::size_t r = first; r < fields.size(); ++r)
        for (std::size_t c = 0; c < columns; ++c)
            if (!isValue(fields[r][c], c)) {
                error = "Nothing was pasted: line " + std::to_string(r + 1) + ", column " +
                        std::to_string(c + 1) + " holds \"" + fields[r][c] +
                        "\", which is not a number. Missing values may be empty, NA, NaN, . or -.";
                return false;
            }

    block.Separator = separator;
    block.HeaderSkipped = first == 1;
    block.Columns = static_cast<int>(columns);
    for (std::size_t c = 0; c < columns; ++c) block.DecimalComma = block.DecimalComma || comma[c];
    for (std::size_t r = first; r < fields.size(); ++r) {
        std::vector<std::string> cells(columns);
        for (std::size_t c = 0; c < columns; ++c)
            if (!IsMissingValueText(fields[r][c]))
                cells[c] = CellText(fields[r][c], comma[c], sheetFormat);
        block.Cells.push_back(std::move(cells));
    }
    return true;
}
